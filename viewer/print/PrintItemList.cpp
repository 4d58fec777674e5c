/*
 * Backs the print dialog's item list. load resets the model and every piece of page state, then
 * reads all of one category's codes in ascending order. data() asks page() for names, which reads
 * them kPageRows rows at a time through the database load stored and keeps pages in an LRU cache.
 * After a failed page read no further pages are read until the next load, though pages already
 * kept still show.
 */
#include "viewer/print/PrintItemList.h"

#include "platform/text/ShownText.h"

#include <QTimer>

#include <algorithm>

namespace kv::viewer {

namespace {

Error listReadError(const db::Database &db)
{
    // The database's own last error is used when it has one; otherwise a generic engine error is
    // reported.
    return db.lastError() ? db.lastError() : Error{db::ErrEngine, QStringLiteral("The catalogue could not be read.")};
}

} // namespace

PrintItemList::PrintItemList(QObject *parent) : QAbstractListModel(parent) {}

Result<void> PrintItemList::load(db::Database &db, qint64 categoryCode, ReadFailed failed)
{
    // The reset brackets all of load, and every return path calls endResetModel, so views never
    // see half-cleared state.
    beginResetModel();
    m_db = &db;
    m_categoryCode = categoryCode;
    m_codes.clear();
    m_pages.clear();
    m_pagesRead = 0;
    m_failed = false;
    m_failedHandler = std::move(failed);
    // The codes alone come from the category's index, not from the rows.
    auto rows = db.readRows(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"),
                            {categoryCode});
    if (!rows) {
        endResetModel();
        return listReadError(db);
    }
    while (rows->next())
        m_codes.push_back(rows->integer(0));
    // A failure partway through the rows discards the codes read so far, so the list stays empty.
    if (rows->failed()) {
        m_codes.clear();
        endResetModel();
        return listReadError(db);
    }
    endResetModel();
    return {};
}

int PrintItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_codes.size());
}

QVariant PrintItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_codes.size()))
        return {};
    const int row = index.row();
    switch (role) {
    case kCodeRole:
        return m_codes[size_t(row)];
    case Qt::DisplayRole: {
        // Row 600 falls on page 600 / 256 = 2, in slot 600 - 512 = 88.
        const std::vector<QString> *names = page(row / kPageRows);
        return names ? QVariant((*names)[size_t(row % kPageRows)]) : QVariant();
    }
    default:
        return {};
    }
}

const std::vector<QString> *PrintItemList::page(int page) const
{
    // A kept page is returned before the failure check, so names already read still show after a
    // later failure.
    if (const auto *kept = m_pages.find(page))
        return kept;
    if (m_failed || !m_db)
        return nullptr;
    const size_t first = size_t(page) * kPageRows;
    // The last page is short: with 600 codes, page 2 starts at 512 and holds min(88, 256) = 88
    // names.
    const size_t count = std::min(m_codes.size() - first, size_t(kPageRows));
    const auto codes = m_codes.begin() + qsizetype(first);
    // The page's codes are a run of the category's codes in order: one
    // range of the table. A row deleted since the codes were read shows no
    // name; a row of the range that joined the category since is not one
    // of the list's.
    auto rows = m_db->readRows(QStringLiteral("SELECT Code, ItemName FROM ItemMaster "
                                              "WHERE CategoryCode = ? AND Code BETWEEN ? AND ?"),
                               {m_categoryCode, codes[0], codes[qsizetype(count) - 1]});
    std::vector<QString> names(count);
    while (rows && rows->next()) {
        // Rows come back in no requested order, so each one is placed by binary search. This
        // relies on m_codes being sorted, which the ORDER BY in load provides.
        const auto found = std::lower_bound(codes, codes + qsizetype(count), rows->integer(0));
        if (found != codes + qsizetype(count) && *found == rows->integer(0))
            names[size_t(found - codes)] = text::ShownLine(rows->text(1));
    }
    if (!rows || rows->failed()) {
        m_failed = true;
        const Error error = listReadError(*m_db);
        if (m_failedHandler)
            QTimer::singleShot(0, const_cast<PrintItemList *>(this), [this, error] { m_failedHandler(error); });
        return nullptr;
    }
    ++m_pagesRead;
    // Each page is inserted at a cost of 1.
    return m_pages.insert(page, std::move(names), 1);
}

} // namespace kv::viewer
