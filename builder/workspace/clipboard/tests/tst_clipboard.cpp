/*
 * Tests Copy, Cut, Paste, Delete and drops on the tree and list against a fresh main database that
 * init seeds with two catalogues, three categories, three items and three option-set links. Each
 * test fills the clipboard either directly through setClip or through CopyCommand/CutCommand, then
 * runs a command on an ExplorerSelection built by treeAt or listAt. It then checks row counts by
 * SQL, the clipboard and selection fields, what the scripted UI recorded, the command states the
 * listener collected, and the explorer calls RecordingExplorer logged. cleanup fails a test that
 * left a scripted answer unused or the busy depth above zero.
 */
#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/state/CommandStates.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QTest>

using namespace kv;
using namespace kv::clipboard;
using ui::Answer;
using ui::Icon;

namespace {

// Records what the clipboard asks of the explorer.
class RecordingExplorer final : public ExplorerView
{
public:
    // The flags are logged as 0 or 1, so the expected strings such as "Refresh(1,0)" compare
    // exactly.
    void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) override
    {
        calls << QStringLiteral("Refresh(%1,%2)").arg(int(withPrevVal)).arg(int(newCatOrCtg));
    }
    void Tree1_Click() override { calls << QStringLiteral("Tree1_Click"); }
    // This always reports the node as found, so the commands carry on as if the tree held it.
    bool SelectTreeNode(const QString &key) override
    {
        calls << QStringLiteral("Select ") + key;
        return true;
    }
    QStringList calls;
};

QString key(NodeKind kind, int code)
{
    return MakeKey(kind, code);
}

// The selection has tree focus and a non-zero node count. For a category node, parentKey carries
// its catalogue's key. For a catalogue node it stays empty.
ExplorerSelection treeAt(const QString &nodeKey, const QString &parentKey = {})
{
    ExplorerSelection sel;
    sel.active = ActiveControl::Tree;
    sel.treeNodeCount = 6;
    sel.treeKey = nodeKey;
    sel.treeParentKey = parentKey;
    return sel;
}

// The selection has list focus, two entries and the given entry key. No tree key is set.
ExplorerSelection listAt(const QString &entryKey)
{
    ExplorerSelection sel;
    sel.active = ActiveControl::List;
    sel.treeNodeCount = 6;
    sel.listEntryCount = 2;
    sel.listKey = entryKey;
    return sel;
}

} // namespace

// Two catalogues: "Spring" with the categories "Shoes" (two items with
// pictures and option-set links) and "Hats" (empty), and "Autumn" with "Bags"
// (one item).
class TestClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void categoryCopyWithItemsBlobsAndLinks();
    void categoryCopyWithoutItems();
    void categoryCopyIntoOwnCatalogueIsRefused();
    void categoryMoveThenSecondPasteCopies();
    void categoryMoveIntoOwnCatalogueIsRefused();
    void categoryIntoCatalogueWithThatNameIsRefused_data();
    void categoryIntoCatalogueWithThatNameIsRefused();
    void failedCategoryCopyLeavesNothing();
    void itemMoveAndCopy();
    void itemMoveIntoOwnCategoryIsIgnored();
    void itemOnCatalogueNodeIsRefused();
    void pasteAfterSourceWasDeleted_data();
    void pasteAfterSourceWasDeleted();
    void copyAndCutCommands();

    void deleteCatalogueCascades();
    void deleteCategoryFromListCascades();
    void deleteItem();
    void deleteAnsweredNo();
    void deleteOfVanishedRow();

    void dropCategoryFromTreeEmptiesClipboard_data();
    void dropCategoryFromTreeEmptiesClipboard();
    void dropItemCopyLeavesNoDropFlag();
    void dropItemOnCatalogueKeepsClipboard();
    void refusedDropLeavesNoDropFlag();
    void dropOnList();
    void dropCategoryFromListOnCategory_data();
    void dropCategoryFromListOnCategory();
    void pasteIntoVanishedCatalogueFails();
    void pasteIntoParentDeletedByAnotherProgram_data();
    void pasteIntoParentDeletedByAnotherProgram();

private:
    db::Database &db() { return *m_state->catalogue.gDB; }
    // Returns -1 when the query yields no value. So a lookup of a missing row, for example the
    // CategoryCode of a deleted item, fails a comparison against any real code instead of looking
    // like 0.
    int count(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).value_or(QVariant(-1)).toInt();
    }
    // Writes the clipboard fields directly, bypassing Copy and Cut. This lets a test choose any
    // operation, code and drag flag, including a leftover from an earlier drag.
    void setClip(const char *op, int code, bool dragPaste = false)
    {
        auto &s = *m_state;
        s.clipboard.gClipOp = QString::fromLatin1(op);
        s.clipboard.gClipCode = code;
        s.clipboard.gDragPaste = dragPaste;
    }
    void compareRows(const QString &table, int source, int copy, const QStringList &differing);

    QTemporaryDir m_dir;

    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    RecordingExplorer m_explorer;
    QList<CommandStates> m_commandStates;
    // The states GetCodeFromKey sets for a key, with the clipboard as it is now.
    CommandStates statesFor(const QString &k) const
    {
        return commands::forKey({}, k, !m_state->clipboard.gClipOp.isEmpty());
    }
    // These hold the codes that init's inserts return. They are reset with every test.
    int spring = 0, autumn = 0, shoes = 0, hats = 0, bags = 0, boot = 0, sandal = 0, bag = 0;
    // Explicit lengths keep the embedded zero bytes that the char-pointer constructor would stop
    // at. That way a blob copy is checked byte for byte, past the first zero.
    const QByteArray picture = QByteArray("\xff\xd8\xff\xe0 picture \x00\x01\x02", 17);
    const QByteArray thumb = QByteArray("\xff\xd8 thumb \x00\xff", 11);
};

// Runs before every test on a new state and database, so tests share no rows, clipboard contents
// or recorded calls.
void TestClipboard::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<kv::BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir.path()));

    spring = test::addCatalog(db(), QStringLiteral("Spring"));
    autumn = test::addCatalog(db(), QStringLiteral("Autumn"));
    shoes = test::addCategory(db(), spring, QStringLiteral("Shoes"));
    hats = test::addCategory(db(), spring, QStringLiteral("Hats"));
    bags = test::addCategory(db(), autumn, QStringLiteral("Bags"));
    boot = test::addItem(db(), shoes, QStringLiteral("Boot"), 12.5, QStringLiteral("B-1"));
    sandal = test::addItem(db(), shoes, QStringLiteral("Sandal"), 7, QStringLiteral("S-1"));
    bag = test::addItem(db(), bags, QStringLiteral("Bag"), 20);
    QVERIFY(spring && autumn && shoes && hats && bags && boot && sandal && bag);
    // Fills Shoes' optional columns, including a blob, so compareRows proves that a category copy
    // takes every column, not only names and defaults.
    QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET CategoryDetails = 'Walk on', Logo = ?, "
                                        "\"Order\" = -1, thumbsize = 3, Password = 'x' WHERE Code = ?"),
                         {picture, shoes}));
    // Both Shoes items get Spring as catalogcode plus picture and thumb blobs. Later checks show
    // that copies and moves carry catalogcode over unchanged.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET catalogcode = ?, imgoption = 1, Image = ?, Thumb = ?, "
                                        "ItemDetails = 'Leather' WHERE CategoryCode = ?"),
                         {spring, picture, thumb, shoes}));
    // Boot gets sets 5 and 6 and Bag gets set 7, which makes three SetUsed rows. Sandal has none.
    for (int set : {5, 6})
        QVERIFY(db().execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"), {boot, set}));
    QVERIFY(db().execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, 7)"), {bag}));
    // The shared recordsets are requeried so they include the rows just inserted by plain SQL.
    // Later checks compare them with the table counts.
    for (auto *rs :
         {m_state->catalogue.rsCatalog.get(), m_state->catalogue.rsCategory.get(), m_state->catalogue.rsItem.get()})
        QVERIFY(rs->requery());

    m_explorer.calls.clear();
    m_state->explorerLink.explorer = &m_explorer;
    m_commandStates.clear();
    // Every CommandStates a command publishes is appended in order, so a test can compare the
    // whole sequence, or check that nothing was published.
    m_state->explorerLink.commandStates.setListener([this](const CommandStates &states) { m_commandStates << states; });
}

void TestClipboard::cleanup()
{
    // A scripted answer that no question used means the command asked fewer questions than the
    // test expected.
    QVERIFY2(!m_ui->unanswered(), "a scripted answer was not asked for");
    QCOMPARE(m_ui->busyDepth, 0); // the hourglass is always put back
    m_state->explorerLink.explorer = nullptr;
    m_state->explorerLink.commandStates.setListener({});
    CloseMainDatabase(m_state->catalogue);
    m_ui.reset();
}

// Reads both rows with SELECT *, so every column is compared, including any added later. Code and
// the named columns are skipped. A mismatch reports its column as table.column.
void TestClipboard::compareRows(const QString &table, int source, int copy, const QStringList &differing)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(table);
    auto a = db().openRecordset(sql, {source}, db::RecordsetType::Snapshot);
    auto b = db().openRecordset(sql, {copy}, db::RecordsetType::Snapshot);
    // Stops here if either row is missing, before the field loop reads from an empty snapshot.
    QVERIFY(a && b && !a->eof() && !b->eof());
    for (int i = 0; i < a->fieldCount(); ++i) {
        const QString name = a->fieldName(i);
        if (name == QLatin1String("Code") || differing.contains(name))
            continue;
        QVERIFY2(a->value(i) == b->value(i), qPrintable(table + QLatin1Char('.') + name));
    }
}

// Copying Shoes into Autumn should add one category and two items, with Boot's two links copied.
// SetUsed then goes from 3 rows to 5, since Sandal has no links to copy.
void TestClipboard::categoryCopyWithItemsBlobsAndLinks()
{
    setClip("CopyCtg", shoes);
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, autumn)));

    // MAX(Code) relies on the new category getting the highest code. The check against bags, the
    // last seeded category, confirms that a row was added.
    const int copy = count(QStringLiteral("SELECT MAX(Code) FROM CategoryMaster"));
    QVERIFY(copy > bags);
    QCOMPARE(count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {copy}), autumn);
    compareRows(QStringLiteral("CategoryMaster"), shoes, copy, {QStringLiteral("CatalogCode")});

    // Both items, in code order, with every field but the parent copied.
    auto items = db().openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"),
                                    {copy}, db::RecordsetType::Snapshot);
    QVERIFY(items);
    QCOMPARE(items->recordCount(), 2);
    items->moveFirst();
    const int bootCopy = items->value(QStringLiteral("Code")).toInt();
    QCOMPARE(items->text(QStringLiteral("ItemName")), QStringLiteral("Boot"));
    QCOMPARE(items->value(QStringLiteral("Image")).toByteArray(), picture);
    QCOMPARE(items->value(QStringLiteral("Thumb")).toByteArray(), thumb);
    QCOMPARE(items->value(QStringLiteral("catalogcode")).toInt(), spring); // copied unchanged
    compareRows(QStringLiteral("ItemMaster"), boot, bootCopy, {QStringLiteral("CategoryCode")});
    items->moveNext();
    compareRows(QStringLiteral("ItemMaster"), sandal, items->value(QStringLiteral("Code")).toInt(),
                {QStringLiteral("CategoryCode")});

    QCOMPARE(db().scalar(QStringLiteral("SELECT group_concat(SetCode) FROM (SELECT SetCode FROM SetUsed "
                                        "WHERE ItemCode = ? ORDER BY SetCode)"),
                         {bootCopy})
                 ->toString(),
             QStringLiteral("5,6"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 5);
    // The source is untouched.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {shoes}), 2);

    auto &s = *m_state;
    QCOMPARE(s.clipboard.gClipOp, QStringLiteral("CopyCtg"));
    QCOMPARE(s.clipboard.gClipCode, shoes);
    QCOMPARE(s.selection.gCategoryCode, copy);
    QCOMPARE(s.selection.gCatalogCode, autumn);
    // Expected order: a refresh that keeps the previous value, then selecting the new category
    // node, then the click that refills the list.
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Refresh(1,0)"), QStringLiteral("Select ") + key(NodeKind::Category, copy),
                                            QStringLiteral("Tree1_Click")}));
    QVERIFY(m_ui->messages.isEmpty());
    // The shared recordsets see the new rows.
    QVERIFY(s.catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {copy})
            && !s.catalogue.rsCategory->noMatch());
    // Equal counts show that the paste refreshed rsItem, not just the table.
    QCOMPARE(s.catalogue.rsItem->recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")));
    QVERIFY(s.catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {bootCopy}) && !s.catalogue.rsItem->noMatch());
    QCOMPARE(s.catalogue.rsItem->value(QStringLiteral("CategoryCode")).toInt(), copy);
}

void TestClipboard::categoryCopyWithoutItems()
{
    setClip("CopyCtg", hats);
    // 99 is not a seeded code. It is set only so the test can see whether the paste changes the
    // current category.
    m_state->selection.gCategoryCode = 99;
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, autumn)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CategoryName = 'Hats'")), 2);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));
    QCOMPARE(m_state->clipboard.gClipCode, hats);
    QCOMPARE(m_state->selection.gCategoryCode, 99); // only a copy with items moves the current category
}

void TestClipboard::categoryCopyIntoOwnCatalogueIsRefused()
{
    setClip("CopyCtg", shoes);
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, spring)));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("You can't Copy and Paste Category in Same Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    // The seeded 3 categories and 3 items are unchanged, so the refusal comes before any write.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 3);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));
}

// A cut category is moved, not copied, and the clipboard switches to CopyCtg on the same code, so
// a later paste adds copies.
void TestClipboard::categoryMoveThenSecondPasteCopies()
{
    setClip("CutCtg", shoes);
    // From a category node of the other catalogue: the parent is the target.
    PasteCommand(*m_state, treeAt(key(NodeKind::Category, bags), key(NodeKind::Catalog, autumn)));
    QCOMPARE(count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {shoes}), autumn);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {shoes}), 2);
    // Still three categories, so Shoes was moved with its two items rather than copied.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 3);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));
    QCOMPARE(m_state->clipboard.gClipCode, shoes);
    const QString moved = QStringLiteral("Select ") + key(NodeKind::Category, shoes);
    // The moved node is selected before the refresh and again after it, and then clicked.
    QCOMPARE(m_explorer.calls, QStringList({moved, QStringLiteral("Refresh(1,0)"), moved, QStringLiteral("Tree1_Click")}));

    // Pasting again, back into the first catalogue, adds a copy there.
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, spring)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CategoryName = 'Shoes'")), 2);
    // The second paste copied Shoes' two items, so the 3 items become 5.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 5);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestClipboard::categoryMoveIntoOwnCatalogueIsRefused()
{
    setClip("CutCtg", shoes);
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, spring)));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("You can't Cut and Paste Category in Same Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    // This refusal has no window title, unlike the item paste refusal, which is titled "Item
    // Paste".
    QCOMPARE(m_ui->messages[0].title, QString());
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CutCtg"));
    // Only the click runs after a refusal. Nothing is refreshed or selected.
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Tree1_Click")}));
}

namespace {
// The ways a category reaches another catalogue.
enum class Route { PasteOnCatalogue, PasteOnCategory, PasteOnEmptyList, DropFromTree, DropOnCatalogue, DropOnCategory };
} // namespace

// Six routes times copy and cut give twelve rows. The route is stored as an int because the column
// is declared as int.
void TestClipboard::categoryIntoCatalogueWithThatNameIsRefused_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<bool>("cut");
    const struct {
        const char *name;
        Route route;
    } routes[] = {{"paste on catalogue node", Route::PasteOnCatalogue},
                  {"paste on category node", Route::PasteOnCategory},
                  {"paste in empty list", Route::PasteOnEmptyList},
                  {"drop tree node on catalogue", Route::DropFromTree},
                  {"drop list entry on catalogue", Route::DropOnCatalogue},
                  {"drop list entry on category", Route::DropOnCategory}};
    for (const auto &r : routes) {
        QTest::addRow("%s, copy", r.name) << int(r.route) << false;
        QTest::addRow("%s, cut", r.name) << int(r.route) << true;
    }
}

void TestClipboard::categoryIntoCatalogueWithThatNameIsRefused()
{
    QFETCH(int, route);
    QFETCH(bool, cut);
    // Autumn gets a category named as Spring's "Hats", in other letter case,
    // as New and rename compare names.
    const int autumnHats = test::addCategory(db(), autumn, QStringLiteral("hATS"));
    QVERIFY(autumnHats);
    // Giving Hats an item means a copy that was wrongly allowed would also add item rows, so the
    // item count check can catch it.
    QVERIFY(test::addItem(db(), hats, QStringLiteral("Cap")));
    const int categories = count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster"));
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster"));

    const QString hatsKey = key(NodeKind::Category, hats);
    const QString autumnKey = key(NodeKind::Catalog, autumn);
    const QString bagsKey = key(NodeKind::Category, bags);
    const char *op = cut ? "CutCtg" : "CopyCtg";
    // For the drops, the last field is the Ctrl flag, set to !cut so an unmodified drag moves. The
    // fourth field is the target's parent catalogue, and it is set only when the target is a
    // category.
    switch (Route(route)) {
    case Route::PasteOnCatalogue:
        setClip(op, hats);
        PasteCommand(*m_state, treeAt(autumnKey));
        break;
    case Route::PasteOnCategory:
        setClip(op, hats);
        PasteCommand(*m_state, treeAt(bagsKey, autumnKey));
        break;
    case Route::PasteOnEmptyList: {
        setClip(op, hats);
        // With an empty list no key is given, so the test sets the current catalogue to Autumn as
        // the place to paste into.
        m_state->selection.gCatalogCode = autumn;
        ExplorerSelection emptyList;
        emptyList.active = ActiveControl::List;
        PasteCommand(*m_state, emptyList);
        break;
    }
    case Route::DropFromTree:
        DropOnTree(*m_state, {DragFrom::Tree, hatsKey, autumnKey, {}, !cut});
        break;
    case Route::DropOnCatalogue:
        DropOnTree(*m_state, {DragFrom::List, hatsKey, autumnKey, {}, !cut});
        break;
    case Route::DropOnCategory:
        DropOnTree(*m_state, {DragFrom::List, hatsKey, bagsKey, autumnKey, !cut});
        break;
    }

    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, cut ? QStringLiteral("You can't Cut and Paste Category in Same Catalogue")
                                         : QStringLiteral("You can't Copy and Paste Category in Same Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, QString());
    // Nothing moved, nothing added.
    QCOMPARE(count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {hats}), spring);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), categories);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), items);
    // Autumn still holds exactly Bags and hATS.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ?"), {autumn}), 2);
    QCOMPARE(m_state->clipboard.gClipOp, QString::fromLatin1(op));
    QCOMPARE(m_state->clipboard.gClipCode, hats);
    // The drag flag is clear after every route, even though the drops were refused.
    QVERIFY(!m_state->clipboard.gDragPaste);

    // Once the name is free, the same paste goes through.
    QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET CategoryName = 'Caps' WHERE Code = ?"), {autumnHats}));
    m_ui->messages.clear();
    setClip(op, hats);
    PasteCommand(*m_state, treeAt(autumnKey));
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Hats'"),
                   {autumn}),
             1);
}

// The temp trigger aborts any insert of set 999 for an item other than Sandal. Sandal's own link,
// inserted first, is accepted, but copying it to Sandal's copy fails. Boot is copied first in code
// order, so the failure comes after earlier writes. The counts 3, 3 and 4 (3 seeded links plus the
// 999 one) and the closed transaction show that all of it was undone.
void TestClipboard::failedCategoryCopyLeavesNothing()
{
    // The link insert of the second copied item fails: the copy must not stay half done.
    QVERIFY(db().execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, 999)"), {sandal}));
    // A TEMP trigger lives only on this connection, so it affects this test alone and ends when
    // the database is closed.
    QVERIFY(db().execute(QStringLiteral("CREATE TEMP TRIGGER failing AFTER INSERT ON main.SetUsed WHEN NEW.SetCode = 999 "
                                        "AND NEW.ItemCode <> %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                             .arg(sandal)));
    setClip("CopyCtg", shoes);
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, autumn)));

    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")));
    QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("disk full")));
    // Write errors come without an icon, unlike the Critical refusals.
    QCOMPARE(m_ui->messages[0].icon, Icon::None);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 4);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));
    QCOMPARE(m_state->clipboard.gClipCode, shoes);
    QVERIFY(!db().inTransaction());
}

// The move changes only CategoryCode. catalogcode stays Spring, and the clipboard switches to
// CopyItm.
void TestClipboard::itemMoveAndCopy()
{
    // Move Boot to Bags (another catalogue): only CategoryCode changes.
    setClip("CutItm", boot);
    PasteCommand(*m_state, treeAt(key(NodeKind::Category, bags), key(NodeKind::Catalog, autumn)));
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {boot}), bags);
    QCOMPARE(count(QStringLiteral("SELECT catalogcode FROM ItemMaster WHERE Code = ?"), {boot}), spring);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyItm"));
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Tree1_Click"), QStringLiteral("Tree1_Click")}));

    // A second paste on a category entry of the list copies it with its links.
    PasteCommand(*m_state, listAt(key(NodeKind::Category, hats)));
    QCOMPARE(m_state->selection.gCategoryCode, hats);
    const int copy = count(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ?"), {hats});
    // The copy gets a code above Bag's, the highest seeded item code.
    QVERIFY(copy > bag);
    compareRows(QStringLiteral("ItemMaster"), boot, copy, {QStringLiteral("CategoryCode")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ?"), {copy}), 2);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyItm"));
    QCOMPARE(m_state->clipboard.gClipCode, boot);
    // The shared item recordset holds the copy.
    QCOMPARE(m_state->catalogue.rsItem->recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")));
    // The last record of rsItem is the copy, which has the highest code, and its name matches
    // Boot's.
    m_state->catalogue.rsItem->moveLast();
    QCOMPARE(m_state->catalogue.rsItem->value(QStringLiteral("Code")).toInt(), copy);
    QCOMPARE(m_state->catalogue.rsItem->text(QStringLiteral("ItemName")), QStringLiteral("Boot"));
    QVERIFY(m_ui->messages.isEmpty());
}

// Pasting on Sandal's entry while Shoes is current targets Boot's own category. Nothing moves, no
// message appears, and the clipboard keeps CutItm, while Sandal becomes the current item.
void TestClipboard::itemMoveIntoOwnCategoryIsIgnored()
{
    setClip("CutItm", boot);
    m_state->selection.gCategoryCode = shoes;
    PasteCommand(*m_state, listAt(key(NodeKind::Item, sandal)));
    QCOMPARE(m_state->selection.gItemCode, sandal);
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {boot}), shoes);
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CutItm"));
    // The command's refill removes the ghosted look.
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Tree1_Click")}));
}

void TestClipboard::itemOnCatalogueNodeIsRefused()
{
    setClip("CopyItm", boot);
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, autumn)));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Item can't be paste on catalogue please paste on category"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Information);
    // Unlike the category refusals, this one uses Information with a title.
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Item Paste"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 3);
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyItm"));
}

void TestClipboard::pasteAfterSourceWasDeleted_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("category");
    QTest::newRow("copied category") << "CopyCtg" << true;
    QTest::newRow("cut category") << "CutCtg" << true;
    QTest::newRow("copied item") << "CopyItm" << false;
    QTest::newRow("cut item") << "CutItm" << false;
}

void TestClipboard::pasteAfterSourceWasDeleted()
{
    QFETCH(QString, op);
    QFETCH(bool, category);
    // Taken from the list, then deleted through the Delete command.
    const QString taken = category ? key(NodeKind::Category, hats) : key(NodeKind::Item, sandal);
    // The clipboard is filled through the real Copy or Cut command from a list entry, before the
    // source is deleted.
    if (op.startsWith(QLatin1String("Copy")))
        CopyCommand(m_state->clipboard, m_state->explorerLink, listAt(taken));
    else
        CutCommand(m_state->clipboard, m_state->explorerLink, listAt(taken));
    // The scripted text is shared by the item and the category delete questions, so one line
    // serves all four rows.
    m_ui->answer(Answer::Yes, QStringLiteral("Are You Sure You Want to Delete"));
    QVERIFY(DeleteCommand(*m_state, listAt(taken)).deleted);
    QCOMPARE(m_state->clipboard.gClipOp, op); // a deletion leaves the clipboard alone

    const int categories = count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster"));
    const int itemRows = count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster"));
    m_ui->messages.clear();
    // A category is pasted onto the Autumn node. An item is pasted onto Bags, with Autumn as its
    // parent.
    PasteCommand(*m_state, category ? treeAt(key(NodeKind::Catalog, autumn))
                          : treeAt(key(NodeKind::Category, bags), key(NodeKind::Catalog, autumn)));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Can't Paste Internal Error..."));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    // The failed paste leaves the row counts as they were right after the delete.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), categories);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), itemRows);
    QCOMPARE(m_state->clipboard.gClipOp, op);
}

// Copy publishes exactly one set of command states, the ones forKey gives for the taken key, and
// ghosts nothing. Cut publishes nothing and returns the cut entry's key for ghosting. Both ignore
// catalogue nodes.
void TestClipboard::copyAndCutCommands()
{
    auto &s = *m_state;
    // Copy sets the command states for what it took.
    TakePlan plan = CopyCommand(m_state->clipboard, m_state->explorerLink, listAt(key(NodeKind::Item, boot)));
    QCOMPARE(s.clipboard.gClipOp, QStringLiteral("CopyItm"));
    QCOMPARE(s.clipboard.gClipCode, boot);
    QCOMPARE(m_commandStates, QList<CommandStates>({statesFor(key(NodeKind::Item, boot))}));
    QVERIFY(plan.ghostKey.isEmpty());

    // Cut does not; an entry cut from the list is ghosted.
    m_commandStates.clear();
    plan = CutCommand(m_state->clipboard, m_state->explorerLink, listAt(key(NodeKind::Category, hats)));
    QCOMPARE(s.clipboard.gClipOp, QStringLiteral("CutCtg"));
    QCOMPARE(s.clipboard.gClipCode, hats);
    QVERIFY(m_commandStates.isEmpty());
    QCOMPARE(plan.ghostKey, key(NodeKind::Category, hats));

    // A catalogue node leaves the clipboard as it was.
    CopyCommand(m_state->clipboard, m_state->explorerLink, treeAt(key(NodeKind::Catalog, spring)));
    CutCommand(m_state->clipboard, m_state->explorerLink, treeAt(key(NodeKind::Catalog, spring)));
    QCOMPARE(s.clipboard.gClipOp, QStringLiteral("CutCtg"));
    QCOMPARE(s.clipboard.gClipCode, hats);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 3); // Cut writes nothing
}

void TestClipboard::deleteCatalogueCascades()
{
    m_ui->answer(Answer::Yes);
    const DeleteResult result = DeleteCommand(*m_state, treeAt(key(NodeKind::Catalog, spring)));
    QCOMPARE(m_ui->questions.size(), 1);
    // The question text uses CR LF line breaks, with an empty line between the warning and the
    // question.
    QCOMPARE(m_ui->questions[0], QStringLiteral("All Categories & Items In this Catalogue Will be deleted\r\n\r\n"
                                                "Are You Sure You Want to Delete Catalogue?"));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Delete Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Question);
    QVERIFY(result.deleted);
    QCOMPARE(result.focus, ActiveControl::Tree);
    QVERIFY(result.selectFirstEntry && result.disableCommandsWhenListEmpty);
    // After the delete, the current catalogue code still names the deleted Spring.
    QCOMPARE(m_state->selection.gCatalogCode, spring);
    QCOMPARE(m_commandStates, QList<CommandStates>({statesFor(key(NodeKind::Catalog, spring))}));

    // After Spring goes, one row remains in each table: Autumn, Bags, Bag, and Bag's set 7 link.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 1); // only Bag's link
    // Refresh(0,0): the tree is refreshed without keeping the previous value, then clicked.
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Refresh(0,0)"), QStringLiteral("Tree1_Click")}));
    QCOMPARE(m_state->catalogue.rsCategory->recordCount(), 1);
}

void TestClipboard::deleteCategoryFromListCascades()
{
    m_ui->answer(Answer::Yes, QStringLiteral("All Items In this Category Will be deleted\r\n\r\n"
                                             "Are You Sure You Want to Delete Category?"));
    const DeleteResult result = DeleteCommand(*m_state, listAt(key(NodeKind::Category, shoes)));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Delete Category"));
    QVERIFY(result.deleted);
    QCOMPARE(result.focus, ActiveControl::List);
    QVERIFY(!result.disableCommandsWhenListEmpty);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {shoes}), 0);
    // Boot's two links went with its category, leaving only Bag's link.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 2);
    // From the list the catalogue stays selected.
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Refresh(1,0)"), QStringLiteral("Tree1_Click")}));
}

void TestClipboard::deleteItem()
{
    m_ui->answer(Answer::Yes, QStringLiteral("Are You Sure You Want to Delete Item?"));
    const DeleteResult result = DeleteCommand(*m_state, listAt(key(NodeKind::Item, boot)));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Delete Item from Category"));
    QCOMPARE(result.action, DeleteAction::Item);
    QCOMPARE(result.focus, ActiveControl::List);
    // Boot is removed: 3 items become 2, and its two links go with it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ?"), {boot}), 0);
    // The current item stays Boot's code after the delete.
    QCOMPARE(m_state->selection.gItemCode, boot);
    QCOMPARE(m_explorer.calls, QStringList({QStringLiteral("Tree1_Click")}));
}

void TestClipboard::deleteAnsweredNo()
{
    m_ui->answer(Answer::No);
    const DeleteResult result = DeleteCommand(*m_state, treeAt(key(NodeKind::Category, shoes), key(NodeKind::Catalog, spring)));
    // A No answer writes nothing and makes no explorer call.
    QVERIFY(!result.deleted);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 3);
    QVERIFY(m_explorer.calls.isEmpty());
}

void TestClipboard::deleteOfVanishedRow()
{
    // The row is removed behind the command's back, as if by another window.
    QVERIFY(db().execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {sandal}));
    m_ui->answer(Answer::Yes);
    const DeleteResult result = DeleteCommand(*m_state, listAt(key(NodeKind::Item, sandal)));
    QVERIFY(!result.deleted);
    // Two entries: the delete question first, then the "Can't Delete" error.
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages[1].text, QStringLiteral("Can't Delete"));
    QCOMPARE(m_ui->messages[1].icon, Icon::Critical);
    QCOMPARE(m_ui->messages[1].title, QStringLiteral("Delete Error"));
    QVERIFY(m_explorer.calls.isEmpty());
}

void TestClipboard::dropCategoryFromTreeEmptiesClipboard_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::newRow("move") << false;
    QTest::newRow("copy") << true;
}

void TestClipboard::dropCategoryFromTreeEmptiesClipboard()
{
    QFETCH(bool, ctrl);
    // The clipboard holds an unrelated cut item, which shows that a drag from the tree empties the
    // clipboard whatever it held.
    setClip("CutItm", bag); // whatever it held before the drag
    const DropPlan plan = DropOnTree(*m_state, {DragFrom::Tree, key(NodeKind::Category, shoes), key(NodeKind::Catalog, autumn), {}, ctrl});
    QCOMPARE(plan.action, DropAction::PasteCtg);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Shoes'"),
                   {autumn}),
             1);
    // A Ctrl drop copies Shoes and its two items (4 categories, 5 items). A plain drop moves it (3
    // and 3). Either way Autumn ends with exactly one Shoes.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), ctrl ? 4 : 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), ctrl ? 5 : 3);
    auto &s = *m_state;
    QVERIFY(s.clipboard.gClipOp.isEmpty());
    QCOMPARE(s.clipboard.gClipCode, 0);
    QVERIFY(!s.clipboard.gDragPaste);
    QCOMPARE(s.selection.gCatalogCode, autumn);
    // The drop first selects the target catalogue and ends with a click that refills the list.
    QCOMPARE(m_explorer.calls.first(), QStringLiteral("Select ") + key(NodeKind::Catalog, autumn));
    QCOMPARE(m_explorer.calls.last(), QStringLiteral("Tree1_Click"));
}

void TestClipboard::dropItemCopyLeavesNoDropFlag()
{
    const DropPlan plan = DropOnTree(*m_state, {DragFrom::List, key(NodeKind::Item, boot), key(NodeKind::Category, bags),
                                      key(NodeKind::Catalog, autumn), true});
    QCOMPARE(plan.effect, DropEffect::Copy);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {bags}), 2);
    // Boot's two links are copied with it, so SetUsed goes from 3 rows to 5.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 5); // Boot's two links copied
    auto &s = *m_state;
    QVERIFY(!s.clipboard.gDragPaste);

    // A later move from the menu keeps a copy on the clipboard, as any menu move does.
    setClip("CutItm", sandal);
    PasteCommand(*m_state, treeAt(key(NodeKind::Category, hats), key(NodeKind::Catalog, spring)));
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {sandal}), hats);
    QCOMPARE(s.clipboard.gClipOp, QStringLiteral("CopyItm"));
    QCOMPARE(s.clipboard.gClipCode, sandal);
}

void TestClipboard::dropItemOnCatalogueKeepsClipboard()
{
    setClip("CopyCtg", hats);
    DropOnTree(*m_state, {DragFrom::List, key(NodeKind::Item, boot), key(NodeKind::Catalog, autumn), {}, false});
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Cannot Drop an Item on Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {boot}), shoes);
    // The refused drop still ends with a click.
    QCOMPARE(m_explorer.calls.last(), QStringLiteral("Tree1_Click"));

    // The category on the clipboard can still be pasted.
    PasteCommand(*m_state, treeAt(key(NodeKind::Catalog, autumn)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CategoryName = 'Hats'")), 2);
}

void TestClipboard::refusedDropLeavesNoDropFlag()
{
    // A category dragged onto its own catalogue, then onto a catalogue of the same name.
    QVERIFY(db().execute(QStringLiteral("UPDATE CatalogMaster SET catalogname = 'Shoes' WHERE Code = ?"), {autumn}));
    DropOnTree(*m_state, {DragFrom::Tree, key(NodeKind::Category, shoes), key(NodeKind::Catalog, spring), {}, false});
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("You can't Cut and Paste Category in Same Catalogue"));
    // The refused drag from the tree leaves CutCtg on the clipboard, without the drag flag.
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CutCtg"));
    QVERIFY(!m_state->clipboard.gDragPaste);

    // Names play no part: the move to the catalogue named like the category happens.
    DropOnTree(*m_state, {DragFrom::Tree, key(NodeKind::Category, shoes), key(NodeKind::Catalog, autumn), {}, false});
    QCOMPARE(count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {shoes}), autumn);
}

void TestClipboard::dropOnList()
{
    // A drop on another entry or on empty space gives no message. Only dropping an entry on itself
    // is refused, and that writes nothing.
    DropOnList(key(NodeKind::Item, boot), key(NodeKind::Item, sandal));
    DropOnList(key(NodeKind::Item, boot), QString());
    QVERIFY(m_ui->messages.isEmpty());
    DropOnList(key(NodeKind::Item, boot), key(NodeKind::Item, boot));
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("You can't Drag and Drop in Same Category"));
    QCOMPARE(m_ui->messages[0].icon, Icon::None);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 3);
}

void TestClipboard::dropCategoryFromListOnCategory_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::newRow("move") << false;
    QTest::newRow("copy") << true;
}

void TestClipboard::dropCategoryFromListOnCategory()
{
    // Hats, listed under Spring, dropped on Bags: it goes to Bags' catalogue.
    QFETCH(bool, ctrl);
    // Hats, listed under Spring, is dropped on Bags with Autumn as Bags' parent. So the target
    // catalogue comes from the parent key.
    DropOnTree(*m_state, {DragFrom::List, key(NodeKind::Category, hats), key(NodeKind::Category, bags), key(NodeKind::Catalog, autumn),
                ctrl});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Hats'"),
                   {autumn}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Hats'"),
                   {spring}),
             ctrl ? 1 : 0);
    // The drop does not mark its paste: the clipboard keeps a copy of the category.
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));
    QCOMPARE(m_state->clipboard.gClipCode, hats);
    QVERIFY(m_ui->messages.isEmpty());

    // Onto a category of its own catalogue: refused as a paste into the same catalogue.
    m_ui->messages.clear();
    // Shoes onto Hats stays inside Spring. This run checks the refusal text only for the move,
    // where Ctrl is off.
    DropOnTree(*m_state, {DragFrom::List, key(NodeKind::Category, shoes), key(NodeKind::Category, hats),
                key(NodeKind::Catalog, spring), ctrl});
    if (!ctrl) {
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("You can't Cut and Paste Category in Same Catalogue"));
    }
}

void TestClipboard::pasteIntoVanishedCatalogueFails()
{
    // The list is empty and the current catalogue no longer exists.
    QVERIFY(db().execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {autumn}));
    m_state->selection.gCatalogCode = autumn;
    ExplorerSelection emptyList;
    emptyList.active = ActiveControl::List;
    // Both operations are run against the vanished catalogue, and each must fail with an Error:
    // message and keep its clipboard operation.
    for (const char *op : {"CopyCtg", "CutCtg"}) {
        setClip(op, shoes);
        m_ui->messages.clear();
        PasteCommand(*m_state, emptyList);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ?"), {autumn}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 2);
        QCOMPARE(m_state->clipboard.gClipOp, QString::fromLatin1(op));
    }
}

void TestClipboard::pasteIntoParentDeletedByAnotherProgram_data()
{
    QTest::addColumn<QString>("op");
    QTest::newRow("item copy") << QStringLiteral("CopyItm");
    QTest::newRow("item move") << QStringLiteral("CutItm");
    QTest::newRow("category copy") << QStringLiteral("CopyCtg");
    QTest::newRow("category move") << QStringLiteral("CutCtg");
}

void TestClipboard::pasteIntoParentDeletedByAnotherProgram()
{
    QFETCH(QString, op);
    // Items are pasted into the Bags category, and categories into the Autumn catalogue. That
    // parent is what the other connection deletes.
    const bool item = op.endsWith(QLatin1String("Itm"));
    // Selected here, then deleted by another builder on the same file.
    m_state->selection.gCatalogCode = autumn;
    m_state->selection.gCategoryCode = bags;
    {
        // The inner scope closes the second connection before the paste, so its delete is already
        // committed on the shared file.
        const auto other = test::openKeyed(db().path());
        QVERIFY(other);
        QVERIFY(other->execute(item ? QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?")
                                    : QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"),
                               {item ? bags : autumn}));
    }
    const int items = count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster"));
    const int categories = count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster"));
    setClip(qPrintable(op), item ? boot : shoes);
    ExplorerSelection emptyList;
    emptyList.active = ActiveControl::List;
    // An item is pasted onto Bags' list entry. A category goes into an empty list, which falls
    // back to the current catalogue, Autumn.
    PasteCommand(*m_state, item ? listAt(key(NodeKind::Category, bags)) : emptyList);
    // In the program's words, not the engine's ("FOREIGN KEY constraint failed").
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Error:Record is deleted."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), items);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), categories);
    // Boot stays in Shoes and Shoes stays in Spring, so a failed move changed nothing.
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {boot}), shoes);
    QCOMPARE(count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {shoes}), spring);
}

QTEST_GUILESS_MAIN(TestClipboard)
#include "tst_clipboard.moc"
