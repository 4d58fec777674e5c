#pragma once

// Reading the catalogue and category records: the duplicate-name tests, the
// company details, a category's twelve display and print settings, the
// fields the editors and the wizards show, and the lists of catalogues and
// categories. Every program that shows a catalogue reads them this way; the
// builder's rules for writing them sit on top (builder/catalogue).
//
// Every read returns a Result: a record that is not there is a value (nullopt,
// an empty list), a read that failed is the error, never taken for either.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QString>

#include <optional>

namespace kv::catalogue {

// A refused name is an outcome, not a failure; a database failure is the
// Result's error.
enum class NameCheck { Ok, Empty, Duplicate };

// The comparison is the database's, letter case ignored. exceptCode leaves a
// record out of the search (a rename keeping its own name).
Result<bool> CatalogueNameExists(db::Database &db, const QString &name, int exceptCode = 0);
Result<bool> CategoryNameExists(db::Database &db, int catalogCode, const QString &name, int exceptCode = 0);
// A blank name is refused before the duplicate search.
Result<NameCheck> CheckCatalogueName(db::Database &db, const QString &name, int exceptCode = 0);
Result<NameCheck> CheckCategoryName(db::Database &db, int catalogCode, const QString &name, int exceptCode = 0);

struct CompanyTexts {
    QString name;
    QString address;
    QString telephone;
    QString fax;
    QString email;
    QString internet;

    bool allEmpty() const;
    CompanyTexts trimmed() const;
    bool operator==(const CompanyTexts &) const = default;
};

// The first row of CompanyDefault by Code, as stored (not trimmed); nullopt
// when the table is empty.
Result<std::optional<CompanyTexts>> ReadCompanyDefaults(db::Database &db);
// A catalogue's company fields, each Null read as empty; nullopt when the
// catalogue does not exist. trimmed: as the company details dialog shows them.
Result<std::optional<CompanyTexts>> ReadCatalogueCompany(db::Database &db, int catalogCode, bool trimmed);

struct CategorySettings {
    int thumbsize = 0;
    int sortby = 0;
    int display = 0;
    bool order = false;
    bool printborder = false;
    bool printcitemdetails = false;
    bool printcitemtext = false;
    bool printcallowwhole = false;
    bool printctitle = false;
    int printcitemsperpage = 0;
    bool printpallowwhole = false;
    bool printptitle = false;
    bool operator==(const CategorySettings &) const = default;
};
// The twelve columns, in the order the category settings dialog loads and
// stores them ("thumbsize" ... "printptitle"), and a set of settings as the
// columns store them (Yes/No as -1 or 0), in that order.
const QStringList &CategorySettingNames();
QVariantList CategorySettingValues(const CategorySettings &settings);
// The settings the company defaults row holds when the builder adds it to an
// empty CompanyDefault table: medium thumbnails, insertion order, item names,
// ordering allowed, item details and whole-catalogue printing, five items per
// page, a whole price list; every other setting off.
CategorySettings FactoryCategorySettings();
// The twelve settings of the first CompanyDefault row by Code, which every new
// category copies; nullopt when the table is empty.
Result<std::optional<CategorySettings>> ReadDefaultCategorySettings(db::Database &db);
// The twelve settings of a category; nullopt when it does not exist.
Result<std::optional<CategorySettings>> ReadCategorySettings(db::Database &db, int categoryCode);
// The twelve settings of the row `rs` stands on: a category row or a company
// default row, which carry the same columns. A field that cannot be read (a
// row deleted meanwhile, a column missing, a failing read) is the error.
Result<CategorySettings> CategorySettingsOfRow(db::Recordset &rs);

// The catalogue editor's fields, each Null read as empty and trimmed.
struct CatalogueDetails {
    QString name;
    QString bannerImage;
    QString logoImage;
    bool allowCopy = false;
};
Result<std::optional<CatalogueDetails>> ReadCatalogueDetails(db::Database &db, int catalogCode);

// The category editor's fields, each Null read as empty and trimmed;
// storedPassword is the stored value (a hash).
struct CategoryDetails {
    QString name;
    QString details;
    QString logoImage;
    bool isProtected = false;
    QString storedPassword;
};
Result<std::optional<CategoryDetails>> ReadCategoryDetails(db::Database &db, int categoryCode);

// The wizards' pages: every text as it stands (not trimmed).
struct CatalogueWizardRecord {
    QString name;
    QString bannerImage;
    QString logoImage;
    CompanyTexts company;
    QString htmlTitle;
    QString htmlDesc;
    QString htmlKeywords;
};
Result<std::optional<CatalogueWizardRecord>> ReadCatalogueWizardRecord(db::Database &db, int catalogCode);

struct CategoryWizardRecord {
    QString name;
    QString details;
    QString logoImage;
    QString htmlTitle;
    QString htmlDesc;
    QString htmlKeywords;
};
Result<std::optional<CategoryWizardRecord>> ReadCategoryWizardRecord(db::Database &db, int categoryCode);

// Entries of the wizards' lists, ordered by Code.
struct ListEntry {
    QString text;
    int code = 0;
};
Result<QList<ListEntry>> CatalogueList(db::Database &db);
Result<QList<ListEntry>> CategoryList(db::Database &db, int catalogCode);

} // namespace kv::catalogue
