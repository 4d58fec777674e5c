/*
 * Gives the text of an order form box: a field below kEntryFieldCount is an entry as typed, any
 * other is asked of AmountOfField and written as money, and anything that gives no amount is
 * empty.
 */
#include "catalogue-db/order/OrderDocument.h"

#include "catalogue-db/Numbers.h"

namespace kv::order {

QString FieldText(const OrderDocument &document, int field)
{
    if (field >= 0 && field < kEntryFieldCount)
        return document.entries[std::size_t(field)];
    if (const auto amount = AmountOfField(document.amounts, field))
        return FormatMoney(*amount);
    return {};
}

} // namespace kv::order
