#pragma once

// The order as one HTML page, the attachment of the order mail: a head
// template (the document start, the style rules and the buyer grid), the
// table of the order lines, and a foot template (the payment and totals
// grid and the document end). The two templates are our own files, built
// into this library as a Qt resource. The page declares UTF-8 and is written
// so.
//
// Each template's "$$NAME$$" tokens (letter case ignored) are replaced by the
// order form's captions and texts in one scan from start to end: a value is
// never scanned again, so a text holding "$$TOTAL$$" stays as typed. Every
// value, captions included, is escaped as the lines of a page
// (kv::text::HtmlLines: <, >, &, both quotes, line breaks as <br>). The
// page holds the buyer's card data: it is written only to the private
// temporary folder, readable by the user alone, and never logged.

#include "catalogue-db/order/OrderDocument.h"
#include "platform/Result.h"

#include <QHash>
#include <QString>

#include <vector>

namespace kv::order {

// The templates as built in, tokens still in place.
QString OrderHeadTemplate();
QString OrderFootTemplate();

// Replaces every token of `values` (a key is the token's name between the
// "$$"; its value is inserted as it is) in one scan from start to end, letter
// case ignored (platform/text/Tokens.h). A "$$...$$" that names no key stays.
QString ReplaceTokens(const QString &text, const QHash<QString, QString> &values);

// The order lines as a table: fixed headings ("No.", "Item No.",
// "Description", "Price", "Quantity", "Amount"), then row i (from 1) with
// i as its first cell (the row's position, not the line's number) and the
// line's texts (LineTexts), every cell of class "alter" + i % 2. No line
// breaks.
QString OrderItemsTable(const std::vector<OrderLine> &lines);

// The whole page (the company fields, terms and title are the print's).
QString BuildOrderHtml(const OrderDocument &order);

// "Order.html": the file's name, which the mail program shows as the
// attachment's name.
QString orderFileName();

// Writes the page, UTF-8, as `privateFolder`/Order.html, readable and
// writable by the user alone (0600), replacing an earlier one in one step.
// The folder is the program's private temporary folder (kv::AppPaths::
// tempFolder()); an empty or relative one is refused, so the card data
// never lands in the working folder. The value is the file's path.
Result<QString> WriteOrderFile(const QString &privateFolder, const QString &html);

// Removes the order file from the folder, when there is one (when the
// program ends: the mail program may read the attachment until then).
Result<void> RemoveOrderFile(const QString &privateFolder);

} // namespace kv::order
