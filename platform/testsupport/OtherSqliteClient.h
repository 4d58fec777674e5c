#pragma once

// Another SQLite client on a database file, as the sqlcipher shell or any
// SQLite tool would be: a plain engine connection that takes the engine's own
// locks only, never the builders' file lock, for tests of what the program
// does while such a client reads or writes the file.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kv::db {
class Database;
}

namespace kv::test {

// How long `db` waits for another client's lock before a statement fails as
// busy (the layer's own connections wait a few seconds); 0 fails at once, so
// a test of a locked file need not wait out every refusal.
void SetLockWait(db::Database &db, int milliseconds);

class OtherSqliteClient
{
public:
    // Opens `path` read-write with the passphrase `key` (empty: none) and
    // reads its schema; ok() tells whether that worked.
    OtherSqliteClient(const QString &path, const QByteArray &key);
    ~OtherSqliteClient();
    OtherSqliteClient(const OtherSqliteClient &) = delete;
    OtherSqliteClient &operator=(const OtherSqliteClient &) = delete;

    bool ok() const { return m_ok; }
    // Runs SQL as it stands; false on any failure (a busy file included).
    bool run(const QByteArray &sql);
    QString error() const;

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

} // namespace kv::test
