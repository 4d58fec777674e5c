#include "catalogue-db/OpenDatabase.h"

#include "platform/db/DatabaseKey.h"

#include <QFileInfo>

namespace kv {

CatalogueOpening OpenCatalogueDatabase(const QString &path, Sharing sharing, bool startWithKey, Access access,
                                       bool oneThreadAtATime)
{
    const bool exclusive = sharing == Sharing::Exclusive;
    const bool readOnly = access == Access::ReadOnly;
    const auto openWith = [&](bool withKey) {
        return db::Database::open(path, db::OpenOptions{exclusive, readOnly,
                                                        withKey ? db::databaseKey() : QByteArray(), oneThreadAtATime});
    };
    // A file that begins with anything but the plaintext header (a keyed
    // file begins with its salt) would only refuse a try without the key.
    const QFileInfo file(path);
    if (!startWithKey && file.isFile() && file.size() >= 16 && !db::isPlaintextDatabaseFile(path))
        return {openWith(true), true};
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
