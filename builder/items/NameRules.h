#pragma once

// What the records of option sets, set elements and discount schemes share:
// how a name is tested before it is stored, and what a deletion that may be
// refused reports. Names are stored trimmed, quotes and all, through bound
// parameters; letter case is ignored in every alphabet when names are
// compared (the engine's NOCASE folds only ASCII letters).

#include "catalogue-db/CatalogueReads.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

namespace kv::items {

using catalogue::NameCheck;

// A store that may be refused for its name. Ok: stored, and `code` is the
// row's code (the new one after a creation).
struct NameStore {
    NameCheck check = NameCheck::Ok;
    int code = 0;
    bool stored() const { return check == NameCheck::Ok; }
};

enum class DeleteCheck {
    Deleted,
    InUse,  // refused: an item uses the row; nothing was deleted
    Missing // no row with this code (deleted meanwhile); nothing was deleted
};

// The first column of `sql` holds names; true when one equals `name`,
// letter case ignored. The query leaves out the row a rename keeps.
Result<bool> NameTaken(db::Database &db, const QString &sql, const QVariantList &params, const QString &name);

// The refusal of a name of blanks only (the name trimmed is empty), then the
// duplicate search of NameTaken.
Result<NameCheck> CheckName(db::Database &db, const QString &trimmedName, const QString &sql,
                            const QVariantList &params);

// The error of a store into a row that is gone: db::ErrRecordDeleted,
// "Record is deleted.", as the other record rules give it.
Error recordDeletedError();

// A rename of the row `code` in one transaction: CheckName of the trimmed
// name against `otherNamesSql` (bound with the code), then `updateSql` bound
// with the trimmed name, the trimmed label and the code. A row that is gone
// fails with recordDeletedError(); a refused name writes nothing.
Result<NameCheck> RenameChecked(db::Database &db, int code, const QString &name, const QString &label,
                                const QString &otherNamesSql, const QString &updateSql);

} // namespace kv::items
