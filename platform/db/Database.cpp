#include "platform/db/Database.h"
#include "platform/db/EngineDetail.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/db/KeyDerivation.h"
#include "platform/db/UnicodeLike.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
#include <utility>

namespace kv::db {

using namespace detail;

namespace {

// Every keyed file this program writes uses this page size; it is not stored
// in an encrypted file's header, so every open must state it.
constexpr int kCipherPageSize = 4096;
// How long a backup keeps trying to get its read lock while other
// connections write; each try already waits kBusyTimeoutMs.
constexpr auto kBackupLockWait = std::chrono::seconds(30);

// How many steps of its work the engine takes between two looks at a stop
// check: a few microseconds' worth, so a stop is heard at once, while the
// look itself costs nothing measurable.
constexpr int kStepsBetweenStopChecks = 1000;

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

} // namespace

namespace detail {

// A failed write of a copy, in the same words as every other file error
// (a full disk says so).
QString systemError(const QString &path)
{
    return fileErrorText(path, errno, FileAccess::Write);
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

// The engine's settings for the whole process, made once before its first
// use. It keeps no count of the memory it holds (nothing here asks for one),
// which spares a lock taken around every allocation it makes.
void configureEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace detail

namespace {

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

Error copyStopped(const QString &path)
{
    return stoppedError(
        QStringLiteral("The copy of the database '%1' was stopped before it ended.").arg(QDir::toNativeSeparators(path)));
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
    // Once told to stop, whatever fails is the stop: an export run inside a
    // statement reports it in its own words under a general code.
    if ((rc & 0xff) == SQLITE_INTERRUPT || m_stopHeard) {
        m_error = stoppedError(QStringLiteral("The work on the database '%1' was stopped before it ended.")
                                   .arg(QDir::toNativeSeparators(m_path)));
        return;
    }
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
    delete m_dataVersionStatement;
    m_dataVersionStatement = nullptr;
    m_mainFile = nullptr;
    m_columnCache.clear();
    if (m_db) {
        // A new handle counts its changes from 0 again, and the close rolls
        // back a transaction left open without calling the rollback hook:
        // the count goes on from here, one higher.
        m_changesOfClosedHandles += qint64(sqlite3_total_changes(m_db)) + 1;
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
    // Through the layer that can stop a long read (setStopCheck).
    int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, stoppableVfsName());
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
    // Every rollback is counted here, whoever makes it: a ROLLBACK asked
    // for, and the ones the engine makes by itself when a write fails in a
    // way that leaves no statement to undo alone (stopped, I/O error, full
    // disk, a refused commit), after which no transaction is left to roll
    // back.
    sqlite3_rollback_hook(m_db, &Database::rolledBack, this);
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK)
        m_mainFile = file;
    installStopCheck();
    return true;
}

void Database::rolledBack(void *database)
{
    ++static_cast<Database *>(database)->m_rollbacks;
}

void Database::setStopCheck(StopCheck stop)
{
    m_stop = std::move(stop);
    m_stopHeard = false;
    installStopCheck();
}

int Database::stopAsked(void *database)
{
    auto *self = static_cast<Database *>(database);
    if (self->m_stopHeldBack || !self->m_stop)
        return 0;
    // Once heard, the stop holds without asking again.
    if (!self->m_stopHeard && !self->m_stop())
        return 0;
    self->m_stopHeard = true;
    return 1;
}

void Database::installStopCheck()
{
    if (!m_db)
        return;
    // Every so many steps of the engine's work, and before every read of
    // the file: a step such as the integrity check's walk reads the whole
    // file without the engine looking at the progress callback.
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        file = nullptr;
    if (m_stop) {
        sqlite3_progress_handler(m_db, kStepsBetweenStopChecks, &Database::stopAsked, this);
        setReadStop(file, &Database::stopAsked, this);
    } else {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        setReadStop(file, nullptr, nullptr);
    }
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

qint64 Database::changeCount() const
{
    return m_changesOfClosedHandles + (m_db ? qint64(sqlite3_total_changes(m_db)) : 0) + m_rollbacks;
}

QByteArray Database::commitStamp()
{
    auto *file = static_cast<sqlite3_file *>(m_mainFile);
    if (!m_db || !file || !file->pMethods)
        return {};
    // The change counter and the three numbers after it (the file's size
    // in pages and its free list), where the file format puts them.
    constexpr int kOffset = 24;
    char bytes[16];
    sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
    const int rc = file->pMethods->xRead(file, bytes, int(sizeof bytes), kOffset);
    sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
    return rc == SQLITE_OK ? QByteArray(bytes, int(sizeof bytes)) : QByteArray();
}

bool Database::inWriteAheadLogMode()
{
    const Error kept = m_error;
    const auto mode = scalar(QStringLiteral("PRAGMA journal_mode"));
    m_error = kept;
    return !mode || mode->toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

std::optional<qint64> Database::dataVersion()
{
    if (!m_db)
        return std::nullopt;
    if (!m_dataVersionStatement) {
        auto st = std::make_unique<Statement>(m_db, QStringLiteral("PRAGMA data_version"));
        if (!st->ok()) {
            setEngineError(st->prepareCode());
            return std::nullopt;
        }
        m_dataVersionStatement = st.release();
    }
    const int rc = m_dataVersionStatement->step();
    std::optional<qint64> version;
    if (rc == SQLITE_ROW)
        version = sqlite3_column_int64(m_dataVersionStatement->get(), 0);
    else
        setEngineError(rc);
    m_dataVersionStatement->reset();
    return version;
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
    // Work that was stopped still rolls back. The rollback hook counts it.
    const bool heldBack = std::exchange(m_stopHeldBack, true);
    const bool ok = execute(QStringLiteral("ROLLBACK"));
    m_stopHeldBack = heldBack;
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

std::unique_ptr<RowReader> Database::readRows(const QString &sql, const QVariantList &params)
{
    m_error = {};
    auto statement = std::make_unique<Statement>(m_db, sql);
    if (!statement->ok()) {
        setEngineError(statement->prepareCode());
        return nullptr;
    }
    if (const int rc = statement->bindAll(params); rc != SQLITE_OK) {
        setEngineError(rc);
        return nullptr;
    }
    return std::unique_ptr<RowReader>(new RowReader(*this, std::move(statement)));
}

RowReader::RowReader(Database &db, std::unique_ptr<Statement> statement)
    : m_db(db), m_statement(std::move(statement))
{
}

RowReader::~RowReader() = default;

bool RowReader::next()
{
    if (m_done)
        return false;
    const int rc = m_statement->step();
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        m_failed = true;
        m_db.setEngineError(rc);
    }
    return false;
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_statement->get(), column);
}

double RowReader::real(int column) const
{
    return sqlite3_column_double(m_statement->get(), column);
}

bool RowReader::isNull(int column) const
{
    return sqlite3_column_type(m_statement->get(), column) == SQLITE_NULL;
}

QByteArrayView RowReader::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement->get(), column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement->get(), column));
}

QString RowReader::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement->get(), column));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement->get(), column));
}

QByteArray RowReader::bytes(int column) const
{
    sqlite3_stmt *statement = m_statement->get();
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    // The engine converts the value before it can tell its size.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return size > 0 ? QByteArray(data, size) : QByteArray("");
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
        const bool heldBack = std::exchange(m_stopHeldBack, true);
        static_cast<void>(execute(QStringLiteral("DETACH DATABASE kvkeyed")));
        m_stopHeldBack = heldBack;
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

Result<void> Database::compact(const QString &source, const QString &target, const QByteArray &key,
                               const StopCheck &stop)
{
    if (QFileInfo::exists(target))
        return Error{ErrTargetExists, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(target))};
    auto opened = open(source, OpenOptions{true, false, key});
    if (!opened)
        return opened.error();
    std::unique_ptr<Database> db = std::move(opened).value();
    db->setStopCheck(stop);
    Error err;
    const bool keyed = db->isKeyed();
    // The copy's key is derived here, once, for a salt chosen here, and the
    // engine is handed the key with its salt (x'key salt'): it would
    // otherwise derive the key from the passphrase again, and the check
    // below and every later open of the copy in this run use the key
    // remembered here. The copy opens with the passphrase as before.
    QByteArray attachKey = keyed ? key : QByteArray("");
    if (keyed) {
        QByteArray salt(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
        if (const QByteArray fileKey = deriveFileKey(key, salt); !fileKey.isEmpty()) {
            attachKey = QByteArray("x'") + fileKey.toHex() + salt.toHex() + QByteArray("'");
            rememberFileKey(key, salt, fileKey);
        }
    }
    bool ok = db->execute(QStringLiteral("ATTACH DATABASE ? AS kvcompact KEY ?"), {target, attachKey});
    if (ok) {
        // The export commits each table and index on its own; with a journal
        // and a wait for the disk at every commit, that was most of a
        // compaction's time. The copy is new and nothing takes it before it
        // is whole (a failure removes it), so it is written without either
        // and flushed to the disk once, below, before anything opens it.
        ok = (!keyed || db->execute(QStringLiteral("PRAGMA kvcompact.cipher_page_size = 4096")))
             && db->scalar(QStringLiteral("PRAGMA kvcompact.journal_mode = OFF")).has_value()
             && db->execute(QStringLiteral("PRAGMA kvcompact.synchronous = OFF"))
             && db->scalar(QStringLiteral("SELECT sqlcipher_export('kvcompact')")).has_value();
        const Error kept = db->lastError();
        db->m_stopHeldBack = true;
        static_cast<void>(db->execute(QStringLiteral("DETACH DATABASE kvcompact")));
        if (!ok)
            err = kept;
    } else {
        err = db->lastError();
    }
    db.reset();
    if (ok) {
        const int written = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        if (written < 0) {
            ok = false;
            err = Error{ErrEngine, systemError(target)};
        } else if (auto synced = platform::syncFile(written, target, stop); !synced) {
            ok = false;
            err = synced.error().number == kv::ErrStopped ? synced.error()
                                                          : Error{ErrEngine, synced.error().description};
        }
        if (written >= 0)
            ::close(written);
    }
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
        if (stopAsked(this)) {
            fail(copyStopped(m_path));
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
            if (stopAsked(this)) {
                fail(copyStopped(m_path));
                break;
            }
            const int n = int(std::min(kChunk, size - offset));
            buffer.resize(n);
            const int rc = file->pMethods->xRead(file, buffer.data(), n, offset);
            if (rc != SQLITE_OK && m_stopHeard) {
                fail(copyStopped(m_path));
            } else if (rc != SQLITE_OK) {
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
    if (ok) {
        if (auto synced = platform::syncFile(out, target, m_stop ? StopCheck([this] { return stopAsked(this) != 0; })
                                                                 : StopCheck());
            !synced)
            fail(synced.error().number == kv::ErrStopped ? copyStopped(m_path)
                                                         : Error{ErrEngine, synced.error().description});
    }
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
    // A stop ends the walk with a read the check calls failed.
    if ((rc & 0xff) == SQLITE_INTERRUPT || m_stopHeard) {
        setEngineError(SQLITE_INTERRUPT);
        return m_error;
    }
    const QString problem = rc == SQLITE_ROW ? st.column(0).toString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    setError(ErrEngine, QStringLiteral("The database file is damaged (%1).").arg(problem));
    return m_error;
}

bool isEngineDiskFullError(const Error &error)
{
    return error.description == QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
}

} // namespace kv::db
