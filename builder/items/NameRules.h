#pragma once

// What the records of option sets, set elements and discount schemes share:
// how a name is tested before it is stored, what a deletion that may be
// refused reports, and the writes of a named list (a table of records with a
// name and a label: the option sets and the discount schemes), which are
// created, renamed and deleted the same way. Names are stored trimmed, quotes
// and all, through bound parameters; letter case is ignored in every alphabet
// when names are compared (the engine's NOCASE folds only ASCII letters).

#include "catalogue-db/CatalogueReads.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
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

// A named list: its table and columns, and what its deletion must respect.
// Every text is one of the program's own constants, never the user's.
struct NamedList {
    QString table;
    QString codeColumn; // the AutoNumber code, never reused
    QString nameColumn;
    QString labelColumn;
    // Columns a new row holds as Null instead of their defaults.
    QStringList nullOnCreate;
    // Counts the items that use a row, bound with its code.
    QString inUseSql;
    // DELETE statements, bound with the code, of the rows that go with a row
    // of the list; run before the row itself is deleted.
    QStringList deleteWith;
    // What the user calls a name and a label ("set name"), in the messages
    // that refuse one.
    QString nameWhat;
    QString labelWhat;
};

// The refusal of a name or label that holds a NUL or is longer than the
// columns take (catalogue::kOrderDataNameLength); given trimmed, as stored.
Result<void> CheckOrderDataText(const QString &trimmed, const QString &what);

// Adds a row with its name and label trimmed. Refuses a name of blanks only
// (Empty) and one another row holds (Duplicate, letter case ignored). Gives
// the new code. The test and the insert run in one transaction. A name or
// label CheckOrderDataText refuses is its error, and nothing is written.
Result<NameStore> CreateNamed(db::Database &db, const NamedList &list, const QString &name, const QString &label);

// Gives the row `code` a new name and label, trimmed, in one transaction; its
// own name again, in any case, is accepted. Refuses as CreateNamed does and
// writes nothing then (a refused text is the error); a row that is gone fails
// with recordDeletedError().
Result<NameCheck> RenameNamed(db::Database &db, const NamedList &list, int code, const QString &name,
                              const QString &label);

// Deletes the row with the rows that go with it in one transaction, unless an
// item uses it (InUse) or it is gone (Missing): nothing is deleted then.
Result<DeleteCheck> DeleteNamed(db::Database &db, const NamedList &list, int code);

} // namespace kv::items
