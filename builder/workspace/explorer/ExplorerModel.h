#pragma once

// What the explorer shows, read from the database without any widget: the
// tree's nodes in the order they are added, the node to select after a
// rebuild, a category's display settings, and the entries of the list for a
// catalogue (its categories) or a category (its items with thumbnails).

#include "builder/state/BuilderState.h"
#include "platform/db/Database.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kv::explorerfill {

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

// The display settings of one category.
struct CategorySettings {
    int thumbSize = 64;
    QString sortField = QStringLiteral("Code");
    QString itemLabel = QStringLiteral("Item Name");
};

// Maps the three codes; a thumbnail code outside 0-3 (or Null) keeps currentSize.
CategorySettings MapCategorySettings(const QVariant &thumbsize, const QVariant &sortby, const QVariant &display,
                                     int currentSize);

// Reads the settings of the category gCategoryCode from the shared category
// recordset and sets gThumbWidth and gThumbHeight. A missing row keeps the
// size and gives the default sort and label.
CategorySettings GetCategorySettings(BuilderState &s);

// The text an item shows in the list for a label mode.
QString ItemLabelText(const QString &itemLabel, const QString &itemName, const QString &imageFile);

struct ListEntry {
    QString key;
    QString text;
    QImage icon; // item entries: the composed thumbnail; null for the no-item picture
};

// The categories of a catalogue by ascending code. The query is left in the
// builder's scratch recordset.
std::vector<ListEntry> ReadCatalogList(BuilderState &s, int catalogCode);

// An S x S icon with the stored thumbnail fitted into its top-left corner on
// the background; a thumbnail that cannot be decoded gives the no-item
// picture drawn the same way.
QImage ComposeThumbnail(const QByteArray &jpeg, int size, const QImage &noItemPicture, const QColor &background);

// How many list entries are read and decoded together.
inline constexpr int kListBatch = 128;

// The list entries of the items with these codes, in this order, read from
// `db` in one query; their thumbnails are decoded on worker threads. Items
// deleted meanwhile are left out. On a failure the result is empty and
// *error says why. Any thread may call it with a connection of its own.
std::vector<ListEntry> ReadItemEntries(db::Database &db, const std::vector<qint64> &codes,
                                       const CategorySettings &settings, const QImage &noItemPicture,
                                       const QColor &background, QString *error);

// Fills the list of a category a batch of entries at a time, so the window
// can keep painting between batches. The rows are read in batches on the
// calling thread; the thumbnails of a batch are decoded on worker threads.
// It owns its query while it runs; release() hands it over (to the builder's
// scratch recordset) when the fill is done, standing after its last row.
// keys() lets another connection read the rows in the same order.
class ItemListFill
{
public:
    ItemListFill(db::Database &db, int categoryCode, const CategorySettings &settings, QImage noItemPicture,
                 QColor background);
    bool isValid() const { return m_rs != nullptr; }
    QString errorString() const { return m_error; }
    int count() const { return int(m_keys.size()); }
    // The items' codes in list order.
    const std::vector<qint64> &keys() const { return m_keys; }
    const CategorySettings &settings() const { return m_settings; }
    // The next entries in list order, at most `max`; empty after the last
    // one or on a failure (see errorString()).
    std::vector<ListEntry> nextBatch(int max = kListBatch);
    // One entry at a time, for callers that do not need batches.
    bool next(ListEntry *entry);
    std::unique_ptr<db::Recordset> release() { return std::move(m_rs); }

private:
    db::Database &m_db;
    std::unique_ptr<db::Recordset> m_rs;
    std::vector<qint64> m_keys;
    size_t m_nextKey = 0;
    std::vector<ListEntry> m_buffer;
    size_t m_bufferPos = 0;
    CategorySettings m_settings;
    QImage m_noItem;
    QColor m_background;
    QString m_error;
};

} // namespace kv::explorerfill
