/*
 * Opens a second SQLite connection on a database file, with or without a key, and runs SQL on it.
 * SetLockWait sets the busy wait of one of the layer's connections through its raw handle. ok()
 * turns true only once the schema read succeeds, so a wrong key or a locked file leaves it false.
 */
#include "platform/testsupport/OtherSqliteClient.h"

#include "platform/db/Database.h"

#include <QFile>

#include <sqlite3.h>

namespace kv::test {

void SetLockWait(db::Database &db, int milliseconds)
{
    sqlite3_busy_timeout(db.handle(), milliseconds);
}

OtherSqliteClient::OtherSqliteClient(const QString &path, const QByteArray &key)
{
    // No busy timeout: a client that finds the file locked fails at once.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    if (!key.isEmpty()
        && (sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK || !run("PRAGMA cipher_page_size = 4096")))
        return;
    m_ok = run("SELECT count(*) FROM sqlite_master");
}

OtherSqliteClient::~OtherSqliteClient()
{
    // Called even when opening failed, since sqlite3_open_v2 can still hand back a handle.
    sqlite3_close_v2(m_db);
}

bool OtherSqliteClient::run(const QByteArray &sql)
{
    return m_db && sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString OtherSqliteClient::error() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not opened");
}

} // namespace kv::test
