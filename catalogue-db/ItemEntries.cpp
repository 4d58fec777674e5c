#include "catalogue-db/ItemEntries.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/NodeKeys.h"
#include "catalogue-db/Thumbnails.h"

#include <QHash>
#include <QSet>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace kv::itemlist {

CategorySettings MapCategorySettings(const QVariant &thumbsize, const QVariant &sortby, const QVariant &display,
                                     int currentSize)
{
    static const int sizes[] = {32, 64, 128, 200};
    static const char *const sortFields[] = {"Code", "ItemName", "PartNo", "Price"};
    static const char *const labels[] = {"Item Name", "File Name", "No Text"};
    const auto code = [](const QVariant &v) { return v.isNull() ? -1 : v.toInt(); };

    CategorySettings s;
    s.thumbSize = currentSize;
    if (const int c = code(thumbsize); c >= 0 && c <= 3)
        s.thumbSize = sizes[c];
    if (const int c = code(sortby); c >= 0 && c <= 3)
        s.sortField = QString::fromLatin1(sortFields[c]);
    if (const int c = code(display); c >= 0 && c <= 2)
        s.itemLabel = QString::fromLatin1(labels[c]);
    return s;
}

QString ItemLabelText(const QString &itemLabel, const QString &itemName, const QString &imageFile)
{
    if (itemLabel == QLatin1String("Item Name"))
        return itemName;
    if (itemLabel == QLatin1String("File Name"))
        return FileNameFromPath(imageFile);
    if (itemLabel == QLatin1String("No Text"))
        return QStringLiteral(" ");
    return {};
}

namespace {

QString checkedSortField(const QString &field)
{
    static const QSet<QString> sortFields = {QStringLiteral("Code"), QStringLiteral("ItemName"),
                                             QStringLiteral("PartNo"), QStringLiteral("Price")};
    return sortFields.contains(field) ? field : QStringLiteral("Code");
}

} // namespace

ItemListFill::ItemListFill(db::Database &db, const CategorySettings &settings, QImage noItemPicture,
                           QColor background)
    : m_db(db), m_settings(settings), m_noItem(std::move(noItemPicture)), m_background(background)
{
}

Result<ItemListFill> ItemListFill::open(db::Database &db, int categoryCode, const CategorySettings &settings,
                                        QImage noItemPicture, QColor background)
{
    // The sort field is one of four column names, never user text.
    const QString field = checkedSortField(settings.sortField);
    ItemListFill fill(db, settings, std::move(noItemPicture), background);
    fill.m_rs = db.openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ? ORDER BY ") + field,
                                 {categoryCode});
    if (!fill.m_rs)
        return Error{db.lastError().number, db.lastError().description};
    // The dynaset knows the rows' keys in list order without reading a field.
    fill.m_keys.reserve(size_t(fill.m_rs->recordCount()));
    if (fill.m_rs->recordCount() > 0)
        for (fill.m_rs->moveFirst(); !fill.m_rs->eof(); fill.m_rs->moveNext())
            fill.m_keys.push_back(fill.m_rs->bookmark());
    return fill;
}

namespace {

// The rows read and the thumbnails still to be composed, shared by the
// reading thread and the workers that compose them: a worker takes the next
// thumbnail read and leaves when none is waiting; the reader starts workers
// as rows arrive, and once the rows are all read it composes what is left
// itself rather than wait idle.
struct ReadRows {
    struct Row {
        qint64 code = 0;
        QString text;
        QByteArray thumb; // dropped once composed
        QImage icon;
    };
    std::vector<Row> rows; // as the query gives them; room for every code is made first, so a row never moves
    int size = 0;
    QImage noItemPicture;
    QColor background;

    QMutex mutex;
    QWaitCondition composed;
    size_t read = 0;   // the rows the workers may take
    size_t next = 0;   // the next row to look at
    int composing = 0; // thumbnails under way
    int workers = 0;   // workers started that have not left
    bool dropped = false;

    // Composes the next waiting thumbnail; false when none is waiting. A
    // worker that finds none leaves under the same lock, so the reader
    // starts another for the next row.
    bool composeNext(bool worker)
    {
        QMutexLocker lock(&mutex);
        while (next < read && rows[next].thumb.isEmpty())
            ++next;
        if (dropped || next >= read) {
            if (worker)
                --workers;
            return false;
        }
        Row &row = rows[next++];
        ++composing;
        lock.unlock();
        row.icon = ComposeThumbnail(row.thumb, size, noItemPicture, background);
        row.thumb = QByteArray();
        lock.relock();
        if (--composing == 0)
            composed.wakeAll();
        return true;
    }

    // Lets the workers take the rows read so far, starting another where the
    // pool has room for it.
    static void release(const std::shared_ptr<ReadRows> &shared)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QMutexLocker lock(&shared->mutex);
        shared->read = shared->rows.size();
        if (shared->workers >= pool->maxThreadCount())
            return;
        ++shared->workers;
        lock.unlock();
        pool->start([shared] {
            while (shared->composeNext(true)) {
            }
        });
    }

    // Composes what no worker has taken, then waits for the rest.
    void finish()
    {
        while (composeNext(false)) {
        }
        QMutexLocker lock(&mutex);
        while (composing > 0)
            composed.wait(&mutex);
    }

    // The workers finish the thumbnail in hand and take no more.
    void drop()
    {
        const QMutexLocker lock(&mutex);
        dropped = true;
    }
};

} // namespace

Result<std::vector<ListEntry>> ReadItemEntries(db::Database &db, const std::vector<qint64> &codes,
                                               const CategorySettings &settings, const QImage &noItemPicture,
                                               const QColor &background)
{
    std::vector<ListEntry> batch;
    if (codes.empty())
        return batch;
    QString placeholders;
    QVariantList values;
    values.reserve(qsizetype(codes.size()));
    for (const qint64 code : codes) {
        placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << code;
    }
    // One query for the batch instead of one per field and row. Each
    // thumbnail goes to the workers as its row arrives, so the rows after it
    // are read while it is composed.
    auto reader = db.readRows(QStringLiteral("SELECT Code, ItemName, imagefile, Thumb FROM ITEMMASTER WHERE Code IN (")
                                  + placeholders + QLatin1Char(')'),
                              values);
    if (!reader)
        return Error{db.lastError().number, db.lastError().description};
    const auto shared = std::make_shared<ReadRows>();
    ReadRows &rows = *shared;
    rows.rows.reserve(codes.size());
    rows.size = settings.thumbSize;
    rows.noItemPicture = noItemPicture;
    rows.background = background;
    // A code is one row at most, so the rows fit the room made for them.
    while (rows.rows.size() < codes.size() && reader->next()) {
        QByteArray thumb = reader->bytes(3);
        const bool withThumb = !thumb.isEmpty();
        rows.rows.push_back({reader->integer(0), ItemLabelText(settings.itemLabel, reader->text(1), reader->text(2)),
                             std::move(thumb), QImage()});
        if (withThumb)
            ReadRows::release(shared);
    }
    if (reader->failed()) {
        rows.drop();
        return Error{db.lastError().number, db.lastError().description};
    }
    {
        const QMutexLocker lock(&rows.mutex);
        rows.read = rows.rows.size();
    }
    rows.finish();

    QHash<qint64, ReadRows::Row *> byCode;
    byCode.reserve(qsizetype(rows.rows.size()));
    for (ReadRows::Row &row : rows.rows)
        byCode.insert(row.code, &row);
    batch.reserve(rows.rows.size());
    for (const qint64 code : codes) {
        ReadRows::Row *row = byCode.value(code);
        if (!row)
            continue; // deleted since the fill began
        batch.push_back({MakeKey(NodeKind::Item, int(code)), row->text, row->icon});
    }
    return batch;
}

Result<std::vector<ListEntry>> ItemListFill::nextBatch(int max)
{
    if (!m_rs || m_nextKey >= m_keys.size())
        return std::vector<ListEntry>();
    const size_t end = std::min(m_keys.size(), m_nextKey + size_t(std::max(max, 1)));
    const std::vector<qint64> codes(m_keys.begin() + qsizetype(m_nextKey), m_keys.begin() + qsizetype(end));
    auto batch = ReadItemEntries(m_db, codes, m_settings, m_noItem, m_background);
    m_nextKey = batch ? end : m_keys.size();
    return batch;
}

Result<bool> ItemListFill::next(ListEntry &entry)
{
    if (m_bufferPos >= m_buffer.size()) {
        auto batch = nextBatch();
        if (!batch)
            return batch.error();
        m_buffer = std::move(batch).value();
        m_bufferPos = 0;
        if (m_buffer.empty())
            return false;
    }
    entry = std::move(m_buffer[m_bufferPos++]);
    return true;
}

ItemListPages::ItemListPages(int categoryCode, const CategorySettings &settings)
    : m_category(categoryCode), m_settings(settings), m_field(checkedSortField(settings.sortField)),
      m_paged(m_field == QLatin1String("Code") || m_field == QLatin1String("ItemName"))
{
}

Result<std::vector<ItemListPages::Row>> ItemListPages::next(db::Database &db, int max)
{
    std::vector<Row> rows;
    if (m_atEnd)
        return rows;
    // By code, only the codes are read, from the category's index: the texts
    // are read with the thumbnails as rows are shown. The other orders read
    // the texts with the codes (by name, from an index that holds both).
    const bool byCode = m_field == QLatin1String("Code");
    QString sql = byCode ? QStringLiteral("SELECT Code FROM ITEMMASTER WHERE CATEGORYCODE = ?")
                         : QStringLiteral("SELECT Code, %1, ItemName, imagefile FROM ITEMMASTER WHERE CATEGORYCODE = ?")
                               .arg(m_field);
    QVariantList values{m_category};
    if (m_paged && m_started) {
        // Rows after the last one read, in the order (field, Code). Nulls sort
        // first, and a comparison with a null is never true, so they get their
        // own terms; the comparisons use the column's collation, as the order does.
        if (byCode) {
            sql += QStringLiteral(" AND Code > ?");
            values << m_lastCode;
        } else if (m_lastValue.isNull()) {
            sql += QStringLiteral(" AND (%1 IS NOT NULL OR Code > ?)").arg(m_field);
            values << m_lastCode;
        } else {
            sql += QStringLiteral(" AND %1 >= ? AND (%1 > ? OR Code > ?)").arg(m_field);
            values << m_lastValue << m_lastValue << m_lastCode;
        }
    }
    sql += byCode ? QStringLiteral(" ORDER BY Code") : QStringLiteral(" ORDER BY %1, Code").arg(m_field);
    if (m_paged) {
        sql += QStringLiteral(" LIMIT ?");
        values << std::max(max, 1);
    }
    m_started = true;
    m_rs = db.openRecordset(sql, values, db::RecordsetType::Snapshot);
    if (!m_rs) {
        m_atEnd = true;
        return Error{db.lastError().number, db.lastError().description};
    }
    const int count = m_rs->recordCount();
    rows.reserve(size_t(count));
    if (count > 0) {
        for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext()) {
            if (byCode)
                rows.push_back({m_rs->value(0).toLongLong(), QString(), false});
            else
                rows.push_back({m_rs->value(0).toLongLong(),
                                ItemLabelText(m_settings.itemLabel, m_rs->value(2).toString(), m_rs->value(3).toString()),
                                true});
        }
        m_rs->moveLast();
        m_lastCode = rows.back().code;
        if (!byCode)
            m_lastValue = m_rs->value(1);
        m_rs->moveNext();
    }
    m_atEnd = !m_paged || count < std::max(max, 1);
    return rows;
}

} // namespace kv::itemlist
