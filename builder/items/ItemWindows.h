#pragma once

// Installs the item windows that the catalogue and category dialogs open
// through the builder state's hooks (builder/state/LaterWindows.h): the image
// browser and the web page search data of the catalogue gCatalogCode and of
// the category gCategoryCode, and the item wizard for gCategoryCode. The
// program calls it once its state exists.

#include <QString>

class QWidget;

namespace kv {

struct BuilderState;

void InstallItemWindows(BuilderState &s);

// The image editor on an item's picture `imageName` with this caption. A
// save stores the edit into the item `itemCode` (its stored picture and its
// thumbnail, or the thumbnail of its picture file), sets gImageFile and
// refills the explorer's list; itemCode 0 (a new item whose row the item
// editor has yet to save) leaves the item to the item editor's own OK.
void EditItemPicture(BuilderState &s, QWidget *parent, int itemCode, const QString &imageName, const QString &caption);

} // namespace kv
