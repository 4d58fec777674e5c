#include "catalogue-db/testsupport/Pictures.h"
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "catalogue-db/ItemListModel.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestExplorerWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;

    kv::db::Database &db() { return *m_state->catalogue.gDB; }
    static QString cat(int code) { return QStringLiteral("'Cat-%1'").arg(code); }
    static QString ctg(int code) { return QStringLiteral("'Ctg-%1'").arg(code); }
    // `count` items "Seed <n>" in the category, in one statement.
    bool addSeeds(int category, int count)
    {
        kv::db::Transaction tx(db());
        return db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                           "INSERT INTO ItemMaster (CategoryCode, ItemName) "
                                           "SELECT ?, 'Seed ' || i FROM n"),
                            {count, category})
               && tx.commit();
    }
    // A catalogue with a category "Seeds" of `count` items; its code, or 0
    // when a row could not be written.
    int seedsCategory(int count)
    {
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int seeds = kv::test::addCategory(db(), garden, QStringLiteral("Seeds"));
        if (seeds == 0 || !addSeeds(seeds, count))
            return 0;
        m_state->catalogue.rsCategory->requery();
        return seeds;
    }
    // The explorer shown as the active window, the category's node clicked.
    static bool showCategory(frmExplorer &explorer, int category)
    {
        explorer.resize(600, 400);
        explorer.show();
        QApplication::setActiveWindow(&explorer);
        if (!QTest::qWaitForWindowActive(&explorer) || !explorer.SelectTreeNode(ctg(category)))
            return false;
        explorer.Tree1_Click();
        return true;
    }

private slots:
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

    void emptyDatabase()
    {
        frmExplorer explorer(*m_state);
        QCOMPARE(explorer.treeNodeCount(), 0);
        QCOMPARE(explorer.selectedTreeKey(), QString());
        explorer.Tree1_Click(); // nothing to list, nothing changes
        QCOMPARE(explorer.listEntryCount(), 0);
        QCOMPARE(m_state->explorerLink.explorer, &explorer);
    }

    // The window only records the drop and hands it to the rules the main
    // window installs; without them a drop does nothing.
    void dropsGoThroughTheInstalledRules()
    {
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int seeds = kv::test::addCategory(db(), garden, QStringLiteral("Seeds"));
        frmExplorer explorer(*m_state);
        QCOMPARE(explorer.Tree1_OLEDragDrop(ctg(seeds), false), Qt::IgnoreAction);

        QList<kv::TreeDrop> planned;
        QList<kv::TreeDrop> dropped;
        ExplorerDrops drops;
        drops.planTreeDrop = [&planned](const kv::TreeDrop &drop) {
            planned << drop;
            return ExplorerDrops::NodeChanges{};
        };
        drops.dropOnTree = [&dropped](const kv::TreeDrop &drop) {
            dropped << drop;
            return ExplorerDrops::Outcome{Qt::CopyAction, false};
        };
        explorer.setDrops(drops);
        QCOMPARE(explorer.Tree1_OLEDragDrop(ctg(seeds), true), Qt::CopyAction);
        QCOMPARE(planned.size(), 1);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped[0].targetKey, ctg(seeds));
        QCOMPARE(dropped[0].targetParentKey, cat(garden));
        QVERIFY(dropped[0].ctrl);
        QVERIFY(dropped[0].from == kv::DragFrom::Nothing); // nothing was pressed first

        // A key with no node under the drop reaches no rule.
        QCOMPARE(explorer.Tree1_OLEDragDrop(ctg(seeds + 100), false), Qt::IgnoreAction);
        QCOMPARE(dropped.size(), 1);
    }

    void rebuildKeepsTheSameRecord()
    {
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int kitchen = kv::test::addCatalog(db(), QStringLiteral("Kitchen"));
        const int seeds = kv::test::addCategory(db(), garden, QStringLiteral("Seeds"));
        const int pans = kv::test::addCategory(db(), kitchen, QStringLiteral("Pans"));
        kv::test::addItem(db(), pans, QStringLiteral("Wok"));
        frmExplorer explorer(*m_state);
        QCOMPARE(explorer.selectedTreeKey(), cat(kitchen)); // the newest catalogue, list not filled
        QCOMPARE(explorer.listEntryCount(), 0);

        QVERIFY(explorer.SelectTreeNode(ctg(pans)));
        explorer.Tree1_Click();
        QCOMPARE(explorer.listEntryText(0), QStringLiteral("Wok"));
        QCOMPARE(m_state->selection.gCatalogCode, kitchen);
        QCOMPARE(m_state->selection.gCategoryCode, pans);
        QVERIFY(m_state->explorerLink.commandStates.states().category);
        QVERIFY(!m_state->explorerLink.commandStates.states().item);

        // A category before it goes: the same record is selected again, not the same position.
        QVERIFY(db().execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {seeds}));
        explorer.RefreshExplorer(true, false);
        QCOMPARE(explorer.selectedTreeKey(), ctg(pans));
        QCOMPARE(explorer.listEntryCount(), 1);

        // The selected record goes and the position lies beyond the end: the last node.
        QVERIFY(db().execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {pans}));
        explorer.RefreshExplorer(true, false);
        QCOMPARE(explorer.treeNodeCount(), 2);
        QCOMPARE(explorer.selectedTreeKey(), cat(kitchen));
        QCOMPARE(explorer.listEntryCount(), 0); // the kitchen has no categories left
    }

    void newCategoryIsSelected()
    {
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        kv::test::addCatalog(db(), QStringLiteral("Kitchen"));
        frmExplorer explorer(*m_state);
        const int tools = kv::test::addCategory(db(), garden, QStringLiteral("Tools"));
        explorer.RefreshExplorer(false, true);
        QCOMPARE(explorer.selectedTreeKey(), ctg(tools));
        QCOMPARE(explorer.selectedTreeParentKey(), cat(garden));
    }

    void keyboardSelectionInListCountsAsClick_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("row"); // the entry selected afterwards

        QTest::newRow("focus alone selects the first") << QList<int>{} << 0;
        QTest::newRow("home") << QList<int>{Qt::Key_Home} << 0;
        QTest::newRow("home, right") << QList<int>{Qt::Key_Home, Qt::Key_Right} << 1;
        QTest::newRow("end") << QList<int>{Qt::Key_End} << 2;
    }
    void keyboardSelectionInListCountsAsClick()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, row);
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int tools = kv::test::addCategory(db(), garden, QStringLiteral("Tools"));
        const QList<int> items = {kv::test::addItem(db(), tools, QStringLiteral("Spade")),
                                  kv::test::addItem(db(), tools, QStringLiteral("Rake")),
                                  kv::test::addItem(db(), tools, QStringLiteral("Hoe"))};
        frmExplorer explorer(*m_state);
        explorer.resize(600, 400);
        explorer.show();
        QApplication::setActiveWindow(&explorer);
        QVERIFY(QTest::qWaitForWindowActive(&explorer));
        QVERIFY(explorer.SelectTreeNode(ctg(tools)));
        explorer.Tree1_Click();
        QCOMPARE(explorer.listEntryCount(), 3);
        QCoreApplication::processEvents(); // the list lays its entries out
        m_state->selection.gItemCode = 0;
        explorer.focusList();
        for (int key : keys)
            QTest::keyClick(explorer.list(), Qt::Key(key));

        QCOMPARE(explorer.selectedListKey(), QStringLiteral("'Itm-%1'").arg(items[row]));
        QCOMPARE(m_state->selection.gItemCode, items[row]);
        QVERIFY(m_state->explorerLink.commandStates.states().item);

        // After a deletion the first entry is only marked: no codes, no states.
        explorer.Tree1_Click();
        m_state->selection.gItemCode = 0;
        kv::SetItmCommands(m_state->explorerLink, m_state->clipboard, false);
        explorer.selectFirstListEntry();
        QCOMPARE(explorer.selectedListKey(), QStringLiteral("'Itm-%1'").arg(items[0]));
        QCOMPARE(m_state->selection.gItemCode, 0);
        QVERIFY(!m_state->explorerLink.commandStates.states().item);
    }

    void entriesHaveRoomForTwoLines_data()
    {
        QTest::addColumn<int>("thumbsize");
        QTest::addColumn<int>("side");
        QTest::newRow("32") << 0 << 32;
        QTest::newRow("64") << 1 << 64;
        QTest::newRow("200") << 3 << 200;
    }
    void entriesHaveRoomForTwoLines()
    {
        QFETCH(int, thumbsize);
        QFETCH(int, side);
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int tools = kv::test::addCategory(db(), garden, QStringLiteral("Tools"));
        QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET thumbsize = ? WHERE Code = ?"), {thumbsize, tools}));
        kv::test::addItem(db(), tools, QStringLiteral("Hoe"));
        kv::test::addItem(db(), tools, QStringLiteral("Very long garden hose with brass fittings"));
        frmExplorer explorer(*m_state);
        explorer.resize(900, 600);
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        QVERIFY(explorer.SelectTreeNode(ctg(tools)));
        explorer.Tree1_Click();
        QCoreApplication::processEvents();
        // The view sizes every entry like the first one; a short first name
        // must not leave the later, longer ones a single short line.
        const QFontMetrics metrics(explorer.list()->font());
        const QRect cell = explorer.list()->visualRect(explorer.list()->model()->index(1, 0));
        QVERIFY2(cell.height() >= side + 2 * metrics.lineSpacing(), qPrintable(QString::number(cell.height())));
        QVERIFY(cell.width() >= std::max(side, metrics.horizontalAdvance(QStringLiteral("Very long "))));
    }

    void largeCategoryFillsCompletelyInListOrder()
    {
        // More items than two pages of the list, sorted by name, which runs
        // against the codes: the later pages follow on from the name index.
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int seeds = kv::test::addCategory(db(), garden, QStringLiteral("Seeds"));
        QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET sortby = 1 WHERE Code = ?"), {seeds}));
        const int count = 1100;
        QStringList expected(count);
        {
            kv::db::Transaction tx(db());
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("Seed %1").arg(count - i, 4, 10, QLatin1Char('0'));
                expected[count - 1 - i] = QStringLiteral("'Itm-%1'").arg(kv::test::addItem(db(), seeds, name));
            }
            QVERIFY(tx.commit());
        }
        m_state->catalogue.rsCategory->requery();
        frmExplorer explorer(*m_state);
        QVERIFY(explorer.SelectTreeNode(ctg(seeds)));
        explorer.Tree1_Click();
        QCOMPARE(explorer.listEntryCount(), count);
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << explorer.listEntryKey(i);
        QCOMPARE(keys, expected);
        QCOMPARE(explorer.listEntryText(0), QStringLiteral("Seed 0001"));
        QVERIFY(m_state->catalogue.rsSpare);
    }

    void scrollingKeepsSelectionAndShowsThumbnailsOnSight()
    {
        // Thumbnails are composed as rows come into view, and the list's later
        // pages arrive while the window is idle; neither loses the selected
        // entry, its codes or the order, nor does scrolling away and back.
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int bulbs = kv::test::addCategory(db(), garden, QStringLiteral("Bulbs"));
        const int count = 1300;
        QStringList expected;
        {
            kv::db::Transaction tx(db());
            const QByteArray red = kv::test::jpegOf(QSize(40, 40), Qt::red);
            for (int i = 0; i < count; ++i) {
                const int code = kv::test::addItem(db(), bulbs, QStringLiteral("Bulb %1").arg(i));
                expected << QStringLiteral("'Itm-%1'").arg(code);
                // Every other item has a thumbnail; the rest show the no-item picture.
                if (i % 2 == 0)
                    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code = ?"), {red, code}));
            }
            QVERIFY(tx.commit());
        }
        m_state->catalogue.rsCategory->requery();
        frmExplorer explorer(*m_state);
        explorer.resize(600, 400);
        explorer.show();
        QVERIFY(explorer.SelectTreeNode(ctg(bulbs)));
        explorer.Tree1_Click();
        QListView *list = explorer.list();
        QCOMPARE(list->model()->rowCount(), kv::itemlist::ItemListModel::pageSize());

        const QModelIndex chosen = list->model()->index(301, 0);
        list->selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(explorer.selectedListKey(), expected[301]);
        const int chosenCode = m_state->selection.gItemCode;
        QCOMPARE(QStringLiteral("'Itm-%1'").arg(chosenCode), expected[301]);
        QTRY_COMPARE(list->model()->rowCount(), count);
        QCOMPARE(list->selectionModel()->selectedIndexes(), QModelIndexList{chosen});

        const auto centreColour = [list](int row) {
            const QIcon icon = list->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
            const QImage image = icon.pixmap(list->iconSize()).toImage();
            // No picture at all (the no-item picture may be missing here) is no colour.
            return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
        };
        for (const int row : {count - 1, 0, 200, count - 1, 0}) {
            list->scrollTo(list->model()->index(row, 0));
            list->viewport()->grab();
            const QColor withThumb = centreColour(row - row % 2);
            QVERIFY2(withThumb.red() > 200 && withThumb.green() < 60, qPrintable(withThumb.name()));
            QVERIFY(centreColour(row - row % 2 + 1) != withThumb);
            QCOMPARE(list->selectionModel()->selectedIndexes(), QModelIndexList{chosen});
            QCOMPARE(explorer.selectedListKey(), expected[301]);
            QCOMPARE(m_state->selection.gItemCode, chosenCode);
        }
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << explorer.listEntryKey(i);
        QCOMPARE(keys, expected);
    }

    // Straight after a long category opens only its first page is read; a
    // jump to the end still lands on its last item, not on the last one
    // read so far.
    void jumpToTheEndReachesTheLastItem()
    {
        const int count = 100000;
        const int seeds = seedsCategory(count);
        QVERIFY(seeds);
        auto last = db().openRecordset(QStringLiteral("SELECT MAX(Code) AS last FROM ItemMaster WHERE CategoryCode = ?"),
                                       {seeds});
        QVERIFY(last);
        const int lastCode = last->value(QStringLiteral("last")).toInt();
        frmExplorer explorer(*m_state);
        explorer.resize(600, 400);
        explorer.show();
        QApplication::setActiveWindow(&explorer);
        QVERIFY(QTest::qWaitForWindowActive(&explorer));
        QListView *list = explorer.list();

        struct Jump {
            const char *name;
            std::function<void()> jump;
            bool selects; // a key moves the selection; the scroll bar only scrolls
        };
        const Jump jumps[] = {
            {"End", [list] { QTest::keyClick(list, Qt::Key_End); }, true},
            {"Ctrl+End", [list] { QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier); }, true},
            {"Shift+End", [list] { QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier); }, true},
            {"scroll bar's Bottom", [list] { list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum); },
             false},
        };
        for (const Jump &jump : jumps) {
            QVERIFY(explorer.SelectTreeNode(ctg(seeds)));
            explorer.Tree1_Click(); // the list starts again from its first page
            list->doItemsLayout();
            explorer.focusList();
            QVERIFY2(list->model()->rowCount() < count, jump.name);
            jump.jump();

            QVERIFY2(list->model()->rowCount() == count, jump.name);
            const QModelIndex lastEntry = list->model()->index(count - 1, 0);
            QCOMPARE(explorer.listEntryKey(count - 1), QStringLiteral("'Itm-%1'").arg(lastCode));
            QVERIFY2(list->viewport()->rect().intersects(list->visualRect(lastEntry)), jump.name);
            if (jump.selects) {
                QVERIFY2(list->currentIndex() == lastEntry,
                         qPrintable(QStringLiteral("%1: row %2").arg(QLatin1String(jump.name)).arg(list->currentIndex().row())));
                QCOMPARE(explorer.selectedListKey(), QStringLiteral("'Itm-%1'").arg(lastCode));
                QCOMPARE(m_state->selection.gItemCode, lastCode);
            }
        }
    }

    // A catalogue damaged while a long category is open: the first read
    // that fails gives one message, whether it is a page of the list
    // (scrolled past the entries read) or the names and pictures of
    // entries already listed (scrolled within them), and the list has
    // stopped reading by the time it shows, so the view asking for more
    // while the box is up (a message box runs its own event loop) reads
    // nothing. An entry whose name and picture could not be read shows
    // neither, rather than a nameless item with the no-item picture.
    void damagedFileUnderALongListGivesOneMessage_data()
    {
        QTest::addColumn<bool>("listedFirst"); // every entry listed before the damage
        QTest::newRow("scrolled past the entries read") << false;
        QTest::newRow("scrolled within the entries listed") << true;
    }
    void damagedFileUnderALongListGivesOneMessage()
    {
        QFETCH(bool, listedFirst);
        const int count = 3000;
        const int seeds = seedsCategory(count);
        QVERIFY(seeds);
        frmExplorer explorer(*m_state);
        QVERIFY(showCategory(explorer, seeds));
        QListView *list = explorer.list();
        auto *model = dynamic_cast<kv::itemlist::ItemListModel *>(list->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), kv::itemlist::ItemListModel::pageSize());
        if (listedFirst) {
            QTRY_VERIFY(!model->isPartial());
            QCOMPARE(model->rowCount(), count);
        }
        // The first screen's names and pictures are read.
        list->viewport()->grab();
        QCOMPARE(explorer.listEntryText(0), QStringLiteral("Seed 1"));

        QVERIFY(QFile::resize(db().path(), 8192));
        bool pagingWhileShown = false;
        m_ui->whileShown = [&](const kv::test::ScriptedUi::Shown &) {
            pagingWhileShown = pagingWhileShown || model->canFetchMore({});
            list->scrollToBottom();
            while (model->canFetchMore({}) && m_ui->messages.size() < 10)
                model->fetchMore({});
            list->viewport()->grab();
            QCoreApplication::processEvents();
        };
        list->scrollToBottom();
        list->viewport()->grab();
        QTRY_VERIFY(model->hasFailed());
        QCoreApplication::processEvents();
        // Scrolling on reads nothing and says nothing more.
        list->scrollTo(model->index(model->rowCount() / 2, 0));
        list->viewport()->grab();
        QCoreApplication::processEvents();
        m_ui->whileShown = nullptr;
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages[0].text));
        QVERIFY(!pagingWhileShown);
        QVERIFY(!model->isPartial());
        QCOMPARE(model->rowCount(), listedFirst ? count : kv::itemlist::ItemListModel::pageSize());
        const QModelIndex last = model->index(model->rowCount() - 1, 0);
        QVERIFY(!last.data(Qt::DisplayRole).isValid());
        QVERIFY(!last.data(Qt::DecorationRole).isValid());
        QCOMPARE(explorer.listEntryText(0), QStringLiteral("Seed 1"));
    }

    // A message dismissed from the keyboard: the box takes the key's press
    // and closes, and the release reaches the tree, which has the focus
    // again. Only a key whose press the tree had moves the list on its
    // release; otherwise every Enter on the message of a damaged file would
    // read the category again and bring the next message.
    void keyUpAfterAMessageReadsNothingAgain_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("pressedOnTree");
        QTest::addColumn<int>("messages");

        QTest::newRow("Return, pressed in the box") << int(Qt::Key_Return) << false << 1;
        QTest::newRow("keypad Enter, pressed in the box") << int(Qt::Key_Enter) << false << 1;
        QTest::newRow("Down, pressed in the box") << int(Qt::Key_Down) << false << 1;
        // Each key up of a key pressed on the tree reads the node again, and
        // fails again: one message each, up to the three the test sends.
        QTest::newRow("Down, pressed on the tree") << int(Qt::Key_Down) << true << 3;
    }
    void keyUpAfterAMessageReadsNothingAgain()
    {
        QFETCH(int, key);
        QFETCH(bool, pressedOnTree);
        QFETCH(int, messages);
        const int seeds = seedsCategory(300);
        QVERIFY(seeds);
        frmExplorer explorer(*m_state);
        QVERIFY(showCategory(explorer, seeds));
        QTreeWidget *tree = explorer.tree();
        tree->setFocus();
        QCOMPARE(explorer.listEntryCount(), 300);

        QVERIFY(QFile::resize(db().path(), 8192));
        // The user answers each message with the key; what the box does
        // not take arrives at the tree once the box has gone.
        m_ui->whileShown = [&](const kv::test::ScriptedUi::Shown &) {
            if (m_ui->messages.size() >= 3)
                return;
            if (pressedOnTree)
                QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        };
        explorer.Tree1_Click(); // the category clicked again
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        m_ui->whileShown = nullptr;
        QCOMPARE(m_ui->messages.size(), messages);
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages[0].text));
        QCOMPARE(explorer.selectedTreeKey(), ctg(seeds));
    }

    void catalogueListsItsCategories()
    {
        const int garden = kv::test::addCatalog(db(), QStringLiteral("Garden"));
        const int b = kv::test::addCategory(db(), garden, QStringLiteral("Bulbs"));
        const int a = kv::test::addCategory(db(), garden, QStringLiteral("Annuals"));
        frmExplorer explorer(*m_state);
        explorer.Tree1_Click();
        QCOMPARE(explorer.listEntryCount(), 2);
        QCOMPARE(explorer.listEntryKey(0), ctg(b));
        QCOMPARE(explorer.listEntryKey(1), ctg(a));
        QCOMPARE(m_state->selection.gCatalogCode, garden);
        QVERIFY(m_state->explorerLink.commandStates.states().catalog);
        QVERIFY(!m_state->explorerLink.commandStates.states().cutCopy);
    }
};

QTEST_MAIN(TestExplorerWindow)
#include "tst_explorerwindow.moc"
