#include "builder/settings/CatalogOrderFormRecords.h"

namespace kv::settings {

namespace {

Error missingCatalogue()
{
    return Error{db::ErrRecordDeleted, catalogue::missingCatalogueText()};
}

Error lastErrorOr(db::Database &db, const QString &fallback)
{
    Error error = db.lastError();
    if (!error)
        error = Error{Error::kUnnumbered, fallback};
    return error;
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

} // namespace

// ---- The order-form figures ---------------------------------------------

Result<void> CheckFigureTexts(const catalogue::OrderFormFigureTexts &texts)
{
    for (const QString *figure : {&texts.otherRate, &texts.taxesRate, &texts.shipBaseAmount}) {
        // The number is read up to its first character that is no digit, so
        // a comma would drop the decimals without a word.
        if (figure->contains(QLatin1Char(',')))
            return Error{kErrFigureComma,
                         QStringLiteral("The figure \"%1\" holds a comma. Please write its decimals after a "
                                        "point, as in 16.50.")
                             .arg(figure->trimmed())};
    }
    return {};
}

Result<void> StoreOrderFormFigures(db::Database &db, int catalogCode, const catalogue::OrderFormFigures &figures)
{
    if (auto title = catalogue::CheckStoredText(figures.title.trimmed(), catalogue::kOrderFormTitleLength,
                                                QStringLiteral("order form title"));
        !title)
        return title;
    return updateRow(db, catalogCode,
                     QStringLiteral("OFTitle = ?, OFotherrate = ?, OFTaxesRate = ?, OFShippingBaseAmt = ?"),
                     {textValue(figures.title.trimmed()), figures.otherRate, figures.taxesRate, figures.shipBaseAmount});
}

// ---- The order e-mail -----------------------------------------------------

catalogue::OrderEmail StoredOrderEmail(const catalogue::OrderEmail &typed)
{
    return catalogue::OrderEmail{typed.address.trimmed(), catalogue::HeaderLine(typed.subject),
                                 typed.message.trimmed()};
}

Result<catalogue::AddressCheck> StoreOrderEmail(db::Database &db, int catalogCode, const catalogue::OrderEmail &typed)
{
    using catalogue::AddressCheck;
    const catalogue::OrderEmail email = StoredOrderEmail(typed);
    if (const AddressCheck check = catalogue::CheckOrderEmailAddress(email.address); check != AddressCheck::Ok)
        return check;
    if (auto address = catalogue::CheckStoredText(email.address, catalogue::kOrderEmailAddressLength,
                                                  QStringLiteral("order e-mail address"));
        !address)
        return address.error();
    if (auto subject = catalogue::CheckStoredText(email.subject, catalogue::kOrderEmailSubjectLength,
                                                  QStringLiteral("order e-mail subject"));
        !subject)
        return subject.error();
    const auto stored = updateRow(db, catalogCode, QStringLiteral("EmailAddress = ?, EmailSubject = ?, Emailtext = ?"),
                                  {textValue(email.address), textValue(email.subject), textValue(email.message)});
    if (!stored)
        return stored.error();
    return AddressCheck::Ok;
}

// ---- The terms ------------------------------------------------------------

Result<void> StoreTerms(db::Database &db, int catalogCode, const QString &terms)
{
    return updateRow(db, catalogCode, QStringLiteral("Terms = ?"), {textValue(terms.trimmed())});
}

} // namespace kv::settings
