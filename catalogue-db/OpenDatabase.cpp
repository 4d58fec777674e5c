/*
 * Opens a catalogue database file, choosing whether to use the program's key, and reports which
 * choice was made. It also checks that the expected tables exist, and turns an open failure into a
 * message for the user. OpenCatalogueDatabase first tries the way the caller asks. When it starts
 * without the key, it switches to the key if the file's header shows encryption or if the engine
 * answers with a bad-password error.
 */
#include "catalogue-db/OpenDatabase.h"

#include "platform/FileErrors.h"
#include "platform/db/DatabaseKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace kv {

CatalogueOpening OpenCatalogueDatabase(const QString &path, Sharing sharing, bool startWithKey, Access access,
                                       bool oneThreadAtATime)
{
    const bool exclusive = sharing == Sharing::Exclusive;
    const bool readOnly = access == Access::ReadOnly;
    // withKey picks between the program's key and an empty byte array; all other options stay as
    // the caller gave them.
    const auto openWith = [&](bool withKey) {
        return db::Database::open(path, db::OpenOptions{exclusive, readOnly,
                                                        withKey ? db::databaseKey() : QByteArray(), oneThreadAtATime});
    };
    // A file that begins with anything but the plaintext header (a keyed
    // file begins with its salt) would only refuse a try without the key.
    const QFileInfo file(path);
    // Only files of at least 16 bytes are judged by their header; smaller or missing files go to
    // the plain try. The true marks that the key was used.
    if (!startWithKey && file.isFile() && file.size() >= 16 && !db::isPlaintextDatabaseFile(path))
        return {openWith(true), true};
    auto database = openWith(startWithKey);
    // A second, keyed try happens only after a try without the key fails with ErrBadPassword.
    if (!database && !startWithKey && database.error().number == db::ErrBadPassword)
        return {openWith(true), true};
    return {std::move(database), startWithKey};
}

Result<void> CheckCatalogueTables(db::Database &db, const QStringList &tables)
{
    for (const QString &table : tables) {
        // COLLATE NOCASE matches a table name whatever its case; a count of 0 means the table is
        // missing.
        const auto found = db.scalar(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
            {table});
        if (!found)
            return db.lastError();
        if (found->toInt() == 0)
            return Error{db::ErrNotADatabase,
                         QStringLiteral("The file '%1' is damaged or is not a catalogue database: it has no table %2.")
                             .arg(QDir::toNativeSeparators(db.path()), table)};
    }
    return {};
}

QString CatalogueOpenFailureText(const Error &error, const QString &path)
{
    // A locked file, and a file that really is absent, keep the engine's own description.
    if (error.number == db::ErrLocked || (error.number == db::ErrFileNotFound && !QFileInfo::exists(path)))
        return error.description;
    // The engine cannot open what it may not read, and says so as if the
    // file were not there.
    errno = 0;
    // Only a permission refusal gets the file-error text; anything else is reported as a damaged
    // or foreign file.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0 && (errno == EACCES || errno == EPERM))
        return fileErrorText(path, errno, FileAccess::Read);
    return QStringLiteral("The file '%1' is damaged or is not a catalogue database.").arg(QDir::toNativeSeparators(path));
}

Result<std::unique_ptr<db::Database>> OpenDatabaseWithPassword(const QString &path)
{
    // Starts without the key and shared, and keeps only the database; whether the key was used is
    // dropped.
    return OpenCatalogueDatabase(path, Sharing::Shared, false).database;
}

} // namespace kv
