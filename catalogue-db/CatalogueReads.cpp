/*
 * Reads catalogue and category rows through snapshot recordsets. firstRow and rowOf open a query
 * and return nullopt when there is no row; otherwise they build a value with a maker lambda that
 * reads fields through RowFields. RowFields keeps the first field error, so a failed read becomes
 * the Result's error and is never returned as a default value. listOf applies the same checks to
 * every row. Name checks fetch the candidate names and compare them in Qt, ignoring case. The
 * twelve category settings are read by settingsOf and written by CategorySettingNames and
 * CategorySettingValues in the same column order.
 */
#include "catalogue-db/CatalogueReads.h"

#include <utility>

namespace kv::catalogue {

namespace {

// The fields of the row a recordset stands on, with the first failure kept:
// each field read clears the recordset's error, so it is taken after every read.
class RowFields
{
public:
    explicit RowFields(db::Recordset &rs) : m_rs(rs) {}
    QVariant value(const QString &name)
    {
        QVariant v = m_rs.value(name);
        // Only the first error is stored. If field 3 fails and field 7 fails too, error() still
        // reports field 3's failure.
        if (!m_error && m_rs.lastError())
            m_error = m_rs.lastError();
        return v;
    }
    QString text(const QString &name) { return value(name).toString(); }
    const Error &error() const { return m_error; }

private:
    db::Recordset &m_rs;
    Error m_error;
};

// The first row of `sql`, made into a T by `make`; nullopt when there is none.
template <typename Make>
auto firstRow(db::Database &db, const QString &sql, const QVariantList &params, Make make)
    -> Result<std::optional<decltype(make(std::declval<RowFields &>()))>>
{
    using T = decltype(make(std::declval<RowFields &>()));
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    // A query that cannot be opened returns the database's last error instead of an empty result.
    if (!rs)
        return db.lastError();
    // A query with no rows gives nullopt before any field is read, so a missing record is never
    // reported as an error.
    if (rs->eof())
        return std::optional<T>();
    RowFields fields(*rs);
    T value = make(fields);
    // The value `make` built is thrown away if any of its reads failed, even when the other fields
    // came back correctly.
    if (fields.error())
        return fields.error();
    return std::optional<T>(std::move(value));
}

// The row of `table` whose Code is `code`.
template <typename Make>
auto rowOf(db::Database &db, const char *table, int code, Make make)
{
    // Only the string literals passed by this file reach `table`. The code itself goes in as a
    // bound parameter.
    return firstRow(db, QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(QLatin1StringView(table)), {code},
                    make);
}

// Every row of `sql` as a list entry: the text of `textField` and the Code.
Result<QList<ListEntry>> listOf(db::Database &db, const QString &sql, const QVariantList &params,
                                const QString &textField)
{
    QList<ListEntry> list;
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    // The first row that fails to read ends the whole list with that error, and the entries
    // gathered so far are discarded.
    for (; !rs->eof(); rs->moveNext()) {
        RowFields fields(*rs);
        // A braced initializer evaluates left to right, so the text field is read before Code, and
        // either failure is kept.
        ListEntry entry{fields.text(textField), fields.value(QStringLiteral("Code")).toInt()};
        if (fields.error())
            return fields.error();
        list.append(entry);
    }
    return list;
}

// The name and web address columns differ between CompanyDefault ("Name", "internet") and
// CatalogMaster ("compname", "internetaddress"). The other four columns share their names.
CompanyTexts companyOf(RowFields &row, const char *nameField, const char *internetField)
{
    return {row.text(QLatin1String(nameField)),         row.text(QStringLiteral("address")),
            row.text(QStringLiteral("telephone")),      row.text(QStringLiteral("fax")),
            row.text(QStringLiteral("email")),          row.text(QLatin1String(internetField))};
}

CategorySettings settingsOf(RowFields &row)
{
    CategorySettings s;
    // A Null column converts to 0 or false. A stored Yes of -1 reads back as true, because toBool
    // treats any nonzero value as true.
    s.thumbsize = row.value(QStringLiteral("thumbsize")).toInt();
    s.sortby = row.value(QStringLiteral("sortby")).toInt();
    s.display = row.value(QStringLiteral("display")).toInt();
    s.order = row.value(QStringLiteral("Order")).toBool();
    s.printborder = row.value(QStringLiteral("printborder")).toBool();
    s.printcitemdetails = row.value(QStringLiteral("printcitemdetails")).toBool();
    s.printcitemtext = row.value(QStringLiteral("printcitemtext")).toBool();
    s.printcallowwhole = row.value(QStringLiteral("printcallowwhole")).toBool();
    s.printctitle = row.value(QStringLiteral("printctitle")).toBool();
    s.printcitemsperpage = row.value(QStringLiteral("printcitemsperpage")).toInt();
    s.printpallowwhole = row.value(QStringLiteral("printpallowwhole")).toBool();
    s.printptitle = row.value(QStringLiteral("printptitle")).toBool();
    return s;
}

} // namespace

namespace {

// Letter case is ignored for every letter, not only the ASCII ones the
// engine's NOCASE folds; the names come back through bound parameters.
Result<bool> anyNameEquals(db::Database &db, const QString &sql, const QVariantList &params, const QString &name)
{
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    if (!rs)
        return db.lastError();
    for (; !rs->eof(); rs->moveNext()) {
        // Column 0 is the single name column each query selects. The loop stops at the first row
        // that matches.
        if (rs->value(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Result<NameCheck> checkName(const Result<bool> &exists)
{
    // A database failure passes straight through, so a failed search is never reported as Ok.
    if (!exists)
        return exists.error();
    return exists.value() ? NameCheck::Duplicate : NameCheck::Ok;
}

} // namespace

Result<bool> CatalogueNameExists(db::Database &db, const QString &name, int exceptCode)
{
    // Passing a record's own Code as exceptCode leaves that row out, so renaming a catalogue to
    // its current name is not refused.
    return anyNameEquals(db, QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code <> ?"), {exceptCode},
                         name);
}

Result<bool> CategoryNameExists(db::Database &db, int catalogCode, const QString &name, int exceptCode)
{
    return anyNameEquals(db,
                         QStringLiteral("SELECT CategoryName FROM CategoryMaster WHERE CatalogCode = ? AND Code <> ?"),
                         {catalogCode, exceptCode}, name);
}

Result<NameCheck> CheckCatalogueName(db::Database &db, const QString &name, int exceptCode)
{
    // A name of only spaces, such as "   ", gives Empty without touching the database. A non-blank
    // name is searched exactly as given, not trimmed.
    if (name.trimmed().isEmpty())
        return NameCheck::Empty;
    return checkName(CatalogueNameExists(db, name, exceptCode));
}

Result<NameCheck> CheckCategoryName(db::Database &db, int catalogCode, const QString &name, int exceptCode)
{
    if (name.trimmed().isEmpty())
        return NameCheck::Empty;
    return checkName(CategoryNameExists(db, catalogCode, name, exceptCode));
}

bool CompanyTexts::allEmpty() const
{
    // The fields are tested as stored, so a field holding only spaces does not count as empty.
    return name.isEmpty() && address.isEmpty() && telephone.isEmpty() && fax.isEmpty() && email.isEmpty()
           && internet.isEmpty();
}

CompanyTexts CompanyTexts::trimmed() const
{
    return {name.trimmed(), address.trimmed(), telephone.trimmed(), fax.trimmed(), email.trimmed(),
            internet.trimmed()};
}

Result<std::optional<CompanyTexts>> ReadCompanyDefaults(db::Database &db)
{
    // ORDER BY Code makes the row with the lowest Code the one that is read.
    return firstRow(db, QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                    [](RowFields &row) { return companyOf(row, "Name", "internet"); });
}

Result<std::optional<CompanyTexts>> ReadCatalogueCompany(db::Database &db, int catalogCode, bool trimmed)
{
    return rowOf(db, "CatalogMaster", catalogCode, [trimmed](RowFields &row) {
        const CompanyTexts t = companyOf(row, "compname", "internetaddress");
        return trimmed ? t.trimmed() : t;
    });
}

const QStringList &CategorySettingNames()
{
    // The list is built once, on first use. Its order must match CategorySettingValues and
    // settingsOf field for field.
    static const QStringList names{
        QStringLiteral("thumbsize"),          QStringLiteral("sortby"),           QStringLiteral("display"),
        QStringLiteral("Order"),              QStringLiteral("printborder"),      QStringLiteral("printcitemdetails"),
        QStringLiteral("printcitemtext"),     QStringLiteral("printcallowwhole"), QStringLiteral("printctitle"),
        QStringLiteral("printcitemsperpage"), QStringLiteral("printpallowwhole"), QStringLiteral("printptitle")};
    return names;
}

QVariantList CategorySettingValues(const CategorySettings &s)
{
    // Yes/No columns store true as -1. For example, order = true is written as -1 and false as 0,
    // while the integer settings pass through unchanged.
    const auto yesNo = [](bool value) { return QVariant(value ? -1 : 0); };
    return {s.thumbsize,           s.sortby,                    s.display,
            yesNo(s.order),        yesNo(s.printborder),        yesNo(s.printcitemdetails),
            yesNo(s.printcitemtext), yesNo(s.printcallowwhole), yesNo(s.printctitle),
            s.printcitemsperpage,  yesNo(s.printpallowwhole),   yesNo(s.printptitle)};
}

CategorySettings FactoryCategorySettings()
{
    // Fields not set here keep the struct's own defaults of 0 or false.
    CategorySettings s;
    s.thumbsize = 1;
    s.order = true;
    s.printcitemdetails = true;
    s.printcallowwhole = true;
    s.printcitemsperpage = 5;
    s.printpallowwhole = true;
    return s;
}

Result<std::optional<CategorySettings>> ReadDefaultCategorySettings(db::Database &db)
{
    // This reads the same first CompanyDefault row as ReadCompanyDefaults, taking its twelve
    // settings columns instead.
    return firstRow(db, QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {}, settingsOf);
}

Result<CategorySettings> CategorySettingsOfRow(db::Recordset &rs)
{
    // The caller positions `rs` beforehand. This function neither checks eof nor moves the
    // recordset.
    RowFields fields(rs);
    const CategorySettings s = settingsOf(fields);
    if (fields.error())
        return fields.error();
    return s;
}

Result<std::optional<CategorySettings>> ReadCategorySettings(db::Database &db, int categoryCode)
{
    return rowOf(db, "CategoryMaster", categoryCode, settingsOf);
}

Result<std::optional<CatalogueDetails>> ReadCatalogueDetails(db::Database &db, int catalogCode)
{
    return rowOf(db, "CatalogMaster", catalogCode, [](RowFields &row) {
        return CatalogueDetails{row.text(QStringLiteral("catalogname")).trimmed(),
                                row.text(QStringLiteral("bannerimage")).trimmed(),
                                row.text(QStringLiteral("LogoImage")).trimmed(),
                                row.value(QStringLiteral("allowcopy")).toBool()};
    });
}

Result<std::optional<CategoryDetails>> ReadCategoryDetails(db::Database &db, int categoryCode)
{
    return rowOf(db, "CategoryMaster", categoryCode, [](RowFields &row) {
        return CategoryDetails{row.text(QStringLiteral("CategoryName")).trimmed(),
                               row.text(QStringLiteral("CategoryDetails")).trimmed(),
                               row.text(QStringLiteral("LogoImage")).trimmed(),
                               row.value(QStringLiteral("Protected")).toBool(),
                               row.text(QStringLiteral("Password")).trimmed()};
    });
}

// Unlike ReadCatalogueDetails, every text here is returned untrimmed, as the wizard pages show it.
Result<std::optional<CatalogueWizardRecord>> ReadCatalogueWizardRecord(db::Database &db, int catalogCode)
{
    return rowOf(db, "CatalogMaster", catalogCode, [](RowFields &row) {
        CatalogueWizardRecord r;
        r.name = row.text(QStringLiteral("catalogname"));
        r.bannerImage = row.text(QStringLiteral("bannerimage"));
        r.logoImage = row.text(QStringLiteral("LogoImage"));
        r.company = companyOf(row, "compname", "internetaddress");
        r.htmlTitle = row.text(QStringLiteral("HTMLPageTitle"));
        r.htmlDesc = row.text(QStringLiteral("HTMLPageDesc"));
        r.htmlKeywords = row.text(QStringLiteral("HTMLPageKeywords"));
        return r;
    });
}

Result<std::optional<CategoryWizardRecord>> ReadCategoryWizardRecord(db::Database &db, int categoryCode)
{
    return rowOf(db, "CategoryMaster", categoryCode, [](RowFields &row) {
        return CategoryWizardRecord{row.text(QStringLiteral("CategoryName")),  row.text(QStringLiteral("CategoryDetails")),
                                    row.text(QStringLiteral("LogoImage")),     row.text(QStringLiteral("HTMLPageTitle")),
                                    row.text(QStringLiteral("HTMLPageDesc")), row.text(QStringLiteral("HTMLPageKeywords"))};
    });
}

Result<QList<ListEntry>> CatalogueList(db::Database &db)
{
    // Ordered by Code, so entries come out in the order the catalogues were created, assuming Code
    // increases.
    return listOf(db, QStringLiteral("SELECT * FROM CatalogMaster ORDER BY Code"), {}, QStringLiteral("catalogname"));
}

Result<QList<ListEntry>> CategoryList(db::Database &db, int catalogCode)
{
    // Ordered by Code, so the category just created is the last entry.
    return listOf(db, QStringLiteral("SELECT * FROM CategoryMaster WHERE CatalogCode = ? ORDER BY Code"),
                  {catalogCode}, QStringLiteral("CategoryName"));
}

} // namespace kv::catalogue
