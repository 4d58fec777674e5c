#pragma once

// How the builder opens the presentation settings, each modally and loaded
// afresh: the order-form settings of a catalogue (from the main window's
// commands, the catalogue editor's "Order Form Details" and the web catalogue
// wizard's e-mail button), the read-only company details the order-form
// preview shows, the viewer's colours, and the category settings of the
// current category (gCategoryCode) or of the company defaults.

class QWidget;

namespace kv {

struct ExplorerLink;
struct OpenCatalogue;
struct Remembered;
struct Selection;

// "Catalogue Order Form Details" of the catalogue gCatalogCode, with
// rsCatalog put on its row (Edit > Catalogue Order Form, the toolbar's
// ECatForm and the catalogue editor's "Order Form Details"), its buttons
// opening the label editors, the choice lists and the preview. A catalogue
// that is gone is reported and nothing opens.
void ShowCatalogOrderForm(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                          QWidget *parent);

// The order e-mail of the catalogue rsCatalog stands on (the web catalogue
// wizard's e-mail button moves rsCatalog there first; gCatalogCode is not
// changed). Without a current row the user is told and nothing opens.
void ShowEmailOrderForm(OpenCatalogue &catalogue, QWidget *parent);

void ShowColorSettings(OpenCatalogue &catalogue, QWidget *parent);
void ShowCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ExplorerLink &link, QWidget *parent,
                          bool isDefault);

} // namespace kv
