#include "builder/settings/CatalogOrderFormRecords.h"

#include "catalogue-db/Numbers.h"

#include <QStringList>

#include <memory>

namespace kv::settings {

QString missingCatalogueText()
{
    return QStringLiteral("This catalogue no longer exists in the database; it may have been deleted meanwhile. "
                          "Nothing was stored.");
}

namespace {

Error missingCatalogue()
{
    return Error{db::ErrRecordDeleted, missingCatalogueText()};
}

Error lastErrorOr(db::Database &db, const QString &fallback)
{
    Error error = db.lastError();
    if (!error)
        error = Error{Error::kUnnumbered, fallback};
    return error;
}

// The named fields of one catalogue row, in the order given; a missing row
// is the missing-catalogue failure.
Result<QVariantList> readRow(db::Database &db, int catalogCode, const QStringList &fields)
{
    std::unique_ptr<db::Recordset> rs =
        db.openRecordset(QStringLiteral("SELECT %1 FROM CatalogMaster WHERE Code = ?").arg(fields.join(QStringLiteral(", "))),
                         {catalogCode}, db::RecordsetType::Snapshot);
    if (!rs)
        return lastErrorOr(db, QStringLiteral("The catalogue cannot be read."));
    if (!rs->hasCurrent())
        return missingCatalogue();
    QVariantList values;
    for (const QString &field : fields)
        values << rs->value(field);
    return values;
}

// One UPDATE of the catalogue row (its Code bound last), in one transaction.
// A row that is gone matches nothing, which the engine counts as success: it
// is reported as the missing catalogue and the transaction is rolled back.
Result<void> updateRow(db::Database &db, int catalogCode, const QString &assignments, QVariantList values)
{
    db::Transaction transaction(db);
    if (!transaction.isActive())
        return lastErrorOr(db, QStringLiteral("The catalogue cannot be stored."));
    values << catalogCode;
    if (!db.execute(QStringLiteral("UPDATE CatalogMaster SET %1 WHERE Code = ?").arg(assignments), values))
        return lastErrorOr(db, QStringLiteral("The catalogue cannot be stored."));
    if (db.changes() != 1)
        return missingCatalogue();
    if (!transaction.commit())
        return lastErrorOr(db, QStringLiteral("The catalogue cannot be stored."));
    return {};
}

// QString() would be stored as Null; an empty box stores the empty text.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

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

bool FigureKeyPasses(FigureBox box, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    if (modifiers & Qt::ControlModifier)
        return false;
    // Keys that type no character: the arrows, Home, End, Delete, Tab.
    if (key == Qt::Key_Delete || text.isEmpty() || !text.at(0).isPrint())
        return text.size() <= 1;
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('.'))
        return true;
    return c == QLatin1Char('-') && box == FigureBox::Rate;
}

QString FigureText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    return FormatPlainDecimal(stored.toDouble());
}

OrderFormFigures FiguresFromBoxes(const OrderFormFigureTexts &texts)
{
    return OrderFormFigures{texts.title.trimmed(), ReadLeadingNumber(texts.otherRate),
                            ReadLeadingNumber(texts.taxesRate), ReadLeadingNumber(texts.shipBaseAmount)};
}

Result<OrderFormFigureTexts> ReadOrderFormFigures(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode,
                             {QStringLiteral("OFTitle"), QStringLiteral("OFotherrate"), QStringLiteral("OFTaxesRate"),
                              QStringLiteral("OFShippingBaseAmt")});
    if (!row)
        return row.error();
    const QVariantList &v = row.value();
    return OrderFormFigureTexts{v[0].toString().trimmed(), FigureText(v[1]), FigureText(v[2]), FigureText(v[3])};
}

Result<void> StoreOrderFormFigures(db::Database &db, int catalogCode, const OrderFormFigures &figures)
{
    return updateRow(db, catalogCode,
                     QStringLiteral("OFTitle = ?, OFotherrate = ?, OFTaxesRate = ?, OFShippingBaseAmt = ?"),
                     {textValue(figures.title.trimmed()), figures.otherRate, figures.taxesRate, figures.shipBaseAmount});
}

// ---- The order e-mail -----------------------------------------------------

AddressCheck CheckOrderEmailAddress(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return AddressCheck::Ok;
    if (anyOf(a, isLineBreak))
        return AddressCheck::LineBreak;
    if (anyOf(a, [](QChar c) { return c.isSpace(); }))
        return AddressCheck::Blank;
    if (anyOf(a, isQuote))
        return AddressCheck::Quote;
    if (a.contains(QLatin1Char('?')))
        return AddressCheck::QuestionMark;
    if (a.contains(QLatin1Char('&')))
        return AddressCheck::Ampersand;
    if (a.startsWith(QLatin1Char('-')))
        return AddressCheck::LeadingDash;
    if (a.contains(QLatin1Char(',')) || a.contains(QLatin1Char(';')))
        return AddressCheck::SeveralAddresses;
    // One "@" with a name before it and a domain after it; nothing that
    // makes a display name, a comment or a route.
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != a.lastIndexOf(QLatin1Char('@')) || at == a.size() - 1)
        return AddressCheck::NotAnAddress;
    const QString domain = a.mid(at + 1);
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
    case AddressCheck::LeadingDash:
        return lead + QStringLiteral("it may not begin with \"-\".");
    case AddressCheck::SeveralAddresses:
        return lead + QStringLiteral("only one address, without \",\" or \";\".");
    case AddressCheck::NotAnAddress:
        return lead + QStringLiteral("a name, one \"@\" and the domain, without \"<\", \">\" or brackets.");
    }
    return {};
}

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

OrderEmail StoredOrderEmail(const OrderEmail &typed)
{
    return OrderEmail{typed.address.trimmed(), HeaderLine(typed.subject), typed.message.trimmed()};
}

Result<OrderEmail> ReadOrderEmail(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode,
                             {QStringLiteral("EmailAddress"), QStringLiteral("EmailSubject"), QStringLiteral("Emailtext")});
    if (!row)
        return row.error();
    const QVariantList &v = row.value();
    return OrderEmail{v[0].toString().trimmed(), v[1].toString().trimmed(), v[2].toString().trimmed()};
}

Result<AddressCheck> StoreOrderEmail(db::Database &db, int catalogCode, const OrderEmail &typed)
{
    const OrderEmail email = StoredOrderEmail(typed);
    if (const AddressCheck check = CheckOrderEmailAddress(email.address); check != AddressCheck::Ok)
        return check;
    const auto stored = updateRow(db, catalogCode, QStringLiteral("EmailAddress = ?, EmailSubject = ?, Emailtext = ?"),
                                  {textValue(email.address), textValue(email.subject), textValue(email.message)});
    if (!stored)
        return stored.error();
    return AddressCheck::Ok;
}

// ---- The terms ------------------------------------------------------------

Result<QString> ReadTerms(db::Database &db, int catalogCode)
{
    const auto row = readRow(db, catalogCode, {QStringLiteral("Terms")});
    if (!row)
        return row.error();
    return row.value().at(0).toString().trimmed();
}

Result<void> StoreTerms(db::Database &db, int catalogCode, const QString &terms)
{
    return updateRow(db, catalogCode, QStringLiteral("Terms = ?"), {textValue(terms.trimmed())});
}

} // namespace kv::settings
