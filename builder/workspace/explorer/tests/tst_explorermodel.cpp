/*
 * Checks the explorer's window-free logic, each test on a freshly opened database: which tree node
 * a refresh selects, the order in which nodes are read, the categories a catalogue lists, how a
 * category's items get labels and thumbnails, and which settings apply when the selected category
 * has no record. The selection cases run on trees built in memory; the rest write rows with the
 * fixture helpers and read them back through the builder state's recordsets.
 */
#include "catalogue-db/testsupport/Pictures.h"
#include "builder/state/BuilderState.h"
#include "builder/state/ExplorerLink.h"
#include "builder/workspace/explorer/ExplorerModel.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv::explorerfill;
using kv::MakeKey;
using kv::NodeKind;

using kv::test::jpegOf;

namespace {

// Builds catalogue nodes 'Cat-10', 'Cat-20' and so on first, then categories 1 to n, all under the
// first catalogue. With 2 catalogues and 3 categories the indexes are 0 Cat-10, 1 Cat-20, 2 Ctg-1,
// 3 Ctg-2 and 4 Ctg-3, which the rows of selection name.
TreeContents syntheticTree(int catalogs, int categories)
{
    TreeContents tree;
    for (int i = 1; i <= catalogs; ++i)
        tree.nodes.push_back({MakeKey(NodeKind::Catalog, i * 10), QString(), {}});
    for (int i = 1; i <= categories; ++i)
        tree.nodes.push_back({MakeKey(NodeKind::Category, i), QString(), MakeKey(NodeKind::Catalog, 10)});
    // The rows that expect the last catalogue get catalogs - 1 as the index, 1 for two catalogues.
    tree.catalogCount = catalogs;
    return tree;
}

} // namespace

class TestExplorerModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;

    kv::db::Database &db() { return *m_state->catalogue.gDB; }

private slots:
    // Runs before each test function, so no rows carry over from one test to the next.
    void init()
    {
        m_ui = std::make_unique<kv::test::ScriptedUi>();
        m_state = std::make_unique<kv::BuilderState>();
        QVERIFY(kv::test::openFreshMainDatabase(*m_state, m_dir.path()));
    }
    void cleanup()
    {
        m_state.reset();
        m_ui.reset();
    }

    void selection_data()
    {
        QTest::addColumn<int>("catalogs");
        QTest::addColumn<int>("categories");
        QTest::addColumn<QString>("previousKey");
        QTest::addColumn<int>("previousIndex");
        QTest::addColumn<bool>("newCatOrCtg");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("refill");
        // An index of -1 selects nothing; refill is true in exactly the rows that pass a previous
        // key.
        QTest::newRow("empty tree") << 0 << 0 << "" << -1 << false << -1 << false;
        QTest::newRow("last catalogue") << 2 << 3 << "" << -1 << false << 1 << false;
        QTest::newRow("newest category") << 2 << 3 << "" << -1 << true << 4 << false;
        QTest::newRow("new, no categories: last catalogue") << 2 << 0 << "" << -1 << true << 1 << false;
        // 'Ctg-1' was at 4 but now sits at 2, so the key wins over the old position.
        QTest::newRow("same record at another position") << 2 << 3 << "'Ctg-1'" << 4 << false << 2 << true;
        // 'Ctg-9' is absent, so the old index 3 is kept.
        QTest::newRow("record gone: same position") << 2 << 3 << "'Ctg-9'" << 3 << false << 3 << true;
        // With only 3 nodes, the old index 6 falls back to the last node, 2.
        QTest::newRow("record gone, position beyond the end: last node") << 2 << 1 << "'Ctg-9'" << 6 << false << 2
                                                                         << true;
        // A previous key that still exists is chosen even when newCatOrCtg would pick the newest
        // node (4 here).
        QTest::newRow("keep wins over new") << 2 << 3 << "'Cat-10'" << 0 << true << 0 << true;
    }
    void selection()
    {
        QFETCH(int, catalogs);
        QFETCH(int, categories);
        QFETCH(QString, previousKey);
        QFETCH(int, previousIndex);
        QFETCH(bool, newCatOrCtg);
        const auto chosen = ChooseTreeSelection(syntheticTree(catalogs, categories), previousKey, previousIndex,
                                                newCatOrCtg);
        QTEST(chosen.index, "index");
        QTEST(chosen.refillList, "refill");
    }

    // Catalogues come first in code order, the nameless one with a null text. Categories follow in
    // code order, not by name or by catalogue: Blue, Apples, Black.
    void treeNodeOrder()
    {
        const int a = kv::test::addCatalog(db(), QStringLiteral("Autumn"));
        const int b = kv::test::addCatalog(db(), QStringLiteral("Berries"));
        const int x = kv::test::addCategory(db(), b, QStringLiteral("Blue"));
        const int y = kv::test::addCategory(db(), a, QStringLiteral("Apples"));
        const int z = kv::test::addCategory(db(), b, QStringLiteral("Black"));
        // A catalogue without a name and a category whose catalogue is gone.
        QVERIFY(db().execute(QStringLiteral("INSERT INTO CatalogMaster (catalogname) VALUES (NULL)")));
        const int unnamed = int(db().lastInsertRowId());
        // With foreign keys off, a category can point at the missing catalogue 999. It is counted
        // in orphanCount and left out of the nodes.
        QVERIFY(db().execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
        QVERIFY(db().execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (999, 'Lost')")));

        auto &s = *m_state;
        const auto tree = ReadTreeNodes(*s.catalogue.rsCatalog, *s.catalogue.rsCategory);
        QCOMPARE(tree.catalogCount, 3);
        QCOMPARE(tree.orphanCount, 1);
        QStringList keys, texts, parents;
        for (const auto &n : tree.nodes) {
            keys << n.key;
            texts << n.text;
            parents << n.parentKey;
        }
        QCOMPARE(keys, QStringList({MakeKey(NodeKind::Catalog, a), MakeKey(NodeKind::Catalog, b),
                                    MakeKey(NodeKind::Catalog, unnamed), MakeKey(NodeKind::Category, x),
                                    MakeKey(NodeKind::Category, y), MakeKey(NodeKind::Category, z)}));
        QCOMPARE(texts, QStringList({QStringLiteral("Autumn"), QStringLiteral("Berries"), QString(), QStringLiteral("Blue"),
                                     QStringLiteral("Apples"), QStringLiteral("Black")}));
        QCOMPARE(parents, QStringList({QString(), QString(), QString(), MakeKey(NodeKind::Catalog, b), MakeKey(NodeKind::Catalog, a),
                                       MakeKey(NodeKind::Catalog, b)}));
    }

    // Only this catalogue's categories are listed, in code order; Pans belongs to the other
    // catalogue.
    void catalogueList()
    {
        const int cat = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int other = kv::test::addCatalog(db(), QStringLiteral("Kitchen"));
        const int first = kv::test::addCategory(db(), cat, QStringLiteral("Seeds"));
        kv::test::addCategory(db(), other, QStringLiteral("Pans"));
        const int second = kv::test::addCategory(db(), cat, QStringLiteral("Tools"));
        const auto entries = ReadCatalogList(m_state->catalogue, cat);
        QCOMPARE(int(entries.size()), 2);
        QCOMPARE(entries[0].key, MakeKey(NodeKind::Category, first));
        QCOMPARE(entries[0].text, QStringLiteral("Seeds"));
        QCOMPARE(entries[1].key, MakeKey(NodeKind::Category, second));
        // The read leaves the spare recordset set in the catalogue state.
        QVERIFY(m_state->catalogue.rsSpare);
        // An unknown catalogue code gives an empty list.
        QVERIFY(ReadCatalogList(m_state->catalogue, 12345).empty());
    }

    void categoryList()
    {
        const int cat = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int ctg = kv::test::addCategory(db(), cat, QStringLiteral("Tools"));
        // The item numbers C-3, A-1 and B-2 run against the codes, so sorting by number gives
        // rake, hoe, spade.
        const int spade = kv::test::addItem(db(), ctg, QStringLiteral("Spade"), 9.5, QStringLiteral("C-3"));
        const int rake = kv::test::addItem(db(), ctg, QStringLiteral("Rake"), 4, QStringLiteral("A-1"));
        const int hoe = kv::test::addItem(db(), ctg, QStringLiteral("Hoe"), 7, QStringLiteral("B-2"));
        kv::test::addItem(db(), kv::test::addCategory(db(), cat, QStringLiteral("Other")), QStringLiteral("Pot"));
        // Sorted by item number, file-name labels, 200-pixel icons; only the
        // second entry (the hoe) has a thumbnail, a landscape one.
        QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET thumbsize = 3, sortby = 2, display = 1 WHERE Code = ?"),
                             {ctg}));
        QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ?, Thumb = ? WHERE Code = ?"),
                             {QStringLiteral("/pics/hoe.jpg"), jpegOf({256, 128}, Qt::red), hoe}));
        QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imagefile = '[No Image]' WHERE Code = ?"), {rake}));

        auto &s = *m_state;
        s.catalogue.rsCategory->requery();
        s.selection.gCategoryCode = ctg;
        // Size 3 gives 200 by 200. The call writes this into the shared image state and also
        // returns the settings.
        const auto settings = GetCategorySettings(m_state->catalogue, m_state->selection, m_state->images);
        QCOMPARE(s.images.gThumbWidth, 200);
        QCOMPARE(s.images.gThumbHeight, 200);

        // The white passed here fills the part of each icon that the scaled thumbnail leaves.
        auto opened = ItemListFill::open(db(), ctg, settings, QImage(), Qt::white);
        QVERIFY(opened);
        ItemListFill &fill = opened.value();
        QCOMPARE(fill.count(), 3);
        std::vector<ListEntry> entries;
        ListEntry e;
        // next fills e and returns whether it read an entry; false ends the loop, and an error
        // fails the test with its description.
        for (;;) {
            const auto more = fill.next(e);
            QVERIFY2(more, qPrintable(more.error().description));
            if (!more.value())
                break;
            entries.push_back(e);
        }
        QCOMPARE(int(entries.size()), 3);
        QCOMPARE(entries[0].key, MakeKey(NodeKind::Item, rake));
        QCOMPARE(entries[1].key, MakeKey(NodeKind::Item, hoe));
        QCOMPARE(entries[2].key, MakeKey(NodeKind::Item, spade));
        // With file-name labels, '[No Image]' is shown as stored, /pics/hoe.jpg loses its folder,
        // and the spade, which has no file, gets an empty text.
        QCOMPARE(entries[0].text, QStringLiteral("[No Image]"));
        QCOMPARE(entries[1].text, QStringLiteral("hoe.jpg"));
        QCOMPARE(entries[2].text, QString());
        QVERIFY(entries[0].icon.isNull());
        QVERIFY(entries[2].icon.isNull());
        const QImage icon = entries[1].icon;
        // The 256 by 128 thumbnail keeps its shape at 200 by 100 and is drawn at the top of the
        // square icon; entries without a thumbnail get a null icon.
        QCOMPARE(icon.size(), QSize(200, 200));
        // Drawn 200 x 100 at the top, the background below.
        QVERIFY(qRed(icon.pixel(100, 50)) > 200 && qGreen(icon.pixel(100, 50)) < 60);
        QCOMPARE(icon.pixelColor(100, 150), QColor(Qt::white));

        QVERIFY(fill.release());
    }

    void missingCategoryKeepsSize()
    {
        // The recordset stands on another category whose settings must not leak in.
        const int ctg = kv::test::addCategory(db(), kv::test::addCatalog(db(), QStringLiteral("C")), QStringLiteral("G"));
        QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET thumbsize = 3, sortby = 1 WHERE Code = ?"), {ctg}));
        auto &s = *m_state;
        s.catalogue.rsCategory->requery();
        s.catalogue.rsCategory->moveFirst();
        s.images.gThumbWidth = s.images.gThumbHeight = 128;
        // ctg + 1 names no category, while the recordset stands on ctg with size 3 and sort 1.
        // None of ctg's settings may be taken.
        s.selection.gCategoryCode = ctg + 1;
        const auto settings = GetCategorySettings(m_state->catalogue, m_state->selection, m_state->images);
        // The size keeps its current 128, and the sort and label fall back to Code and Item Name.
        QCOMPARE(settings.thumbSize, 128);
        QCOMPARE(settings.sortField, QStringLiteral("Code"));
        QCOMPARE(settings.itemLabel, QStringLiteral("Item Name"));
    }
};

// Runs the tests under a core application, with no GUI application.
QTEST_GUILESS_MAIN(TestExplorerModel)
#include "tst_explorermodel.moc"
