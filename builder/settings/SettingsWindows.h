#pragma once

// How the main window opens the presentation settings, each modally and
// loaded afresh: the viewer's colours, and the category settings of the
// current category (gCategoryCode) or of the company defaults.

class QWidget;

namespace kv {

struct BuilderState;

void ShowColorSettings(BuilderState &s, QWidget *parent);
void ShowCategorySettings(BuilderState &s, QWidget *parent, bool isDefault);

} // namespace kv
