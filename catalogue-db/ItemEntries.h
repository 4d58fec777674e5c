#pragma once

// The entries of a category's item list, read from the database without any
// widget: the category's display settings, each item's label and its
// thumbnail drawn as an icon, read and decoded a batch at a time. The
// builder's explorer and the viewer's lists show the same entries.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kv::itemlist {

// The display settings of one category.
struct CategorySettings {
    int thumbSize = 64;
    QString sortField = QStringLiteral("Code");
    QString itemLabel = QStringLiteral("Item Name");
};

// Maps the three codes; a thumbnail code outside 0-3 (or Null) keeps currentSize.
CategorySettings MapCategorySettings(const QVariant &thumbsize, const QVariant &sortby, const QVariant &display,
                                     int currentSize);

// The text an item shows in the list for a label mode.
QString ItemLabelText(const QString &itemLabel, const QString &itemName, const QString &imageFile);

struct ListEntry {
    QString key;
    QString text;
    QImage icon; // item entries: the composed thumbnail; null for the no-item picture
};

// How many list entries are read and decoded together.
inline constexpr int kListBatch = 128;

// The list entries of the items with these codes, in this order, read from
// `db` in one query; each thumbnail is handed to the worker threads as its row
// arrives, and the calling thread composes what they have not begun once the
// rows are read. Items deleted meanwhile are left out. Any thread may call it
// with a connection of its own.
Result<std::vector<ListEntry>> ReadItemEntries(db::Database &db, const std::vector<qint64> &codes,
                                               const CategorySettings &settings, const QImage &noItemPicture,
                                               const QColor &background);

// Fills the list of a category a batch of entries at a time, so the window
// can keep painting between batches. The rows are read in batches on the
// calling thread; the thumbnails of a batch are decoded on worker threads.
// It owns its query while it runs; release() hands it over (to the builder's
// scratch recordset) when the fill is done, standing after its last row.
// keys() lets another connection read the rows in the same order.
class ItemListFill
{
public:
    // Opens the category's list query; fails when the query cannot run.
    static Result<ItemListFill> open(db::Database &db, int categoryCode, const CategorySettings &settings,
                                     QImage noItemPicture, QColor background);
    int count() const { return int(m_keys.size()); }
    // The items' codes in list order.
    const std::vector<qint64> &keys() const { return m_keys; }
    const CategorySettings &settings() const { return m_settings; }
    // The next entries in list order, at most `max`; empty after the last
    // one. After a failure the fill stands at its end.
    Result<std::vector<ListEntry>> nextBatch(int max = kListBatch);
    // One entry at a time, for callers that do not need batches: false after
    // the last one.
    Result<bool> next(ListEntry &entry);
    std::unique_ptr<db::Recordset> release() { return std::move(m_rs); }

private:
    ItemListFill(db::Database &db, const CategorySettings &settings, QImage noItemPicture, QColor background);

    db::Database &m_db;
    std::unique_ptr<db::Recordset> m_rs;
    std::vector<qint64> m_keys;
    size_t m_nextKey = 0;
    std::vector<ListEntry> m_buffer;
    size_t m_bufferPos = 0;
    CategorySettings m_settings;
    QImage m_noItem;
    QColor m_background;
};

// A category's items in list order, each with its code and label, read a
// page at a time so that opening a list of any length reads only what its
// first screen needs. Sorted by code or by name, a page is read from an index
// starting after the last row read; the other orders have no index, so their
// first page holds every row (one sort of the category). Equal sort values
// are ordered by code. The connection is passed to each call, so a page is
// never read from a connection that was closed meanwhile.
class ItemListPages
{
public:
    struct Row {
        qint64 code = 0;
        QString text;
        // Sorted by code, only the codes are read; the texts come with the
        // thumbnails (ReadItemEntries).
        bool textKnown = true;
    };
    ItemListPages(int categoryCode, const CategorySettings &settings);
    // The next rows, at most `max` where pages are read from an index; empty
    // once every row has been read. A failure ends the list.
    Result<std::vector<Row>> next(db::Database &db, int max);
    bool atEnd() const { return m_atEnd; }
    // The query of the last page read, standing after its last row.
    std::unique_ptr<db::Recordset> releaseQuery() { return std::move(m_rs); }

private:
    int m_category;
    CategorySettings m_settings;
    QString m_field; // one of the four column names, never user text
    bool m_paged = false;
    bool m_atEnd = false;
    bool m_started = false;
    QVariant m_lastValue;
    qint64 m_lastCode = 0;
    std::unique_ptr<db::Recordset> m_rs;
};

} // namespace kv::itemlist
