#pragma once

// The order print: the customer's order laid out as a one-document form on
// the print engine, from the texts the order form shows.

#include "platform/printing/PrintEngine.h"
#include "viewer/logic/OrderPrintData.h"

namespace kv::viewer {

// Starts a document on `engine`, lays out the order (company block, title,
// date and purchase order, address and shipping tables, the lines with blank
// rows up to sixteen when there are fewer than five, totals and payment,
// terms, confirmation and signature) and ends it.
void BuildOrderPrint(print::PrintEngine &engine, const OrderPrintData &order);

} // namespace kv::viewer
