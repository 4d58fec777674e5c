/*
 * Validates and writes the catalogue, category and company-default rows of the catalogue database.
 * Each store function follows the same path. It trims the texts where the caller's data needs it
 * and checks their lengths with CheckStoredText. Store functions that rename also run the
 * duplicate-name check, and any non-Ok result is returned without writing. Only then does the row
 * get written. Updates go through updateOneRow, so an edit aimed at a row that no longer exists
 * fails instead of vanishing. Creation runs inside a transaction, copies company defaults and
 * label rows into the new records, and returns the new row's Code.
 */
#include "builder/records/CatalogueRecords.h"

#include "catalogue-db/CategoryPassword.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/WebSearchFields.h"

namespace kv::catalogue {

// Message texts for the dialogs; the empty-protected-password text is also the error message
// CreateCategory returns.
QString duplicateCatalogueText() { return QStringLiteral("Catalogue Name is Duplicate..."); }
QString duplicateCategoryText() { return QStringLiteral("Category Name is Duplicate..."); }
QString emptyCatalogueNameText() { return QStringLiteral("Please Enter Name of Catalogue"); }
QString emptyCategoryNameText() { return QStringLiteral("Please Enter Name of Category"); }
QString duplicateTitle() { return QStringLiteral("New Catalogue"); }
QString emptyProtectedPasswordText() { return QStringLiteral("Please Set the Password of the Protected Category"); }

namespace {

// Yes/No values are stored as -1 and 0.
QVariant yesNo(bool value)
{
    return value ? -1 : 0;
}

// Runs one statement; its failure is the database's last error.
Result<void> run(db::Database &db, const QString &sql, const QVariantList &params)
{
    if (!db.execute(sql, params))
        return db.lastError();
    return {};
}

// Runs an UPDATE of one row named by its Code. A row another program deleted
// since it was read matches nothing, which the engine counts as success; the
// edit would be lost without a word, so it fails as a deleted record.
Result<void> updateOneRow(db::Database &db, const QString &sql, const QVariantList &params)
{
    if (!db.execute(sql, params))
        return db.lastError();
    if (db.changes() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    return {};
}

// Turns an update's outcome into the NameCheck result of the Store functions. A failed update
// passes its error on, and a successful one reports NameCheck::Ok, since the name was checked
// before the update ran.
Result<NameCheck> storedOrError(const Result<void> &updated)
{
    if (!updated)
        return updated.error();
    return NameCheck::Ok;
}

// The six company texts as they are stored (trimmed where the caller trims).
Result<void> checkCompany(const CompanyTexts &t)
{
    // Each entry binds a text by reference to its length limit and a label for the error message.
    // The fields are checked in this order, and the first failure is returned, so later fields go
    // unchecked.
    const struct {
        const QString &text;
        int maxLength;
        const char *what;
    } fields[] = {{t.name, kCompanyNameLength, "company name"},
                  {t.address, 0, "company address"},
                  {t.telephone, kTelephoneLength, "telephone number"},
                  {t.fax, kFaxLength, "fax number"},
                  {t.email, kCompanyEmailLength, "e-mail address"},
                  {t.internet, kInternetAddressLength, "internet address"}};
    for (const auto &field : fields) {
        if (auto checked = CheckStoredText(field.text, field.maxLength, QString::fromLatin1(field.what)); !checked)
            return checked;
    }
    return {};
}

// These wrappers pair a column's length constant with the label that appears in the error text.
Result<void> checkCatalogueName(const QString &name)
{
    return CheckStoredText(name, kCatalogueNameLength, QStringLiteral("catalogue name"));
}

Result<void> checkCategoryName(const QString &name)
{
    return CheckStoredText(name, kCategoryNameLength, QStringLiteral("category name"));
}

Result<void> checkPassword(const QString &password)
{
    return CheckStoredText(password, kCategoryPasswordLength, QStringLiteral("password"));
}

} // namespace

Result<void> StoreCompanyDefaults(db::Database &db, const CompanyTexts &texts)
{
    // The texts are trimmed before both the check and the store, so the length limit applies to
    // exactly what is written.
    const CompanyTexts t = texts.trimmed();
    if (auto checked = checkCompany(t); !checked)
        return checked;
    const QVariantList values{t.name, t.address, t.telephone, t.fax, t.email, t.internet};
    // CompanyDefault is handled through its lowest Code. A NULL MIN means the table is empty, so a
    // row is inserted. Otherwise that row is updated, with its Code bound as the seventh parameter
    // after the six texts.
    const auto first = db.scalar(QStringLiteral("SELECT MIN(Code) FROM CompanyDefault"));
    if (!first)
        return db.lastError();
    if (first->isNull())
        return run(db,
                   QStringLiteral("INSERT INTO CompanyDefault (Name, address, telephone, fax, email, internet) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   values);
    return updateOneRow(db,
                        QStringLiteral("UPDATE CompanyDefault SET Name = ?, address = ?, telephone = ?, fax = ?, "
                                       "email = ?, internet = ? WHERE Code = ?"),
                        values + QVariantList{*first});
}

// Only updates; a catalogue Code that matches no row fails as a deleted record rather than
// inserting one.
Result<void> StoreCatalogueCompany(db::Database &db, int catalogCode, const CompanyTexts &texts)
{
    const CompanyTexts t = texts.trimmed();
    if (auto checked = checkCompany(t); !checked)
        return checked;
    return updateOneRow(db,
                        QStringLiteral("UPDATE CatalogMaster SET compname = ?, address = ?, telephone = ?, fax = ?, "
                                       "email = ?, internetaddress = ? WHERE Code = ?"),
                        {t.name, t.address, t.telephone, t.fax, t.email, t.internet, catalogCode});
}

namespace {

// Copies every row of the master label table into the target table for one catalogue, with
// LabelName filling both LabelName and DefaultName. It stops at the first failed insert and
// returns false, leaving the reason in db.lastError(). The table names are spliced into the SQL
// unquoted, so callers pass fixed identifiers.
bool addLabelRows(db::Database &db, const char *master, const char *target, qint64 catalogCode)
{
    // The master rows in the order the table returns them.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(master)), {},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return false;
    const QString insert = QStringLiteral("INSERT INTO %1 (CatalogCode, LabelName, DefaultName) VALUES (?, ?, ?)")
                               .arg(QLatin1StringView(target));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant label = rs->value(QStringLiteral("LabelName"));
        if (!db.execute(insert, {catalogCode, label, label}))
            return false;
    }
    return true;
}

} // namespace

// Only the name's length is checked here; no duplicate-name check is made. The master row and both
// label copies are written inside one transaction, which is committed only after all three steps
// succeed.
Result<int> CreateCatalogue(db::Database &db, const NewCatalogue &c)
{
    if (auto checked = checkCatalogueName(c.name); !checked)
        return checked.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // Column names and values are built in parallel and must stay equal in length and order. With
    // company defaults present, a wizard catalogue gets 1+6 = 7 columns and a dialog catalogue
    // gets 1+3+6+3 = 13.
    QStringList names{QStringLiteral("catalogname")};
    QVariantList values{c.name};
    if (!c.fromWizard) {
        names << QStringLiteral("bannerimage") << QStringLiteral("LogoImage") << QStringLiteral("allowcopy");
        values << c.bannerImage << c.logoImage << yesNo(c.allowCopy);
    }
    // When no company default row exists, the company and e-mail columns are left out and take the
    // table's defaults.
    const auto defaults = ReadCompanyDefaults(db);
    if (!defaults)
        return defaults.error();
    if (const auto &company = defaults.value()) {
        names << QStringLiteral("compname") << QStringLiteral("address") << QStringLiteral("telephone")
              << QStringLiteral("fax") << QStringLiteral("email") << QStringLiteral("internetaddress");
        values << company->name << company->address << company->telephone << company->fax << company->email
               << company->internet;
        if (!c.fromWizard) {
            names << QStringLiteral("EmailAddress") << QStringLiteral("EmailSubject") << QStringLiteral("Emailtext");
            // The subject is built from the name, so a catalogue named "Spring" gets "Order for
            // Catalogue Spring", and the e-mail text is stored as an empty QString.
            values << company->email << QString(QStringLiteral("Order for Catalogue ") + c.name) << QString();
        }
    }
    // One placeholder per column, keeping the VALUES list in step with the column list.
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.execute(QStringLiteral("INSERT INTO CatalogMaster (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    // Read straight after the CatalogMaster insert, before the label inserts replace the last
    // inserted row id.
    const qint64 code = db.lastInsertRowId();
    // The || chain short-circuits, so the later label copy and the commit are skipped after the
    // first failure.
    if (!addLabelRows(db, "LabelMaster", "OrderLabel", code) || !addLabelRows(db, "WebLabelMaster", "WebOrderLabel", code)
        || !tx.commit())
        return db.lastError();
    return int(code);
}

namespace {

// Wraps each column name in double quotes, the SQL identifier quoting; quote characters inside a
// name are not escaped.
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << QLatin1Char('"') + n + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

// Returns the stored default category settings. When none are stored, it inserts a CompanyDefault
// row holding the factory settings plus placeholder company name and titles, and returns the
// factory settings. Later calls then read that row back instead of inserting again.
Result<CategorySettings> CompanyDefaultSettings(db::Database &db)
{
    const auto stored = ReadDefaultCategorySettings(db);
    if (!stored)
        return stored.error();
    if (stored.value())
        return *stored.value();
    const CategorySettings settings = FactoryCategorySettings();
    QStringList names = CategorySettingNames();
    QVariantList values = CategorySettingValues(settings);
    names << QStringLiteral("Name") << QStringLiteral("Title1") << QStringLiteral("Title2");
    values << QStringLiteral("Your Company Name") << QStringLiteral("Your Company Title1")
           << QStringLiteral("Your Company Title2");
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.execute(QStringLiteral("INSERT INTO CompanyDefault (%1) VALUES (%2)")
                        .arg(quotedList(names), marks.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    return settings;
}

Result<int> CreateCategory(db::Database &db, const NewCategory &c)
{
    // This check comes before the length checks. A password of only spaces counts as empty, and
    // the failure is an unnumbered error carrying the dialog text.
    if (c.isProtected && c.password.trimmed().isEmpty())
        return Error{Error::kUnnumbered, emptyProtectedPasswordText()};
    if (auto checked = checkCategoryName(c.name); !checked)
        return checked.error();
    // The trimmed password's length is checked even when the category is not protected, although
    // it is then not stored.
    if (auto checked = checkPassword(c.password.trimmed()); !checked)
        return checked.error();
    db::Transaction tx(db);
    if (!tx.isActive())
        return db.lastError();
    // Another program may have deleted the catalogue since it was chosen; the
    // engine would refuse the row in its own words.
    const auto catalogue = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE Code = ?"), {c.catalogCode});
    if (!catalogue)
        return db.lastError();
    // A count of zero stops the creation with the same deleted-record error that updateOneRow
    // gives, before any defaults are read or written.
    if (catalogue->toInt() == 0)
        return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
    // Runs inside this transaction, so a CompanyDefault row it inserts is committed or left
    // uncommitted together with the category.
    const auto settingsOrError = CompanyDefaultSettings(db);
    if (!settingsOrError)
        return settingsOrError.error();
    const CategorySettings settings = settingsOrError.value();

    QStringList names{QStringLiteral("CatalogCode"), QStringLiteral("CategoryName"), QStringLiteral("CategoryDetails"),
                      QStringLiteral("LogoImage"),   QStringLiteral("Protected"),    QStringLiteral("Password")};
    QVariantList values{c.catalogCode, c.name, c.details, c.logoImage, yesNo(c.isProtected),
                        c.isProtected ? HashPassword(c.password.trimmed()) : QString()};
    // The setting columns follow the six fixed ones. CategorySettingNames and
    // CategorySettingValues must list them in the same order for the placeholders to bind
    // correctly.
    names += CategorySettingNames();
    values += CategorySettingValues(settings);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.execute(QStringLiteral("INSERT INTO CategoryMaster (%1) VALUES (%2)")
                        .arg(quotedList(names), marks.join(QStringLiteral(", "))),
                    values))
        return db.lastError();
    const qint64 code = db.lastInsertRowId();
    if (!tx.commit())
        return db.lastError();
    return int(code);
}

Result<NameCheck> StoreCatalogueDetails(db::Database &db, int catalogCode, const CatalogueDetails &d)
{
    // The trimmed name is used for the length check, the duplicate check and the store alike; the
    // image paths are trimmed as they are written.
    const QString name = d.name.trimmed();
    if (auto checked = checkCatalogueName(name); !checked)
        return checked.error();
    const auto check = CheckCatalogueName(db, name, catalogCode);
    // A database failure or any non-Ok name check is returned as it is, and nothing is written.
    if (!check || check.value() != NameCheck::Ok)
        return check;
    return storedOrError(updateOneRow(db,
                                      QStringLiteral("UPDATE CatalogMaster SET catalogname = ?, bannerimage = ?, "
                                                     "LogoImage = ?, allowcopy = ? WHERE Code = ?"),
                                      {name, d.bannerImage.trimmed(), d.logoImage.trimmed(), yesNo(d.allowCopy),
                                       catalogCode}));
}

PasswordCheck CheckPasswordChoice(const PasswordChoice &choice)
{
    if (!choice.isProtected)
        return PasswordCheck::Ok;
    // A new password, when given, replaces the stored one in the check. A new password of "  "
    // gives EmptyProtected even with a stored hash, while no new password and a non-empty stored
    // value gives Ok.
    const QString effective = choice.newPassword ? choice.newPassword->trimmed() : choice.stored.trimmed();
    // A stored hash always stands for a non-empty password.
    return effective.isEmpty() ? PasswordCheck::EmptyProtected : PasswordCheck::Ok;
}

// Gives the value for the Password column. An unprotected category gets an empty string, which
// clears any stored password, and a new password is hashed from its trimmed text.
QString PasswordFieldValue(const PasswordChoice &choice)
{
    if (!choice.isProtected)
        return {};
    if (choice.newPassword)
        return HashPassword(choice.newPassword->trimmed());
    const QString stored = choice.stored.trimmed();
    // A clear password from an older file is hashed when the row is stored again.
    return IsPasswordHash(stored) ? stored : HashPassword(stored);
}

Result<CategoryEditCheck> StoreCategoryDetails(db::Database &db, int catalogCode, int categoryCode,
                                               const CategoryEdit &edit)
{
    const QString name = edit.name.trimmed();
    if (auto checked = checkCategoryName(name); !checked)
        return checked.error();
    // Only a new password is length-checked; a kept stored value is not checked again.
    if (edit.password.newPassword) {
        if (auto checked = checkPassword(edit.password.newPassword->trimmed()); !checked)
            return checked.error();
    }
    const auto check = CheckCategoryName(db, catalogCode, name, categoryCode);
    if (!check)
        return check.error();
    // The name outcome is reported first, and the password is only checked once the name is Ok, so
    // at most one of the two results is not Ok.
    if (check.value() != NameCheck::Ok)
        return CategoryEditCheck{check.value(), PasswordCheck::Ok};
    const PasswordCheck pw = CheckPasswordChoice(edit.password);
    if (pw != PasswordCheck::Ok)
        return CategoryEditCheck{NameCheck::Ok, pw};
    if (auto updated = updateOneRow(db,
                                    QStringLiteral("UPDATE CategoryMaster SET CategoryName = ?, CategoryDetails = ?, "
                                                   "LogoImage = ?, Protected = ?, Password = ? WHERE Code = ?"),
                                    {name, edit.details.trimmed(), edit.logoImage.trimmed(),
                                     yesNo(edit.password.isProtected), PasswordFieldValue(edit.password), categoryCode});
        !updated)
        return updated.error();
    return CategoryEditCheck{};
}

// The wizard values are checked and stored as given, without the trimming StoreCatalogueDetails
// applies, and every text check runs before the database is touched.
Result<NameCheck> StoreCatalogueWizardRecord(db::Database &db, int catalogCode, const CatalogueWizardRecord &r)
{
    if (auto checked = checkCatalogueName(r.name); !checked)
        return checked.error();
    if (auto checked = checkCompany(r.company); !checked)
        return checked.error();
    // The three web-page texts are checked together, and the first failure stops the store.
    if (auto checked = CheckWebSearchFields({r.htmlTitle, r.htmlDesc, r.htmlKeywords}); !checked)
        return checked.error();
    const auto check = CheckCatalogueName(db, r.name, catalogCode);
    if (!check || check.value() != NameCheck::Ok)
        return check;
    const CompanyTexts &c = r.company;
    return storedOrError(updateOneRow(
        db,
        QStringLiteral("UPDATE CatalogMaster SET catalogname = ?, bannerimage = ?, LogoImage = ?, "
                       "compname = ?, address = ?, telephone = ?, fax = ?, email = ?, "
                       "internetaddress = ?, HTMLPageTitle = ?, HTMLPageDesc = ?, HTMLPageKeywords = ? "
                       "WHERE Code = ?"),
        {r.name, r.bannerImage, r.logoImage, c.name, c.address, c.telephone, c.fax, c.email, c.internet, r.htmlTitle,
         r.htmlDesc, r.htmlKeywords, catalogCode}));
}

// Same order as the catalogue wizard: length and web-text checks, then the duplicate check, then a
// single-row update of the untrimmed values.
Result<NameCheck> StoreCategoryWizardRecord(db::Database &db, int catalogCode, int categoryCode,
                                            const CategoryWizardRecord &r)
{
    if (auto checked = checkCategoryName(r.name); !checked)
        return checked.error();
    if (auto checked = CheckWebSearchFields({r.htmlTitle, r.htmlDesc, r.htmlKeywords}); !checked)
        return checked.error();
    const auto check = CheckCategoryName(db, catalogCode, r.name, categoryCode);
    if (!check || check.value() != NameCheck::Ok)
        return check;
    return storedOrError(updateOneRow(db,
                                      QStringLiteral("UPDATE CategoryMaster SET CategoryName = ?, CategoryDetails = ?, "
                                                     "LogoImage = ?, HTMLPageTitle = ?, HTMLPageDesc = ?, "
                                                     "HTMLPageKeywords = ? WHERE Code = ?"),
                                      {r.name, r.details, r.logoImage, r.htmlTitle, r.htmlDesc, r.htmlKeywords,
                                       categoryCode}));
}

namespace {

// Returns true when a row was removed and false when the Code matched nothing; unlike an update, a
// missing row is not an error.
Result<bool> deleteRow(db::Database &db, const QString &sql, int code)
{
    if (!db.execute(sql, {code}))
        return db.lastError();
    return db.changes() > 0;
}

} // namespace

Result<bool> DeleteCatalogue(db::Database &db, int catalogCode)
{
    return deleteRow(db, QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), catalogCode);
}

Result<bool> DeleteCategory(db::Database &db, int categoryCode)
{
    return deleteRow(db, QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), categoryCode);
}

// A null recordset is ignored. After the requery, a code of 0 skips the search and leaves the
// cursor where requery puts it; any other code is sought with findFirst on Code.
void RequeryAndPosition(db::Recordset *rs, int code)
{
    if (!rs)
        return;
    rs->requery();
    if (code != 0)
        rs->findFirst(QStringLiteral("Code = ?"), {code});
}

} // namespace kv::catalogue
