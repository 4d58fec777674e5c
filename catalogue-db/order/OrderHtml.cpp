/*
 * Builds the order page and writes or removes it in the private folder. BuildOrderHtml gets every
 * box's text from FieldText, pairs the token names with captions and texts, and escapes each value
 * with HtmlLines. It then fills the head and foot templates through ReplaceTokens and puts
 * OrderItemsTable between them. WriteOrderFile and RemoveOrderFile both build the path from
 * orderFileName. Both treat an empty or relative folder the same way, by touching no file.
 */
#include "catalogue-db/order/OrderHtml.h"

#include "catalogue-db/FileHelpers.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/text/Escape.h"
#include "platform/text/Tokens.h"

#include <QDir>
#include <QFile>


namespace kv::order {

namespace {

QString resourceText(const QString &path)
{
    // When the resource cannot be opened, its text is empty, so the page lacks that part rather
    // than failing.
    QFile file(path);
    // Built into the library: a missing resource is a build fault, and the
    // page then lacks that part, which every test of the page shows.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QLatin1String token(const char *name)
{
    return QLatin1String(name);
}

} // namespace

QString OrderHeadTemplate()
{
    return resourceText(QStringLiteral(":/order/OrderHead.html"));
}

QString OrderFootTemplate()
{
    return resourceText(QStringLiteral(":/order/OrderFoot.html"));
}

QString ReplaceTokens(const QString &text, const QHash<QString, QString> &values)
{
    std::vector<kv::text::TokenReplacement> tokens;
    tokens.reserve(values.size());
    // Each key becomes "$$KEY$$" matched in any case, so a key "TOTAL" also replaces "$$total$$".
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        tokens.push_back({QLatin1String("$$") + it.key() + QLatin1String("$$"), it.value(), kv::text::Match::AnyCase});
    return kv::text::ReplaceTokens(text, tokens);
}

QString OrderItemsTable(const std::vector<OrderLine> &lines)
{
    QString html = QStringLiteral("<table width=\"100%\"><tr>");
    // The column widths add up to 100%: 10 + 15 + 30 + 15 + 15 + 15.
    const std::pair<const char *, const char *> headings[] = {{"No.", "10%"},         {"Item No.", "15%"},
                                                              {"Description", "30%"}, {"Price", "15%"},
                                                              {"Quantity", "15%"},    {"Amount", "15%"}};
    for (const auto &[text, width] : headings)
        html += QStringLiteral("<td class=\"heading\" width=\"%1\">%2</td>").arg(token(width), token(text));
    html += QLatin1String("</tr>");
    int row = 0;
    for (const OrderLine &line : lines) {
        ++row;
        // The class alternates by position: row 1 gets "alter1", row 2 gets "alter0".
        const QString cell = QStringLiteral("<td class=\"alter%1\">").arg(row % 2);
        html += QLatin1String("<tr>");
        QStringList texts = LineTexts(line);
        // Indexing [0] needs LineTexts to give at least one text; that first text is replaced by
        // the row's position.
        texts[0] = QString::number(row);
        for (const QString &text : std::as_const(texts))
            html += cell + kv::text::HtmlLines(text) + QLatin1String("</td>");
        html += QLatin1String("</tr>");
    }
    html += QLatin1String("</table>");
    return html;
}

QString BuildOrderHtml(const OrderDocument &in)
{
    const auto &label = in.captions;
    std::array<QString, kFormFieldCount> field;
    // Fields 0 to 15 come from FieldText: the entries first, then the amounts.
    for (int i = 0; i < kFormFieldCount; ++i)
        field[std::size_t(i)] = FieldText(in, i);
    // The name of each token, and what takes its place.
    const std::pair<const char *, QString> head[] = {
        {"SHIPTO", label[0]},         {"SHIPTOVAL", field[0]},    {"SOLDTO", label[1]},
        {"SOLDTOVAL", field[1]},      {"NOTES", label[2]},        {"NOTESVAL", field[2]},
        {"DATE", label[3]},           {"DATEVAL", field[3]},      {"TELEPHONE", label[4]},
        {"TELEPHONEVAL", field[4]},   {"FAX", label[5]},          {"FAXVAL", field[5]},
        {"PONO", label[6]},           {"PONOVAL", field[6]},      {"SHIPVIA", label[7]},
        {"SHIPVIAVAL", in.shipVia},
    };
    // The head uses captions 0 to 7 and the foot captions 13 to 22, so captions 8 to 12 and 23 do
    // not appear on the page.
    const std::pair<const char *, QString> foot[] = {
        {"PAYMENTMETHOD", label[13]},  {"PAYMENTMETHODVAL", in.paymentMethod},
        {"CARDNO", label[14]},         {"CARDNOVAL", field[7]},
        {"EXPDATE", label[15]},        {"EXPDATEVAL", field[8]},
        {"CARDHOLDERNAME", label[16]}, {"CARDHOLDERNAMEVAL", field[9]},
        {"SUBTOTAL", label[17]},       {"SUBTOTALVAL", field[10]},
        {"OTHER", label[18]},          {"OTHERVAL", field[11]},
        {"TAX", label[19]},            {"TAXVAL", field[12]},
        {"SHIPPING", label[20]},       {"SHIPPINGVAL", field[13]},
        {"TOTAL", label[21]},          {"TOTALVAL", field[14]},
        {"OTHDISC", label[22]},        {"OTHDISCVAL", field[15]},
    };
    QHash<QString, QString> headValues;
    for (const auto &[name, value] : head)
        headValues.insert(QString::fromLatin1(name), kv::text::HtmlLines(value));
    QHash<QString, QString> footValues;
    for (const auto &[name, value] : foot)
        footValues.insert(QString::fromLatin1(name), kv::text::HtmlLines(value));
    // Each template is filled only with its own values, so a foot token inside the head template
    // stays as written.
    return ReplaceTokens(OrderHeadTemplate(), headValues) + OrderItemsTable(in.lines)
           + ReplaceTokens(OrderFootTemplate(), footValues);
}

QString orderFileName()
{
    return QStringLiteral("Order.html");
}

Result<QString> WriteOrderFile(const QString &privateFolder, const QString &html)
{
    // An empty or relative folder would put the card data in the working
    // folder, wherever that is.
    if (privateFolder.isEmpty() || QDir::isRelativePath(privateFolder))
        return Error{ErrFilePathNotFound, QStringLiteral("The order was not written: there is no private folder for it.")};
    const QString target = QDir(privateFolder).filePath(orderFileName());
    // The new file is made 0600 from the start, so the card data is never
    // readable by others, not even for a moment; it then replaces the
    // earlier order in one rename (a link there replaced, not followed).
    platform::WriteOptions options;
    // 0600: read and write for the owner only.
    options.mode = 0600;
    options.link = platform::WriteOptions::Link::Replace;
    if (auto written = platform::writeWholeFile(target, html.toUtf8(), options); !written)
        return written.error();
    return target;
}

Result<void> RemoveOrderFile(const QString &privateFolder)
{
    // No order was ever written but into a private folder.
    if (privateFolder.isEmpty() || QDir::isRelativePath(privateFolder))
        return {};
    // Only an error from the delete is passed on; on success nothing is returned.
    auto removed = DeleteFileIfExists(QDir(privateFolder).filePath(orderFileName()));
    if (!removed)
        return removed.error();
    return {};
}

} // namespace kv::order
