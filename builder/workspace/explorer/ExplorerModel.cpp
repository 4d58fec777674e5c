#include "ExplorerModel.h"

#include "BuilderState.h"
#include "ExplorerLink.h"
#include "FileHelpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSet>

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

CategorySettings GetCategorySettings()
{
    auto &s = builderState();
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

std::vector<ListEntry> ReadCatalogList(int catalogCode)
{
    auto &s = builderState();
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
    : m_settings(settings), m_noItem(std::move(noItemPicture)), m_background(background)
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
    m_count = m_rs->recordCount();
}

bool ItemListFill::next(ListEntry *entry)
{
    if (!m_rs || m_count == 0)
        return false;
    if (!m_started) {
        m_rs->moveFirst();
        m_started = true;
    } else {
        m_rs->moveNext();
    }
    if (m_rs->eof())
        return false;
    entry->key = MakeKey(NodeKind::Item, m_rs->value(QStringLiteral("Code")).toInt());
    entry->text = ItemLabelText(m_settings.itemLabel, m_rs->text(QStringLiteral("ItemName")),
                                m_rs->text(QStringLiteral("imagefile")));
    entry->icon = QImage();
    if (m_rs->fieldSize(QStringLiteral("Thumb")) > 0)
        entry->icon = ComposeThumbnail(m_rs->value(QStringLiteral("Thumb")).toByteArray(), m_settings.thumbSize,
                                       m_noItem, m_background);
    return true;
}

} // namespace kv::explorerfill
