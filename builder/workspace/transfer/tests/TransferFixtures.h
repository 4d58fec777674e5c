/*
 * makeTransferFixture fills a fresh database through the state fixtures' helpers, closes its own
 * handle and reopens the file through OpenMainDatabase. It returns the codes of the catalogue and
 * of both categories, and itemCount then queries that open database.
 */
#pragma once

// A small catalogue for the transfer tests: one catalogue with categories
// "Tools" (two items) and "Empty", opened as the builder's database.

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

namespace kv::test {

struct TransferFixture {
    int catalog = 0;
    int tools = 0;
    int empty = 0;
};

// Opens the fixture as the builder's database of `s`.
inline TransferFixture makeTransferFixture(BuilderState &s, const QString &folder)
{
    useFolder(folder);
    // Deleting main.mdb first makes each call start from a new database rather than one an earlier
    // test changed.
    QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
    TransferFixture f;
    auto db = openKeyed(makeTemplate(folder));
    f.catalog = addCatalog(*db, QStringLiteral("Spring"));
    f.tools = addCategory(*db, f.catalog, QStringLiteral("Tools"));
    f.empty = addCategory(*db, f.catalog, QStringLiteral("Empty"));
    // The first item's name holds both delimiters and its details hold a CRLF, so exports must
    // escape them; the other columns get fixed values that the export tests compare byte for byte.
    const bool ok = db->execute(
        QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails, PartNo, Price, imgoption, "
                       "imagefile, DisplayOption, Shipping, Discount, mmaudioshowplayer, mmaudioType) "
                       "VALUES (?, ?, ?, 'P-1', 12.5, 1, '', 2, 0.25, 3, -1, 'wav')"),
        {f.tools, QStringLiteral("Saw|blade\tx"), QStringLiteral("Line1\r\nLine2")});
    if (!ok || !addItem(*db, f.tools, QStringLiteral("Hammer")))
        qFatal("fixture rows");
    // The fixture's handle is closed before OpenMainDatabase opens the same file for the builder.
    db.reset();
    if (!OpenMainDatabase(s.catalogue, false))
        qFatal("fixture open");
    return f;
}

inline int itemCount(const BuilderState &s, int categoryCode)
{
    // Needs the database that makeTransferFixture opened; a count query always returns one row.
    return s.catalogue.gDB
        ->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"), {categoryCode})
        ->toInt();
}

} // namespace kv::test
