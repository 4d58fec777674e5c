/*
 * Reads the cards of a category's items for the shared item list model. FillCardModel lists only
 * item codes, a page at a time, through an ItemListPages sorted by Code, and hands the model two
 * callbacks. The first turns the codes the model asks for into names, pictures and details through
 * ReadCardRows, which reads them in one IN query and decodes the thumbnails in parallel. The
 * second reads the next page. Both callbacks reach the database through the ViewerState captured
 * by reference at call time, so the state must outlive the model's use of them, and they return
 * empty results once s.gDB is gone.
 */
#include "viewer/logic/ItemCards.h"

#include "catalogue-db/ItemEntries.h"
#include "catalogue-db/NodeKeys.h"
#include "catalogue-db/Thumbnails.h"
#include "platform/ui/UserInterface.h"
#include "viewer/logic/BrowseRules.h"

#include <QIcon>
#include <QtConcurrent/QtConcurrentMap>

#include <memory>

namespace kv::viewer {

Result<QHash<qint64, CardRow>> ReadCardRows(db::Database &db, const std::vector<qint64> &codes, int pictureSide,
                                            const QString &currency)
{
    QHash<qint64, CardRow> cards;
    if (codes.empty())
        return cards;
    // One placeholder per code, bound in the same order: three codes give "IN (?,?,?)" with the
    // three values in `values`.
    QString placeholders;
    QVariantList values;
    for (const qint64 code : codes) {
        placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << code;
    }
    auto rows = db.openRecordset(QStringLiteral("SELECT Code, ItemName, PartNo, Price, Thumb FROM ItemMaster "
                                                "WHERE Code IN (")
                                     + placeholders + QLatin1Char(')'),
                                 values, db::RecordsetType::Snapshot);
    if (!rows)
        return db.lastError();
    std::vector<qint64> order;
    std::vector<QByteArray> thumbs;
    // A code with no ItemMaster row gets no entry, so the hash may hold fewer cards than there
    // were codes.
    if (rows->recordCount() > 0) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const qint64 code = rows->value(0).toLongLong();
            // A Null name or number shows as nothing; the card refuses a Null.
            cards.insert(code, {rows->value(1).toString(), rows->value(2).toString(),
                                PriceText(currency, rows->value(3).toDouble()), QImage()});
            // `order` and `thumbs` grow in step with the rows, so index i in either refers to the
            // same item.
            order.push_back(code);
            thumbs.push_back(rows->value(4).toByteArray());
        }
    }
    // Sized to every row, so each worker writes only its own slot and the workers need no lock.
    std::vector<QImage> pictures(order.size());
    // Only rows with thumbnail bytes are decoded; the rest keep the null QImage that marks a card
    // without a picture.
    std::vector<size_t> withThumb;
    for (size_t i = 0; i < order.size(); ++i)
        if (!thumbs[i].isEmpty())
            withThumb.push_back(i);
    // blockingMap returns only when every index is decoded, so the captured references stay valid
    // and the loop below sees every picture.
    QtConcurrent::blockingMap(withThumb, [&](size_t i) { pictures[i] = DecodeThumbnail(thumbs[i], pictureSide); });
    // Every code in `order` was inserted above, so this lookup finds the existing card rather than
    // adding an empty one.
    for (size_t i = 0; i < order.size(); ++i)
        cards[order[i]].picture = std::move(pictures[i]);
    return cards;
}

Result<qint64> CategoryItemCount(db::Database &db, qint64 categoryCode)
{
    const auto count = db.scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"), {categoryCode});
    if (!count)
        return db.lastError();
    return count->toLongLong();
}

// QList::value returns a default QVariant past the end, so a short or empty list gives empty
// strings rather than failing.
CardDetails DetailsOf(const QVariantList &details)
{
    return {details.value(0).toString(), details.value(1).toString()};
}

Result<void> FillCardModel(itemlist::ItemListModel &model, ViewerState &s, qint64 categoryCode, int pictureSide,
                           itemlist::ItemListModel::ReadFailed readFailed)
{
    using Model = itemlist::ItemListModel;
    // The model is cleared first, so any early return below leaves it empty.
    model.clear();
    model.setCacheLimits(kCardCacheRows, kCardNeighbourhood);
    if (!s.gDB)
        return Error{db::ErrEngine, QStringLiteral("The catalogue database is not open.")};
    // By code: only the codes are listed; names come with the pictures.
    itemlist::CategorySettings byCode;
    byCode.sortField = QStringLiteral("Code");
    auto pages = std::make_shared<itemlist::ItemListPages>(int(categoryCode), byCode);
    const auto toEntries = [](std::vector<itemlist::ItemListPages::Row> rows) {
        std::vector<Model::Entry> entries;
        entries.reserve(rows.size());
        for (const auto &row : rows)
            entries.push_back({MakeKey(NodeKind::Item, int(row.code)), QString(), row.code, false});
        return entries;
    };
    auto first = pages->next(*s.gDB, Model::pageSize());
    if (!first)
        return first.error();
    model.setItems(
        toEntries(std::move(first).value()), QIcon(),
        [&s, pictureSide](const std::vector<qint64> &codes) -> Result<QHash<qint64, Model::Shown>> {
            QHash<qint64, Model::Shown> shown;
            if (!s.gDB)
                return shown;
            auto cards = ReadCardRows(*s.gDB, codes, pictureSide, s.gCurrencySymbol);
            if (!cards)
                return cards.error();
            for (auto it = cards->begin(); it != cards->end(); ++it)
                shown.insert(it.key(), {it->name, std::move(it->picture), QVariantList{it->partNo, it->price}});
            return shown;
        },
        [&s, pages, toEntries](int max) -> Result<std::vector<Model::Entry>> {
            if (!s.gDB)
                return std::vector<Model::Entry>();
            auto rows = pages->next(*s.gDB, max);
            if (!rows)
                return rows.error();
            return toEntries(std::move(rows).value());
        },
        std::move(readFailed));
    return {};
}

} // namespace kv::viewer
