#pragma once

// A small DAO-like layer over SQLCipher: the only code that includes the
// engine's header. Errors are values: opening, creating, compacting, copying
// and checking a file return a Result; the DAO-shaped calls on an open
// database and its recordsets return false (or null) and leave the
// engine-style error in lastError(), as the engine model does.

#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace kv::db {

// The error numbers callers test, in the numbering the program has always used.
enum ErrorNumber : int {
    ErrNone = 0,
    ErrNotInEdit = 3020,        // Update or CancelUpdate without AddNew or Edit
    ErrNoCurrentRecord = 3021,
    ErrFileNotFound = 3024,
    ErrNotUpdatable = 3027,
    ErrBadPassword = 3031,      // missing or wrong database key
    ErrLocked = 3051,           // in use by another program, or the file cannot be written (the texts differ)
    ErrRecordDeleted = 3167,
    ErrTargetExists = 3204,
    ErrUnknownField = 3265,
    ErrNotADatabase = 3343,     // the file is no database (another kind of file) or it is damaged
    ErrEngine = 3000            // anything else: the engine's own text
};

using Error = kv::Error;

enum class FieldType { AutoNumber, Long, Integer, Double, Boolean, Text, Memo, Binary };

struct OpenOptions {
    bool exclusive = false;
    bool readOnly = false;
    QByteArray key; // empty: open without the key
    // The connection is used by one thread at a time (it may be handed from
    // one thread to another, never shared between two at once): the engine
    // then leaves out the locking it otherwise does on every call.
    bool oneThreadAtATime = false;
};

enum class RecordsetType { Dynaset, Snapshot };

class BlobReader;
class Recordset;
class RowReader;
class Statement;
class PreparedStatement;

class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file. With a key, a plaintext file still opens (older
    // files had no key); isKeyed() then reports false.
    static Result<std::unique_ptr<Database>> open(const QString &path, const OpenOptions &options);

    // Creates a new, empty file (keyed when key is not empty). Refuses an existing file.
    static Result<std::unique_ptr<Database>> create(const QString &path, const QByteArray &key);

    // Copies source into a new file target with the same protection: keyed
    // with `key` when the source is keyed, plaintext otherwise. The source is
    // opened exclusively; an existing target is refused. The target is
    // verified by opening it before success is reported. `stop` is asked as
    // setStopCheck() says; a stopped compaction leaves no target.
    static Result<void> compact(const QString &source, const QString &target, const QByteArray &key,
                                const StopCheck &stop = {});

    // Copies this database into a new file `target`: the file's bytes as they
    // stand in one committed state, read under the engine's read lock so that
    // no other connection's write lands half in the copy (writers wait for
    // the copy). The copy therefore has the same protection as this file (the
    // same key, or none) and gets the same permission bits. An existing target
    // is refused; a failed copy leaves no target behind. `progress`, when
    // given, is called with the bytes copied and the total. The copy is
    // verified by opening it before success is reported. The stop check
    // (setStopCheck) is asked between two blocks of the copy.
    Result<void> backupTo(const QString &target, const std::function<void(qint64 done, qint64 total)> &progress = {});

    // The engine's full integrity check. The first problem found is the
    // error when the file is damaged.
    Result<void> checkIntegrity();

    // Makes the long work on this connection stoppable: once `stop` says
    // true, the statement running (an export, an integrity check, a long
    // DELETE), a key change and a backup's copy end at their next cancel
    // point with ErrStopped: the engine asks every thousand steps of its
    // work, and this layer before every read of the file and between two
    // blocks of a backup. Once it has said true it is not asked again. A
    // rollback still runs. An empty check takes it away.
    void setStopCheck(StopCheck stop);

    QString path() const { return m_path; }
    bool isExclusive() const { return m_options.exclusive; }
    bool isReadOnly() const { return m_options.readOnly; }
    bool isKeyed() const { return m_keyed; }

    [[nodiscard]] bool execute(const QString &sql, const QVariantList &params = {});
    int changes() const;
    // Grows with every row this connection has written and every rollback
    // on it: asked for, or made by the engine itself when a write was
    // stopped, refused by a full disk or failed to read or write the file
    // (rollback() then finds no transaction left). Another connection's
    // commits do not move it (the engine counts this connection's changes
    // only): dataVersion() tells those. A rollback to a savepoint is not
    // counted (the engine calls no hook for it); this layer makes none.
    qint64 changeCount() const;
    // A number that changes when another connection, of this program or
    // any other, has committed to the file since this one last read it,
    // and only then (never for this connection's own commits): the engine's
    // data_version. Asking takes the file's read lock for a moment, as a
    // read does (a dozen calls to the system). Nullopt on failure (see
    // lastError()).
    std::optional<qint64> dataVersion();
    // The same told by one read of the file, without its lock: the bytes
    // of the file's header that every commit changes, whoever makes it
    // (its change counter; a keyed file's first page is written again, with
    // a new IV, at every commit). Two stamps that differ may also mean a
    // commit under way or none at all; two that are equal, that nobody has
    // committed in between. Empty when the bytes cannot be read. Tells
    // nothing in write-ahead-log mode, where commits go to the log.
    QByteArray commitStamp();
    // Whether the file was in write-ahead-log mode when this connection
    // last read it; true when that cannot be told.
    bool inWriteAheadLogMode();
    qint64 lastInsertRowId() const;
    // First column of the first row, or nullopt on failure (a Null value is a null QVariant).
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &params = {});

    [[nodiscard]] bool beginTransaction();
    [[nodiscard]] bool commit();
    bool rollback();
    bool inTransaction() const;

    // A statement to run many times with new values; null on failure (see
    // lastError()). It must not outlive the database.
    std::unique_ptr<PreparedStatement> prepare(const QString &sql);

    // The value of `column` in the row `rowid` of `table`, to be read in
    // pieces where the caller wants them, straight from the file's pages: no
    // statement holds a copy of the whole value, nor the row's other fields.
    // A Null value opens as an empty one that says so. Null on failure (see
    // lastError()): ErrNoCurrentRecord when the row is not there, the
    // engine's error for an unknown table or column or a value that is not
    // text or long binary. Names are the program's own, never a user's text.
    std::unique_ptr<BlobReader> openBlob(const QString &table, const QString &column, qint64 rowid);
    // The whole value read through openBlob() into one buffer of its size; a
    // Null value reads as a null QByteArray, an empty one as an empty one.
    // Nullopt on failure, as openBlob().
    std::optional<QByteArray> readBlob(const QString &table, const QString &column, qint64 rowid);

    // The rows of a query read forward one at a time, each as the engine
    // finds it, for a caller that works on one row while the next is read;
    // nothing of a row is kept once the reader moves on. Null when the query
    // cannot run (see lastError()). It must not outlive the database.
    std::unique_ptr<RowReader> readRows(const QString &sql, const QVariantList &params = {});

    // Null on failure (see lastError()).
    std::unique_ptr<Recordset> openRecordset(const QString &sql, const QVariantList &params = {},
                                             RecordsetType type = RecordsetType::Dynaset);

    // Gives a plaintext file the key: the data is exported into a keyed copy
    // beside it, the copy is verified, swapped in atomically and reopened.
    // Needs a read-write open.
    [[nodiscard]] bool setPassword(const QByteArray &key);

    struct Column {
        QString name;
        FieldType type;
        bool primaryKey;
    };
    // Columns of a table in their stored order; empty when the table is
    // unknown or cannot be read now (lastError() then says why).
    const std::vector<Column> &tableColumns(const QString &table);
    bool tableExists(const QString &table);

    const Error &lastError() const { return m_error; }
    sqlite3 *handle() const { return m_db; }

    // How many times this process has found a file busy (its lock held by
    // another open, or the engine's lock by another connection) and waited
    // to try again. Tests watch it to tell a wait from a first-time success.
    static int busyWaits();

    // Internal: used by Recordset and Statement.
    void setError(int number, const QString &description);
    void setEngineError(int rc);

private:
    friend class PreparedStatement;
    friend class BlobReader;
    Database() = default;
    // Opens with the passphrase `key` (empty: none), with the key derived
    // from it for this file when this run has derived it before.
    bool openHandle(const QByteArray &key, Error *error);
    // Opens with `key` exactly as the engine takes it.
    bool openEngine(const QByteArray &key, Error *error);
    void closeHandle();
    bool lockFile(Error *error);
    // The engine's progress callback: whether the work on `database` is to stop.
    static int stopAsked(void *database);
    void installStopCheck();
    // The engine's rollback hook.
    static void rolledBack(void *database);

    QString m_path;
    OpenOptions m_options;
    bool m_keyed = false;
    sqlite3 *m_db = nullptr;
    int m_lockFd = -1;
    Error m_error;
    StopCheck m_stop;
    bool m_stopHeard = false;    // the engine was told to stop: its errors since are the stop
    bool m_stopHeldBack = false; // while a rollback or a detach cleans up
    qint64 m_rollbacks = 0;
    qint64 m_changesOfClosedHandles = 0; // changeCount() of the handles closed before this one
    Statement *m_dataVersionStatement = nullptr;
    void *m_mainFile = nullptr; // the engine's main file (sqlite3_file), for commitStamp()
    std::vector<std::pair<QString, std::vector<Column>>> m_columnCache;
    // Prepared INSERT, UPDATE and DELETE statements of execute(), reused
    // while the handle is open (row-by-row work prepares each text once).
    Statement *cachedStatement(const QString &sql);
    void clearStatementCache();
    std::vector<std::pair<QString, Statement *>> m_statementCache;
};

// A statement prepared once and run many times, as an import runs its insert
// once per row: values are bound by position (from 1) as they are, text as
// UTF-8 bytes, with nothing converted on the way (execute() takes QVariants,
// whose texts are converted to UTF-8 on every run). A Yes/No value is bound
// as the integer -1 or 0, as execute() binds it.
class PreparedStatement
{
public:
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    void bindNull(int position);
    void bindInteger(int position, qint64 value);
    void bindDouble(int position, double value);
    // The bytes are copied; an empty view binds an empty text, not Null.
    void bindText(int position, QByteArrayView utf8);
    // The same without the copy: the bytes are read where they lie when the
    // statement runs, so they must stay unchanged until run() returns.
    void bindTextKept(int position, QByteArrayView utf8);
    // Runs the statement with the values bound since the last run, then
    // clears them. False on failure (a failed bind included); the
    // database's lastError() then says why.
    [[nodiscard]] bool run();

private:
    friend class Database;
    PreparedStatement(Database &db, std::unique_ptr<Statement> statement);

    Database &m_db;
    std::unique_ptr<Statement> m_statement;
    int m_bindFailure = 0; // the engine's code of the first failed bind since the last run
};

// A value opened by Database::openBlob(). While it is open, its connection
// holds a read transaction (unless it was already in one), so other
// connections' commits wait; it must not outlive the database. A value read
// once from start to end needs no page kept: while it is open, the
// connection's page cache is held to a few pages, so reading a large value
// reuses them rather than growing the cache by the value's size; the cache's
// size is restored when it closes.
class BlobReader
{
public:
    ~BlobReader();
    BlobReader(const BlobReader &) = delete;
    BlobReader &operator=(const BlobReader &) = delete;

    qint64 size() const { return m_size; }
    bool isNull() const { return m_null; }
    // A buffer of size() bytes to read the value into, its memory made
    // ready in one call rather than a page at a time as the bytes land.
    QByteArray newBuffer() const;
    // Reads `length` bytes from `offset` into `into`. False on failure, a
    // range outside the value included (the database's lastError() says why).
    [[nodiscard]] bool read(qint64 offset, char *into, qint64 length);

private:
    friend class Database;
    explicit BlobReader(Database &db) : m_db(db) {}
    Database &m_db;
    void *m_blob = nullptr; // the engine's handle; null for a Null value
    qint64 m_size = 0;
    bool m_null = false;
    std::optional<int> m_restoreCacheSize;
};

// A query's rows read forward by Database::readRows(). A value is read from
// the current row when it is asked for.
class RowReader
{
public:
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // Moves to the next row: false after the last one, and on failure, when
    // failed() is true and the database's lastError() says why.
    [[nodiscard]] bool next();
    bool failed() const { return m_failed; }
    // The current row's values by column, from 0; Null reads as 0, a null
    // text and a null QByteArray (an empty value as an empty one).
    qint64 integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    // The value as UTF-8 text where the engine holds it, without a copy: it
    // lives until the reader moves on. Bytes that are not valid UTF-8 come
    // as they are stored.
    QByteArrayView utf8(int column) const;
    // The value's bytes, copied once out of the engine.
    QByteArray bytes(int column) const;

private:
    friend class Database;
    RowReader(Database &db, std::unique_ptr<Statement> statement);
    Database &m_db;
    std::unique_ptr<Statement> m_statement;
    bool m_done = false;
    bool m_failed = false;
};

// Holds a database file exclusively without opening it as a database, so it
// works on a damaged file too: while it lives, no open of this layer, shared
// or exclusive, gets the file, and it is refused while any such open holds it.
class ExclusiveFileHold
{
public:
    // Fails when the file is in use, missing or not a regular file. Never
    // waits (a FIFO or a device is refused at once).
    static Result<std::unique_ptr<ExclusiveFileHold>> take(const QString &path);
    ~ExclusiveFileHold();
    ExclusiveFileHold(const ExclusiveFileHold &) = delete;
    ExclusiveFileHold &operator=(const ExclusiveFileHold &) = delete;

private:
    explicit ExclusiveFileHold(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Holds the engine's own exclusive lock on a database file: the lock every
// SQLite client, of this program or any other, needs to read the file or to
// commit to it. The file is not read, so it works on a damaged file or one
// whose key is unknown. Taking it waits as long as a busy connection waits
// (a commit under way ends meanwhile) and then fails with ErrLocked while any
// connection still reads or writes the file; once held, every other
// connection is refused as busy until it is released. A journal a crashed
// writer left stays as it is. A file this user may only read is not locked
// (the engine can only lock a file it may write), and needs no lock: no
// program of this user can commit to it either.
class EngineExclusiveLock
{
public:
    static Result<std::unique_ptr<EngineExclusiveLock>> take(const QString &path);
    ~EngineExclusiveLock();
    EngineExclusiveLock(const EngineExclusiveLock &) = delete;
    EngineExclusiveLock &operator=(const EngineExclusiveLock &) = delete;

private:
    EngineExclusiveLock() = default;
    void release();
    sqlite3 *m_db = nullptr;
    void *m_file = nullptr; // the engine's file, locked while not null
};

// Whether `error` is the engine's report of a full disk in its own words
// ("database or disk is full"): its export function, which compaction uses,
// passes the cause on as text under a general error number.
bool isEngineDiskFullError(const Error &error);

// Rolls back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db) : m_db(db) { m_active = m_db.beginTransaction(); }
    ~Transaction()
    {
        if (m_active)
            m_db.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool isActive() const { return m_active; }
    [[nodiscard]] bool commit()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_db.commit();
    }

private:
    Database &m_db;
    bool m_active = false;
};

enum class EditMode { None, Edit, AddNew };

// A dynaset or snapshot. A query of the form "SELECT * FROM table [WHERE ...]
// [ORDER BY ...]" keeps only the row keys and reads a field of the current
// row when it is asked for, so long-binary fields cost nothing until read.
// The other fields a set has been asked for are read for a run of rows at a
// time, one statement (and one taking of the file's lock) for the run: a
// row at a time where the set is read here and there, and runs that grow to
// kMaxPageRows rows while it is walked forward. A run read is dropped once
// this connection writes a row or rolls back (the engine's own rollbacks
// too), and, at the next row the set comes to, once another connection has
// committed: a row is as fresh as the moment the set came to it. Long-binary
// fields are never part of a run: each is read alone, when it is asked for,
// so a run holds no pictures.
// Any other query is read whole into memory and cannot be updated.
class Recordset
{
public:
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool isUpdatable() const;
    QString tableName() const { return m_table; }

    // Navigation
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;
    int absolutePosition() const; // 0-based, -1 when there is no current record
    bool setAbsolutePosition(int position);
    bool hasCurrent() const;

    // Bookmarks are the rows' keys.
    qint64 bookmark() const;
    bool setBookmark(qint64 bookmark);
    qint64 lastModified() const { return m_lastModified; }

    // Finds by a condition written by the program with ? placeholders; values are bound.
    bool findFirst(const QString &condition, const QVariantList &params = {});
    bool findNext(const QString &condition, const QVariantList &params = {});
    bool findPrevious(const QString &condition, const QVariantList &params = {});
    bool findLast(const QString &condition, const QVariantList &params = {});
    bool noMatch() const { return m_noMatch; }

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int index) const;
    FieldType fieldType(int index) const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when unknown
    QVariant value(int index);
    QVariant value(const QString &name);
    QString text(const QString &name); // Null reads as the empty string
    qint64 fieldSize(const QString &name); // bytes of a long-binary or text field, 0 for Null
    bool isNull(const QString &name) { return value(name).isNull(); }

    // Editing
    bool addNew();
    bool edit();
    bool setValue(const QString &name, const QVariant &value);
    bool setValue(int index, const QVariant &value);
    bool update();
    void cancelUpdate();
    bool remove(); // DAO's Delete
    EditMode editMode() const { return m_editMode; }

    bool requery();
    // Adds rows just added to the table, by their codes, without reading the
    // table again: at the end of the set, as addNew adds its own, so a set in
    // code order stays in code order (the engine gives increasing codes).
    // Codes the set holds already are skipped, and so are rows its condition
    // leaves out. The current row stays; a set that had none stands on the
    // first added row, as after a requery. False on a set that is not keyed.
    bool appendRows(const std::vector<qint64> &codes);
    const Error &lastError() const { return m_error; }

    // The most rows a keyed set reads in one statement.
    static constexpr int kMaxPageRows = 128;
    // How many statements keyed sets of this process have run to read
    // their rows' fields (the keys and finds not counted). Tests watch it.
    static int fieldReads();

private:
    friend class Database;
    explicit Recordset(Database &db);
    bool openKeyed(const QString &table, const QString &where, const QString &orderBy, const QVariantList &params,
                   RecordsetType type);
    bool openMaterialised(const QString &sql, const QVariantList &params);
    // Whether the ORDER BY sorts by the row keys alone, which can then be
    // read from an index and sorted here.
    enum class KeyOrder { Other, Ascending, Descending };
    static KeyOrder keyOrder(sqlite3 *db, const QString &table, const QString &orderBy);
    bool loadKeys();
    void sortKeys(std::vector<qint64>::iterator first, std::vector<qint64>::iterator last);
    void setError(int number, const QString &description);
    void clearError() { m_error = {}; }
    void invalidateRow();
    int visibleIndexOf(int position) const;
    bool find(const QString &condition, const QVariantList &params, int start, int step);
    bool findInKeyOrder(const QString &condition, const QVariantList &params, int start, int step, bool ascending);
    bool checkCurrent();
    // The current row's field `index` from the run of rows read last,
    // reading the run from the current row when it does not hold it.
    QVariant pagedValue(int index);
    bool pageHolds(int index);
    bool readPage();
    void dropPage() { m_page.count = 0; }

    struct Field {
        QString name;
        FieldType type;
        QString quoted; // the name as an SQL identifier, made on first use
    };

    Database &m_db;
    QString m_table;
    QString m_where;
    QString m_orderBy;
    QVariantList m_params;
    RecordsetType m_type = RecordsetType::Dynaset;
    bool m_keyed = false;
    KeyOrder m_keyOrder = KeyOrder::Other;
    std::vector<Field> m_fields;

    // Keyed mode
    std::vector<qint64> m_keys;
    std::vector<bool> m_deleted;
    int m_deletedCount = 0;
    std::vector<std::optional<QVariant>> m_row; // per-field cache of the current row
    std::vector<std::unique_ptr<Statement>> m_fieldStatements;
    // The run of rows read last, by position from `first`: the values of
    // `fields` (field indexes in the statement's order), an empty row for
    // a key that was not found (deleted behind the set's back).
    struct Page {
        int first = 0;
        int count = 0; // 0: none held
        qint64 changes = 0; // the connection's changeCount() when read
        qint64 dataVersion = 0; // the connection's dataVersion() when read
        QByteArray stamp;       // its commitStamp(); empty where that tells nothing
        std::vector<int> columnOf; // by field index: its place in a row, or -1
        std::vector<std::vector<QVariant>> rows;
    } m_page;
    std::vector<bool> m_wanted; // by field index: asked for, so read with the runs
    int m_pageRows = 1;         // the next run's length
    // The run read last was found current at this row: no other
    // connection had committed since it was read (see pageHolds()).
    bool m_pageCheckedHere = false;
    std::unique_ptr<Statement> m_pageStatement;
    QString m_pageSql;

    // Materialised mode
    std::vector<std::vector<QVariant>> m_rows;

    int m_pos = -1; // -1 BOF, size() EOF
    qint64 m_lastModified = 0;
    bool m_noMatch = false;
    EditMode m_editMode = EditMode::None;
    std::vector<std::optional<QVariant>> m_pending;
    Error m_error;
};

// Whether the file at path starts with the plaintext database header.
bool isPlaintextDatabaseFile(const QString &path);

} // namespace kv::db
