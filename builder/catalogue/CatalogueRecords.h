#pragma once

// The record rules of catalogue and category editing: creating a catalogue
// with its company fields and order-form label rows, creating a category with
// the company defaults' display and print settings, the duplicate-name tests,
// the company details, and the stores behind the editors and the wizards.
// Every query binds its values; every multi-row change is one transaction.

#include "platform/db/Database.h"

#include <QString>

#include <optional>

namespace kv::catalogue {

// Texts the dialogs show for the rules below.
QString duplicateCatalogueText();  // "Catalogue Name is Duplicate..."
QString duplicateCategoryText();   // "Category Name is Duplicate..."
QString emptyCatalogueNameText();  // "Please Enter Name of Catalogue"
QString emptyCategoryNameText();   // "Please Enter Name of Category"
QString duplicateTitle();          // "New Catalogue": the title all duplicate messages carry

enum class NameCheck { Ok, Empty, Duplicate, Failed };

// The comparison is the database's, letter case ignored. exceptCode leaves a
// record out of the search (a rename keeping its own name).
bool CatalogueNameExists(db::Database &db, const QString &name, int exceptCode = 0, bool *failed = nullptr);
bool CategoryNameExists(db::Database &db, int catalogCode, const QString &name, int exceptCode = 0,
                        bool *failed = nullptr);
// A blank name is refused before the duplicate search.
NameCheck CheckCatalogueName(db::Database &db, const QString &name, int exceptCode = 0);
NameCheck CheckCategoryName(db::Database &db, int catalogCode, const QString &name, int exceptCode = 0);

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
std::optional<CompanyTexts> ReadCompanyDefaults(db::Database &db);
// Stores the six texts trimmed into the first row, adding the row when the
// table is empty (so opening the defaults and cancelling stores nothing).
bool StoreCompanyDefaults(db::Database &db, const CompanyTexts &texts, QString *error);
// A catalogue's company fields, each Null read as empty; nullopt when the
// catalogue does not exist. trimmed: as the company details dialog shows them.
std::optional<CompanyTexts> ReadCatalogueCompany(db::Database &db, int catalogCode, bool trimmed);
// Stores the six texts trimmed; the order recipient EmailAddress is not touched.
bool StoreCatalogueCompany(db::Database &db, int catalogCode, const CompanyTexts &texts, QString *error);

struct NewCatalogue {
    QString name;                                // stored exactly as typed
    QString bannerImage = QStringLiteral(" ");   // a catalogue without pictures stores one blank
    QString logoImage = QStringLiteral(" ");
    bool allowCopy = false;
    // The wizard's small dialog writes no picture paths, no copy permission
    // and no order e-mail fields.
    bool fromWizard = false;
};

// Adds the CatalogMaster row, its company fields from the first company
// default row (when there is one) and one OrderLabel/WebOrderLabel row per
// master label, all in one transaction. Returns the new Code, or 0 with
// *error set (nothing is left behind). Does not test the name.
int CreateCatalogue(db::Database &db, const NewCatalogue &catalogue, QString *error);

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
CategorySettings FactoryCategorySettings();
// The twelve settings of a category; nullopt when it does not exist.
std::optional<CategorySettings> ReadCategorySettings(db::Database &db, int categoryCode);

struct NewCategory {
    int catalogCode = 0;
    QString name;      // stored exactly as typed
    QString details;
    QString logoImage;
    bool isProtected = false;
    QString password;  // clear text; stored as a salted hash, and only when protected
};

// Adds the CategoryMaster row with the twelve settings copied from the first
// company default row; when the table is empty the factory row is added first.
// One transaction. Returns the new Code, or 0 with *error set. A protected
// category without a password is refused.
int CreateCategory(db::Database &db, const NewCategory &category, QString *error);

// The catalogue editor's fields, each Null read as empty and trimmed.
struct CatalogueDetails {
    QString name;
    QString bannerImage;
    QString logoImage;
    bool allowCopy = false;
};
std::optional<CatalogueDetails> ReadCatalogueDetails(db::Database &db, int catalogCode);
// Stores the fields trimmed after refusing an empty or duplicate name.
NameCheck StoreCatalogueDetails(db::Database &db, int catalogCode, const CatalogueDetails &details, QString *error);

// The category editor's fields, each Null read as empty and trimmed;
// storedPassword is the stored value (a hash).
struct CategoryDetails {
    QString name;
    QString details;
    QString logoImage;
    bool isProtected = false;
    QString storedPassword;
};
std::optional<CategoryDetails> ReadCategoryDetails(db::Database &db, int categoryCode);

// The password the category editor stores: the stored one unless a new one
// was set. Protection needs a non-empty password.
struct PasswordChoice {
    bool isProtected = false;
    QString stored;                    // as read from the row
    std::optional<QString> newPassword; // set through the password dialog
};
enum class PasswordCheck { Ok, EmptyProtected };
PasswordCheck CheckPasswordChoice(const PasswordChoice &choice);
// The Password field's new value: empty when unprotected, a hash otherwise.
QString PasswordFieldValue(const PasswordChoice &choice);
QString emptyProtectedPasswordText(); // "Please Set the Password of the Protected Category"

struct CategoryEdit {
    QString name;
    QString details;
    QString logoImage;
    PasswordChoice password;
};
// Refuses an empty or duplicate name (within the catalogue) and a protected
// category without password; stores the texts trimmed. *problem tells which.
NameCheck StoreCategoryDetails(db::Database &db, int catalogCode, int categoryCode, const CategoryEdit &edit,
                               QString *error, PasswordCheck *passwordProblem = nullptr);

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
std::optional<CatalogueWizardRecord> ReadCatalogueWizardRecord(db::Database &db, int catalogCode);
NameCheck StoreCatalogueWizardRecord(db::Database &db, int catalogCode, const CatalogueWizardRecord &record,
                                     QString *error);

struct CategoryWizardRecord {
    QString name;
    QString details;
    QString logoImage;
    QString htmlTitle;
    QString htmlDesc;
    QString htmlKeywords;
};
std::optional<CategoryWizardRecord> ReadCategoryWizardRecord(db::Database &db, int categoryCode);
NameCheck StoreCategoryWizardRecord(db::Database &db, int catalogCode, int categoryCode,
                                    const CategoryWizardRecord &record, QString *error);

// Deletes one row (the database cascades to its children). False when the row
// does not exist or the delete failed.
bool DeleteCatalogue(db::Database &db, int catalogCode);
bool DeleteCategory(db::Database &db, int categoryCode);

// Entries of the wizards' lists, ordered by Code.
struct ListEntry {
    QString text;
    int code = 0;
};
QList<ListEntry> CatalogueList(db::Database &db);
QList<ListEntry> CategoryList(db::Database &db, int catalogCode);

// Re-reads a shared recordset and puts it on the row with this Code (when
// code is not 0 and the row exists).
void RequeryAndPosition(db::Recordset *rs, int code);

} // namespace kv::catalogue
