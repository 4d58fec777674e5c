#pragma once

// What the database, its file locks and its recordsets share inside the
// database layer: the prepared statement and a few engine helpers. Not for
// use outside platform/db.

#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QString>
#include <QVariant>

namespace kv::db {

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

namespace detail {

// How long the engine waits for a lock another connection holds.
inline constexpr int kBusyTimeoutMs = 3000;

// A failed write of a copy, in the same words as every other file error
// (a full disk says so).
QString systemError(const QString &path);

QString quoteIdentifier(const QString &name);

FieldType typeFromDeclared(const QString &declared, bool primaryKey);

// The value a field of the given type stores for v.
QVariant coerce(const QVariant &v, FieldType type);

// The name of the file layer every database this layer opens goes through
// (StoppableFiles.cpp), registered with the engine on the first call; null
// when it could not be, and the engine's own is used.
const char *stoppableVfsName();

// Makes every read of `file`, one of that layer's, ask `stop(argument)`
// first and fail when it says true; a null `stop` takes that away. Any other
// file is left as it is.
using ReadStop = int (*)(void *argument);
void setReadStop(sqlite3_file *file, ReadStop stop, void *argument);

// The engine's settings for the whole process, made once before its first
// use. It keeps no count of the memory it holds (nothing here asks for one),
// which spares a lock taken around every allocation it makes.
void configureEngine();

} // namespace detail

} // namespace kv::db
