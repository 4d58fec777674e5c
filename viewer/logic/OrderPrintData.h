#pragma once

// What the order print reads of an order form: every text as the form shows
// it (captions after the catalogue's own labels, the boxes' texts, the lines'
// texts), and the catalogue's company fields and terms as stored (Null read
// as empty). The order form fills it; the print lays it out.

#include <QString>

#include <array>
#include <vector>

namespace kv::viewer {

struct OrderPrintLine {
    QString no;          // the line's own number
    QString itemNo;
    QString description;
    QString unitPrice;   // "0.00"
    QString quantity;
    QString amount;      // "0.00"
};

struct OrderPrintData {
    std::array<QString, 24> captions; // lblForm 0 to 23
    std::array<QString, 16> fields;   // txtForm 0 to 15
    QString shipVia;
    QString paymentMethod;
    QString termsCaption;             // the terms button's caption, "&" included
    std::vector<OrderPrintLine> lines;
    // CatalogMaster of the form's catalogue.
    QString compname, address, telephone, fax, email, internetaddress, terms;
    QString orderFormTitle;
    QString currency;                 // the currency text written before amounts
};

} // namespace kv::viewer
