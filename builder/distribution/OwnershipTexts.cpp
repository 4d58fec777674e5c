/*
 * Reads, saves and checks the ownership texts kept in CompanyDefault's first row. kTextFields ties
 * each of the six members to its column and its caption, so loading, saving and the build's read
 * all walk the same list in the dialog's order. LoadOwnershipTexts falls back to the defaults for
 * an empty table and expands the logo marker. SaveOwnershipTexts checks all six texts before it
 * edits or adds the row. ReadOwnershipTextsForBuild reads the row as stored and refuses it when
 * any of the four setup names fails whyNotPlain.
 */
#include "builder/distribution/OwnershipTexts.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/TextColumns.h"
#include "platform/db/Database.h"

#include <QDir>

namespace kv::build {

namespace {

// A pointer to a member, so one loop can read or write each text by its column name.
struct FieldOf {
    QString OwnershipTexts::*member;
    const char *field;
    const char *what; // in the message that refuses it
};

// The six texts stored as typed, in the order of the dialog.
const FieldOf kTextFields[] = {
    {&OwnershipTexts::title1, "Title1", "Company Title 1"},
    {&OwnershipTexts::title2, "Title2", "Company Title 2"},
    {&OwnershipTexts::setupCompany, "SetupCompany", "Viewer Setup Name"},
    {&OwnershipTexts::pgName, "PGName", "Viewer Program Group Name"},
    {&OwnershipTexts::pgItemName, "pgitemname", "Viewer Program Item Name"},
    {&OwnershipTexts::installFolder, "InstallFolder", "Viewer Install Folder"},
};

// The order in which the names are checked, so firstFailingName reports the earliest box in the
// dialog.
const OwnershipName kNames[] = {OwnershipName::SetupCompany, OwnershipName::PGName, OwnershipName::PGItemName,
                                OwnershipName::InstallFolder};

// InstallFolder breaks out to the final return, so that return also covers any value outside the
// four cases.
const QString &textOf(const OwnershipTexts &texts, OwnershipName which)
{
    switch (which) {
    case OwnershipName::SetupCompany:
        return texts.setupCompany;
    case OwnershipName::PGName:
        return texts.pgName;
    case OwnershipName::PGItemName:
        return texts.pgItemName;
    case OwnershipName::InstallFolder:
        break;
    }
    return texts.installFolder;
}

bool isBracket(QChar c)
{
    return QStringLiteral("()[]{}<>").contains(c);
}

// A line break, a tab or any other character that is not printed.
bool isControl(QChar c)
{
    // Tab, CR and LF are Other_Control, and invisible format characters are Other_Format; the line
    // and paragraph separators have categories of their own, so they are tested by value.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
           || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Why a name is not plain; empty when it is.
QString whyNotPlain(const QString &text)
{
    // The tests run in a fixed order and the first one that fails gives the reason, so "a/b"
    // followed by a line break is refused for its control character.
    for (const QChar c : text) {
        if (isControl(c))
            return QStringLiteral("it may not hold a line break or another control character");
    }
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')))
        return QStringLiteral("it may not hold \"/\" or \"\\\"");
    // ".." is refused anywhere in the text, as in "a..b", and a single "." is refused even with
    // blanks around it; an empty text or one of blanks only passes every test.
    if (text.contains(QStringLiteral("..")) || text.trimmed() == QStringLiteral("."))
        return QStringLiteral("it may not be \".\" or hold \"..\"");
    for (const QChar c : text) {
        if (isBracket(c))
            return QStringLiteral("it may not hold a bracket ( ) [ ] { } < >");
    }
    if (text.contains(QLatin1Char('=')))
        return QStringLiteral("it may not hold \"=\"");
    return {};
}

} // namespace

OwnershipTexts defaultOwnershipTexts()
{
    OwnershipTexts texts;
    texts.title1 = QStringLiteral("Your Company Title1");
    texts.title2 = QStringLiteral("Your Company Title2");
    texts.setupCompany = QStringLiteral("Setup Company");
    texts.pgName = QStringLiteral("Kestovar Viewer");
    texts.pgItemName = QStringLiteral("Kestovar Viewer");
    texts.installFolder = QStringLiteral("Kestovar Viewer");
    return texts;
}

QString programLogoMarker()
{
    return QStringLiteral("$$KVOLOGO$$");
}

QString programLogoPath(const QString &builderFolder)
{
    return QDir(builderFolder).filePath(QStringLiteral("brinlogo.jpg"));
}

Result<OwnershipTexts> LoadOwnershipTexts(db::Recordset &rsCompany, const QString &builderFolder)
{
    // Read afresh at every opening: another window may have added the row.
    if (!rsCompany.requery())
        return rsCompany.lastError();
    // An empty table is not an error: the dialog gets the defaults. A requery that fails is an
    // error.
    if (rsCompany.recordCount() < 1)
        return defaultOwnershipTexts();
    rsCompany.moveFirst();
    OwnershipTexts texts;
    for (const FieldOf &f : kTextFields)
        texts.*f.member = rsCompany.text(QString::fromLatin1(f.field));
    // Case-sensitive replacement: a path "$$KVOLOGO$$" becomes the builderFolder path ending in
    // "brinlogo.jpg".
    texts.logoImage = rsCompany.text(QStringLiteral("LogoImage"))
                          .replace(programLogoMarker(), programLogoPath(builderFolder), Qt::CaseSensitive);
    // The error is checked once, after every read, so a failure in any field fails the whole load.
    if (rsCompany.lastError())
        return rsCompany.lastError();
    return texts;
}

Result<OwnershipSave> SaveOwnershipTexts(db::Recordset &rsCompany, const OwnershipTexts &texts)
{
    // All six are checked before edit or addNew, so a refused text leaves the row untouched.
    for (const FieldOf &f : kTextFields) {
        if (auto checked = catalogue::CheckStoredText(texts.*f.member, catalogue::kOwnershipTextLength,
                                                      QString::fromLatin1(f.what));
            !checked)
            return checked.error();
    }
    if (rsCompany.recordCount() > 0) {
        rsCompany.moveFirst();
        if (!rsCompany.edit())
            return rsCompany.lastError();
    } else if (!rsCompany.addNew()) {
        return rsCompany.lastError();
    }
    for (const FieldOf &f : kTextFields) {
        // A failed set cancels the pending edit, so no partly filled row is left open.
        if (!rsCompany.setValue(QString::fromLatin1(f.field), texts.*f.member)) {
            rsCompany.cancelUpdate();
            return rsCompany.lastError();
        }
    }
    const QString logo = texts.logoImage.trimmed();
    if (!rsCompany.setValue(QStringLiteral("LogoImage"), logo)) {
        rsCompany.cancelUpdate();
        return rsCompany.lastError();
    }
    OwnershipSave saved;
    // An empty path skips the file read and leaves Logo alone. A file that cannot be read is
    // reported in logoError, but the row is still updated.
    if (!logo.isEmpty()) {
        if (auto stored = SaveFileToField(rsCompany, QStringLiteral("Logo"), logo); !stored)
            saved.logoError = stored.error();
    }
    if (!rsCompany.update()) {
        // The error is taken before cancelUpdate so that the one returned is the update's own.
        const Error error = rsCompany.lastError();
        rsCompany.cancelUpdate();
        return error;
    }
    return saved;
}

QString ownershipNameCaption(OwnershipName which)
{
    switch (which) {
    case OwnershipName::SetupCompany:
        return QStringLiteral("Viewer Setup Name");
    case OwnershipName::PGName:
        return QStringLiteral("Viewer Program Group Name");
    case OwnershipName::PGItemName:
        return QStringLiteral("Viewer Program Item Name");
    case OwnershipName::InstallFolder:
        break;
    }
    return QStringLiteral("Viewer Install Folder");
}

Result<void> CheckPlainName(OwnershipName which, const QString &text)
{
    const QString why = whyNotPlain(text);
    if (why.isEmpty())
        return {};
    // For example: "The Viewer Install Folder must be a plain name on one line: it may not hold
    // "=".".
    return Error{Error::kUnnumbered, QStringLiteral("The %1 must be a plain name on one line: %2.")
                                         .arg(ownershipNameCaption(which), why)};
}

std::optional<OwnershipName> firstFailingName(const OwnershipTexts &texts)
{
    for (OwnershipName which : kNames) {
        if (!CheckPlainName(which, textOf(texts, which)))
            return which;
    }
    return std::nullopt;
}

Result<void> CheckOwnershipNames(const OwnershipTexts &texts)
{
    // The check runs again on the failing name only to build its error message.
    if (const auto which = firstFailingName(texts))
        return CheckPlainName(*which, textOf(texts, *which));
    return {};
}

Result<std::optional<OwnershipTexts>> ReadOwnershipTextsForBuild(db::Database &db)
{
    // Ordering by Code makes the first row the one with the lowest Code; a table with no rows
    // gives an empty optional rather than an error.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    if (rs->eof())
        return std::optional<OwnershipTexts>();
    OwnershipTexts texts;
    for (const FieldOf &f : kTextFields)
        texts.*f.member = rs->text(QString::fromLatin1(f.field));
    // The logo path is kept as stored, with no marker expansion and no defaults.
    texts.logoImage = rs->text(QStringLiteral("LogoImage"));
    if (rs->lastError())
        return rs->lastError();
    if (auto plain = CheckOwnershipNames(texts); !plain)
        return plain.error();
    return std::optional<OwnershipTexts>(texts);
}

} // namespace kv::build
