#include "builder/workspace/explorer/ExplorerModel.h"

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "catalogue-db/FileHelpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

namespace kv::explorerfill {

TreeContents ReadTreeNodes(db::Recordset &rsCatalog, db::Recordset &rsCategory)
{
    TreeContents tree;
    rsCatalog.requery();
    rsCategory.requery();
    QSet<int> catalogs;
    if (rsCatalog.recordCount() > 0) {
        for (rsCatalog.moveFirst(); !rsCatalog.eof(); rsCatalog.moveNext()) {
            const int code = rsCatalog.value(QStringLiteral("Code")).toInt();
            catalogs.insert(code);
            tree.nodes.push_back({MakeKey(NodeKind::Catalog, code), rsCatalog.text(QStringLiteral("catalogname")), {}});
        }
    }
    tree.catalogCount = int(tree.nodes.size());
    if (rsCategory.recordCount() > 0) {
        for (rsCategory.moveFirst(); !rsCategory.eof(); rsCategory.moveNext()) {
            const int catalog = rsCategory.value(QStringLiteral("CatalogCode")).toInt();
            if (!catalogs.contains(catalog)) {
                ++tree.orphanCount;
                continue;
            }
            tree.nodes.push_back({MakeKey(NodeKind::Category, rsCategory.value(QStringLiteral("Code")).toInt()),
                                  rsCategory.text(QStringLiteral("CategoryName")),
                                  MakeKey(NodeKind::Catalog, catalog)});
        }
    }
    return tree;
}

TreeSelection ChooseTreeSelection(const TreeContents &tree, const QString &previousKey, int previousIndex,
                                  bool newCatOrCtg)
{
    const int count = int(tree.nodes.size());
    if (count == 0)
        return {};
    if (!previousKey.isEmpty() || previousIndex >= 0) {
        for (int i = 0; i < count; ++i) {
            if (!previousKey.isEmpty() && tree.nodes[size_t(i)].key == previousKey)
                return {i, true};
        }
        return {std::clamp(previousIndex, 0, count - 1), true};
    }
    if (newCatOrCtg)
        return {count - 1, false};
    return {std::max(tree.catalogCount, 1) - 1, false};
}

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

CategorySettings GetCategorySettings(BuilderState &s)
{
    CategorySettings settings;
    settings.thumbSize = s.gThumbWidth;
    if (s.rsCategory && s.rsCategory->findFirst(QStringLiteral("Code = ?"), {s.gCategoryCode})
        && !s.rsCategory->noMatch())
        settings = MapCategorySettings(s.rsCategory->value(QStringLiteral("thumbsize")),
                                       s.rsCategory->value(QStringLiteral("sortby")),
                                       s.rsCategory->value(QStringLiteral("display")), s.gThumbWidth);
    s.gThumbWidth = settings.thumbSize;
    s.gThumbHeight = settings.thumbSize;
    return settings;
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

std::vector<ListEntry> ReadCatalogList(BuilderState &s, int catalogCode)
{
    std::vector<ListEntry> entries;
    s.rsSpare.reset();
    if (!s.gDB)
        return entries;
    s.rsSpare = s.gDB->openRecordset(QStringLiteral("SELECT * FROM CATEGORYMASTER WHERE CATALOGCODE = ? ORDER BY CODE"),
                                     {catalogCode});
    if (!s.rsSpare || s.rsSpare->recordCount() == 0)
        return entries;
    auto &rs = *s.rsSpare;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        entries.push_back({MakeKey(NodeKind::Category, rs.value(QStringLiteral("Code")).toInt()),
                           rs.text(QStringLiteral("CategoryName")), {}});
    return entries;
}

QImage ComposeThumbnail(const QByteArray &jpeg, int size, const QImage &noItemPicture, const QColor &background)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize fitted = FitPictureSize(reader.size(), size);
    QImage picture;
    if (fitted.isValid()) {
        // Decoding straight at the shown size lets the JPEG decoder scale.
        reader.setScaledSize(fitted);
        reader.setQuality(100);
        picture = reader.read();
    }

    QImage icon(size, size, QImage::Format_RGB32);
    icon.fill(background);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter.drawImage(QRect(QPoint(0, 0), fitted), picture);
    else if (!noItemPicture.isNull())
        painter.drawImage(QRect(QPoint(0, 0), fitted.isValid() ? fitted : QSize(size, size)), noItemPicture);
    return icon;
}

ItemListFill::ItemListFill(db::Database &db, int categoryCode, const CategorySettings &settings, QImage noItemPicture,
                           QColor background)
    : m_db(db), m_settings(settings), m_noItem(std::move(noItemPicture)), m_background(background)
{
    static const QSet<QString> sortFields = {QStringLiteral("Code"), QStringLiteral("ItemName"),
                                             QStringLiteral("PartNo"), QStringLiteral("Price")};
    // The sort field is one of four column names, never user text.
    const QString field = sortFields.contains(settings.sortField) ? settings.sortField : QStringLiteral("Code");
    m_rs = db.openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER WHERE CATEGORYCODE = ? ORDER BY ") + field,
                            {categoryCode});
    if (!m_rs) {
        m_error = db.lastError().description;
        return;
    }
    // The dynaset knows the rows' keys in list order without reading a field.
    m_keys.reserve(size_t(m_rs->recordCount()));
    if (m_rs->recordCount() > 0)
        for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext())
            m_keys.push_back(m_rs->bookmark());
}

std::vector<ListEntry> ReadItemEntries(db::Database &db, const std::vector<qint64> &codes,
                                       const CategorySettings &settings, const QImage &noItemPicture,
                                       const QColor &background, QString *error)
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
    if (!rows) {
        *error = db.lastError().description;
        return batch;
    }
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

std::vector<ListEntry> ItemListFill::nextBatch(int max)
{
    if (!m_rs || m_nextKey >= m_keys.size())
        return {};
    const size_t end = std::min(m_keys.size(), m_nextKey + size_t(std::max(max, 1)));
    const std::vector<qint64> codes(m_keys.begin() + qsizetype(m_nextKey), m_keys.begin() + qsizetype(end));
    QString error;
    auto batch = ReadItemEntries(m_db, codes, m_settings, m_noItem, m_background, &error);
    if (!error.isEmpty()) {
        m_error = error;
        m_nextKey = m_keys.size();
        return {};
    }
    m_nextKey = end;
    return batch;
}

bool ItemListFill::next(ListEntry *entry)
{
    if (m_bufferPos >= m_buffer.size()) {
        m_buffer = nextBatch();
        m_bufferPos = 0;
        if (m_buffer.empty())
            return false;
    }
    *entry = std::move(m_buffer[m_bufferPos++]);
    return true;
}

} // namespace kv::explorerfill
