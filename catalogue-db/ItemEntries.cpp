#include "catalogue-db/ItemEntries.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/NodeKeys.h"
#include "catalogue-db/Thumbnails.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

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

ItemListFill::ItemListFill(db::Database &db, const CategorySettings &settings, QImage noItemPicture,
                           QColor background)
    : m_db(db), m_settings(settings), m_noItem(std::move(noItemPicture)), m_background(background)
{
}

Result<ItemListFill> ItemListFill::open(db::Database &db, int categoryCode, const CategorySettings &settings,
                                        QImage noItemPicture, QColor background)
{
    static const QSet<QString> sortFields = {QStringLiteral("Code"), QStringLiteral("ItemName"),
                                             QStringLiteral("PartNo"), QStringLiteral("Price")};
    // The sort field is one of four column names, never user text.
    const QString field = sortFields.contains(settings.sortField) ? settings.sortField : QStringLiteral("Code");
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

Result<std::vector<ListEntry>> ReadItemEntries(db::Database &db, const std::vector<qint64> &codes,
                                               const CategorySettings &settings, const QImage &noItemPicture,
                                               const QColor &background)
{
    std::vector<ListEntry> batch;
    if (codes.empty())
        return batch;
    QString placeholders;
    QVariantList values;
    for (const qint64 code : codes) {
        placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << code;
    }
    // One query per batch instead of one per field and row.
    auto rows = db.openRecordset(QStringLiteral("SELECT Code, ItemName, imagefile, Thumb FROM ITEMMASTER WHERE Code IN (")
                                     + placeholders + QLatin1Char(')'),
                                 values, db::RecordsetType::Snapshot);
    if (!rows)
        return Error{db.lastError().number, db.lastError().description};
    struct Row {
        QString name;
        QString imageFile;
        QByteArray thumb;
    };
    QHash<qint64, Row> byCode;
    if (rows->recordCount() > 0) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            byCode.insert(rows->value(0).toLongLong(),
                          {rows->value(1).toString(), rows->value(2).toString(), rows->value(3).toByteArray()});
    }

    std::vector<QByteArray> thumbs;
    for (const qint64 code : codes) {
        const auto it = byCode.constFind(code);
        if (it == byCode.constEnd())
            continue; // deleted since the fill began
        batch.push_back({MakeKey(NodeKind::Item, int(code)), ItemLabelText(settings.itemLabel, it->name, it->imageFile),
                         QImage()});
        thumbs.push_back(it->thumb);
    }

    std::vector<int> withThumb;
    for (int i = 0; i < int(batch.size()); ++i)
        if (!thumbs[size_t(i)].isEmpty())
            withThumb.push_back(i);
    QtConcurrent::blockingMap(withThumb, [&](int i) {
        batch[size_t(i)].icon = ComposeThumbnail(thumbs[size_t(i)], settings.thumbSize, noItemPicture, background);
    });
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

} // namespace kv::itemlist
