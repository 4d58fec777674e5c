/*
 * Implements the explorer's list model over a vector of entries. setEntries, setItems and clear
 * each reset the model and drop every cached icon and ghost. data() serves the text, the key role,
 * the shared cell size and the picture. The picture comes from iconOf, which returns the fixed
 * icon when there is no loader. Otherwise iconOf has load() compose a window of missing thumbnails
 * through the loader, each stored at cost 1 in a bounded QCache. setGhosted stores a faded copy of
 * a row's icon, which then takes precedence in data().
 */
#include "builder/workspace/explorer/ItemListModel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace kv::explorerfill {

ItemListModel::ItemListModel(QObject *parent) : QAbstractListModel(parent) {}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()) || index.column() != 0)
        return {};
    const int row = index.row();
    const Entry &e = m_entries[size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
        return e.text;
    case Qt::DecorationRole:
        // A ghost takes precedence over the thumbnail, even when it is an empty icon because the
        // picture had no pixmap.
        if (const auto ghost = m_ghosts.constFind(row); ghost != m_ghosts.constEnd())
            return *ghost;
        return iconOf(row);
    case Qt::ForegroundRole:
        if (m_ghosts.contains(row))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::SizeHintRole:
        // An invalid size returns an empty QVariant, so the view works out the cell size itself.
        return m_cellSize.isValid() ? QVariant(m_cellSize) : QVariant();
    case kKeyRole:
        return e.key;
    default:
        return {};
    }
}

void ItemListModel::setCacheLimits(int capacity, int neighbourhood)
{
    // Each icon is inserted at cost 1, so the maximum cost is the number of icons kept; a capacity
    // of zero or less becomes 1.
    m_icons.setMaxCost(std::max(capacity, 1));
    // A neighbourhood larger than the cache would evict its own rows.
    m_neighbourhood = std::clamp(neighbourhood, 1, std::max(capacity, 1));
}

void ItemListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_icons.clear();
    m_ghosts.clear();
    // A null loader makes iconOf return the fixed icon for every row.
    m_loader = nullptr;
    m_fixedIcon = QIcon();
    m_composed = 0;
    endResetModel();
}

void ItemListModel::setEntries(std::vector<Entry> entries, const QIcon &icon)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_icons.clear();
    m_ghosts.clear();
    m_loader = nullptr;
    m_fixedIcon = icon;
    m_composed = 0;
    endResetModel();
}

void ItemListModel::setItems(std::vector<Entry> entries, const QIcon &placeholder, ThumbnailLoader loader)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_icons.clear();
    m_ghosts.clear();
    m_loader = std::move(loader);
    m_fixedIcon = placeholder;
    m_composed = 0;
    endResetModel();
}

const ItemListModel::Entry *ItemListModel::at(int row) const
{
    return row >= 0 && row < int(m_entries.size()) ? &m_entries[size_t(row)] : nullptr;
}

int ItemListModel::rowOf(const QString &key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return int(i);
    return -1;
}

QIcon ItemListModel::iconOf(int row) const
{
    if (!m_loader)
        return m_fixedIcon;
    const qint64 code = m_entries[size_t(row)].code;
    // Only a row missing from the cache triggers a load, so each row of a screen after the first
    // is usually already filled by its neighbour's load.
    if (!m_icons.contains(code))
        load(row);
    // The lookup can still find nothing, in which case the fixed icon is shown.
    if (const QIcon *icon = m_icons.object(code))
        return *icon;
    return m_fixedIcon;
}

void ItemListModel::load(int row) const
{
    // The rows around the one asked for, centred on it: the view asks for the
    // rows of a screen one after another, and scrolling goes either way.
    const int count = int(m_entries.size());
    // For example, with 100 entries and a neighbourhood of 64: row 90 gives first clamp(58, 0, 36)
    // = 36 and last 100; row 10 gives rows 0 to 63. With 20 entries the window is rows 0 to 19.
    const int first = std::clamp(row - m_neighbourhood / 2, 0, std::max(count - m_neighbourhood, 0));
    const int last = std::min(count, first + m_neighbourhood);
    std::vector<qint64> codes;
    // Only codes not already cached are passed to the loader.
    for (int r = first; r < last; ++r)
        if (!m_icons.contains(m_entries[size_t(r)].code))
            codes.push_back(m_entries[size_t(r)].code);
    const QHash<qint64, QImage> images = m_loader(codes);
    // Counts the pictures the loader returned, not the codes it was asked for.
    m_composed += int(images.size());
    for (const qint64 code : codes) {
        const QImage image = images.value(code);
        // Every requested code gets a cache entry, the fixed icon when the loader gave nothing. A
        // row without a thumbnail is therefore not asked for again until the cache evicts it.
        m_icons.insert(code, new QIcon(image.isNull() ? m_fixedIcon : QIcon(QPixmap::fromImage(image))), 1);
    }
}

void ItemListModel::setGhosted(int row, QSize iconSize)
{
    // Rows out of range and rows already ghosted are left alone.
    if (!at(row) || m_ghosts.contains(row))
        return;
    QIcon ghost;
    // The disabled rendering of the picture, half transparent on top.
    const QPixmap pixmap = iconOf(row).pixmap(iconSize, QIcon::Disabled);
    if (!pixmap.isNull()) {
        QPixmap faded(pixmap.size());
        // The device pixel ratio is kept so a high-DPI pixmap is not drawn at a larger size. The
        // transparent fill means only the faded picture shows.
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.45);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        ghost = QIcon(faded);
    }
    // The row is marked ghosted even when there was no pixmap; it then shows an empty icon.
    m_ghosts.insert(row, ghost);
    const QModelIndex changed = index(row);
    // Signals only this row, so the view repaints just that cell.
    emit dataChanged(changed, changed);
}

} // namespace kv::explorerfill
