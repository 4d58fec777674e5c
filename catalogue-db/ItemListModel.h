#pragma once

// An item list as a model that holds, per entry, only its key and text: the
// builder's explorer and the viewer's lists show it. A category's thumbnails are composed when the view first asks for a
// row's picture, a neighbourhood of rows at a time, and kept in a cache of
// bounded size: a list of 100,000 items costs what its screen costs.
// A long list starts with its first page of entries; the rest are appended a
// page at a time while the window is idle, or at once when the view scrolls
// to the end or an entry is looked up by key.

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <vector>

namespace kv::itemlist {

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
    // shows no text and the no-item picture.
    using RowLoader = std::function<QHash<qint64, Shown>(const std::vector<qint64> &codes)>;
    // The next entries of the list, at most `max`; fewer once the last has
    // been given.
    using MoreEntries = std::function<std::vector<Entry>(int max)>;

    explicit ItemListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Every entry gets the same cell, with room for two lines of its text
    // under the icon: the view measures only the first entry.
    void setCellSize(QSize size) { m_cellSize = size; }
    // The most thumbnails kept at once, and how many rows around a missing
    // one are composed with it.
    void setCacheLimits(int capacity, int neighbourhood);
    int cachedCount() const { return m_icons.count(); }
    // How many thumbnails have been composed since the list was filled.
    int composedCount() const { return m_composed; }

    void clear();
    // Entries that all show one icon (a catalogue's categories).
    void setEntries(std::vector<Entry> entries, const QIcon &icon);
    // A category's items: `placeholder` shows until a thumbnail is composed
    // and for items without one. Entries whose text is not known yet get it
    // from `loader` with their thumbnails.
    // `more`, when given, reads the entries after `entries`; it is asked
    // only when `entries` holds a full page (pageSize()).
    void setItems(std::vector<Entry> entries, const QIcon &placeholder, RowLoader loader,
                  MoreEntries more = {});
    // How many entries the first page holds: more than a screen shows.
    static constexpr int pageSize() { return 512; }
    // Whether entries are still to be read.
    bool isPartial() const { return bool(m_more); }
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
    // A row's thumbnail and details, composed together and kept together.
    struct Cached {
        QIcon icon;
        QVariantList details;
    };
    const Cached *cachedOf(int row) const;
    QIcon iconOf(int row) const;
    void load(int row) const;
    void resetList(std::vector<Entry> entries, const QIcon &icon, RowLoader loader, MoreEntries more);
    // Appends the next page; false when the list is complete.
    bool appendPage();

    // Texts read late are filled in by the const data(), as a cache fill.
    mutable std::vector<Entry> m_entries;
    QSize m_cellSize;
    QIcon m_fixedIcon;
    RowLoader m_loader;
    MoreEntries m_more;
    int m_nextPage = pageSize();
    QTimer *m_idleLoad = nullptr;
    bool m_changing = false; // a reset or an append is under way
    int m_neighbourhood = 64;
    // Composing a thumbnail is a cache fill, not a change of the model, so
    // the const data() may do it.
    mutable QCache<qint64, Cached> m_icons{2048};
    mutable int m_composed = 0;
    QHash<int, QIcon> m_ghosts; // the cut look, by row, until the list is refilled
};

} // namespace kv::itemlist
