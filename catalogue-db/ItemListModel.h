#pragma once

// An item list as a model that holds, per entry, only its key and text: the
// builder's explorer and the viewer's lists show it. A category's thumbnails
// are composed when the view first asks for a row's picture, a neighbourhood
// of rows at a time, and kept in a cache bounded by the bytes of its pictures
// (and by a count): a list of 100,000 items costs what its screen costs, at
// every thumbnail size.
// A long list starts with its first page of entries; the rest are appended a
// page at a time while the window is idle or when the view scrolls to the
// last entry read, and all at once (loadAll) when an entry is looked up by
// key or a view jumps to the end.
// A read that fails, of a page or of what shown rows hold, ends the list's
// reading where it stands, and the host hears of it once: no further page
// is read and no further row, and a row whose values were never read gives
// no value for them (no text, no picture, no details) rather than showing
// as an item without a name or a picture.

#include "platform/LruCache.h"
#include "platform/Result.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace kv::itemlist {

// A row's thumbnail and details, composed together and kept together.
struct CachedRow {
    QIcon icon;
    QVariantList details;
};

class ItemListModel final : public QAbstractListModel
{
public:
    // The role that gives an entry's key.
    static constexpr int kKeyRole = Qt::UserRole;
    // The role that gives what else an item shows beside its text (the
    // viewer's cards: the item number and the price), read and cached with
    // its thumbnail.
    static constexpr int kDetailsRole = Qt::UserRole + 1;

    struct Entry {
        QString key;
        QString text;
        qint64 code = 0; // the item's code; unused by entries with a fixed icon
        // False while the text is still to be read with the thumbnail.
        bool textKnown = true;
    };
    // What an item shows: its text, its composed thumbnail (null for the
    // no-item picture) and the further values a host shows with them.
    struct Shown {
        QString text;
        QImage picture;
        QVariantList details;
    };
    // Reads what these items show. An item it leaves out (deleted meanwhile)
    // shows no text and the no-item picture; an item without a picture
    // shows the no-item picture. An error ends the list's reading.
    using RowLoader = std::function<Result<QHash<qint64, Shown>>(const std::vector<qint64> &codes)>;
    // The next entries of the list, at most `max`; fewer once the last has
    // been given. An error ends the list.
    using MoreEntries = std::function<Result<std::vector<Entry>>(int max)>;
    // Told of the first read of the list that failed, once per list. It is
    // told from the event loop, after the call that met the failure has
    // returned (rows are read while a view paints, where no message box may
    // open), and the list has stopped reading by then, so a view that asks
    // for more while the host shows the error (a message box runs its own
    // event loop) finds nothing more to read.
    using ReadFailed = std::function<void(const Error &error)>;

    explicit ItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Every entry gets the same cell, with room for two lines of its text
    // under the icon: the view measures only the first entry.
    void setCellSize(QSize size) { m_cellSize = size; }
    // The most thumbnails kept at once, and how many rows around a missing
    // one are composed with it.
    void setCacheLimits(int capacity, int neighbourhood);
    // The most bytes the kept thumbnails' pictures hold (a 200-pixel
    // thumbnail holds 160 KB). The default keeps a few screens of the
    // largest thumbnails and leaves the count to bound the small ones.
    static constexpr qint64 kDefaultCacheBytes = qint64(48) << 20;
    static constexpr int kDefaultCacheCount = 2048;
    void setCacheBudget(qint64 bytes);
    qint64 cacheBudget() const { return m_icons.maxCost(); }
    int cachedCount() const { return m_icons.count(); }
    qint64 cachedBytes() const { return m_icons.cost(); }
    // How many thumbnails have been composed since the list was filled.
    int composedCount() const { return m_composed; }

    void clear();
    // Entries that all show one icon (a catalogue's categories).
    void setEntries(std::vector<Entry> entries, const QIcon &icon);
    // A category's items: `placeholder` shows until a thumbnail is composed
    // and for items without one. Entries whose text is not known yet get it
    // from `loader` with their thumbnails.
    // `more`, when given, reads the entries after `entries`; it is asked
    // only when `entries` holds a full page (pageSize()). `failed` hears of
    // a page `more` could not read, or of rows `loader` could not.
    void setItems(std::vector<Entry> entries, const QIcon &placeholder, RowLoader loader,
                  MoreEntries more = {}, ReadFailed failed = {});
    // How many entries the first page holds: more than a screen shows.
    static constexpr int pageSize() { return 512; }
    // Whether entries are still to be read.
    bool isPartial() const { return bool(m_more) && !m_failed; }
    // Whether a read of the list failed: it reads nothing more.
    bool hasFailed() const { return m_failed; }
    // Reads every entry still to be read.
    void loadAll();

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    const Entry *at(int row) const;
    // Reads the rest of a partial list when the key is not among those read.
    int rowOf(const QString &key);
    void setGhosted(int row, QSize iconSize);
    bool isGhosted(int row) const { return m_ghosts.contains(row); }

private:
    // The row's thumbnail and details, composed (with its neighbourhood)
    // when not kept; nothing when they could not be read.
    std::optional<CachedRow> cachedOf(int row) const;
    QIcon iconOf(int row) const;
    // Reads the rows around `row`; the value is `row`'s thumbnail and
    // details, which a budget smaller than the neighbourhood may not have
    // kept; nothing when the list's reading has failed.
    std::optional<CachedRow> load(int row) const;
    void resetList(std::vector<Entry> entries, const QIcon &icon, RowLoader loader, MoreEntries more,
                   ReadFailed failed);
    // Appends the next page; false when the list is complete or a page
    // could not be read.
    bool appendPage();
    // Ends every read of the list and has the host told of `error` from
    // the event loop. A failed row read is met in the const data(): the
    // list's reading state is a cache's state, not the model's content.
    void readingFailed(const Error &error) const;

    // Texts read late are filled in by the const data(), as a cache fill.
    mutable std::vector<Entry> m_entries;
    QSize m_cellSize;
    QIcon m_fixedIcon;
    RowLoader m_loader;
    MoreEntries m_more;
    ReadFailed m_failedHandler;
    mutable bool m_failed = false;
    int m_nextPage = pageSize();
    QTimer *m_idleLoad = nullptr;
    bool m_changing = false; // a reset or an append is under way
    int m_neighbourhood = 64;
    // The composed thumbnails by item code, bounded by the bytes of their
    // pictures and by a count; a picture larger than the whole budget is
    // not kept. Composing a thumbnail is a cache fill, not a change of the
    // model, so the const data() may do it.
    mutable LruCache<qint64, CachedRow> m_icons{kDefaultCacheBytes, kDefaultCacheCount};
    // What the last composed picture holds: the neighbourhood composed
    // together shrinks to what the budget keeps.
    mutable qint64 m_pictureBytes = 0;
    mutable int m_composed = 0;
    QHash<int, QIcon> m_ghosts; // the cut look, by row, until the list is refilled
};

} // namespace kv::itemlist
