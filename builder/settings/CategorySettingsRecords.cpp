/*
 * Loads, restores and stores the category settings dialog's values, either for one CategoryMaster
 * row or for the first CompanyDefault row, as SettingsTarget::isDefault chooses. Reading is left
 * to the shared catalogue reads; storing builds a single UPDATE from the shared setting names and
 * values.
 */
#include "builder/settings/CategorySettingsRecords.h"

#include "builder/records/CatalogueRecords.h"

#include <QStringList>

namespace kv::settings {

QString missingCategoryText()
{
    return QStringLiteral("Internal Error\n\nThe current category cannot be found; it may have been deleted.");
}

Result<CategorySettings> LoadCategorySettings(db::Database &db, const SettingsTarget &target)
{
    if (target.isDefault)
        return catalogue::CompanyDefaultSettings(db);
    const auto stored = catalogue::ReadCategorySettings(db, target.categoryCode);
    if (!stored)
        return stored.error();
    // A read that worked but found no row yields an empty optional, and that is reported as the
    // deleted category rather than as a read error.
    if (stored.value())
        return *stored.value();
    return Error{db::ErrRecordDeleted, missingCategoryText()};
}

Result<CategorySettings> RestoredCategorySettings(db::Database &db, const SettingsTarget &target)
{
    if (target.isDefault)
        return catalogue::FactoryCategorySettings();
    return catalogue::CompanyDefaultSettings(db);
}

Result<void> StoreCategorySettings(db::Database &db, const SettingsTarget &target, const CategorySettings &settings)
{
    QStringList sets;
    // Each name is quoted, e.g. Foo gives "Foo" = ?, and the values are bound by position, so
    // CategorySettingNames and CategorySettingValues must list the settings in the same order.
    for (const QString &name : catalogue::CategorySettingNames())
        sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
    QVariantList values = catalogue::CategorySettingValues(settings);
    QString sql;
    if (target.isDefault) {
        sql = QStringLiteral("UPDATE CompanyDefault SET %1 WHERE Code = (SELECT MIN(Code) FROM CompanyDefault)");
    } else {
        sql = QStringLiteral("UPDATE CategoryMaster SET %1 WHERE Code = ?");
        // Code is appended after the settings because its placeholder comes last in the statement.
        values << target.categoryCode;
    }
    if (!db.execute(sql.arg(sets.join(QStringLiteral(", "))), values))
        return db.lastError();
    // No changed row means nothing matched: the category was deleted, or the defaults table is
    // empty and MIN(Code) is Null.
    if (db.changes() == 0) {
        if (target.isDefault)
            return Error{db::ErrRecordDeleted, QStringLiteral("Record is deleted.")};
        return Error{db::ErrRecordDeleted, missingCategoryText()};
    }
    return {};
}

} // namespace kv::settings
