/*
 * Reads and writes the catalogue and category rows of the builder's database: name checks, company
 * texts, creation, detail and wizard records, deletes and lists. Every value goes in as a bound
 * parameter, and Yes/No columns are written as -1 or 0. Each Store function first runs the
 * matching Check...Name, which rejects empty names and case-insensitive duplicates among the other
 * rows. It then runs a single UPDATE and reports failure through an optional QString* filled with
 * the database's last error. CreateCatalogue and CreateCategory do all their inserts inside one
 * transaction and return the new Code, or 0 on any failure.
 */
#include "builder/catalogue/CatalogueRecords.h"

#include "builder/catalogue/CategoryPassword.h"

namespace kv::catalogue {

// These texts are returned for callers to show; within this file only emptyProtectedPasswordText
// is written into *error, by CreateCategory and StoreCategoryDetails.
QString duplicateCatalogueText() { return QStringLiteral("Catalogue Name is Duplicate..."); }
QString duplicateCategoryText() { return QStringLiteral("Category Name is Duplicate..."); }
QString emptyCatalogueNameText() { return QStringLiteral("Please Enter Name of Catalogue"); }
QString emptyCategoryNameText() { return QStringLiteral("Please Enter Name of Category"); }
QString duplicateTitle() { return QStringLiteral("New Catalogue"); }
QString emptyProtectedPasswordText() { return QStringLiteral("Please Set the Password of the Protected Category"); }

namespace {

QString lastError(db::Database &db)
{
    // The description of the database's most recent error, used as the text handed back through
    // *error.
    return db.lastError().description;
}

// Always returns false, so a caller can write "return ok || fail(db, error)" and fail runs only
// when ok is false; *error is filled only when the pointer is non-null.
bool fail(db::Database &db, QString *error)
{
    if (error)
        *error = lastError(db);
    return false;
}

// Yes/No values are stored as -1 and 0.
QVariant yesNo(bool value)
{
    // Readers convert back with QVariant::toBool, which treats -1, like any nonzero value, as
    // true.
    return value ? -1 : 0;
}

// Hands back a recordset on the row with that Code, or nullptr both when the query fails and when
// no row matches, so callers report either case as nullopt. The table name is spliced into the SQL
// text and only literal names are passed here.
std::unique_ptr<db::Recordset> rowOf(db::Database &db, const char *table, int code)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(QLatin1StringView(table)),
                               {code}, db::RecordsetType::Snapshot);
    if (!rs || rs->eof())
        return nullptr;
    return rs;
}

} // namespace

// A field holding only spaces counts as not empty, since the fields are tested untrimmed.
bool CompanyTexts::allEmpty() const
{
    return name.isEmpty() && address.isEmpty() && telephone.isEmpty() && fax.isEmpty() && email.isEmpty()
           && internet.isEmpty();
}

CompanyTexts CompanyTexts::trimmed() const
{
    // The braces follow the same field order used throughout this file: name, address, telephone,
    // fax, email, internet.
    return {name.trimmed(), address.trimmed(), telephone.trimmed(), fax.trimmed(), email.trimmed(),
            internet.trimmed()};
}

namespace {

// Letter case is ignored for every letter, not only the ASCII ones the
// engine's NOCASE folds; the names come back through bound parameters.
bool anyNameEquals(db::Database &db, const QString &sql, const QVariantList &params, const QString &name,
                   bool *failed)
{
    // failed becomes true only when the query cannot be opened; the loop then does not run and
    // false is returned, so only *failed tells a query failure from "no match".
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (failed)
        *failed = !rs;
    for (; rs && !rs->eof(); rs->moveNext()) {
        // Stored names are compared as they are, untrimmed: a stored " Books" does not match
        // "Books", while "BOOKS" does.
        if (rs->value(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// exceptCode leaves out the row being edited, so a catalogue keeping its own name is not reported
// as a duplicate of itself.
bool CatalogueNameExists(db::Database &db, const QString &name, int exceptCode, bool *failed)
{
    return anyNameEquals(db, QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code <> ?"), {exceptCode},
                         name, failed);
}

// Category names only have to differ within one catalogue; the same name under another CatalogCode
// is not a duplicate.
bool CategoryNameExists(db::Database &db, int catalogCode, const QString &name, int exceptCode, bool *failed)
{
    return anyNameEquals(db,
                         QStringLiteral("SELECT CategoryName FROM CategoryMaster WHERE CatalogCode = ? AND Code <> ?"),
                         {catalogCode, exceptCode}, name, failed);
}

NameCheck CheckCatalogueName(db::Database &db, const QString &name, int exceptCode)
{
    // The empty test trims, but the duplicate test uses name as passed, so callers that want a
    // trimmed comparison trim first, as StoreCatalogueDetails does.
    if (name.trimmed().isEmpty())
        return NameCheck::Empty;
    bool failed = false;
    const bool exists = CatalogueNameExists(db, name, exceptCode, &failed);
    // Failed wins over Duplicate, because exists is false whenever the query failed.
    return failed ? NameCheck::Failed : exists ? NameCheck::Duplicate : NameCheck::Ok;
}

NameCheck CheckCategoryName(db::Database &db, int catalogCode, const QString &name, int exceptCode)
{
    if (name.trimmed().isEmpty())
        return NameCheck::Empty;
    bool failed = false;
    const bool exists = CategoryNameExists(db, catalogCode, name, exceptCode, &failed);
    return failed ? NameCheck::Failed : exists ? NameCheck::Duplicate : NameCheck::Ok;
}

std::optional<CompanyTexts> ReadCompanyDefaults(db::Database &db)
{
    // Only the first row by Code is used; nullopt comes back both when the query fails and when
    // the table is empty.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                               db::RecordsetType::Snapshot);
    if (!rs || rs->eof())
        return std::nullopt;
    return CompanyTexts{rs->text(QStringLiteral("Name")),      rs->text(QStringLiteral("address")),
                        rs->text(QStringLiteral("telephone")), rs->text(QStringLiteral("fax")),
                        rs->text(QStringLiteral("email")),     rs->text(QStringLiteral("internet"))};
}

bool StoreCompanyDefaults(db::Database &db, const CompanyTexts &texts, QString *error)
{
    const CompanyTexts t = texts.trimmed();
    const QVariantList values{t.name, t.address, t.telephone, t.fax, t.email, t.internet};
    // MIN(Code) yields one row, which is null when the table is empty; an empty optional means the
    // query itself failed.
    const auto first = db.scalar(QStringLiteral("SELECT MIN(Code) FROM CompanyDefault"));
    if (!first)
        return fail(db, error);
    bool ok;
    // With no row a new one is inserted; otherwise the lowest Code is updated, the same row
    // ReadCompanyDefaults reads. Other CompanyDefault columns are left untouched by the update.
    if (first->isNull()) {
        ok = db.execute(QStringLiteral("INSERT INTO CompanyDefault (Name, address, telephone, fax, email, internet) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        values);
    } else {
        ok = db.execute(QStringLiteral("UPDATE CompanyDefault SET Name = ?, address = ?, telephone = ?, fax = ?, "
                                       "email = ?, internet = ? WHERE Code = ?"),
                        values + QVariantList{*first});
    }
    return ok || fail(db, error);
}

std::optional<CompanyTexts> ReadCatalogueCompany(db::Database &db, int catalogCode, bool trimmed)
{
    // The internet text comes from the internetaddress column; trimmed chooses whether all six
    // texts are trimmed.
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    CompanyTexts t{rs->text(QStringLiteral("compname")),  rs->text(QStringLiteral("address")),
                   rs->text(QStringLiteral("telephone")), rs->text(QStringLiteral("fax")),
                   rs->text(QStringLiteral("email")),     rs->text(QStringLiteral("internetaddress"))};
    return trimmed ? t.trimmed() : t;
}

bool StoreCatalogueCompany(db::Database &db, int catalogCode, const CompanyTexts &texts, QString *error)
{
    // All six texts are trimmed before being written into the catalogue's own company columns.
    const CompanyTexts t = texts.trimmed();
    return db.execute(QStringLiteral("UPDATE CatalogMaster SET compname = ?, address = ?, telephone = ?, fax = ?, "
                                     "email = ?, internetaddress = ? WHERE Code = ?"),
                      {t.name, t.address, t.telephone, t.fax, t.email, t.internet, catalogCode})
           || fail(db, error);
}

namespace {

// Copies every LabelName of the master table into the target table as a row for this catalogue,
// with DefaultName set to the same label. It returns false at the first failed query or insert.
bool addLabelRows(db::Database &db, const char *master, const char *target, qint64 catalogCode)
{
    // The master rows in the order the table returns them.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(master)), {},
                               db::RecordsetType::Snapshot);
    if (!rs)
        return false;
    const QString insert = QStringLiteral("INSERT INTO %1 (CatalogCode, LabelName, DefaultName) VALUES (?, ?, ?)")
                               .arg(QLatin1StringView(target));
    // An empty master table inserts nothing and still returns true.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant label = rs->value(QStringLiteral("LabelName"));
        if (!db.execute(insert, {catalogCode, label, label}))
            return false;
    }
    return true;
}

} // namespace

int CreateCatalogue(db::Database &db, const NewCatalogue &c, QString *error)
{
    // The transaction covers the catalogue row and both sets of label rows; every failure path
    // returns 0 without calling commit.
    db::Transaction tx(db);
    if (!tx.isActive()) {
        fail(db, error);
        return 0;
    }
    QStringList names{QStringLiteral("catalogname")};
    QVariantList values{c.name};
    // From the wizard only the name (and company texts) are inserted, so banner, logo and
    // allowcopy keep the table's column defaults.
    if (!c.fromWizard) {
        names << QStringLiteral("bannerimage") << QStringLiteral("LogoImage") << QStringLiteral("allowcopy");
        values << c.bannerImage << c.logoImage << yesNo(c.allowCopy);
    }
    // Without a company defaults row, the company and email columns are left to the table's
    // defaults.
    if (const auto company = ReadCompanyDefaults(db)) {
        names << QStringLiteral("compname") << QStringLiteral("address") << QStringLiteral("telephone")
              << QStringLiteral("fax") << QStringLiteral("email") << QStringLiteral("internetaddress");
        values << company->name << company->address << company->telephone << company->fax << company->email
               << company->internet;
        if (!c.fromWizard) {
            names << QStringLiteral("EmailAddress") << QStringLiteral("EmailSubject") << QStringLiteral("Emailtext");
            // The company email also becomes the order address, and the subject is built from the
            // name, e.g. "Order for Catalogue Books"; Emailtext is stored as an empty string.
            values << company->email << QString(QStringLiteral("Order for Catalogue ") + c.name) << QString();
        }
    }
    // One placeholder per column keeps names and values aligned: 1 for a wizard catalogue without
    // defaults, up to 1 + 3 + 6 + 3 = 13 for a full one.
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.execute(QStringLiteral("INSERT INTO CatalogMaster (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    values)) {
        fail(db, error);
        return 0;
    }
    // Read before the label inserts, which would otherwise replace the last inserted row id with
    // that of an OrderLabel row.
    const qint64 code = db.lastInsertRowId();
    if (!addLabelRows(db, "LabelMaster", "OrderLabel", code) || !addLabelRows(db, "WebLabelMaster", "WebOrderLabel", code)
        || !tx.commit()) {
        fail(db, error);
        return 0;
    }
    return int(code);
}

// The starting settings used when CompanyDefault has no row; fields not set here keep whatever
// CategorySettings default-initializes them to.
CategorySettings FactoryCategorySettings()
{
    CategorySettings s;
    s.thumbsize = 1;
    s.order = true;
    s.printcitemdetails = true;
    s.printcallowwhole = true;
    s.printcitemsperpage = 5;
    s.printpallowwhole = true;
    return s;
}

namespace {

const QStringList &settingNames()
{
    // Twelve columns in the same order as settingValues; the two lists must stay aligned entry for
    // entry, since they are appended side by side into INSERT statements.
    static const QStringList names{
        QStringLiteral("thumbsize"),         QStringLiteral("sortby"),           QStringLiteral("display"),
        QStringLiteral("Order"),             QStringLiteral("printborder"),      QStringLiteral("printcitemdetails"),
        QStringLiteral("printcitemtext"),    QStringLiteral("printcallowwhole"), QStringLiteral("printctitle"),
        QStringLiteral("printcitemsperpage"), QStringLiteral("printpallowwhole"), QStringLiteral("printptitle")};
    return names;
}

QVariantList settingValues(const CategorySettings &s)
{
    // Counts and choices go in as plain ints, booleans through yesNo.
    return {s.thumbsize,          s.sortby,           s.display,
            yesNo(s.order),       yesNo(s.printborder), yesNo(s.printcitemdetails),
            yesNo(s.printcitemtext), yesNo(s.printcallowwhole), yesNo(s.printctitle),
            s.printcitemsperpage, yesNo(s.printpallowwhole), yesNo(s.printptitle)};
}

CategorySettings readSettings(db::Recordset &rs)
{
    // Reads the twelve settings by column name from the current row, which may be a CompanyDefault
    // or CategoryMaster row.
    CategorySettings s;
    s.thumbsize = rs.value(QStringLiteral("thumbsize")).toInt();
    s.sortby = rs.value(QStringLiteral("sortby")).toInt();
    s.display = rs.value(QStringLiteral("display")).toInt();
    s.order = rs.value(QStringLiteral("Order")).toBool();
    s.printborder = rs.value(QStringLiteral("printborder")).toBool();
    s.printcitemdetails = rs.value(QStringLiteral("printcitemdetails")).toBool();
    s.printcitemtext = rs.value(QStringLiteral("printcitemtext")).toBool();
    s.printcallowwhole = rs.value(QStringLiteral("printcallowwhole")).toBool();
    s.printctitle = rs.value(QStringLiteral("printctitle")).toBool();
    s.printcitemsperpage = rs.value(QStringLiteral("printcitemsperpage")).toInt();
    s.printpallowwhole = rs.value(QStringLiteral("printpallowwhole")).toBool();
    s.printptitle = rs.value(QStringLiteral("printptitle")).toBool();
    return s;
}

// Wraps each column name in double quotes, e.g. {Order, Name} gives "Order", "Name", so a column
// such as Order, which is an SQL keyword, can be named in an INSERT.
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names)
        quoted << QLatin1Char('"') + n + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

std::optional<CategorySettings> ReadCategorySettings(db::Database &db, int categoryCode)
{
    // nullopt when the category row is missing or cannot be read.
    auto rs = rowOf(db, "CategoryMaster", categoryCode);
    if (!rs)
        return std::nullopt;
    return readSettings(*rs);
}

int CreateCategory(db::Database &db, const NewCategory &c, QString *error)
{
    // The password is checked before any database work; one of only spaces counts as empty, and 0
    // is returned with emptyProtectedPasswordText.
    if (c.isProtected && c.password.trimmed().isEmpty()) {
        if (error)
            *error = emptyProtectedPasswordText();
        return 0;
    }
    db::Transaction tx(db);
    if (!tx.isActive()) {
        fail(db, error);
        return 0;
    }
    // The first CompanyDefault row serves as the template for the new category's settings.
    auto company = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                                    db::RecordsetType::Snapshot);
    if (!company) {
        fail(db, error);
        return 0;
    }
    CategorySettings settings;
    // With no defaults row, one is created from the factory settings and placeholder company
    // texts, so later categories read it as their template instead.
    if (company->eof()) {
        settings = FactoryCategorySettings();
        QStringList names = settingNames();
        QVariantList values = settingValues(settings);
        names << QStringLiteral("Name") << QStringLiteral("Title1") << QStringLiteral("Title2");
        values << QStringLiteral("Your Company Name") << QStringLiteral("Your Company Title1")
               << QStringLiteral("Your Company Title2");
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        if (!db.execute(QStringLiteral("INSERT INTO CompanyDefault (%1) VALUES (%2)")
                            .arg(quotedList(names), marks.join(QStringLiteral(", "))),
                        values)) {
            fail(db, error);
            return 0;
        }
    } else {
        settings = readSettings(*company);
    }
    // The template recordset is released here; nothing below reads it.
    company.reset();

    QStringList names{QStringLiteral("CatalogCode"), QStringLiteral("CategoryName"), QStringLiteral("CategoryDetails"),
                      QStringLiteral("LogoImage"),   QStringLiteral("Protected"),    QStringLiteral("Password")};
    QVariantList values{c.catalogCode, c.name, c.details, c.logoImage, yesNo(c.isProtected),
                        c.isProtected ? HashPassword(c.password.trimmed()) : QString()};
    // The twelve settings follow the six fixed columns, giving 18 placeholders, so each category
    // keeps its own copy of the template settings.
    names += settingNames();
    values += settingValues(settings);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    if (!db.execute(QStringLiteral("INSERT INTO CategoryMaster (%1) VALUES (%2)")
                        .arg(quotedList(names), marks.join(QStringLiteral(", "))),
                    values)) {
        fail(db, error);
        return 0;
    }
    // Read before commit, while the insert is the last statement run.
    const qint64 code = db.lastInsertRowId();
    if (!tx.commit()) {
        fail(db, error);
        return 0;
    }
    return int(code);
}

std::optional<CatalogueDetails> ReadCatalogueDetails(db::Database &db, int catalogCode)
{
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    // All texts are trimmed on the way out, unlike ReadCatalogueWizardRecord.
    return CatalogueDetails{rs->text(QStringLiteral("catalogname")).trimmed(),
                            rs->text(QStringLiteral("bannerimage")).trimmed(),
                            rs->text(QStringLiteral("LogoImage")).trimmed(),
                            rs->value(QStringLiteral("allowcopy")).toBool()};
}

NameCheck StoreCatalogueDetails(db::Database &db, int catalogCode, const CatalogueDetails &d, QString *error)
{
    // The name is trimmed both for the duplicate check and for storing; Empty or Duplicate come
    // back without touching *error.
    const QString name = d.name.trimmed();
    const NameCheck check = CheckCatalogueName(db, name, catalogCode);
    if (check != NameCheck::Ok) {
        if (check == NameCheck::Failed)
            fail(db, error);
        return check;
    }
    if (!db.execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = ?, bannerimage = ?, LogoImage = ?, "
                                   "allowcopy = ? WHERE Code = ?"),
                    {name, d.bannerImage.trimmed(), d.logoImage.trimmed(), yesNo(d.allowCopy), catalogCode})) {
        fail(db, error);
        return NameCheck::Failed;
    }
    return NameCheck::Ok;
}

std::optional<CategoryDetails> ReadCategoryDetails(db::Database &db, int categoryCode)
{
    auto rs = rowOf(db, "CategoryMaster", categoryCode);
    if (!rs)
        return std::nullopt;
    return CategoryDetails{rs->text(QStringLiteral("CategoryName")).trimmed(),
                           rs->text(QStringLiteral("CategoryDetails")).trimmed(),
                           rs->text(QStringLiteral("LogoImage")).trimmed(),
                           rs->value(QStringLiteral("Protected")).toBool(),
                           rs->text(QStringLiteral("Password")).trimmed()};
}

// When newPassword is present it replaces the stored value: protected with newPassword "  " gives
// EmptyProtected even if a password is stored.
PasswordCheck CheckPasswordChoice(const PasswordChoice &choice)
{
    if (!choice.isProtected)
        return PasswordCheck::Ok;
    const QString effective = choice.newPassword ? choice.newPassword->trimmed() : choice.stored.trimmed();
    // A stored hash always stands for a non-empty password.
    return effective.isEmpty() ? PasswordCheck::EmptyProtected : PasswordCheck::Ok;
}

// Produces the Password column: empty when unprotected, the hash of a new trimmed password, or
// else the stored value.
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

// The name is checked first, then the password; nothing is written unless both pass.
NameCheck StoreCategoryDetails(db::Database &db, int catalogCode, int categoryCode, const CategoryEdit &edit,
                               QString *error, PasswordCheck *passwordProblem)
{
    const QString name = edit.name.trimmed();
    const NameCheck check = CheckCategoryName(db, catalogCode, name, categoryCode);
    if (check != NameCheck::Ok) {
        if (check == NameCheck::Failed)
            fail(db, error);
        return check;
    }
    // *passwordProblem is written only once the name check has passed; it is Ok on success.
    const PasswordCheck pw = CheckPasswordChoice(edit.password);
    if (passwordProblem)
        *passwordProblem = pw;
    // A password problem also returns NameCheck::Failed, with emptyProtectedPasswordText rather
    // than a database error in *error, so *passwordProblem tells the two apart.
    if (pw != PasswordCheck::Ok) {
        if (error)
            *error = emptyProtectedPasswordText();
        return NameCheck::Failed;
    }
    if (!db.execute(QStringLiteral("UPDATE CategoryMaster SET CategoryName = ?, CategoryDetails = ?, LogoImage = ?, "
                                   "Protected = ?, Password = ? WHERE Code = ?"),
                    {name, edit.details.trimmed(), edit.logoImage.trimmed(), yesNo(edit.password.isProtected),
                     PasswordFieldValue(edit.password), categoryCode})) {
        fail(db, error);
        return NameCheck::Failed;
    }
    return NameCheck::Ok;
}

std::optional<CatalogueWizardRecord> ReadCatalogueWizardRecord(db::Database &db, int catalogCode)
{
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    CatalogueWizardRecord r;
    // Wizard records carry texts untrimmed, as stored.
    r.name = rs->text(QStringLiteral("catalogname"));
    r.bannerImage = rs->text(QStringLiteral("bannerimage"));
    r.logoImage = rs->text(QStringLiteral("LogoImage"));
    r.company = {rs->text(QStringLiteral("compname")),  rs->text(QStringLiteral("address")),
                 rs->text(QStringLiteral("telephone")), rs->text(QStringLiteral("fax")),
                 rs->text(QStringLiteral("email")),     rs->text(QStringLiteral("internetaddress"))};
    r.htmlTitle = rs->text(QStringLiteral("HTMLPageTitle"));
    r.htmlDesc = rs->text(QStringLiteral("HTMLPageDesc"));
    r.htmlKeywords = rs->text(QStringLiteral("HTMLPageKeywords"));
    return r;
}

NameCheck StoreCatalogueWizardRecord(db::Database &db, int catalogCode, const CatalogueWizardRecord &r,
                                     QString *error)
{
    // r.name is checked and stored as given, without trimming.
    const NameCheck check = CheckCatalogueName(db, r.name, catalogCode);
    if (check != NameCheck::Ok) {
        if (check == NameCheck::Failed)
            fail(db, error);
        return check;
    }
    const CompanyTexts &c = r.company;
    if (!db.execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = ?, bannerimage = ?, LogoImage = ?, "
                                   "compname = ?, address = ?, telephone = ?, fax = ?, email = ?, "
                                   "internetaddress = ?, HTMLPageTitle = ?, HTMLPageDesc = ?, HTMLPageKeywords = ? "
                                   "WHERE Code = ?"),
                    {r.name, r.bannerImage, r.logoImage, c.name, c.address, c.telephone, c.fax, c.email, c.internet,
                     r.htmlTitle, r.htmlDesc, r.htmlKeywords, catalogCode})) {
        fail(db, error);
        return NameCheck::Failed;
    }
    return NameCheck::Ok;
}

std::optional<CategoryWizardRecord> ReadCategoryWizardRecord(db::Database &db, int categoryCode)
{
    auto rs = rowOf(db, "CategoryMaster", categoryCode);
    if (!rs)
        return std::nullopt;
    return CategoryWizardRecord{rs->text(QStringLiteral("CategoryName")),  rs->text(QStringLiteral("CategoryDetails")),
                                rs->text(QStringLiteral("LogoImage")),     rs->text(QStringLiteral("HTMLPageTitle")),
                                rs->text(QStringLiteral("HTMLPageDesc")), rs->text(QStringLiteral("HTMLPageKeywords"))};
}

NameCheck StoreCategoryWizardRecord(db::Database &db, int catalogCode, int categoryCode,
                                    const CategoryWizardRecord &r, QString *error)
{
    // Like StoreCatalogueWizardRecord, the name is checked and every field stored untrimmed.
    const NameCheck check = CheckCategoryName(db, catalogCode, r.name, categoryCode);
    if (check != NameCheck::Ok) {
        if (check == NameCheck::Failed)
            fail(db, error);
        return check;
    }
    if (!db.execute(QStringLiteral("UPDATE CategoryMaster SET CategoryName = ?, CategoryDetails = ?, LogoImage = ?, "
                                   "HTMLPageTitle = ?, HTMLPageDesc = ?, HTMLPageKeywords = ? WHERE Code = ?"),
                    {r.name, r.details, r.logoImage, r.htmlTitle, r.htmlDesc, r.htmlKeywords, categoryCode})) {
        fail(db, error);
        return NameCheck::Failed;
    }
    return NameCheck::Ok;
}

bool DeleteCatalogue(db::Database &db, int catalogCode)
{
    // True only when a row was actually deleted; a code with no row gives false.
    return db.execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {catalogCode}) && db.changes() > 0;
}

bool DeleteCategory(db::Database &db, int categoryCode)
{
    // changes() reports the rows removed by this DELETE, so an unknown code gives false.
    return db.execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {categoryCode}) && db.changes() > 0;
}

QList<ListEntry> CatalogueList(db::Database &db)
{
    QList<ListEntry> list;
    // A failed query yields an empty list, the same as having no catalogues; names are untrimmed.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CatalogMaster ORDER BY Code"), {},
                               db::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        list.append({rs->text(QStringLiteral("catalogname")), rs->value(QStringLiteral("Code")).toInt()});
    return list;
}

QList<ListEntry> CategoryList(db::Database &db, int catalogCode)
{
    // Ordered by Code, so the category just created is the last entry.
    QList<ListEntry> list;
    // As with CatalogueList, a failed query gives an empty list.
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CategoryMaster WHERE CatalogCode = ? ORDER BY Code"),
                               {catalogCode}, db::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        list.append({rs->text(QStringLiteral("CategoryName")), rs->value(QStringLiteral("Code")).toInt()});
    return list;
}

// A null recordset is ignored; code 0 only requeries, leaving the position wherever requery puts
// it, and the result of findFirst is not checked.
void RequeryAndPosition(db::Recordset *rs, int code)
{
    if (!rs)
        return;
    rs->requery();
    if (code != 0)
        rs->findFirst(QStringLiteral("Code = ?"), {code});
}

} // namespace kv::catalogue
