#include "platform/db/Database.h"

#include "platform/FileErrors.h"
#include "platform/db/KeyDerivation.h"
#include "platform/db/UnicodeLike.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace kv::db {

namespace {

// Every keyed file this program writes uses this page size; it is not stored
// in an encrypted file's header, so every open must state it.
constexpr int kCipherPageSize = 4096;
constexpr int kBusyTimeoutMs = 3000;
// How long a backup keeps trying to get its read lock while other
// connections write; each try already waits kBusyTimeoutMs.
constexpr auto kBackupLockWait = std::chrono::seconds(30);

// A failed write of a copy, in the same words as every other file error
// (a full disk says so).
QString systemError(const QString &path)
{
    return fileErrorText(path, errno, FileAccess::Write);
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// How long an open waits for another program that holds the file's lock for
// a moment (a backup copying it, a short exclusive open) before it gives up.
constexpr int kLockWaitMs = 2000;

std::atomic<int> g_busyWaits{0};

// The engine's busy handler: waits in short, growing steps (as the engine's
// own timeout does) until the lock is free or kBusyTimeoutMs have passed.
// Counts each wait, which the engine's built-in timeout cannot tell.
int waitWhileBusy(void *, int tries)
{
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int steps = int(std::size(delays));
    int slept = 0;
    for (int i = 0; i < std::min(tries, steps); ++i)
        slept += delays[i];
    if (tries > steps)
        slept += (tries - steps) * delays[steps - 1];
    int delay = tries < steps ? delays[tries] : delays[steps - 1];
    if (slept + delay > kBusyTimeoutMs) {
        delay = kBusyTimeoutMs - slept;
        if (delay <= 0)
            return 0;
    }
    ++g_busyWaits;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return 1;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

FieldType typeFromDeclared(const QString &declared, bool primaryKey)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("INTEGER")))
        return primaryKey ? FieldType::AutoNumber : FieldType::Long;
    if (t.startsWith(QLatin1String("SMALLINT")))
        return FieldType::Integer;
    if (t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("REAL"))
        || t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("NUMERIC")))
        return FieldType::Double;
    if (t.startsWith(QLatin1String("BOOLEAN")))
        return FieldType::Boolean;
    if (t.startsWith(QLatin1String("CLOB")))
        return FieldType::Memo;
    if (t.startsWith(QLatin1String("BLOB")))
        return FieldType::Binary;
    if (t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("BIGINT")))
        return FieldType::Long;
    return FieldType::Text;
}

} // namespace

// A prepared statement, finalized on destruction.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        m_rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    int prepareCode() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }

    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int bind(int index, const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return sqlite3_bind_null(m_stmt, index);
        switch (v.typeId()) {
        case QMetaType::Bool:
            // Yes/No is stored as True (-1) or False (0).
            return sqlite3_bind_int(m_stmt, index, v.toBool() ? -1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_stmt, index, v.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            return sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            return sqlite3_bind_text64(m_stmt, index, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
        }
        }
    }

    int bindAll(const QVariantList &params, int first = 1)
    {
        for (int i = 0; i < params.size(); ++i) {
            const int rc = bind(first + i, params.at(i));
            if (rc != SQLITE_OK)
                return rc;
        }
        return SQLITE_OK;
    }

    int step() { return sqlite3_step(m_stmt); }

    QVariant column(int i) const
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_BLOB: {
            const void *data = sqlite3_column_blob(m_stmt, i);
            const int size = sqlite3_column_bytes(m_stmt, i);
            return QVariant(QByteArray(static_cast<const char *>(data), size));
        }
        default: {
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            const int size = sqlite3_column_bytes(m_stmt, i);
            return QVariant(QString::fromUtf8(data, size));
        }
        }
    }

    // A column read as a value of the field's type.
    QVariant typed(int i, FieldType type) const
    {
        if (sqlite3_column_type(m_stmt, i) == SQLITE_NULL)
            return {};
        switch (type) {
        case FieldType::Boolean:
            return QVariant(sqlite3_column_int64(m_stmt, i) != 0);
        case FieldType::AutoNumber:
        case FieldType::Long:
        case FieldType::Integer:
            return QVariant(int(sqlite3_column_int64(m_stmt, i)));
        case FieldType::Double:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case FieldType::Binary: {
            const void *data = sqlite3_column_blob(m_stmt, i);
            const int size = sqlite3_column_bytes(m_stmt, i);
            return QVariant(QByteArray(static_cast<const char *>(data), size));
        }
        case FieldType::Text:
        case FieldType::Memo: {
            const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            const int size = sqlite3_column_bytes(m_stmt, i);
            return QVariant(QString::fromUtf8(data, size));
        }
        }
        return column(i);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

namespace {

// The value a field of the given type stores for v.
QVariant coerce(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean: {
        bool isNumber = false;
        const double d = v.toDouble(&isNumber);
        const bool truth = v.typeId() == QMetaType::Bool ? v.toBool() : (isNumber ? d != 0 : v.toBool());
        return QVariant(truth);
    }
    case FieldType::AutoNumber:
    case FieldType::Long:
    case FieldType::Integer:
        return QVariant(v.toLongLong());
    case FieldType::Double:
        return QVariant(v.toDouble());
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(v.toString());
    case FieldType::Binary:
        return QVariant(v.toByteArray());
    }
    return v;
}

int errorNumberFor(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ErrNotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ErrLocked;
    case SQLITE_CANTOPEN:
        return ErrFileNotFound;
    default:
        return ErrEngine;
    }
}

bool fileIsWritable(const QString &path)
{
    const QFileInfo info(path);
    // The mode's write bits count even for root, who may write anything: a
    // file marked read-only is treated as read-only, as the user meant.
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & writeBits);
}

// The engine's settings for the whole process, made once before its first
// use. It keeps no count of the memory it holds (nothing here asks for one),
// which spares a lock taken around every allocation it makes.
void configureEngine()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// The engine writes its rollback journal ("main.mdb-journal") beside the file
// and removes it at commit, so a file is only writable where its folder is.
bool folderTakesJournal(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// A keyed file begins with its salt; a plaintext or empty one has none.
QByteArray fileSalt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(16);
    if (head.size() != 16 || head == QByteArray("SQLite format 3\0", 16))
        return {};
    return head;
}

// The engine takes a derived key, rather than a passphrase to derive it
// from, in the form x'<hex digits>'; it then uses the file's own salt.
QByteArray derivedKeyText(const QByteArray &fileKey)
{
    return QByteArray("x'") + fileKey.toHex() + QByteArray("'");
}

// Whether a file the engine refused could be a keyed database that a wrong
// key (or none) left unreadable, rather than a file of another kind. A keyed
// file is whole pages of the size every keyed file here has, and begins with
// a random salt; a text file (or any file that begins with sixteen printable
// characters, which a random salt does about once in ten million files) is
// none. Random bytes of whole pages cannot be told from a file keyed with
// another key; they are reported as a wrong key.
bool couldBeKeyedDatabaseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size <= 0 || size % kCipherPageSize != 0)
        return false;
    const QByteArray head = f.read(16);
    if (head.size() != 16 || head == QByteArray("SQLite format 3\0", 16))
        return false;
    const bool text = std::all_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 && u < 0x7f) || u == '\t' || u == '\n' || u == '\r';
    });
    return !text;
}

QString notADatabaseText(const QString &path)
{
    return QStringLiteral("The file '%1' is not a database, or it is damaged.").arg(QDir::toNativeSeparators(path));
}

// What the engine's text says of a missing table, in the program's words: a
// file without a table the program reads is damaged or another program's.
QString missingTableText(const QString &engineText, const QString &path)
{
    static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.)?(.+)$"));
    const auto match = noTable.match(engineText);
    if (!match.hasMatch())
        return engineText;
    return QStringLiteral("The database '%1' has no table %2: the file is damaged or belongs to another program.")
        .arg(QDir::toNativeSeparators(path), match.captured(1));
}

} // namespace

bool isPlaintextDatabaseFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3\0", 16);
}

// --- Database -------------------------------------------------------------

Database::~Database()
{
    closeHandle();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void Database::setError(int number, const QString &description)
{
    m_error = Error{number, description};
}

void Database::setEngineError(int rc)
{
    QString text = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int number = errorNumberFor(rc);
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        text = notADatabaseText(m_path);
        break;
    case SQLITE_ERROR:
        text = missingTableText(text, m_path);
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = databaseInUseText(m_path);
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        text = databaseReadOnlyText(m_path);
        break;
    case SQLITE_FULL:
        text = diskFullText(m_path);
        break;
    default:
        break;
    }
    setError(number, text);
}

void Database::clearStatementCache()
{
    for (auto &entry : m_statementCache)
        delete entry.second;
    m_statementCache.clear();
}

Statement *Database::cachedStatement(const QString &sql)
{
    if (!m_db)
        return nullptr;
    for (auto &entry : m_statementCache) {
        if (entry.first == sql)
            return entry.second;
    }
    static const QRegularExpression dml(QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE)\s)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!dml.match(sql).hasMatch())
        return nullptr;
    auto st = std::make_unique<Statement>(m_db, sql);
    if (!st->ok())
        return nullptr;
    constexpr std::size_t kCachedStatements = 8;
    if (m_statementCache.size() >= kCachedStatements) {
        delete m_statementCache.front().second;
        m_statementCache.erase(m_statementCache.begin());
    }
    m_statementCache.emplace_back(sql, st.release());
    return m_statementCache.back().second;
}

void Database::closeHandle()
{
    clearStatementCache();
    m_columnCache.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int Database::busyWaits()
{
    return g_busyWaits.load();
}

bool Database::lockFile(Error *error)
{
    // The engine's own locks last only for a transaction; an exclusive open
    // must keep every other open out for as long as it lasts, and a shared open
    // must fail while someone holds the file exclusively. flock() locks are
    // independent of the engine's fcntl() locks, so the two never interfere.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_lockFd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_lockFd < 0) {
        *error = Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(m_path))};
        return false;
    }
    // Another program may hold the lock only for a moment: wait a little
    // before calling the file busy.
    const int op = (m_options.exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    while (::flock(m_lockFd, op) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK && waited.elapsed() < kLockWaitMs) {
            ++g_busyWaits;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        ::close(m_lockFd);
        m_lockFd = -1;
        *error = Error{ErrLocked, databaseInUseText(m_path)};
        return false;
    }
    return true;
}

bool Database::openHandle(const QByteArray &key, Error *error)
{
    if (key.isEmpty())
        return openEngine(QByteArray(), error);
    // The key derived from this passphrase for this file, once per run.
    const QByteArray salt = fileSalt(m_path);
    if (!salt.isEmpty()) {
        QByteArray fileKey = rememberedFileKey(key, salt);
        const bool remembered = !fileKey.isEmpty();
        if (!remembered)
            fileKey = deriveFileKey(key, salt);
        if (!fileKey.isEmpty()) {
            if (openEngine(derivedKeyText(fileKey), error)) {
                if (!remembered)
                    rememberFileKey(key, salt, fileKey);
                return true;
            }
            if (error->number != ErrBadPassword)
                return false;
            // A wrong passphrase, or the file changed under us since its
            // salt was read: the engine derives from the passphrase itself.
            if (remembered)
                forgetFileKey(key, salt);
        }
    }
    countEngineKeyDerivation();
    return openEngine(key, error);
}

bool Database::openEngine(const QByteArray &key, Error *error)
{
    closeHandle();
    // CREATE lets ATTACH make the new file of a compaction or a key change;
    // open() has already refused a missing main file.
    const int flags = (m_options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
                      | (m_options.oneThreadAtATime ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
    configureEngine();
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr);
    if (rc == SQLITE_OK && !key.isEmpty()) {
        rc = sqlite3_key(m_db, key.constData(), int(key.size()));
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(m_db, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_handler(m_db, waitWhileBusy, nullptr);
        // The engine only notices a wrong key at the first read: probe now.
        rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = installUnicodeLike(m_db);
    if (rc != SQLITE_OK) {
        setEngineError(rc);
        // The engine calls a keyed file opened with the wrong key (or none)
        // and a file that is no database alike; only the first is a wrong
        // key. A plaintext file refused with a key is one too: the caller
        // then opens it without.
        if ((rc & 0xff) == SQLITE_NOTADB
            && (isPlaintextDatabaseFile(m_path) ? !key.isEmpty() : couldBeKeyedDatabaseFile(m_path)))
            setError(ErrBadPassword, QStringLiteral("Not a valid password."));
        *error = m_error;
        closeHandle();
        return false;
    }
    m_keyed = !key.isEmpty();
    return true;
}

Result<std::unique_ptr<Database>> Database::open(const QString &path, const OpenOptions &options)
{
    std::unique_ptr<Database> db(new Database);
    db->m_path = path;
    db->m_options = options;

    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path))};
    if (!options.readOnly && (!fileIsWritable(path) || !folderTakesJournal(path)))
        return Error{ErrLocked, databaseReadOnlyText(path)};
    Error err;
    if (!db->lockFile(&err))
        return err;

    if (db->openHandle(options.key, &err))
        return db;
    // A plaintext file does not open with a key; older files had none.
    if (!options.key.isEmpty() && err.number == ErrBadPassword && isPlaintextDatabaseFile(path)) {
        if (db->openHandle(QByteArray(), &err))
            return db;
    }
    return err;
}

Result<std::unique_ptr<Database>> Database::create(const QString &path, const QByteArray &key)
{
    if (QFileInfo::exists(path))
        return Error{ErrTargetExists, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(path))};
    sqlite3 *raw = nullptr;
    configureEngine();
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK && !key.isEmpty()) {
        rc = sqlite3_key(raw, key.constData(), int(key.size()));
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && key.isEmpty())
        rc = sqlite3_exec(raw, "PRAGMA page_size = 4096;", nullptr, nullptr, nullptr);
    // Writing the schema version makes the file exist on disk with its header.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(raw, "PRAGMA user_version = 1;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Error failure{ErrEngine, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc))};
        sqlite3_close_v2(raw);
        QFile::remove(path);
        return failure;
    }
    sqlite3_close_v2(raw);
    return open(path, OpenOptions{true, false, key});
}

bool Database::execute(const QString &sql, const QVariantList &params)
{
    m_error = {};
    std::unique_ptr<Statement> own;
    Statement *st = cachedStatement(sql);
    if (!st) {
        own = std::make_unique<Statement>(m_db, sql);
        st = own.get();
    }
    if (!st->ok()) {
        setEngineError(st->prepareCode());
        return false;
    }
    int rc = st->bindAll(params);
    if (rc == SQLITE_OK) {
        do {
            rc = st->step();
        } while (rc == SQLITE_ROW);
    }
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_OK;
    if (!ok)
        setEngineError(rc);
    // A reused statement keeps nothing bound and holds no lock between uses.
    if (!own)
        st->reset();
    return ok;
}

std::unique_ptr<PreparedStatement> Database::prepare(const QString &sql)
{
    m_error = {};
    auto st = std::make_unique<Statement>(m_db, sql);
    if (!st->ok()) {
        setEngineError(st->prepareCode());
        return nullptr;
    }
    return std::unique_ptr<PreparedStatement>(new PreparedStatement(*this, std::move(st)));
}

PreparedStatement::PreparedStatement(Database &db, std::unique_ptr<Statement> statement)
    : m_db(db), m_statement(std::move(statement))
{
}

PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::bindNull(int position)
{
    const int rc = sqlite3_bind_null(m_statement->get(), position);
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

void PreparedStatement::bindInteger(int position, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement->get(), position, value);
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

void PreparedStatement::bindDouble(int position, double value)
{
    const int rc = sqlite3_bind_double(m_statement->get(), position, value);
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

void PreparedStatement::bindText(int position, QByteArrayView utf8)
{
    // Never a null pointer, which the engine would bind as Null.
    const char *data = utf8.isEmpty() ? "" : utf8.data();
    const int rc = sqlite3_bind_text64(m_statement->get(), position, data, sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

void PreparedStatement::bindTextKept(int position, QByteArrayView utf8)
{
    const char *data = utf8.isEmpty() ? "" : utf8.data();
    const int rc = sqlite3_bind_text64(m_statement->get(), position, data, sqlite3_uint64(utf8.size()),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK && m_bindFailure == SQLITE_OK)
        m_bindFailure = rc;
}

bool PreparedStatement::run()
{
    m_db.m_error = {};
    int rc = m_bindFailure;
    if (rc == SQLITE_OK) {
        do {
            rc = m_statement->step();
        } while (rc == SQLITE_ROW);
    }
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_OK;
    if (!ok)
        m_db.setEngineError(rc);
    // Nothing stays bound and no lock is held between runs.
    m_statement->reset();
    m_bindFailure = SQLITE_OK;
    return ok;
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

std::optional<QVariant> Database::scalar(const QString &sql, const QVariantList &params)
{
    m_error = {};
    Statement st(m_db, sql);
    if (!st.ok()) {
        setEngineError(st.prepareCode());
        return std::nullopt;
    }
    int rc = st.bindAll(params);
    if (rc == SQLITE_OK)
        rc = st.step();
    if (rc == SQLITE_ROW)
        return st.column(0);
    if (rc == SQLITE_DONE)
        return QVariant();
    setEngineError(rc);
    return std::nullopt;
}

bool Database::beginTransaction()
{
    return execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Database::commit()
{
    return execute(QStringLiteral("COMMIT"));
}

bool Database::rollback()
{
    if (!inTransaction())
        return true;
    const Error kept = m_error;
    const bool ok = execute(QStringLiteral("ROLLBACK"));
    if (ok)
        m_error = kept; // the caller still wants the error that made it roll back
    return ok;
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

const std::vector<Database::Column> &Database::tableColumns(const QString &table)
{
    for (const auto &entry : m_columnCache) {
        if (entry.first.compare(table, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    // Reading the columns takes the engine's read lock: while another program
    // holds the file, this waits the busy timeout and then fails. Only a
    // table read whole is remembered; a failure or a table that is not
    // there (yet) is asked again next time.
    static const std::vector<Column> none;
    m_error = {};
    std::vector<Column> columns;
    const auto readColumns = [&] {
        columns.clear();
        Statement st(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        if (!st.ok()) {
            setEngineError(st.prepareCode());
            return false;
        }
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const QString name = st.column(1).toString();
            const QString declared = st.column(2).toString();
            const bool pk = st.column(5).toInt() > 0;
            columns.push_back(Column{name, typeFromDeclared(declared, pk), pk});
        }
        if (rc != SQLITE_DONE) {
            setEngineError(rc);
            return false;
        }
        return true;
    };
    if (!readColumns())
        return none;
    // The pragma answers from this connection's copy of the schema, which
    // misses a table another program has just made; a query of the schema
    // table brings the copy up to date.
    if (columns.empty() && (!tableExists(table) || !readColumns() || columns.empty()))
        return none;
    m_columnCache.emplace_back(table, std::move(columns));
    return m_columnCache.back().second;
}

bool Database::tableExists(const QString &table)
{
    const auto n = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                          {table});
    return n && n->toInt() > 0;
}

std::unique_ptr<BlobReader> Database::openBlob(const QString &table, const QString &column, qint64 rowid)
{
    m_error = {};
    std::unique_ptr<BlobReader> reader(new BlobReader(*this));
    // Pages read once are not worth keeping: a small cache recycles a few
    // page buffers instead of allocating one for every page of the value.
    // Inside a transaction the cache may hold changes, and is left alone.
    constexpr int kBlobCachePages = 8;
    if (!inTransaction()) {
        const auto pages = scalar(QStringLiteral("PRAGMA cache_size"));
        const int kept = pages ? pages->toInt() : 0;
        if (kept < 0 || kept > kBlobCachePages) {
            if (execute(QStringLiteral("PRAGMA cache_size = %1").arg(kBlobCachePages)))
                reader->m_restoreCacheSize = kept;
        }
        m_error = {};
    }
    sqlite3_blob *blob = nullptr;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    const int rc = sqlite3_blob_open(m_db, "main", tableName.constData(), columnName.constData(), rowid, 0, &blob);
    if (rc == SQLITE_OK) {
        reader->m_blob = blob;
        reader->m_size = sqlite3_blob_bytes(blob);
        return reader;
    }
    // The engine opens no Null value and says so only in words: a missing
    // row, a Null and a value of another type are told apart by asking.
    sqlite3_blob_close(blob);
    setEngineError(rc);
    const Error failure = m_error;
    const auto type = scalar(QStringLiteral("SELECT typeof(%1) FROM %2 WHERE rowid = ?")
                                 .arg(quoteIdentifier(column), quoteIdentifier(table)),
                             {rowid});
    if (type && type->isNull()) {
        setError(ErrNoCurrentRecord, QStringLiteral("No current record."));
        return nullptr;
    }
    if (type && type->toString() == QLatin1String("null")) {
        m_error = {};
        reader->m_null = true;
        return reader;
    }
    m_error = failure;
    return nullptr;
}

std::optional<QByteArray> Database::readBlob(const QString &table, const QString &column, qint64 rowid)
{
    auto reader = openBlob(table, column, rowid);
    if (!reader)
        return std::nullopt;
    if (reader->isNull())
        return QByteArray();
    if (reader->size() == 0)
        return QByteArray("");
    QByteArray bytes = reader->newBuffer();
    if (!reader->read(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

BlobReader::~BlobReader()
{
    if (m_blob)
        sqlite3_blob_close(static_cast<sqlite3_blob *>(m_blob));
    if (m_restoreCacheSize) {
        const Error kept = m_db.lastError();
        if (m_db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(*m_restoreCacheSize)))
            m_db.m_error = kept;
    }
}

QByteArray BlobReader::newBuffer() const
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
#ifdef MADV_HUGEPAGE
    // A value of megabytes (a stored photograph) goes into huge pages where
    // the system gives them: made ready in one call, several hundred small
    // pages each cost a fault of their own as the bytes land, which on a
    // virtual machine costs more than reading and decrypting the bytes, and
    // again when they are freed. Huge pages start on a 2 MB boundary, so the
    // buffer is allocated that much larger and its start moved up to the
    // boundary, which drops the bytes before it without moving the rest.
    constexpr qint64 kHugePage = 2 * 1024 * 1024;
    if (m_size >= kHugePage) {
        const qint64 rounded = (m_size + kHugePage - 1) / kHugePage * kHugePage;
        QByteArray buffer(rounded + kHugePage, Qt::Uninitialized);
        const auto start = (uintptr_t(buffer.constData()) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        const qint64 skip = qint64(start - uintptr_t(buffer.constData()));
        buffer.remove(0, skip);
        buffer.truncate(m_size);
        if (buffer.constData() == reinterpret_cast<const char *>(start)
            && ::madvise(reinterpret_cast<void *>(start), size_t(rounded), MADV_HUGEPAGE) == 0
            && ::madvise(reinterpret_cast<void *>(start), size_t(rounded), MADV_POPULATE_WRITE) == 0)
            return buffer;
    }
#endif
    QByteArray buffer(m_size, Qt::Uninitialized);
    // A large buffer's pages are otherwise made one fault at a time as the
    // bytes land, which costs more than reading them; a kernel without the
    // call leaves them to be made that way.
    const auto first = (uintptr_t(buffer.data()) + pageSize - 1) & ~(pageSize - 1);
    const auto end = (uintptr_t(buffer.data()) + uintptr_t(m_size)) & ~(pageSize - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    return buffer;
#else
    return QByteArray(m_size, Qt::Uninitialized);
#endif
}

bool BlobReader::read(qint64 offset, char *into, qint64 length)
{
    m_db.m_error = {};
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset) {
        m_db.setError(ErrEngine, QStringLiteral("The range %1 to %2 is outside a value of %3 bytes.")
                                     .arg(offset)
                                     .arg(offset + length)
                                     .arg(m_size));
        return false;
    }
    if (length == 0)
        return true;
    const int rc = sqlite3_blob_read(static_cast<sqlite3_blob *>(m_blob), into, int(length), int(offset));
    if (rc != SQLITE_OK) {
        m_db.setEngineError(rc);
        return false;
    }
    return true;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString &sql, const QVariantList &params, RecordsetType type)
{
    m_error = {};
    static const QRegularExpression simple(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+("?)(\w+)\1(?:\s+WHERE\s+(.*?))?(?:\s+ORDER\s+BY\s+(.*?))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::unique_ptr<Recordset> rs(new Recordset(*this));
    const auto m = simple.match(sql);
    bool ok;
    if (m.hasMatch())
        ok = rs->openKeyed(m.captured(2), m.captured(3), m.captured(4), params, type);
    else
        ok = rs->openMaterialised(sql, params);
    if (!ok) {
        m_error = rs->lastError();
        return nullptr;
    }
    return rs;
}

bool Database::setPassword(const QByteArray &key)
{
    m_error = {};
    if (m_options.readOnly) {
        setError(ErrLocked, databaseReadOnlyText(m_path));
        return false;
    }
    if (m_keyed) {
        setError(ErrEngine, QStringLiteral("The database already has a password."));
        return false;
    }
    if (key.isEmpty()) {
        setError(ErrEngine, QStringLiteral("The new password is empty."));
        return false;
    }
    const QFileInfo info(m_path);
    const QString work = info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QLatin1Char('.')
                         + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");

    // ATTACH takes the file name and the key as bound values, so neither is
    // ever part of the statement's text.
    bool ok = execute(QStringLiteral("ATTACH DATABASE ? AS kvkeyed KEY ?"), {work, key});
    if (ok) {
        ok = execute(QStringLiteral("PRAGMA kvkeyed.cipher_page_size = 4096"))
             && scalar(QStringLiteral("SELECT sqlcipher_export('kvkeyed')")).has_value();
        const Error kept = m_error;
        static_cast<void>(execute(QStringLiteral("DETACH DATABASE kvkeyed")));
        if (!ok)
            m_error = kept;
    }
    if (ok) {
        // Verify the copy before it replaces anything.
        const OpenOptions verifyOptions{true, true, key};
        auto check = Database::open(work, verifyOptions);
        ok = check && check.value()->isKeyed()
             && check.value()->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")) == scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!ok)
            setError(ErrEngine, check ? QStringLiteral("The protected copy could not be verified.") : check.error().description);
    }
    if (!ok) {
        QFile::remove(work);
        return false;
    }

    closeHandle();
    if (::rename(QFile::encodeName(work).constData(), QFile::encodeName(m_path).constData()) != 0) {
        QFile::remove(work);
        Error reopen;
        openHandle(QByteArray(), &reopen);
        setError(ErrEngine, QStringLiteral("The protected copy could not replace '%1'.").arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    Error reopen;
    if (!lockFile(&reopen) || !openHandle(key, &reopen)) {
        m_error = reopen;
        return false;
    }
    return true;
}

Result<void> Database::compact(const QString &source, const QString &target, const QByteArray &key)
{
    if (QFileInfo::exists(target))
        return Error{ErrTargetExists, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(target))};
    auto opened = open(source, OpenOptions{true, false, key});
    if (!opened)
        return opened.error();
    std::unique_ptr<Database> db = std::move(opened).value();
    Error err;
    const bool keyed = db->isKeyed();
    bool ok = db->execute(QStringLiteral("ATTACH DATABASE ? AS kvcompact KEY ?"), {target, keyed ? key : QByteArray("")});
    if (ok) {
        ok = (!keyed || db->execute(QStringLiteral("PRAGMA kvcompact.cipher_page_size = 4096")))
             && db->scalar(QStringLiteral("SELECT sqlcipher_export('kvcompact')")).has_value();
        const Error kept = db->lastError();
        static_cast<void>(db->execute(QStringLiteral("DETACH DATABASE kvcompact")));
        if (!ok)
            err = kept;
    } else {
        err = db->lastError();
    }
    db.reset();
    if (ok) {
        auto check = open(target, OpenOptions{true, true, keyed ? key : QByteArray()});
        ok = check && check.value()->isKeyed() == keyed;
        err = check ? Error{ErrEngine, QStringLiteral("The compacted file could not be verified.")} : check.error();
    }
    if (ok)
        return {};
    QFile::remove(target);
    return err;
}

Result<void> Database::backupTo(const QString &target, const std::function<void(qint64, qint64)> &progress)
{
    if (!m_db || inTransaction())
        return Error{ErrEngine, QStringLiteral("The database cannot be copied while it is closed or in a transaction.")};
    // Only with a rollback journal does the file itself hold every committed
    // change; the program never switches a file to write-ahead logging.
    const auto mode = scalar(QStringLiteral("PRAGMA journal_mode"));
    if (!mode)
        return m_error;
    if (mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return Error{ErrEngine, QStringLiteral("A database in write-ahead-log mode cannot be copied.")};

    // The copy starts empty and private; O_EXCL takes over no file that is
    // already there, nor one made under the same name meanwhile.
    const QByteArray targetName = QFile::encodeName(target);
    const int out = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        return errno == EEXIST
                   ? Error{ErrTargetExists, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(target))}
                   : Error{ErrEngine, systemError(target)};
    }
    bool ok = true;
    Error err;
    const auto fail = [&](const Error &e) {
        if (ok)
            err = e;
        ok = false;
    };

    // A read transaction that has read the file holds the engine's shared
    // lock: no writer can change the file until it ends, and a rollback
    // journal left by a crashed writer has been played back first.
    const auto giveUpAt = std::chrono::steady_clock::now() + kBackupLockWait;
    for (;;) {
        if (execute(QStringLiteral("BEGIN")) && scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            break;
        const Error busy = m_error;
        rollback();
        if (busy.number != ErrLocked || std::chrono::steady_clock::now() >= giveUpAt) {
            fail(busy);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The bytes are read through the engine's own file handle: a second
    // descriptor on the file, once closed, would drop this process's locks on it.
    if (ok) {
        sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
        sqlite3_file *file = nullptr;
        sqlite3_int64 size = 0;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
            fail(Error{ErrEngine, QStringLiteral("The database file '%1' could not be read.").arg(QDir::toNativeSeparators(m_path))});
        constexpr sqlite3_int64 kChunk = 1 << 20;
        QByteArray buffer;
        for (sqlite3_int64 offset = 0; ok && offset < size;) {
            const int n = int(std::min(kChunk, size - offset));
            buffer.resize(n);
            const int rc = file->pMethods->xRead(file, buffer.data(), n, offset);
            if (rc != SQLITE_OK) {
                fail(Error{ErrEngine, QStringLiteral("The database file '%1' could not be read: %2")
                                          .arg(QDir::toNativeSeparators(m_path), QString::fromUtf8(sqlite3_errstr(rc)))});
            } else if (!writeAll(out, buffer.constData(), n)) {
                fail(Error{ErrEngine, systemError(target)});
            } else {
                offset += n;
                if (progress)
                    progress(offset, size);
            }
        }
        sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
    }
    if (inTransaction())
        rollback(); // ends the read: writers go on

    struct stat source {};
    if (ok && ::stat(QFile::encodeName(m_path).constData(), &source) == 0 && ::fchmod(out, source.st_mode & 07777) != 0)
        fail(Error{ErrEngine, systemError(target)});
    if (ok && ::fsync(out) != 0)
        fail(Error{ErrEngine, systemError(target)});
    if (::close(out) != 0)
        fail(Error{ErrEngine, systemError(target)});

    if (ok) {
        auto check = open(target, OpenOptions{false, true, m_keyed ? m_options.key : QByteArray()});
        if (!check)
            fail(check.error());
        else if (check.value()->isKeyed() != m_keyed)
            fail(Error{ErrEngine, QStringLiteral("The copy could not be verified.")});
    }
    if (ok)
        return {};
    QFile::remove(target);
    return err;
}

Result<void> Database::checkIntegrity()
{
    m_error = {};
    // One problem is enough to refuse the file, and stops the check early.
    Statement st(m_db, QStringLiteral("PRAGMA integrity_check(1)"));
    int rc = st.ok() ? st.step() : st.prepareCode();
    if (rc == SQLITE_ROW && st.column(0).toString() == QLatin1String("ok"))
        return {};
    const QString problem = rc == SQLITE_ROW ? st.column(0).toString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    setError(ErrEngine, QStringLiteral("The database file is damaged (%1).").arg(problem));
    return m_error;
}

// --- ExclusiveFileHold ----------------------------------------------------

Result<std::unique_ptr<ExclusiveFileHold>> ExclusiveFileHold::take(const QString &path)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT
                   ? Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path))}
                   : Error{ErrEngine, systemError(path)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{ErrEngine, QStringLiteral("'%1' is not a regular file.").arg(QDir::toNativeSeparators(path))};
    }
    // The same lock as an exclusive open takes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Error{ErrLocked, QStringLiteral("The database file '%1' is open in another program.")
                                    .arg(QDir::toNativeSeparators(path))};
    }
    return std::unique_ptr<ExclusiveFileHold>(new ExclusiveFileHold(fd));
}

ExclusiveFileHold::~ExclusiveFileHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// --- EngineExclusiveLock --------------------------------------------------

Result<std::unique_ptr<EngineExclusiveLock>> EngineExclusiveLock::take(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT
                   ? Error{ErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(path))}
                   : Error{ErrEngine, systemError(path)};
    if (!S_ISREG(info.st_mode))
        return Error{ErrEngine, QStringLiteral("'%1' is not a regular file.").arg(QDir::toNativeSeparators(path))};

    std::unique_ptr<EngineExclusiveLock> lock(new EngineExclusiveLock);
    // The engine opens the file at once but reads nothing of it until asked.
    configureEngine();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &lock->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_file *file = nullptr;
    if (rc != SQLITE_OK || sqlite3_file_control(lock->m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || !file || !file->pMethods)
        return Error{ErrEngine, QStringLiteral("The database file '%1' could not be locked: %2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errstr(rc)))};
    if (sqlite3_db_readonly(lock->m_db, "main") == 1)
        return lock;

    // The lock is taken through the engine's own file, in its own steps, so
    // that connections of this process see it as well as other programs do.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    sqlite3_mutex_enter(sqlite3_db_mutex(lock->m_db));
    int level = SQLITE_LOCK_NONE;
    int lockRc = SQLITE_OK;
    for (const int next : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        while ((lockRc = file->pMethods->xLock(file, next)) == SQLITE_BUSY && std::chrono::steady_clock::now() < giveUpAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (lockRc != SQLITE_OK)
            break;
        level = next;
    }
    if (lockRc != SQLITE_OK)
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
    sqlite3_mutex_leave(sqlite3_db_mutex(lock->m_db));
    if (lockRc == SQLITE_BUSY)
        return Error{ErrLocked, databaseInUseText(path)};
    if (lockRc != SQLITE_OK || level != SQLITE_LOCK_EXCLUSIVE)
        return Error{ErrEngine, QStringLiteral("The database file '%1' could not be locked: %2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errstr(lockRc)))};
    lock->m_file = file;
    return lock;
}

void EngineExclusiveLock::release()
{
    if (m_file) {
        auto *file = static_cast<sqlite3_file *>(m_file);
        sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
        m_file = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

EngineExclusiveLock::~EngineExclusiveLock()
{
    release();
}

bool isEngineDiskFullError(const Error &error)
{
    return error.description == QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
}

// --- Recordset ------------------------------------------------------------

namespace {

// The column that is another name for the table's row key: its only primary
// key column, declared INTEGER, with no index of its own (the engine makes
// one for any primary key that is not the row key). Empty when there is none
// or the table cannot be read now.
QString rowKeyColumn(sqlite3 *db, const QString &table)
{
    QString column;
    {
        Statement st(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        if (!st.ok())
            return {};
        int keyColumns = 0;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            if (st.column(5).toInt() == 0)
                continue;
            ++keyColumns;
            if (st.column(2).toString().trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                column = st.column(1).toString();
        }
        if (rc != SQLITE_DONE || keyColumns != 1)
            return {};
    }
    if (column.isEmpty())
        return {};
    Statement st(db, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
    if (!st.ok())
        return {};
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (st.column(3).toString() == QLatin1String("pk"))
            return {};
    }
    return rc == SQLITE_DONE ? column : QString();
}

} // namespace

// Whether an ORDER BY puts the rows in the order of their keys: an empty one
// (the set's own order), or one whose first term is the row key or the
// column that names it (the key is unique, so later terms never count).
// Anything else, or a table that cannot be read now, leaves the order to the
// engine.
Recordset::KeyOrder Recordset::keyOrder(sqlite3 *db, const QString &table, const QString &orderBy)
{
    if (orderBy.trimmed().isEmpty())
        return KeyOrder::Ascending;
    static const QRegularExpression firstTerm(
        QStringLiteral(R"re(^\s*(?:"((?:[^"]|"")+)"|\[([^\]]+)\]|`([^`]+)`|(\w+))\s*(?:\b(ASC|DESC)\b)?\s*(?:,.*)?$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = firstTerm.match(orderBy);
    if (!m.hasMatch())
        return KeyOrder::Other;
    QString name;
    for (int i = 1; i <= 4 && name.isEmpty(); ++i)
        name = m.captured(i);
    name.replace(QLatin1String("\"\""), QLatin1String("\""));
    const bool descending = m.captured(5).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    const KeyOrder byKey = descending ? KeyOrder::Descending : KeyOrder::Ascending;

    const QString keyColumn = rowKeyColumn(db, table);
    if (!keyColumn.isEmpty() && name.compare(keyColumn, Qt::CaseInsensitive) == 0)
        return byKey;
    // The key's own names, unless a column of the table takes the name.
    static const QStringList keyNames{QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
    if (!keyNames.contains(name, Qt::CaseInsensitive))
        return KeyOrder::Other;
    Statement st(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    if (!st.ok())
        return KeyOrder::Other;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (st.column(1).toString().compare(name, Qt::CaseInsensitive) == 0)
            return KeyOrder::Other;
    }
    return rc == SQLITE_DONE ? byKey : KeyOrder::Other;
}

Recordset::Recordset(Database &db) : m_db(db) {}

Recordset::~Recordset() = default;

void Recordset::setError(int number, const QString &description)
{
    m_error = Error{number, description};
}

bool Recordset::isUpdatable() const
{
    return m_keyed && m_type == RecordsetType::Dynaset;
}

bool Recordset::openKeyed(const QString &table, const QString &where, const QString &orderBy, const QVariantList &params,
                          RecordsetType type)
{
    const auto &columns = m_db.tableColumns(table);
    if (columns.empty()) {
        if (m_db.lastError())
            m_error = m_db.lastError();
        else
            setError(ErrEngine, QStringLiteral("The table '%1' does not exist.").arg(table));
        return false;
    }
    m_keyed = true;
    m_type = type;
    m_table = table;
    m_where = where;
    m_orderBy = orderBy;
    m_params = params;
    for (const auto &c : columns)
        m_fields.push_back(Field{c.name, c.type});
    m_fieldStatements.resize(m_fields.size());
    m_keyOrder = keyOrder(m_db.handle(), table, orderBy);
    return loadKeys();
}

void Recordset::sortKeys(std::vector<qint64>::iterator first, std::vector<qint64>::iterator last)
{
    // A walk of the table gives the keys in order already.
    if (m_keyOrder == KeyOrder::Ascending && !std::is_sorted(first, last))
        std::sort(first, last);
    else if (m_keyOrder == KeyOrder::Descending && !std::is_sorted(first, last, std::greater<>()))
        std::sort(first, last, std::greater<>());
}

bool Recordset::appendRows(const std::vector<qint64> &codes)
{
    clearError();
    if (!m_keyed) {
        setError(ErrEngine, QStringLiteral("Rows cannot be added to this recordset."));
        return false;
    }
    if (codes.empty())
        return true;
    std::vector<qint64> added = codes;
    std::sort(added.begin(), added.end());
    added.erase(std::unique(added.begin(), added.end()), added.end());

    // Codes the set holds already, by its own addNew or an earlier call. Only
    // a set that is not in ascending key order, or a code below its last key,
    // needs the look through every key.
    if (m_keyOrder != KeyOrder::Ascending || m_keys.empty() || added.front() <= m_keys.back()) {
        std::unordered_set<qint64> held(m_keys.begin(), m_keys.end());
        added.erase(std::remove_if(added.begin(), added.end(), [&](qint64 code) { return held.count(code) > 0; }),
                    added.end());
    }

    // With a condition, only the new rows that meet it; found by their keys,
    // so the cost follows the number of rows added, not the table's size.
    if (!m_where.isEmpty() && !added.empty()) {
        Statement st(m_db.handle(), QStringLiteral("SELECT rowid FROM %1 WHERE (%2) AND rowid BETWEEN ? AND ?")
                                        .arg(quoteIdentifier(m_table), m_where));
        if (!st.ok()) {
            m_db.setEngineError(st.prepareCode());
            m_error = m_db.lastError();
            return false;
        }
        std::unordered_set<qint64> meeting;
        int rc = st.bindAll(m_params + QVariantList{added.front(), added.back()});
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = st.step();
            if (rc == SQLITE_ROW)
                meeting.insert(sqlite3_column_int64(st.get(), 0));
        }
        if (rc != SQLITE_DONE) {
            m_db.setEngineError(rc);
            m_error = m_db.lastError();
            return false;
        }
        added.erase(std::remove_if(added.begin(), added.end(), [&](qint64 code) { return meeting.count(code) == 0; }),
                    added.end());
    }
    if (added.empty())
        return true;

    const bool wasEmpty = recordCount() == 0;
    const int oldSize = int(m_keys.size());
    m_keys.insert(m_keys.end(), added.begin(), added.end());
    sortKeys(m_keys.begin() + oldSize, m_keys.end());
    m_deleted.resize(m_keys.size(), false);
    if (wasEmpty) {
        // As a requery would leave it: on the first row.
        m_pos = oldSize;
        invalidateRow();
    } else if (m_pos >= oldSize) {
        m_pos = int(m_keys.size()); // still past the end
    }
    return true;
}

bool Recordset::loadKeys()
{
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoteIdentifier(m_table));
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    // A set in key order asks for no order: the engine may then read the keys
    // from the smallest index that has every row (each index entry holds its
    // row's key) instead of walking the table's own pages, which hold whole
    // rows, pictures and all, and must each be read and decrypted. The keys
    // are sorted here instead.
    if (m_keyOrder == KeyOrder::Other) {
        if (!m_orderBy.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + m_orderBy + QStringLiteral(", rowid");
        else
            sql += QStringLiteral(" ORDER BY rowid");
    }
    Statement st(m_db.handle(), sql);
    if (!st.ok()) {
        m_db.setEngineError(st.prepareCode());
        m_error = m_db.lastError();
        return false;
    }
    int rc = st.bindAll(m_params);
    m_keys.clear();
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = st.step();
        if (rc == SQLITE_ROW)
            m_keys.push_back(sqlite3_column_int64(st.get(), 0));
    }
    if (rc != SQLITE_DONE) {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
        return false;
    }
    sortKeys(m_keys.begin(), m_keys.end());
    m_deleted.assign(m_keys.size(), false);
    m_deletedCount = 0;
    m_pos = 0; // on the first row; on an empty set BOF and EOF both hold
    m_editMode = EditMode::None;
    invalidateRow();
    return true;
}

bool Recordset::openMaterialised(const QString &sql, const QVariantList &params)
{
    m_keyed = false;
    m_type = RecordsetType::Snapshot;
    Statement st(m_db.handle(), sql);
    if (!st.ok()) {
        m_db.setEngineError(st.prepareCode());
        m_error = m_db.lastError();
        return false;
    }
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i) {
        const char *decl = sqlite3_column_decltype(st.get(), i);
        m_fields.push_back(Field{QString::fromUtf8(sqlite3_column_name(st.get(), i)),
                                 decl ? typeFromDeclared(QString::fromUtf8(decl), false) : FieldType::Double});
    }
    int rc = st.bindAll(params);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = st.step();
        if (rc == SQLITE_ROW) {
            std::vector<QVariant> row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) {
                const char *decl = sqlite3_column_decltype(st.get(), i);
                row.push_back(decl ? st.typed(i, m_fields[i].type) : st.column(i));
            }
            m_rows.push_back(std::move(row));
        }
    }
    if (rc != SQLITE_DONE) {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
        return false;
    }
    m_deleted.assign(m_rows.size(), false);
    m_pos = 0;
    return true;
}

void Recordset::invalidateRow()
{
    m_row.assign(m_fields.size(), std::nullopt);
}

static int rowTotal(const std::vector<bool> &deleted)
{
    return int(deleted.size());
}

bool Recordset::bof() const
{
    const int n = rowTotal(m_deleted);
    if (n - m_deletedCount == 0)
        return true;
    return m_pos < 0;
}

bool Recordset::eof() const
{
    const int n = rowTotal(m_deleted);
    if (n - m_deletedCount == 0)
        return true;
    return m_pos >= n;
}

bool Recordset::hasCurrent() const
{
    const int n = rowTotal(m_deleted);
    return m_pos >= 0 && m_pos < n && !m_deleted[m_pos];
}

void Recordset::moveFirst()
{
    clearError();
    cancelUpdate();
    const int n = rowTotal(m_deleted);
    int p = 0;
    while (p < n && m_deleted[p])
        ++p;
    m_pos = p;
    if (n - m_deletedCount == 0)
        m_pos = 0;
    invalidateRow();
}

void Recordset::moveLast()
{
    clearError();
    cancelUpdate();
    const int n = rowTotal(m_deleted);
    int p = n - 1;
    while (p >= 0 && m_deleted[p])
        --p;
    m_pos = p < 0 ? 0 : p;
    invalidateRow();
}

void Recordset::moveNext()
{
    clearError();
    cancelUpdate();
    const int n = rowTotal(m_deleted);
    if (m_pos >= n) {
        setError(ErrNoCurrentRecord, QStringLiteral("No current record."));
        return;
    }
    int p = m_pos + 1;
    while (p < n && m_deleted[p])
        ++p;
    m_pos = p;
    invalidateRow();
}

void Recordset::movePrevious()
{
    clearError();
    cancelUpdate();
    if (m_pos < 0) {
        setError(ErrNoCurrentRecord, QStringLiteral("No current record."));
        return;
    }
    int p = m_pos - 1;
    while (p >= 0 && m_deleted[p])
        --p;
    m_pos = p;
    invalidateRow();
}

int Recordset::recordCount() const
{
    return rowTotal(m_deleted) - m_deletedCount;
}

int Recordset::visibleIndexOf(int position) const
{
    int index = 0;
    for (int i = 0; i < position; ++i)
        if (!m_deleted[i])
            ++index;
    return index;
}

int Recordset::absolutePosition() const
{
    if (!hasCurrent())
        return -1;
    return m_deletedCount == 0 ? m_pos : visibleIndexOf(m_pos);
}

bool Recordset::setAbsolutePosition(int position)
{
    clearError();
    cancelUpdate();
    if (position < 0 || position >= recordCount()) {
        setError(ErrNoCurrentRecord, QStringLiteral("No current record."));
        return false;
    }
    if (m_deletedCount == 0) {
        m_pos = position;
    } else {
        int seen = -1;
        for (int i = 0; i < rowTotal(m_deleted); ++i) {
            if (!m_deleted[i] && ++seen == position) {
                m_pos = i;
                break;
            }
        }
    }
    invalidateRow();
    return true;
}

qint64 Recordset::bookmark() const
{
    if (!hasCurrent())
        return 0;
    return m_keyed ? m_keys[m_pos] : qint64(m_pos) + 1;
}

bool Recordset::setBookmark(qint64 bookmark)
{
    clearError();
    cancelUpdate();
    if (m_keyed) {
        for (int i = 0; i < int(m_keys.size()); ++i) {
            if (m_keys[i] == bookmark && !m_deleted[i]) {
                m_pos = i;
                invalidateRow();
                return true;
            }
        }
    } else if (bookmark >= 1 && bookmark <= qint64(m_rows.size())) {
        m_pos = int(bookmark - 1);
        return true;
    }
    setError(ErrNoCurrentRecord, QStringLiteral("Not a valid bookmark."));
    return false;
}

bool Recordset::find(const QString &condition, const QVariantList &params, int start, int step)
{
    clearError();
    cancelUpdate();
    m_noMatch = true;
    if (!m_keyed) {
        setError(ErrEngine, QStringLiteral("Find is not available on this recordset."));
        return false;
    }
    // A set in the order of its keys (the shared ones are, by code) lets the
    // engine walk the table from the current row the same way and stop at the
    // first match, instead of collecting every match first.
    const bool ascending = m_keyOrder == KeyOrder::Ascending;
    if ((ascending && std::is_sorted(m_keys.begin(), m_keys.end()))
        || (m_keyOrder == KeyOrder::Descending && std::is_sorted(m_keys.begin(), m_keys.end(), std::greater<>())))
        return findInKeyOrder(condition, params, start, step, ascending);

    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2)").arg(quoteIdentifier(m_table), condition);
    QVariantList all = params;
    if (!m_where.isEmpty()) {
        // The recordset's own parameters come first in its WHERE clause.
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE (%2) AND (%3)").arg(quoteIdentifier(m_table), m_where, condition);
        all = m_params + params;
    }
    Statement st(m_db.handle(), sql);
    if (!st.ok()) {
        m_db.setEngineError(st.prepareCode());
        m_error = m_db.lastError();
        return false;
    }
    std::unordered_set<qint64> hits;
    int rc = st.bindAll(all);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = st.step();
        if (rc == SQLITE_ROW)
            hits.insert(sqlite3_column_int64(st.get(), 0));
    }
    if (rc != SQLITE_DONE) {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
        return false;
    }
    const int n = int(m_keys.size());
    for (int i = start; i >= 0 && i < n; i += step) {
        if (!m_deleted[i] && hits.count(m_keys[i])) {
            m_pos = i;
            m_noMatch = false;
            invalidateRow();
            return true;
        }
    }
    // DAO leaves the current record where it was when nothing matches.
    return true;
}

bool Recordset::findInKeyOrder(const QString &condition, const QVariantList &params, int start, int step,
                               bool ascending)
{
    const int n = int(m_keys.size());
    if (start < 0 || start >= n)
        return true; // nothing that way; the current record stays
    // Walking the set forward goes up the keys when they ascend.
    const bool up = (step > 0) == ascending;
    QString where = QStringLiteral("rowid %1 ?").arg(up ? QStringLiteral(">=") : QStringLiteral("<="));
    if (!m_where.isEmpty())
        where += QStringLiteral(" AND (%1)").arg(m_where);
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND (%3) ORDER BY rowid %4")
                            .arg(quoteIdentifier(m_table), where, condition,
                                 up ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    Statement st(m_db.handle(), sql);
    if (!st.ok()) {
        m_db.setEngineError(st.prepareCode());
        m_error = m_db.lastError();
        return false;
    }
    int rc = st.bind(1, m_keys[start]);
    if (rc == SQLITE_OK)
        rc = st.bindAll(m_params + params, 2);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = st.step();
        if (rc != SQLITE_ROW)
            break;
        const qint64 key = sqlite3_column_int64(st.get(), 0);
        const auto it = ascending ? std::lower_bound(m_keys.begin(), m_keys.end(), key)
                                  : std::lower_bound(m_keys.begin(), m_keys.end(), key, std::greater<>());
        if (it == m_keys.end() || *it != key)
            continue; // a row this set does not hold
        const int i = int(it - m_keys.begin());
        if (m_deleted[i])
            continue;
        m_pos = i;
        m_noMatch = false;
        invalidateRow();
        return true;
    }
    if (rc != SQLITE_DONE) {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
        return false;
    }
    return true;
}

bool Recordset::findFirst(const QString &condition, const QVariantList &params)
{
    return find(condition, params, 0, 1);
}

bool Recordset::findNext(const QString &condition, const QVariantList &params)
{
    return find(condition, params, m_pos < 0 ? 0 : m_pos + 1, 1);
}

bool Recordset::findPrevious(const QString &condition, const QVariantList &params)
{
    return find(condition, params, std::min(m_pos, int(m_keys.size())) - 1, -1);
}

bool Recordset::findLast(const QString &condition, const QVariantList &params)
{
    return find(condition, params, int(m_keys.size()) - 1, -1);
}

QString Recordset::fieldName(int index) const
{
    return index >= 0 && index < fieldCount() ? m_fields[index].name : QString();
}

FieldType Recordset::fieldType(int index) const
{
    return index >= 0 && index < fieldCount() ? m_fields[index].type : FieldType::Text;
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Recordset::checkCurrent()
{
    if (m_pos >= 0 && m_pos < rowTotal(m_deleted) && m_deleted[m_pos]) {
        setError(ErrRecordDeleted, QStringLiteral("Record is deleted."));
        return false;
    }
    if (!hasCurrent()) {
        setError(ErrNoCurrentRecord, QStringLiteral("No current record."));
        return false;
    }
    return true;
}

QVariant Recordset::value(int index)
{
    clearError();
    if (index < 0 || index >= fieldCount()) {
        setError(ErrUnknownField, QStringLiteral("Item not found in this collection."));
        return {};
    }
    if (m_editMode != EditMode::None && m_pending[index].has_value())
        return *m_pending[index];
    if (m_editMode == EditMode::AddNew)
        return {};
    if (!checkCurrent())
        return {};
    if (!m_keyed)
        return m_rows[m_pos][index];
    if (m_row[index].has_value())
        return *m_row[index];

    auto &st = m_fieldStatements[index];
    if (!st) {
        st = std::make_unique<Statement>(m_db.handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                            .arg(quoteIdentifier(m_fields[index].name), quoteIdentifier(m_table)));
    }
    if (!st->ok()) {
        m_db.setEngineError(st->prepareCode());
        m_error = m_db.lastError();
        st.reset();
        return {};
    }
    st->reset();
    st->bind(1, m_keys[m_pos]);
    const int rc = st->step();
    QVariant v;
    if (rc == SQLITE_ROW) {
        v = st->typed(0, m_fields[index].type);
    } else if (rc == SQLITE_DONE) {
        // Deleted behind our back, by another recordset or a statement.
        setError(ErrRecordDeleted, QStringLiteral("Record is deleted."));
    } else {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
    }
    st->reset();
    if (!m_error)
        m_row[index] = v;
    return v;
}

QVariant Recordset::value(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        setError(ErrUnknownField, QStringLiteral("Item not found in this collection."));
        return {};
    }
    return value(index);
}

QString Recordset::text(const QString &name)
{
    return value(name).toString();
}

qint64 Recordset::fieldSize(const QString &name)
{
    clearError();
    const int index = fieldIndex(name);
    if (index < 0) {
        setError(ErrUnknownField, QStringLiteral("Item not found in this collection."));
        return 0;
    }
    if (!m_keyed || m_editMode != EditMode::None || m_row[index].has_value()) {
        const QVariant v = value(index);
        return v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().toUtf8().size();
    }
    if (!checkCurrent())
        return 0;
    const auto size = m_db.scalar(QStringLiteral("SELECT length(CAST(%1 AS BLOB)) FROM %2 WHERE rowid = ?")
                                      .arg(quoteIdentifier(m_fields[index].name), quoteIdentifier(m_table)),
                                  {m_keys[m_pos]});
    if (!size) {
        m_error = m_db.lastError();
        return 0;
    }
    return size->toLongLong();
}

bool Recordset::addNew()
{
    clearError();
    if (!isUpdatable()) {
        setError(ErrNotUpdatable, QStringLiteral("Database or object is read-only."));
        return false;
    }
    m_pending.assign(m_fields.size(), std::nullopt);
    m_editMode = EditMode::AddNew;
    return true;
}

bool Recordset::edit()
{
    clearError();
    if (!isUpdatable()) {
        setError(ErrNotUpdatable, QStringLiteral("Database or object is read-only."));
        return false;
    }
    if (!checkCurrent())
        return false;
    m_pending.assign(m_fields.size(), std::nullopt);
    m_editMode = EditMode::Edit;
    return true;
}

bool Recordset::setValue(int index, const QVariant &v)
{
    clearError();
    if (m_editMode == EditMode::None) {
        setError(ErrNotInEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
        return false;
    }
    if (index < 0 || index >= fieldCount()) {
        setError(ErrUnknownField, QStringLiteral("Item not found in this collection."));
        return false;
    }
    if (m_fields[index].type == FieldType::AutoNumber) {
        setError(ErrEngine, QStringLiteral("Field '%1' cannot be updated.").arg(m_fields[index].name));
        return false;
    }
    m_pending[index] = coerce(v, m_fields[index].type);
    return true;
}

bool Recordset::setValue(const QString &name, const QVariant &v)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        setError(ErrUnknownField, QStringLiteral("Item not found in this collection."));
        return false;
    }
    return setValue(index, v);
}

bool Recordset::update()
{
    clearError();
    if (m_editMode == EditMode::None) {
        setError(ErrNotInEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
        return false;
    }
    // Row-by-row work calls this for every row: the statement text is built
    // by appending (the database reuses its prepared form).
    QStringList names;
    QVariantList values;
    values.reserve(fieldCount() + 1);
    names.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_pending[i].has_value()) {
            Field &field = m_fields[std::size_t(i)];
            if (field.quoted.isEmpty())
                field.quoted = quoteIdentifier(field.name);
            names << field.quoted;
            values << *m_pending[i];
        }
    }
    bool ok;
    if (m_editMode == EditMode::AddNew) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_table));
        } else {
            sql.reserve(32 + m_table.size() + 24 * names.size());
            sql += QStringLiteral("INSERT INTO ") + quoteIdentifier(m_table) + QStringLiteral(" (");
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (i > 0)
                    sql += QLatin1Char(',');
                sql += names.at(i);
            }
            sql += QStringLiteral(") VALUES (");
            for (qsizetype i = 0; i < names.size(); ++i)
                sql += i > 0 ? QStringLiteral(",?") : QStringLiteral("?");
            sql += QLatin1Char(')');
        }
        ok = m_db.execute(sql, values);
        if (ok) {
            // A new row joins the end of the set, as in a dynaset, whatever its order.
            const int oldSize = int(m_keys.size());
            m_lastModified = m_db.lastInsertRowId();
            m_keys.push_back(m_lastModified);
            m_deleted.push_back(false);
            if (m_pos >= oldSize)
                m_pos = oldSize + 1; // still past the end
        }
    } else {
        // Another program, or another statement, may have deleted the row
        // since it was read: an update that changes no row is an error, or
        // the edit would be lost without a word.
        bool rowThere = true;
        if (names.isEmpty()) {
            const auto present = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)),
                                             {m_keys[m_pos]});
            ok = present.has_value();
            rowThere = ok && present->toLongLong() > 0;
        } else {
            QStringList sets;
            for (const auto &n : names)
                sets << n + QStringLiteral(" = ?");
            values << m_keys[m_pos];
            ok = m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(m_table), sets.join(QLatin1Char(','))),
                              values);
            rowThere = ok && m_db.changes() > 0;
        }
        if (ok && !rowThere) {
            m_db.setError(ErrRecordDeleted, QStringLiteral("Record is deleted."));
            ok = false;
        }
        if (ok)
            m_lastModified = m_keys[m_pos];
    }
    if (!ok) {
        // The row stays in edit, as in DAO, so the caller can correct or cancel.
        m_error = m_db.lastError();
        return false;
    }
    m_editMode = EditMode::None;
    m_pending.clear();
    invalidateRow();
    return true;
}

void Recordset::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_pending.clear();
}

bool Recordset::remove()
{
    clearError();
    if (!isUpdatable()) {
        setError(ErrNotUpdatable, QStringLiteral("Database or object is read-only."));
        return false;
    }
    cancelUpdate();
    if (!checkCurrent())
        return false;
    if (!m_db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), {m_keys[m_pos]})) {
        m_error = m_db.lastError();
        return false;
    }
    // The deleted row stays current, unreadable, until the next move.
    m_deleted[m_pos] = true;
    ++m_deletedCount;
    invalidateRow();
    return true;
}

bool Recordset::requery()
{
    clearError();
    cancelUpdate();
    if (!m_keyed) {
        setError(ErrEngine, QStringLiteral("Requery is not available on this recordset."));
        return false;
    }
    return loadKeys();
}

} // namespace kv::db
