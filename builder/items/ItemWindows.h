#pragma once

// The item windows that the catalogue and category dialogs and the main
// window open: the web page search data of the catalogue gCatalogCode and of
// the category gCategoryCode, the item editor on a new item, and the image
// editor on an item's picture. (The image browser and the item wizard are
// frmImageBrowser.h's and frmItemWizard.h's.)

#include <QString>

class QWidget;

namespace kv {

struct BuilderState;
struct OpenCatalogue;
struct Selection;

// The web page search data of the selection's catalogue gCatalogCode (of its
// category gCategoryCode), with rsCatalog (rsCategory) put on its row; a row
// that is gone is reported and nothing opens.
void EditCatalogSearchData(OpenCatalogue &catalogue, const Selection &selection, QWidget *parent);
void EditCategorySearchData(OpenCatalogue &catalogue, const Selection &selection, QWidget *parent);

// Insert Item: the item editor that `mainWindow` keeps, on a new item of the
// current category.
void InsertItem(BuilderState &s, QWidget *mainWindow);

// The image editor on an item's picture `imageName` with this caption. A
// save stores the edit into the item `itemCode` (its stored picture and its
// thumbnail, or the thumbnail of its picture file), sets gImageFile and
// refills the explorer's list; itemCode 0 (a new item whose row the item
// editor has yet to save) leaves the item to the item editor's own OK.
void EditItemPicture(BuilderState &s, QWidget *parent, int itemCode, const QString &imageName, const QString &caption);

} // namespace kv
