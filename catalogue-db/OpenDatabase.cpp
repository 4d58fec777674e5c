#include "catalogue-db/OpenDatabase.h"

#include "platform/db/DatabaseKey.h"

namespace kv {

std::unique_ptr<db::Database> OpenDatabaseWithPassword(const QString &path, db::Error *error)
{
    db::Error local;
    db::Error *err = error ? error : &local;
    auto database = db::Database::open(path, db::OpenOptions{false, false, {}}, err);
    if (!database && err->number == db::ErrBadPassword)
        database = db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()}, err);
    return database;
}

} // namespace kv
