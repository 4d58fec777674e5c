/*
 * Writes the colour scheme in use into the first Colors row by rowid with one UPDATE built from
 * the shared field names, and reports an empty table as its own error.
 */
#include "builder/settings/ColourSettings.h"

#include <QStringList>

namespace kv::settings {

QString emptyColourTableText()
{
    return QStringLiteral("The viewer's colour scheme is missing from this catalogue database (the Colors table "
                          "is empty), so its colours cannot be changed.");
}

Result<void> StoreColourScheme(db::Database &db, const ColourScheme &scheme)
{
    QStringList sets;
    QVariantList values;
    // Field name i and scheme[i] are appended together, so placeholder i always binds colour i.
    for (int i = 0; i < colours::kSchemeSize; ++i) {
        sets << colours::ColourFieldNames().at(i) + QStringLiteral(" = ?");
        values << scheme[size_t(i)];
    }
    const QString sql = QStringLiteral("UPDATE Colors SET %1 WHERE rowid = (SELECT MIN(rowid) FROM Colors)")
                            .arg(sets.join(QStringLiteral(", ")));
    if (!db.execute(sql, values))
        return db.lastError();
    // On an empty table the subquery gives Null, which matches no rowid, so no row changes.
    if (db.changes() == 0)
        return Error{Error::kUnnumbered, emptyColourTableText()};
    return {};
}

} // namespace kv::settings
