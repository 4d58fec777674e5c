#include "catalogue-db/ItemListModel.h"
#include "platform/text/ShownText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScopedValueRollback>

#include <algorithm>

namespace kv::itemlist {

namespace {
// Pages double up to this size: a few appends fill a long list, and none
// keeps the window busy for long.
constexpr int kLargestPage = 16384;

// What a composed thumbnail holds in memory.
qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}
} // namespace

ItemListModel::ItemListModel(QObject *parent) : QAbstractListModel(parent), m_idleLoad(new QTimer(this))
{
    m_idleLoad->setSingleShot(true);
    m_idleLoad->setInterval(0);
    connect(m_idleLoad, &QTimer::timeout, this, [this] {
        if (appendPage())
            m_idleLoad->start();
    });
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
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
        if (!e.textKnown && m_loader)
            load(row);
        if (!e.textKnown)
            return {};
        return kv::text::ShownLine(e.text);
    case Qt::DecorationRole: {
        if (const auto ghost = m_ghosts.constFind(row); ghost != m_ghosts.constEnd())
            return *ghost;
        const std::optional<CachedRow> cached = cachedOf(row);
        return cached ? QVariant(cached->icon) : QVariant();
    }
    case Qt::ForegroundRole:
        if (m_ghosts.contains(row))
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::SizeHintRole:
        return m_cellSize.isValid() ? QVariant(m_cellSize) : QVariant();
    case kKeyRole:
        return e.key;
    case kDetailsRole: {
        const std::optional<CachedRow> cached = cachedOf(row);
        return cached ? QVariant(cached->details) : QVariant();
    }
    default:
        return {};
    }
}

void ItemListModel::setCacheLimits(int capacity, int neighbourhood)
{
    m_icons.setLimits(m_icons.maxCost(), capacity);
    // A neighbourhood larger than the cache would evict its own rows.
    m_neighbourhood = std::clamp(neighbourhood, 1, std::max(capacity, 1));
}

void ItemListModel::setCacheBudget(qint64 bytes)
{
    m_icons.setLimits(bytes, m_icons.maxCount());
}

void ItemListModel::resetList(std::vector<Entry> entries, const QIcon &icon, RowLoader loader,
                              MoreEntries more, ReadFailed failed)
{
    m_idleLoad->stop();
    const QScopedValueRollback changing(m_changing, true);
    beginResetModel();
    m_entries = std::move(entries);
    m_icons.clear();
    m_pictureBytes = 0;
    m_ghosts.clear();
    m_loader = std::move(loader);
    m_fixedIcon = icon;
    m_composed = 0;
    m_more = int(m_entries.size()) >= pageSize() ? std::move(more) : MoreEntries();
    m_failedHandler = std::move(failed);
    m_failed = false;
    m_nextPage = pageSize();
    endResetModel();
    if (m_more)
        m_idleLoad->start();
}

void ItemListModel::clear()
{
    resetList({}, QIcon(), nullptr, nullptr, nullptr);
}

void ItemListModel::setEntries(std::vector<Entry> entries, const QIcon &icon)
{
    resetList(std::move(entries), icon, nullptr, nullptr, nullptr);
}

void ItemListModel::setItems(std::vector<Entry> entries, const QIcon &placeholder, RowLoader loader,
                             MoreEntries more, ReadFailed failed)
{
    resetList(std::move(entries), placeholder, std::move(loader), std::move(more), std::move(failed));
}

void ItemListModel::readingFailed(const Error &error) const
{
    if (m_failed)
        return;
    // The list ends before anyone hears of it: the host's message may
    // handle events, and a view asking for more meanwhile must find none.
    m_failed = true;
    m_idleLoad->stop();
    // Told once the caller is done: a row is read while a view paints, and
    // a page while a view lays out or a card area places its cards. The
    // handler is held here, since what it runs may fill the list again.
    if (const ReadFailed failed = m_failedHandler)
        QTimer::singleShot(0, this, [failed, error] { failed(error); });
}

bool ItemListModel::appendPage()
{
    if (!m_more || m_failed)
        return false;
    const int asked = m_nextPage;
    m_nextPage = std::min(m_nextPage * 2, kLargestPage);
    Result<std::vector<Entry>> read = m_more(asked);
    if (!read) {
        m_more = nullptr;
        readingFailed(read.error());
        return false;
    }
    std::vector<Entry> page = std::move(read).value();
    if (int(page.size()) < asked)
        m_more = nullptr;
    if (!page.empty()) {
        const QScopedValueRollback changing(m_changing, true);
        const int first = int(m_entries.size());
        beginInsertRows({}, first, first + int(page.size()) - 1);
        m_entries.insert(m_entries.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        endInsertRows();
    }
    return bool(m_more);
}

void ItemListModel::loadAll()
{
    m_idleLoad->stop();
    while (appendPage()) {
    }
}

bool ItemListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && isPartial() && !m_changing;
}

void ItemListModel::fetchMore(const QModelIndex &parent)
{
    // A view may ask while it hears of a change still under way; the idle
    // load goes on then.
    if (!parent.isValid() && !m_changing)
        appendPage();
}

const ItemListModel::Entry *ItemListModel::at(int row) const
{
    return row >= 0 && row < int(m_entries.size()) ? &m_entries[size_t(row)] : nullptr;
}

int ItemListModel::rowOf(const QString &key)
{
    size_t from = 0;
    for (;;) {
        for (size_t i = from; i < m_entries.size(); ++i)
            if (m_entries[i].key == key)
                return int(i);
        if (!isPartial())
            return -1;
        from = m_entries.size();
        appendPage();
    }
}

std::optional<CachedRow> ItemListModel::cachedOf(int row) const
{
    if (!m_loader)
        return CachedRow{m_fixedIcon, {}};
    const qint64 code = m_entries[size_t(row)].code;
    if (const CachedRow *cached = m_icons.find(code))
        return *cached;
    return load(row);
}

QIcon ItemListModel::iconOf(int row) const
{
    const std::optional<CachedRow> cached = cachedOf(row);
    return cached ? cached->icon : QIcon();
}

std::optional<CachedRow> ItemListModel::load(int row) const
{
    // After a failed read every read would fail again, and each would be
    // another failure to tell.
    if (m_failed)
        return std::nullopt;
    // The rows around the one asked for, centred on it: the view asks for the
    // rows of a screen one after another, and scrolling goes either way.
    const int count = int(m_entries.size());
    // Rows composed beyond what the budget keeps would evict each other.
    int neighbourhood = m_neighbourhood;
    if (m_pictureBytes > 0)
        neighbourhood = int(std::clamp<qint64>(m_icons.maxCost() / m_pictureBytes, 1, neighbourhood));
    const int first = std::clamp(row - neighbourhood / 2, 0, std::max(count - neighbourhood, 0));
    const int last = std::min(count, first + neighbourhood);
    std::vector<qint64> codes;
    for (int r = first; r < last; ++r) {
        const Entry &e = m_entries[size_t(r)];
        if (!e.textKnown || !m_icons.contains(e.code))
            codes.push_back(e.code);
    }
    if (codes.empty())
        return CachedRow{m_fixedIcon, {}};
    Result<QHash<qint64, Shown>> read = m_loader(codes);
    if (!read) {
        // The rows keep no text and no picture: they were not read, and a
        // blank would show as an item without a name.
        readingFailed(read.error());
        return std::nullopt;
    }
    const QHash<qint64, Shown> shown = std::move(read).value();
    CachedRow asked{m_fixedIcon, {}};
    for (int r = first; r < last; ++r) {
        Entry &e = m_entries[size_t(r)];
        const auto it = shown.constFind(e.code);
        if (!e.textKnown) {
            e.text = it != shown.constEnd() ? it->text : QString();
            e.textKnown = true;
        }
        if (m_icons.contains(e.code))
            continue;
        const QImage image = it != shown.constEnd() ? it->picture : QImage();
        const QVariantList details = it != shown.constEnd() ? it->details : QVariantList();
        if (image.isNull()) {
            // The placeholder's pixels are shared, not held again.
            const CachedRow made{m_fixedIcon, details};
            m_icons.insert(e.code, made, 0);
            if (r == row)
                asked = made;
            continue;
        }
        ++m_composed;
        const QPixmap pixmap = QPixmap::fromImage(image);
        const CachedRow made{QIcon(pixmap), details};
        m_pictureBytes = bytesOf(pixmap);
        m_icons.insert(e.code, made, m_pictureBytes);
        if (r == row)
            asked = made;
    }
    return asked;
}

void ItemListModel::setGhosted(int row, QSize iconSize)
{
    if (!at(row) || m_ghosts.contains(row))
        return;
    QIcon ghost;
    // The disabled rendering of the picture, half transparent on top.
    const QPixmap pixmap = iconOf(row).pixmap(iconSize, QIcon::Disabled);
    if (!pixmap.isNull()) {
        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(pixmap.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.45);
        painter.drawPixmap(0, 0, pixmap);
        painter.end();
        ghost = QIcon(faded);
    }
    m_ghosts.insert(row, ghost);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

} // namespace kv::itemlist
