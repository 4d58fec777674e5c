#pragma once

// One order as the mail and the print read it: the order form's captions
// (after the catalogue's own labels), the buyer's texts, the shipping and
// payment choices, the lines and amounts as numbers, and the catalogue's
// company fields and terms. The order form makes it from its model and its
// boxes; the HTML order and the order print lay it out, each writing money
// as "0.00" where it lands.

#include "catalogue-db/CatalogueReads.h"
#include "catalogue-db/order/OrderLines.h"
#include "catalogue-db/order/OrderTotals.h"

#include <QString>

#include <array>
#include <vector>

namespace kv::order {

// The order form's captions (lblForm 0 to 23) and boxes (txtForm 0 to 15:
// the entries, then the amounts).
inline constexpr int kFormCaptionCount = 24;
inline constexpr int kFormFieldCount = 16;

struct OrderDocument {
    std::array<QString, kFormCaptionCount> captions;
    QString termsCaption;                           // the terms button's caption, "&" included
    std::array<QString, kEntryFieldCount> entries;  // the boxes the buyer types into, as typed
    QString shipVia;                                // the text of the shipping choice
    QString paymentMethod;                          // the text of the payment choice
    std::vector<OrderLine> lines;
    OrderAmounts amounts;
    // CatalogMaster of the form's catalogue, as stored (Null read as empty).
    catalogue::CompanyTexts company;
    QString terms;
    QString orderFormTitle;
    QString currency; // the currency text written before amounts
};

// The text of box `field` (0 to 15) as written: an entry as typed, an
// amount as money "0.00"; "" for any other box.
QString FieldText(const OrderDocument &document, int field);

} // namespace kv::order
