#pragma once

// What the explorer shows, read from the database without any widget: the
// tree's nodes in the order they are added, the node to select after a
// rebuild, the display settings of the selected category, and the entries of
// the list for a catalogue (its categories) or a category (its items with
// thumbnails, read by the shared item list in catalogue-db/ItemEntries.h).

#include "builder/state/BuilderState.h"
#include "catalogue-db/ItemEntries.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

namespace kv::explorerfill {

// The item list's entries and settings are the shared ones.
using itemlist::CategorySettings;
using itemlist::ItemLabelText;
using itemlist::ItemListFill;
using itemlist::kListBatch;
using itemlist::ListEntry;
using itemlist::MapCategorySettings;
using itemlist::ReadItemEntries;

struct TreeNode {
    QString key;
    QString text;
    QString parentKey; // empty for a catalogue
};

struct TreeContents {
    // All catalogues by ascending code, then all categories by ascending
    // code whatever their catalogue; a node's position is its index.
    std::vector<TreeNode> nodes;
    int catalogCount = 0;
    // Categories whose catalogue does not exist; they get no node.
    int orphanCount = 0;
};

// Requeries both shared recordsets and walks them to their ends.
TreeContents ReadTreeNodes(db::Recordset &rsCatalog, db::Recordset &rsCategory);

struct TreeSelection {
    int index = -1;          // node to select and expand; -1 for none
    bool refillList = false; // only a rebuild that keeps the selection refills the list
};

// The node to select after a rebuild. previousKey/previousIndex describe the
// node that was selected when the caller asked to keep it (empty key and -1
// otherwise): the same record again, else the same position, else the last
// node. Without a previous node: the newest category (or last catalogue) when
// newCatOrCtg, else the catalogue with the highest code.
TreeSelection ChooseTreeSelection(const TreeContents &tree, const QString &previousKey, int previousIndex,
                                  bool newCatOrCtg);

// Reads the settings of the selection's category (gCategoryCode) from the
// shared category recordset and sets the image settings' gThumbWidth and
// gThumbHeight. A missing row keeps the size and gives the default sort and
// label.
CategorySettings GetCategorySettings(OpenCatalogue &catalogue, const Selection &selection, ImageSettings &images);

// The categories of a catalogue by ascending code. The query is left in the
// builder's scratch recordset.
std::vector<ListEntry> ReadCatalogList(OpenCatalogue &s, int catalogCode);

} // namespace kv::explorerfill
