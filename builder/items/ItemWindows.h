#pragma once

// Installs the item windows that the catalogue and category dialogs open
// through the builder state's hooks (builder/state/LaterWindows.h): the image
// browser and the web page search data of the catalogue gCatalogCode and of
// the category gCategoryCode, and the item wizard for gCategoryCode. The
// program calls it once its state exists.

namespace kv {

struct BuilderState;

void InstallItemWindows(BuilderState &s);

} // namespace kv
