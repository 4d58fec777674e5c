#pragma once

// The print dialog's list of the open category's items, for "Selected
// Items": the codes, in the order a print takes the items (by code), are
// read when the list is loaded; the names are read a page of rows at a time
// (one statement a page) when a view first shows a row of that page, and
// only a few pages are kept. A category of 100,000 items costs its codes
// and the pages its view shows, not 100,000 names.
//
// A page that cannot be read shows no names, and nothing more is read: the
// host hears of the first failure once, from the event loop (a view reads
// rows while it paints, where no message box may open).

#include "platform/LruCache.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <vector>

namespace kv::viewer {

class PrintItemList final : public QAbstractListModel
{
public:
    // The role that gives a row's item code.
    static constexpr int kCodeRole = Qt::UserRole;
    // The rows a page of names holds, and the most pages kept.
    static constexpr int kPageRows = 256;
    static constexpr int kKeptPages = 16;

    using ReadFailed = std::function<void(const Error &error)>;

    explicit PrintItemList(QObject *parent = nullptr);

    // Reads the codes of the items of `categoryCode` through `db`, which
    // must outlive the list's reading (the names are read through it
    // later); a failed read is the error and leaves the list empty.
    // `failed` hears of a page of names that could not be read.
    Result<void> load(db::Database &db, qint64 categoryCode, ReadFailed failed = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    qint64 codeAt(int row) const { return m_codes[size_t(row)]; }
    // How many pages of names have been read since the list was loaded.
    int pagesRead() const { return m_pagesRead; }
    bool hasFailed() const { return m_failed; }

private:
    // The names of page `page`, read when not kept; null when the list's
    // reading has failed.
    const std::vector<QString> *page(int page) const;

    db::Database *m_db = nullptr;
    qint64 m_categoryCode = 0;
    std::vector<qint64> m_codes;
    ReadFailed m_failedHandler;
    // Reading a page is a cache fill, not a change of the model, so the
    // const data() may do it.
    mutable LruCache<int, std::vector<QString>> m_pages{kKeptPages, kKeptPages};
    mutable int m_pagesRead = 0;
    mutable bool m_failed = false;
};

} // namespace kv::viewer
