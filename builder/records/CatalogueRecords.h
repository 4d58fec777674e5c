#pragma once

// The record rules of catalogue and category editing: creating a catalogue
// with its company fields and order-form label rows, creating a category with
// the company defaults' display and print settings, the company details, and
// the stores behind the editors and the wizards. What they read is the shared
// reading of the records (catalogue-db/CatalogueReads.h). Every query binds
// its values; every multi-row change is one transaction. A store of a record
// that is gone (deleted by another program while it was edited) fails with
// db::ErrRecordDeleted, "Record is deleted.", and writes nothing. A name or
// text that holds a NUL or is longer than its column (the lengths of
// catalogue-db/TextColumns.h, the box's own) is refused with its error before
// anything is written: the boxes hold the user to them, and the stores hold
// every other caller.

#include "catalogue-db/CatalogueReads.h"
#include "platform/Result.h"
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

// Stores the six texts trimmed into the first row, adding the row when the
// table is empty (so opening the defaults and cancelling stores nothing).
Result<void> StoreCompanyDefaults(db::Database &db, const CompanyTexts &texts);
// Stores the six texts trimmed; the order recipient EmailAddress is not touched.
Result<void> StoreCatalogueCompany(db::Database &db, int catalogCode, const CompanyTexts &texts);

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
// master label, all in one transaction. Gives the new Code; on a failure
// nothing is left behind. Does not test the name.
Result<int> CreateCatalogue(db::Database &db, const NewCatalogue &catalogue);

// The settings of the first company defaults row by Code. When the table is
// empty the factory row is added first ("Your Company Name", "Your Company
// Title1", "Your Company Title2" and FactoryCategorySettings()) and its
// settings are given. Runs inside the caller's transaction when there is one.
Result<CategorySettings> CompanyDefaultSettings(db::Database &db);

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
// One transaction. Gives the new Code. A protected category without a
// password is refused with emptyProtectedPasswordText() as the error; a
// catalogue that is gone fails with db::ErrRecordDeleted.
Result<int> CreateCategory(db::Database &db, const NewCategory &category);

// Stores the fields trimmed after refusing an empty or duplicate name.
Result<NameCheck> StoreCatalogueDetails(db::Database &db, int catalogCode, const CatalogueDetails &details);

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
// What the category editor's store refused: the name is tested first, the
// password only for a name that passed. Both Ok: the row was stored.
struct CategoryEditCheck {
    NameCheck name = NameCheck::Ok;
    PasswordCheck password = PasswordCheck::Ok;
    bool stored() const { return name == NameCheck::Ok && password == PasswordCheck::Ok; }
};
// Refuses an empty or duplicate name (within the catalogue) and a protected
// category without password; stores the texts trimmed.
Result<CategoryEditCheck> StoreCategoryDetails(db::Database &db, int catalogCode, int categoryCode,
                                               const CategoryEdit &edit);

Result<NameCheck> StoreCatalogueWizardRecord(db::Database &db, int catalogCode, const CatalogueWizardRecord &record);
Result<NameCheck> StoreCategoryWizardRecord(db::Database &db, int catalogCode, int categoryCode,
                                            const CategoryWizardRecord &record);

// Deletes one row (the database cascades to its children). False when the row
// does not exist; a delete that failed is the error.
Result<bool> DeleteCatalogue(db::Database &db, int catalogCode);
Result<bool> DeleteCategory(db::Database &db, int categoryCode);

// Re-reads a shared recordset and puts it on the row with this Code (when
// code is not 0 and the row exists).
void RequeryAndPosition(db::Recordset *rs, int code);

} // namespace kv::catalogue
