#include "platform/db/Database.h"
#include "platform/db/EngineDetail.h"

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

using namespace detail;

// --- Recordset ------------------------------------------------------------

namespace {

std::atomic<int> g_fieldReads{0};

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
    m_wanted.assign(m_fields.size(), false);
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

    dropPage();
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
    dropPage();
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
    m_pageCheckedHere = false;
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
    if (m_fields[index].type != FieldType::Binary)
        return pagedValue(index);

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
    ++g_fieldReads;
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

int Recordset::fieldReads()
{
    return g_fieldReads.load();
}

bool Recordset::pageHolds(int index)
{
    if (m_page.count == 0 || m_pos < m_page.first || m_pos >= m_page.first + m_page.count
        || m_page.columnOf[size_t(index)] < 0 || m_page.changes != m_db.changeCount())
        return false;
    // Another connection may have committed since the run was read: asked
    // once on every row the set comes to, so that a row is as fresh as the
    // moment the set came to it, as a row read alone would be.
    if (!m_pageCheckedHere) {
        if (!m_page.stamp.isEmpty()) {
            if (m_db.commitStamp() != m_page.stamp)
                return false;
        } else {
            const auto version = m_db.dataVersion();
            if (!version || *version != m_page.dataVersion)
                return false;
        }
        m_pageCheckedHere = true;
    }
    return true;
}

QVariant Recordset::pagedValue(int index)
{
    m_wanted[size_t(index)] = true;
    if (!pageHolds(index) && !readPage())
        return {};
    const std::vector<QVariant> &row = m_page.rows[size_t(m_pos - m_page.first)];
    if (row.empty()) {
        // Deleted behind our back, by another recordset or a statement.
        setError(ErrRecordDeleted, QStringLiteral("Record is deleted."));
        return {};
    }
    const QVariant &v = row[size_t(m_page.columnOf[size_t(index)])];
    m_row[size_t(index)] = v;
    return v;
}

bool Recordset::readPage()
{
    // A walk forward from the last run reads ever longer runs; a row read
    // anywhere else reads that row alone, and a field newly asked for reads
    // the run again from the current row.
    const bool within = m_page.count > 0 && m_pos >= m_page.first && m_pos < m_page.first + m_page.count;
    if (m_page.count > 0 && m_pos == m_page.first + m_page.count)
        m_pageRows = std::min(m_pageRows * 2, kMaxPageRows);
    else if (!within)
        m_pageRows = 1;
    const int first = m_pos;
    const int count = std::min(m_pageRows, int(m_keys.size()) - first);

    std::vector<int> fields;
    for (int i = 0; i < fieldCount(); ++i)
        if (m_wanted[size_t(i)])
            fields.push_back(i);
    QString sql = QStringLiteral("SELECT rowid");
    for (const int i : fields) {
        Field &field = m_fields[size_t(i)];
        if (field.quoted.isEmpty())
            field.quoted = quoteIdentifier(field.name);
        sql += QLatin1Char(',') + field.quoted;
    }
    sql += QStringLiteral(" FROM ") + quoteIdentifier(m_table) + QStringLiteral(" WHERE rowid IN (?");
    for (int n = 1; n < m_pageRows; ++n)
        sql += QStringLiteral(",?");
    sql += QLatin1Char(')');
    if (!m_pageStatement || sql != m_pageSql) {
        m_pageStatement = std::make_unique<Statement>(m_db.handle(), sql);
        m_pageSql = sql;
    }
    Statement &st = *m_pageStatement;
    dropPage();
    if (!st.ok()) {
        m_db.setEngineError(st.prepareCode());
        m_error = m_db.lastError();
        m_pageStatement.reset();
        return false;
    }
    // Taken before the run is read: a commit in between then makes the run
    // look older than it is, never newer, and only costs a read again.
    const QByteArray stamp = m_db.commitStamp();
    const auto dataVersion = m_db.dataVersion();
    if (!dataVersion) {
        m_error = m_db.lastError();
        return false;
    }
    st.reset();
    // Rows deleted through the set, and the places past its end, look for
    // no key (a Null matches none).
    std::vector<std::pair<qint64, int>> wanted; // key, place in the run
    wanted.reserve(size_t(count));
    for (int n = 0; n < count; ++n) {
        if (m_deleted[size_t(first + n)])
            continue;
        st.bind(n + 1, m_keys[size_t(first + n)]);
        wanted.emplace_back(m_keys[size_t(first + n)], n);
    }
    std::sort(wanted.begin(), wanted.end());

    m_page.rows.assign(size_t(count), {});
    ++g_fieldReads;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const qint64 key = sqlite3_column_int64(st.get(), 0);
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(key, 0));
        if (it == wanted.end() || it->first != key)
            continue;
        std::vector<QVariant> &row = m_page.rows[size_t(it->second)];
        row.reserve(fields.size());
        for (size_t c = 0; c < fields.size(); ++c)
            row.push_back(st.typed(int(c) + 1, m_fields[size_t(fields[c])].type));
    }
    st.reset();
    if (rc != SQLITE_DONE) {
        m_db.setEngineError(rc);
        m_error = m_db.lastError();
        return false;
    }
    m_page.first = first;
    m_page.count = count;
    m_page.changes = m_db.changeCount();
    m_page.dataVersion = *dataVersion;
    // The stamp tells nothing of commits to a write-ahead log (which this
    // program never makes, but another program may switch the file to; the
    // switch itself changes the stamp, so the next run finds it).
    m_page.stamp = m_db.inWriteAheadLogMode() ? QByteArray() : stamp;
    m_pageCheckedHere = true;
    m_page.columnOf.assign(m_fields.size(), -1);
    for (size_t c = 0; c < fields.size(); ++c)
        m_page.columnOf[size_t(fields[c])] = int(c);
    return true;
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
