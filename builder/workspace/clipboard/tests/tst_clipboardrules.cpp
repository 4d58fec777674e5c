/*
 * Table-driven Qt tests fix the clipboard rules for the explorer. They check which copy or cut
 * word and key a selection yields, what a paste or delete would do, and how a drop on a tree node
 * or list entry is planned. The helpers build ExplorerSelection values for the tree, the list or
 * another control. Behind the list there is always category 'Ctg-3' in catalogue 'Cat-1', so each
 * row varies only the key, the counts and the active control. Each *_data slot fills rows, and its
 * paired slot calls one plan function and compares the fields of the plan it returns.
 */
#include "builder/workspace/clipboard/ClipboardRules.h"

#include <QTest>

using namespace kv::clipboard;

// QTest can only carry these enums in data columns once they are registered as metatypes.
Q_DECLARE_METATYPE(ActiveControl)
Q_DECLARE_METATYPE(PasteAction)
Q_DECLARE_METATYPE(DeleteAction)
Q_DECLARE_METATYPE(DragFrom)
Q_DECLARE_METATYPE(DropAction)
Q_DECLARE_METATYPE(DropEffect)

namespace {

// Keys are quoted 'Kind-number' strings. The rows below show that only the Cat, Ctg and Itm kinds,
// in exactly this case, are recognised: 'Xyz-1' and 'itm-7' yield nothing.
const QString cat1 = QStringLiteral("'Cat-1'");
const QString cat2 = QStringLiteral("'Cat-2'");
const QString ctg3 = QStringLiteral("'Ctg-3'");
const QString ctg4 = QStringLiteral("'Ctg-4'");
const QString itm7 = QStringLiteral("'Itm-7'");
const QString itm8 = QStringLiteral("'Itm-8'");

// An empty parent marks a catalogue node, and nodes = 0 stands for an empty tree.
ExplorerSelection tree(const QString &key, const QString &parent = {}, int nodes = 5)
{
    ExplorerSelection sel;
    sel.active = ActiveControl::Tree;
    sel.treeNodeCount = nodes;
    sel.treeKey = key;
    sel.treeParentKey = parent;
    return sel;
}

// Only the selected entry key and the entry count vary. The tree side is fixed to category 'Ctg-3'
// under 'Cat-1', which is what the paste rows rely on for their codes.
ExplorerSelection list(const QString &key, int entries = 3)
{
    ExplorerSelection sel;
    sel.active = ActiveControl::List;
    sel.treeNodeCount = 5;
    sel.treeKey = ctg3;
    sel.treeParentKey = cat1;
    sel.listEntryCount = entries;
    sel.listKey = key;
    return sel;
}

// Has the same keys as a list selection on 'Itm-7' but another control active, so the rows show
// that the active control decides the outcome, not the keys alone.
ExplorerSelection other()
{
    ExplorerSelection sel = list(itm7);
    sel.active = ActiveControl::Other;
    return sel;
}

// "Cat=<key>;Ctg=<key>" in setting order.
QString describe(const QList<CodeFromKey> &codes)
{
    QStringList parts;
    for (const auto &c : codes) {
        // Any slot other than Catalog or Category prints as Itm.
        const char *slot = c.slot == CodeSlot::Catalog ? "Cat" : c.slot == CodeSlot::Category ? "Ctg" : "Itm";
        parts << QString::fromLatin1(slot) + QLatin1Char('=') + c.key;
    }
    // For example, a Catalog code 'Cat-1' followed by a Category code 'Ctg-3' gives
    // "Cat='Cat-1';Ctg='Ctg-3'", and an empty list gives "".
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestClipboardRules : public QObject
{
    Q_OBJECT

private slots:
    void copyAndCut_data();
    void copyAndCut();
    void paste_data();
    void paste();
    void deletion_data();
    void deletion();
    void treeDrop_data();
    void treeDrop();
    void listDrop();
};

void TestClipboardRules::copyAndCut_data()
{
    QTest::addColumn<ExplorerSelection>("sel");
    QTest::addColumn<QString>("copyWord");
    QTest::addColumn<QString>("cutWord");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("ghost");

    // Only categories and items can be taken. A catalogue, an empty tree or list, an unknown kind
    // or another control gives an empty word and key. A ghost key appears only when cutting from
    // the list, never when cutting a tree category.
    QTest::newRow("tree category") << tree(ctg3, cat1) << "CopyCtg" << "CutCtg" << ctg3 << "";
    QTest::newRow("tree catalogue") << tree(cat1) << "" << "" << "" << "";
    QTest::newRow("tree without nodes") << tree(ctg3, cat1, 0) << "" << "" << "" << "";
    QTest::newRow("tree, nothing selected") << tree(QString()) << "" << "" << "" << "";
    QTest::newRow("list item") << list(itm7) << "CopyItm" << "CutItm" << itm7 << itm7;
    QTest::newRow("list category") << list(ctg4) << "CopyCtg" << "CutCtg" << ctg4 << ctg4;
    QTest::newRow("list, empty") << list(QString(), 0) << "" << "" << "" << "";
    QTest::newRow("list, other key") << list(QStringLiteral("'Xyz-1'")) << "" << "" << "" << "";
    QTest::newRow("list, lower-case kind") << list(QStringLiteral("'itm-7'")) << "" << "" << "" << "";
    QTest::newRow("other control") << other() << "" << "" << "" << "";
}

void TestClipboardRules::copyAndCut()
{
    QFETCH(ExplorerSelection, sel);
    QFETCH(QString, copyWord);
    QFETCH(QString, cutWord);
    QFETCH(QString, key);
    QFETCH(QString, ghost);

    // Copy never ghosts anything, so its ghostKey must be empty on every row.
    const TakePlan copy = planCopy(sel);
    QCOMPARE(copy.clipOp, copyWord);
    QCOMPARE(copy.key, key);
    QVERIFY(copy.ghostKey.isEmpty());

    const TakePlan cut = planCut(sel);
    QCOMPARE(cut.clipOp, cutWord);
    QCOMPARE(cut.key, key);
    QCOMPARE(cut.ghostKey, ghost);
    // ghostedKeyAfterCut must agree with the ghost key of the cut plan for the same selection.
    QCOMPARE(ghostedKeyAfterCut(sel), ghost);
}

void TestClipboardRules::paste_data()
{
    QTest::addColumn<ExplorerSelection>("sel");
    QTest::addColumn<QString>("clipOp");
    QTest::addColumn<PasteAction>("action");
    QTest::addColumn<QString>("codes");

    // One-letter aliases keep each row of the table on one line.
    const auto N = PasteAction::Nothing;
    const auto C = PasteAction::PasteCtg;
    const auto I = PasteAction::PasteItm;
    const auto M = PasteAction::ItemOnCatalog;
    const QString catCodes = QStringLiteral("Cat='Cat-1'");
    const QString ctgCodes = QStringLiteral("Cat='Cat-1';Ctg='Ctg-3'");

    struct Row {
        const char *name;
        ExplorerSelection sel;
        // Each row has three outcomes. One is shared by CutCtg and CopyCtg, one by CutItm and
        // CopyItm, and one covers any other word: empty, "CopyClip", or the lower-case "cutctg",
        // which shows that the word match is case-sensitive.
        PasteAction ctg, itm, empty; // for CutCtg/CopyCtg, CutItm/CopyItm, ""
        QString ctgCodes, itmCodes, emptyCodes;
    };
    // Some traced rows: on a catalogue node an item paste becomes ItemOnCatalog and carries no
    // codes. On a tree category both paste kinds carry the catalogue code and then the category
    // code. A list item accepts only item pastes, yet it reports its Itm code even when the action
    // is Nothing. An empty list accepts both kinds with no codes.
    const Row rows[] = {
        {"tree without nodes", tree(cat1, {}, 0), N, N, N, {}, {}, {}},
        {"tree catalogue", tree(cat1), C, M, N, catCodes, {}, {}},
        {"tree category", tree(ctg3, cat1), C, I, N, ctgCodes, ctgCodes, ctgCodes},
        {"tree, nothing selected", tree(QString()), N, N, N, {}, {}, {}},
        {"list without entries", list(QString(), 0), C, I, N, {}, {}, {}},
        {"list item", list(itm8), N, I, N, QStringLiteral("Itm='Itm-8'"), QStringLiteral("Itm='Itm-8'"), QStringLiteral("Itm='Itm-8'")},
        {"list category", list(ctg4), C, I, N, QStringLiteral("Ctg='Ctg-4'"), QStringLiteral("Ctg='Ctg-4'"), QStringLiteral("Ctg='Ctg-4'")},
        {"list other kind", list(cat2), N, N, N, {}, {}, {}},
        {"other control", other(), N, N, N, {}, {}, {}},
    };
    // Each selection row expands into seven test rows, named for example "tree catalogue, CutCtg"
    // or "list item, ''".
    for (const Row &r : rows) {
        for (const char *word : {"CutCtg", "CopyCtg"})
            QTest::addRow("%s, %s", r.name, word) << r.sel << QString::fromLatin1(word) << r.ctg << r.ctgCodes;
        for (const char *word : {"CutItm", "CopyItm"})
            QTest::addRow("%s, %s", r.name, word) << r.sel << QString::fromLatin1(word) << r.itm << r.itmCodes;
        for (const char *word : {"", "CopyClip", "cutctg"})
            QTest::addRow("%s, '%s'", r.name, word) << r.sel << QString::fromLatin1(word) << r.empty << r.emptyCodes;
    }
}

void TestClipboardRules::paste()
{
    QFETCH(ExplorerSelection, sel);
    QFETCH(QString, clipOp);
    QFETCH(PasteAction, action);
    QFETCH(QString, codes);

    const PastePlan plan = planPaste(sel, clipOp);
    QCOMPARE(plan.action, action);
    QCOMPARE(describe(plan.codes), codes);
}

void TestClipboardRules::deletion_data()
{
    QTest::addColumn<ExplorerSelection>("sel");
    QTest::addColumn<DeleteAction>("action");
    QTest::addColumn<QString>("key");

    // On the tree, catalogue and category nodes map to separate actions. On the list only items
    // and categories can be deleted; a catalogue key, an empty list or another control gives
    // Nothing with an empty key.
    QTest::newRow("tree catalogue") << tree(cat1) << DeleteAction::Catalog << cat1;
    QTest::newRow("tree category") << tree(ctg3, cat1) << DeleteAction::CategoryFromTree << ctg3;
    QTest::newRow("tree without nodes") << tree(cat1, {}, 0) << DeleteAction::Nothing << "";
    QTest::newRow("list item") << list(itm7) << DeleteAction::Item << itm7;
    QTest::newRow("list category") << list(ctg4) << DeleteAction::CategoryFromList << ctg4;
    QTest::newRow("list catalogue key") << list(cat1) << DeleteAction::Nothing << "";
    QTest::newRow("empty list") << list(itm7, 0) << DeleteAction::Nothing << "";
    QTest::newRow("other control") << other() << DeleteAction::Nothing << "";
}

void TestClipboardRules::deletion()
{
    QFETCH(ExplorerSelection, sel);
    QFETCH(DeleteAction, action);
    QFETCH(QString, key);
    const DeletePlan plan = planDelete(sel);
    QCOMPARE(plan.action, action);
    QCOMPARE(plan.key, key);
}

// The columns are the drag source, the dragged key, the node under the drop point and its parent,
// and whether Ctrl is held, followed by the expected plan fields.
void TestClipboardRules::treeDrop_data()
{
    QTest::addColumn<DragFrom>("from");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("targetParent");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<DropAction>("action");
    QTest::addColumn<QString>("clipOp");
    QTest::addColumn<QString>("targetCodeKey");
    QTest::addColumn<bool>("dragPaste");
    QTest::addColumn<DropEffect>("effect");
    QTest::addColumn<bool>("refill");

    const auto T = DragFrom::Tree;
    const auto L = DragFrom::List;
    // The rows show these rules. Ctrl turns Cut into Copy. A tree category may land only on a
    // catalogue, its own included; the target becomes the code key and setDragPaste is set. A list
    // item on a category pastes with a Move or Copy effect. A list category lands in the target's
    // catalogue, so on 'Ctg-4' the code key is its parent 'Cat-2'. The list is refilled on every
    // list-sourced drop that has a target and on every pasted tree category.
    const auto none = DropEffect::None;
    // clang-format off
    QTest::newRow("tree category on catalogue")          << T << ctg3 << cat2 << ""   << false << DropAction::PasteCtg << "CutCtg"  << cat2 << true  << none << true;
    QTest::newRow("tree category on catalogue, Ctrl")    << T << ctg3 << cat2 << ""   << true  << DropAction::PasteCtg << "CopyCtg" << cat2 << true  << none << true;
    QTest::newRow("tree category on own catalogue")      << T << ctg3 << cat1 << ""   << false << DropAction::PasteCtg << "CutCtg"  << cat1 << true  << none << true;
    QTest::newRow("tree category on category")           << T << ctg3 << ctg4 << cat2 << false << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("tree category on itself")             << T << ctg3 << ctg3 << cat1 << false << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("tree catalogue on catalogue")         << T << cat1 << cat2 << ""   << false << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("tree catalogue on category")          << T << cat1 << ctg4 << cat2 << true  << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("list item on category")               << L << itm7 << ctg4 << cat2 << false << DropAction::PasteItm << "CutItm"  << ctg4 << true  << DropEffect::Move << true;
    QTest::newRow("list item on category, Ctrl")         << L << itm7 << ctg4 << cat2 << true  << DropAction::PasteItm << "CopyItm" << ctg4 << true  << DropEffect::Copy << true;
    QTest::newRow("list item on catalogue")              << L << itm7 << cat2 << ""   << false << DropAction::ItemOnCatalog << ""   << ""   << false << none << true;
    QTest::newRow("list category on catalogue")          << L << ctg3 << cat2 << ""   << false << DropAction::PasteCtg << "CutCtg"  << cat2 << false << none << true;
    QTest::newRow("list category on catalogue, Ctrl")    << L << ctg3 << cat2 << ""   << true  << DropAction::PasteCtg << "CopyCtg" << cat2 << false << none << true;
    QTest::newRow("list category on category")           << L << ctg3 << ctg4 << cat2 << false << DropAction::PasteCtg << "CutCtg"  << cat2 << false << none << true;
    QTest::newRow("list category on category, Ctrl")     << L << ctg3 << ctg4 << cat2 << true  << DropAction::PasteCtg << "CopyCtg" << cat2 << false << none << true;
    QTest::newRow("anything on empty tree space")        << L << itm7 << ""   << ""   << false << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("tree node on empty tree space")       << T << ctg3 << ""   << ""   << true  << DropAction::Nothing  << ""        << ""   << false << none << false;
    QTest::newRow("from outside the explorer")           << DragFrom::Nothing << "" << cat2 << "" << false << DropAction::Nothing << "" << "" << false << none << false;
    QTest::newRow("list, unknown kind dragged")          << L << QStringLiteral("'Xyz-1'") << ctg4 << cat2 << false << DropAction::Nothing << "" << "" << false << none << true;
    // clang-format on
}

void TestClipboardRules::treeDrop()
{
    QFETCH(DragFrom, from);
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, targetParent);
    QFETCH(bool, ctrl);
    QFETCH(DropAction, action);
    QFETCH(QString, clipOp);
    QFETCH(QString, targetCodeKey);
    QFETCH(bool, dragPaste);
    QFETCH(DropEffect, effect);
    QFETCH(bool, refill);

    // The drop request is an aggregate in the order source, dragged key, target, target parent,
    // Ctrl.
    const DropPlan plan = planTreeDrop({from, dragged, target, targetParent, ctrl});
    QCOMPARE(plan.action, action);
    QCOMPARE(plan.clipOp, clipOp);
    QCOMPARE(plan.targetCodeKey, targetCodeKey);
    QCOMPARE(plan.setDragPaste, dragPaste);
    QCOMPARE(plan.effect, effect);
    QCOMPARE(plan.refillList, refill);
    // A node under the drop point is selected whatever follows.
    QCOMPARE(plan.selectTarget, !target.isEmpty());
    // The dragged key becomes the clip key only for an actual paste; ItemOnCatalog and Nothing
    // leave it empty.
    if (action == DropAction::PasteCtg || action == DropAction::PasteItm)
        QCOMPARE(plan.clipKey, dragged);
    else
        QVERIFY(plan.clipKey.isEmpty());
    // An item paste, and only that, targets a Category slot.
    QCOMPARE(plan.targetSlot == CodeSlot::Category, action == DropAction::PasteItm);
    // Only an item pasted from the list closes the category it was listed in.
    QCOMPARE(plan.closeListPressNode, action == DropAction::PasteItm);
}

// Equal non-empty keys count as a drop on itself. An empty key on either side, or on both, does
// not.
void TestClipboardRules::listDrop()
{
    QVERIFY(isDropOnItself(itm7, itm7));
    QVERIFY(!isDropOnItself(itm7, itm8));
    QVERIFY(!isDropOnItself(itm7, QString()));
    QVERIFY(!isDropOnItself(QString(), QString()));
    // Two entries may show the same text; only the same record counts.
    QVERIFY(!isDropOnItself(ctg3, ctg4));
}

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestClipboardRules)
#include "tst_clipboardrules.moc"
