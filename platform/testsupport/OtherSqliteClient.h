#pragma once

// Another SQLite client on a database file, as the sqlcipher shell or any
// SQLite tool would be: a plain engine connection that takes the engine's own
// locks only, never the builders' file lock, for tests of what the program
// does while such a client reads or writes the file.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kv::test {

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
