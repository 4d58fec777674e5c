#include "catalogue-db/OpenDatabase.h"

#include "platform/db/DatabaseKey.h"

namespace kv {

Result<std::unique_ptr<db::Database>> OpenDatabaseWithPassword(const QString &path)
{
    auto database = db::Database::open(path, db::OpenOptions{false, false, {}});
    if (!database && database.error().number == db::ErrBadPassword)
        return db::Database::open(path, db::OpenOptions{false, false, db::databaseKey()});
    return database;
}

} // namespace kv
