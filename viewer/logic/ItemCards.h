#pragma once

// What the item cards of a category show, read through the shared item list
// model (catalogue-db/ItemListModel.h): the category's items are listed by
// code a page at a time (ItemListPages), and each card's name, item number,
// price and picture are read and decoded only for the rows shown, a
// neighbourhood at a time, and kept in the model's bounded cache. A category
// of 100,000 items costs what its screen of cards costs.

#include "catalogue-db/ItemListModel.h"
#include "platform/Result.h"
#include "platform/db/Database.h"
#include "viewer/logic/ViewerState.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <vector>

namespace kv::viewer {

struct CardRow {
    QString name;
    QString partNo;
    QString price; // the finished text: currency, a blank and the money text
    QImage picture; // the thumbnail fitted to the card's picture; null: none
};

// The cards of these items, read in one query; thumbnails are decoded on
// worker threads at `pictureSide` pixels. An item that is gone is left out;
// an empty, undecodable or oversized thumbnail gives a null picture.
Result<QHash<qint64, CardRow>> ReadCardRows(db::Database &db, const std::vector<qint64> &codes, int pictureSide,
                                            const QString &currency);

// How many items the category holds.
Result<qint64> CategoryItemCount(db::Database &db, qint64 categoryCode);

// The details a card's row carries in the model (ItemListModel::kDetailsRole).
struct CardDetails {
    QString partNo;
    QString price;
};
CardDetails DetailsOf(const QVariantList &details);

// How many thumbnails the viewer keeps decoded (a few dozen screens of
// cards), and how many rows around a missing one are read with it until the
// card area knows how many a screen shows.
inline constexpr int kCardCacheRows = 192;
inline constexpr int kCardNeighbourhood = 12;

// Fills `model` with the items of the category, by code, the first page now
// and the rest a page at a time; the cards' values come from the state's
// open database as rows are shown. A failure to read the first page is the
// error and leaves the model empty; a later page or cards' values that
// cannot be read end the list's reading there and go to `readFailed`.
Result<void> FillCardModel(itemlist::ItemListModel &model, ViewerState &s, qint64 categoryCode, int pictureSide,
                           itemlist::ItemListModel::ReadFailed readFailed = {});

} // namespace kv::viewer
