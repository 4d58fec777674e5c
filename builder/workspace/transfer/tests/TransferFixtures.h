#pragma once

// A small catalogue for the transfer tests: one catalogue with categories
// "Tools" (two items) and "Empty", opened as the builder's database.

#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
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

inline TransferFixture makeTransferFixture(const QString &folder)
{
    kv::test::startTest(folder);
    QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
    TransferFixture f;
    auto db = openKeyed(makeTemplate(folder));
    f.catalog = addCatalog(*db, QStringLiteral("Spring"));
    f.tools = addCategory(*db, f.catalog, QStringLiteral("Tools"));
    f.empty = addCategory(*db, f.catalog, QStringLiteral("Empty"));
    const bool ok = db->execute(
        QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails, PartNo, Price, imgoption, "
                       "imagefile, DisplayOption, Shipping, Discount, mmaudioshowplayer, mmaudioType) "
                       "VALUES (?, ?, ?, 'P-1', 12.5, 1, '', 2, 0.25, 3, -1, 'wav')"),
        {f.tools, QStringLiteral("Saw|blade\tx"), QStringLiteral("Line1\r\nLine2")});
    if (!ok || !addItem(*db, f.tools, QStringLiteral("Hammer")))
        qFatal("fixture rows");
    db.reset();
    if (!OpenMainDatabase(kv::test::state(), false))
        qFatal("fixture open");
    return f;
}

// Records what the explorer was asked to do.
class RecordingExplorer final : public ExplorerView
{
public:
    RecordingExplorer() { kv::test::state().explorer = this; }
    ~RecordingExplorer() override { kv::test::state().explorer = nullptr; }
    void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) override
    {
        calls << QStringLiteral("RefreshExplorer(%1,%2)").arg(withPrevVal).arg(newCatOrCtg);
    }
    void Tree1_Click() override { calls << QStringLiteral("Tree1_Click"); }
    bool SelectTreeNode(const QString &) override { return false; }
    QStringList calls;
};

inline int itemCount(int categoryCode)
{
    return kv::test::state().gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ?"),
                                      {categoryCode})->toInt();
}

} // namespace kv::test
