#pragma once

// The explorer's list as a model that holds, per entry, only its key and
// text. A category's thumbnails are composed when the view first asks for a
// row's picture, a neighbourhood of rows at a time, and kept in a cache of
// bounded size: a list of 100,000 items costs what its screen costs.

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace kv::explorerfill {

class ItemListModel final : public QAbstractListModel
{
public:
    // The role that gives an entry's key.
    static constexpr int kKeyRole = Qt::UserRole;

    struct Entry {
        QString key;
        QString text;
        qint64 code = 0; // the item's code; unused by entries with a fixed icon
    };
    // Composes the thumbnails of these items; an item it leaves out or gives
    // a null picture shows the no-item picture.
    using ThumbnailLoader = std::function<QHash<qint64, QImage>(const std::vector<qint64> &codes)>;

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
    // and for items without one.
    void setItems(std::vector<Entry> entries, const QIcon &placeholder, ThumbnailLoader loader);

    const Entry *at(int row) const;
    int rowOf(const QString &key) const;
    void setGhosted(int row, QSize iconSize);
    bool isGhosted(int row) const { return m_ghosts.contains(row); }

private:
    QIcon iconOf(int row) const;
    void load(int row) const;

    std::vector<Entry> m_entries;
    QSize m_cellSize;
    QIcon m_fixedIcon;
    ThumbnailLoader m_loader;
    int m_neighbourhood = 64;
    // Composing a thumbnail is a cache fill, not a change of the model, so
    // the const data() may do it.
    mutable QCache<qint64, QIcon> m_icons{2048};
    mutable int m_composed = 0;
    QHash<int, QIcon> m_ghosts; // the cut look, by row, until the list is refilled
};

} // namespace kv::explorerfill
