#include "catalogue-db/CatalogueReads.h"

namespace kv::catalogue {

namespace {

std::unique_ptr<db::Recordset> rowOf(db::Database &db, const char *table, int code)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(QLatin1StringView(table)),
                               {code}, db::RecordsetType::Snapshot);
    if (!rs || rs->eof())
        return nullptr;
    return rs;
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
        if (rs->value(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Result<NameCheck> checkName(const Result<bool> &exists)
{
    if (!exists)
        return exists.error();
    return exists.value() ? NameCheck::Duplicate : NameCheck::Ok;
}

} // namespace

Result<bool> CatalogueNameExists(db::Database &db, const QString &name, int exceptCode)
{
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
    return name.isEmpty() && address.isEmpty() && telephone.isEmpty() && fax.isEmpty() && email.isEmpty()
           && internet.isEmpty();
}

CompanyTexts CompanyTexts::trimmed() const
{
    return {name.trimmed(), address.trimmed(), telephone.trimmed(), fax.trimmed(), email.trimmed(),
            internet.trimmed()};
}

std::optional<CompanyTexts> ReadCompanyDefaults(db::Database &db)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                               db::RecordsetType::Snapshot);
    if (!rs || rs->eof())
        return std::nullopt;
    return CompanyTexts{rs->text(QStringLiteral("Name")),      rs->text(QStringLiteral("address")),
                        rs->text(QStringLiteral("telephone")), rs->text(QStringLiteral("fax")),
                        rs->text(QStringLiteral("email")),     rs->text(QStringLiteral("internet"))};
}

std::optional<CompanyTexts> ReadCatalogueCompany(db::Database &db, int catalogCode, bool trimmed)
{
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    CompanyTexts t{rs->text(QStringLiteral("compname")),  rs->text(QStringLiteral("address")),
                   rs->text(QStringLiteral("telephone")), rs->text(QStringLiteral("fax")),
                   rs->text(QStringLiteral("email")),     rs->text(QStringLiteral("internetaddress"))};
    return trimmed ? t.trimmed() : t;
}

const QStringList &CategorySettingNames()
{
    static const QStringList names{
        QStringLiteral("thumbsize"),          QStringLiteral("sortby"),           QStringLiteral("display"),
        QStringLiteral("Order"),              QStringLiteral("printborder"),      QStringLiteral("printcitemdetails"),
        QStringLiteral("printcitemtext"),     QStringLiteral("printcallowwhole"), QStringLiteral("printctitle"),
        QStringLiteral("printcitemsperpage"), QStringLiteral("printpallowwhole"), QStringLiteral("printptitle")};
    return names;
}

QVariantList CategorySettingValues(const CategorySettings &s)
{
    const auto yesNo = [](bool value) { return QVariant(value ? -1 : 0); };
    return {s.thumbsize,           s.sortby,                    s.display,
            yesNo(s.order),        yesNo(s.printborder),        yesNo(s.printcitemdetails),
            yesNo(s.printcitemtext), yesNo(s.printcallowwhole), yesNo(s.printctitle),
            s.printcitemsperpage,  yesNo(s.printpallowwhole),   yesNo(s.printptitle)};
}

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

std::optional<CategorySettings> ReadDefaultCategorySettings(db::Database &db)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CompanyDefault ORDER BY Code"), {},
                               db::RecordsetType::Snapshot);
    if (!rs || rs->eof())
        return std::nullopt;
    return CategorySettingsOfRow(*rs);
}

CategorySettings CategorySettingsOfRow(db::Recordset &rs)
{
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

std::optional<CategorySettings> ReadCategorySettings(db::Database &db, int categoryCode)
{
    auto rs = rowOf(db, "CategoryMaster", categoryCode);
    if (!rs)
        return std::nullopt;
    return CategorySettingsOfRow(*rs);
}

std::optional<CatalogueDetails> ReadCatalogueDetails(db::Database &db, int catalogCode)
{
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    return CatalogueDetails{rs->text(QStringLiteral("catalogname")).trimmed(),
                            rs->text(QStringLiteral("bannerimage")).trimmed(),
                            rs->text(QStringLiteral("LogoImage")).trimmed(),
                            rs->value(QStringLiteral("allowcopy")).toBool()};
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

std::optional<CatalogueWizardRecord> ReadCatalogueWizardRecord(db::Database &db, int catalogCode)
{
    auto rs = rowOf(db, "CatalogMaster", catalogCode);
    if (!rs)
        return std::nullopt;
    CatalogueWizardRecord r;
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

std::optional<CategoryWizardRecord> ReadCategoryWizardRecord(db::Database &db, int categoryCode)
{
    auto rs = rowOf(db, "CategoryMaster", categoryCode);
    if (!rs)
        return std::nullopt;
    return CategoryWizardRecord{rs->text(QStringLiteral("CategoryName")),  rs->text(QStringLiteral("CategoryDetails")),
                                rs->text(QStringLiteral("LogoImage")),     rs->text(QStringLiteral("HTMLPageTitle")),
                                rs->text(QStringLiteral("HTMLPageDesc")), rs->text(QStringLiteral("HTMLPageKeywords"))};
}

QList<ListEntry> CatalogueList(db::Database &db)
{
    QList<ListEntry> list;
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
    auto rs = db.openRecordset(QStringLiteral("SELECT * FROM CategoryMaster WHERE CatalogCode = ? ORDER BY Code"),
                               {catalogCode}, db::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        list.append({rs->text(QStringLiteral("CategoryName")), rs->value(QStringLiteral("Code")).toInt()});
    return list;
}

} // namespace kv::catalogue
