/*
 * Reads a catalogue's order-form figures, order e-mail and terms from its CatalogMaster row
 * through the shared helper readRow. Also holds the rules for showing figures as text, reading
 * them back, checking an order address and flattening a subject line. readRow turns an open
 * failure into an error and a missing row into an empty optional, so each reader only maps the
 * values into its struct. The address check and HeaderLine work on text alone.
 */
#include "catalogue-db/OrderFormSettings.h"

#include "catalogue-db/Numbers.h"

#include <QStringList>

#include <memory>

namespace kv::catalogue {

QString missingCatalogueText()
{
    return QStringLiteral("This catalogue no longer exists in the database; it may have been deleted meanwhile. "
                          "Nothing was stored.");
}

namespace {

// The named fields of one catalogue row, in the order given; nothing when
// the row is not there.
Result<std::optional<QVariantList>> readRow(db::Database &db, int catalogCode, const QStringList &fields)
{
    // Field names are joined into the SELECT text, so they must come from the callers' fixed
    // lists; only the Code is bound.
    std::unique_ptr<db::Recordset> rs =
        db.openRecordset(QStringLiteral("SELECT %1 FROM CatalogMaster WHERE Code = ?").arg(fields.join(QStringLiteral(", "))),
                         {catalogCode}, db::RecordsetType::Snapshot);
    if (!rs) {
        Error error = db.lastError();
        // The database may report no error even though opening failed; a numberless error with its
        // own text keeps that case from reading as success.
        if (!error)
            error = Error{Error::kUnnumbered, QStringLiteral("The catalogue cannot be read.")};
        return error;
    }
    // No current row means no catalogue has this Code. Values are read by name in the order asked,
    // so v[0] is the first field.
    if (!rs->hasCurrent())
        return std::optional<QVariantList>();
    QVariantList values;
    for (const QString &field : fields)
        values << rs->value(field);
    return std::optional<QVariantList>(std::move(values));
}

// Counts the ASCII breaks and the Unicode next-line, line and paragraph separators, so HeaderLine
// and the address check treat them all alike.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isQuote(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case u'`':
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

// True at the first character that passes test; false for an empty text.
bool anyOf(const QString &text, bool (*test)(QChar))
{
    for (QChar c : text) {
        if (test(c))
            return true;
    }
    return false;
}

} // namespace

// ---- The order-form figures ---------------------------------------------

QString FigureText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    return FormatPlainDecimal(stored.toDouble());
}

OrderFormFigures FiguresFromBoxes(const OrderFormFigureTexts &texts)
{
    // An empty or non-numeric box reads as 0, so the result cannot tell an empty box from a typed
    // 0.
    return OrderFormFigures{texts.title.trimmed(), ReadLeadingNumber(texts.otherRate),
                            ReadLeadingNumber(texts.taxesRate), ReadLeadingNumber(texts.shipBaseAmount)};
}

Result<std::optional<OrderFormFigureTexts>> ReadOrderFormFigures(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode,
                             {QStringLiteral("OFTitle"), QStringLiteral("OFotherrate"), QStringLiteral("OFTaxesRate"),
                              QStringLiteral("OFShippingBaseAmt")});
    // A failed read passes its error on; a missing row becomes an empty optional.
    if (!row)
        return row.error();
    if (!row.value())
        return std::optional<OrderFormFigureTexts>();
    const QVariantList &v = *row.value();
    // Only the title is trimmed; the figures go through FigureText, so Null shows as an empty box.
    return std::optional<OrderFormFigureTexts>(
        OrderFormFigureTexts{v[0].toString().trimmed(), FigureText(v[1]), FigureText(v[2]), FigureText(v[3])});
}

// ---- The order e-mail -----------------------------------------------------

AddressCheck CheckOrderEmailAddress(const QString &address)
{
    // The checks run in a fixed order and the first hit decides, so "a b@c" is Blank, not
    // NotAnAddress. Line breaks are tested before blanks because isSpace would match them too.
    const QString a = address.trimmed();
    if (a.isEmpty())
        return AddressCheck::Ok;
    if (anyOf(a, isLineBreak))
        return AddressCheck::LineBreak;
    if (anyOf(a, [](QChar c) { return c.isSpace(); }))
        return AddressCheck::Blank;
    if (anyOf(a, isQuote))
        return AddressCheck::Quote;
    if (a.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return AddressCheck::MailtoPrefix;
    if (a.contains(QLatin1Char('?')))
        return AddressCheck::QuestionMark;
    if (a.contains(QLatin1Char('&')))
        return AddressCheck::Ampersand;
    if (a.contains(QLatin1Char('#')))
        return AddressCheck::Hash;
    if (a.contains(QLatin1Char('/')))
        return AddressCheck::Slash;
    if (a.startsWith(QLatin1Char('-')))
        return AddressCheck::LeadingDash;
    if (a.contains(QLatin1Char(',')) || a.contains(QLatin1Char(';')))
        return AddressCheck::SeveralAddresses;
    // One "@" with a name before it and a domain after it; nothing that
    // makes a display name, a comment or a route.
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    // at <= 0 covers both no "@" (-1) and nothing before it. A second "@" makes lastIndexOf
    // differ, and an "@" at the end leaves no domain. "@x.com" and "a@b@c" both fail here.
    if (at <= 0 || at != a.lastIndexOf(QLatin1Char('@')) || at == a.size() - 1)
        return AddressCheck::NotAnAddress;
    const QString domain = a.mid(at + 1);
    // "a@.com" and "a@com." fail. A domain without any dot, such as "a@localhost", passes.
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return AddressCheck::NotAnAddress;
    for (QChar c : a) {
        if (!c.isPrint() || QStringLiteral("<>()[]\\").contains(c))
            return AddressCheck::NotAnAddress;
    }
    return AddressCheck::Ok;
}

QString addressCheckText(AddressCheck check)
{
    // Every refusal starts with this lead, so each case adds only its reason.
    const QString lead = QStringLiteral("Please enter the order e-mail address as one plain address, such as "
                                        "orders@example.com: ");
    switch (check) {
    case AddressCheck::Ok:
        return {};
    case AddressCheck::LineBreak:
        return lead + QStringLiteral("it may not contain line breaks.");
    case AddressCheck::Blank:
        return lead + QStringLiteral("it may not contain blanks.");
    case AddressCheck::Quote:
        return lead + QStringLiteral("it may not contain quotation marks.");
    case AddressCheck::QuestionMark:
        return lead + QStringLiteral("it may not contain \"?\".");
    case AddressCheck::Ampersand:
        return lead + QStringLiteral("it may not contain \"&\".");
    case AddressCheck::Hash:
        return lead + QStringLiteral("it may not contain \"#\".");
    case AddressCheck::Slash:
        return lead + QStringLiteral("it may not contain \"/\".");
    case AddressCheck::MailtoPrefix:
        return lead + QStringLiteral("without \"mailto:\" before it.");
    case AddressCheck::LeadingDash:
        return lead + QStringLiteral("it may not begin with \"-\".");
    case AddressCheck::SeveralAddresses:
        return lead + QStringLiteral("only one address, without \",\" or \";\".");
    case AddressCheck::NotAnAddress:
        return lead + QStringLiteral("a name, one \"@\" and the domain, without \"<\", \">\" or brackets.");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// inBreak collapses a run: "a\r\n\r\nb" becomes "a b". A break at the start or end becomes a blank
// that trimmed() then removes.
QString HeaderLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            if (!inBreak)
                line += QLatin1Char(' ');
            inBreak = true;
            continue;
        }
        inBreak = false;
        line += c;
    }
    return line.trimmed();
}

Result<std::optional<OrderEmail>> ReadOrderEmail(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode,
                             {QStringLiteral("EmailAddress"), QStringLiteral("EmailSubject"), QStringLiteral("Emailtext")});
    if (!row)
        return row.error();
    if (!row.value())
        return std::optional<OrderEmail>();
    const QVariantList &v = *row.value();
    // toString gives "" for Null before each field is trimmed.
    return std::optional<OrderEmail>(
        OrderEmail{v[0].toString().trimmed(), v[1].toString().trimmed(), v[2].toString().trimmed()});
}

// ---- The terms ------------------------------------------------------------

Result<std::optional<QString>> ReadTerms(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode, {QStringLiteral("Terms")});
    if (!row)
        return row.error();
    if (!row.value())
        return std::optional<QString>();
    // Only the one field was asked for, so it sits at index 0.
    return std::optional<QString>(row.value()->at(0).toString().trimmed());
}

} // namespace kv::catalogue
