#pragma once

// The category settings dialog's load and store, in its two modes: the
// settings of one category (its CategoryMaster row) or the company defaults
// (the first CompanyDefault row by Code, which every new category copies).
// The twelve settings are the shared CategorySettings (catalogue-db).

#include "catalogue-db/CatalogueReads.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <optional>

namespace kv::settings {

using catalogue::CategorySettings;

// What the dialog edits: the company defaults, or the category categoryCode.
struct SettingsTarget {
    bool isDefault = false;
    int categoryCode = 0;
};

// "Internal Error", with a line saying the category was not found.
QString missingCategoryText();

// The settings the dialog opens with. Defaults: the first company defaults
// row, added as the factory row when the table is empty (the row stays even
// when the dialog is then cancelled). A category: its row; a missing category
// fails with missingCategoryText().
Result<CategorySettings> LoadCategorySettings(db::Database &db, const SettingsTarget &target);

// What "Restore Default" puts into the dialog: the factory settings for the
// defaults, without reading the table; for a category, the company defaults
// (the factory row added first when the table is empty).
Result<CategorySettings> RestoredCategorySettings(db::Database &db, const SettingsTarget &target);

// Writes the twelve settings into the target's row in one statement. A
// category that is gone fails with missingCategoryText(); a defaults table
// emptied meanwhile fails as a deleted record. Nothing is written on failure.
Result<void> StoreCategorySettings(db::Database &db, const SettingsTarget &target, const CategorySettings &settings);

} // namespace kv::settings
