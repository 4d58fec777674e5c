#pragma once

// What an order form keeps of its catalogue's CatalogMaster row while the
// viewer runs: the company fields and terms its Company Info and Terms
// buttons, its print and its mail show, the order e-mail (where an order
// goes and the message that goes with it) and the rates it prices with. Read
// once, when the form is loaded for its catalogue.

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/order/OrderTotals.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <optional>

namespace kv::viewer {

struct OrderCatalogue {
    catalogue::CompanyTexts company; // as stored, Null read as empty
    QString terms;                   // trimmed, Null read as empty
    catalogue::OrderEmail email;     // trimmed, Null read as empty
    order::OrderRates rates;         // as the form prices with them
    bool operator==(const OrderCatalogue &) const = default;
};

// Nothing when the catalogue is not there.
Result<std::optional<OrderCatalogue>> ReadOrderCatalogue(db::Database &db, qint64 catalogCode);

} // namespace kv::viewer
