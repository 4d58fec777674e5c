#pragma once

// Installs the order-form settings windows that the catalogue editor opens
// through the builder state's hooks (builder/state/LaterWindows.h), and the
// openers the main window's commands and the web catalogue wizard call. The
// program calls InstallSettingsWindows once its state exists.

class QWidget;

namespace kv {

struct BuilderState;

void InstallSettingsWindows(BuilderState &s);

// "Catalogue Order Form Details" of the catalogue gCatalogCode, with
// rsCatalog put on its row (Edit > Catalogue Order Form, the toolbar's
// ECatForm and the catalogue editor's "Order Form Details"). A catalogue
// that is gone is reported and nothing opens.
void ShowCatalogOrderForm(BuilderState &s, QWidget *parent);

// The order e-mail of the catalogue rsCatalog stands on (the web catalogue
// wizard's e-mail button moves rsCatalog there first; gCatalogCode is not
// changed). Without a current row the user is told and nothing opens.
void ShowEmailOrderForm(BuilderState &s, QWidget *parent);

} // namespace kv
