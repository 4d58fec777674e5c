#include "catalogue-db/OpenDatabase.h"

#include "platform/db/DatabaseKey.h"

namespace kv {

CatalogueOpening OpenCatalogueDatabase(const QString &path, Sharing sharing, bool startWithKey, Access access)
{
    const bool exclusive = sharing == Sharing::Exclusive;
    const bool readOnly = access == Access::ReadOnly;
    const auto openWith = [&](bool withKey) {
        return db::Database::open(path,
                                  db::OpenOptions{exclusive, readOnly, withKey ? db::databaseKey() : QByteArray()});
    };
    auto database = openWith(startWithKey);
    if (!database && !startWithKey && database.error().number == db::ErrBadPassword)
        return {openWith(true), true};
    return {std::move(database), startWithKey};
}

Result<std::unique_ptr<db::Database>> OpenDatabaseWithPassword(const QString &path)
{
    return OpenCatalogueDatabase(path, Sharing::Shared, false).database;
}

} // namespace kv
