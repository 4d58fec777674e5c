#pragma once

// The order print: the customer's order laid out as a one-document form on
// the print engine, from the order document the order form makes.

#include "catalogue-db/order/OrderDocument.h"
#include "platform/printing/PrintEngine.h"

namespace kv::viewer {

// Starts a document on `engine`, lays out the order (company block, title,
// date and purchase order, address and shipping tables, the lines with blank
// rows up to sixteen when there are fewer than five, totals and payment,
// terms, confirmation and signature) and ends it.
void BuildOrderPrint(print::PrintEngine &engine, const order::OrderDocument &order);

} // namespace kv::viewer
