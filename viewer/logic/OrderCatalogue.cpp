#include "viewer/logic/OrderCatalogue.h"

namespace kv::viewer {

Result<std::optional<OrderCatalogue>> ReadOrderCatalogue(db::Database &db, qint64 catalogCode)
{
    const int code = int(catalogCode);
    auto company = catalogue::ReadCatalogueCompany(db, code, /*trimmed*/ false);
    if (!company)
        return company.error();
    auto terms = catalogue::ReadTerms(db, code);
    if (!terms)
        return terms.error();
    auto email = catalogue::ReadOrderEmail(db, code);
    if (!email)
        return email.error();
    auto rates = order::ReadOrderRates(db, catalogCode);
    if (!rates)
        return rates.error();
    // The reads are not one transaction: a catalogue removed between them
    // reads as gone, whichever read noticed.
    if (!company.value() || !terms.value() || !email.value() || !rates.value())
        return std::optional<OrderCatalogue>();
    return std::optional<OrderCatalogue>(
        OrderCatalogue{*company.value(), *terms.value(), *email.value(), *rates.value()});
}

} // namespace kv::viewer
