/*
 * Tests an item's order information dialog and the quantity discount scheme window with its name
 * dialog. They drive real widgets, found by object name, against a fresh main database. init sets
 * up a BuilderState whose database holds two items in separate catalogues and selects the first
 * item. A ScriptedUi records every message shown and hands out queued answers, and cleanup fails
 * if a queued answer went unused. Nested windows are driven through whenModal, whose handler is
 * registered before the click or exec that opens the window. Every result is checked both on the
 * widgets and with scalar queries on the tables.
 */
#include "builder/items/DiscountSchemes.h"
#include "builder/items/OptionSets.h"
#include "builder/items/OrderInformation.h"
#include "builder/items/frmEditItem.h"
#include "builder/items/frmItemDiscounts.h"
#include "builder/items/frmOrderInformation.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using ui::Icon;

namespace {

// The dialogs' controls, found by their object names.
using kv::test::button;
using kv::test::box;

QLineEdit *shippingBox(QWidget *w)
{
    return test::child<QLineEdit>(w, "txtShippingPriceBaseCost");
}

// Both the order information dialog and the scheme window name their scheme list "comboDiscount",
// so this helper serves both.
QComboBox *discounts(QWidget *w)
{
    return test::child<QComboBox>(w, "comboDiscount");
}

QListWidget *setList(QWidget *w)
{
    return test::child<QListWidget>(w, "listItemSetUsed");
}

// A box of the discount schemes' ladder: its column ("txtFrom", "txtTo",
// "txtDiscount") and row.
QLineEdit *ladderBox(QWidget *w, const char *column, int row)
{
    // The object name is the column followed by the row number, so "txtTo" and row 2 give
    // "txtTo2".
    return test::child<QLineEdit>(w, qPrintable(QLatin1String(column) + QString::number(row)));
}

QList<QLineEdit *> ladder(QWidget *w, const char *column)
{
    QList<QLineEdit *> boxes;
    // The expected lists in the tests have five entries, one for each of these rows.
    for (int row = 0; row < discount::kLadderRows; ++row)
        boxes << ladderBox(w, column, row);
    return boxes;
}

} // namespace

// The order information dialog of an item and the quantity discount scheme
// window with its name dialog.
class TestOrderDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shippingAndDiscountStoredOnOk_data();
    void shippingAndDiscountStoredOnOk();
    void shippingNotANumberRefused_data();
    void shippingNotANumberRefused();
    void storedDiscountShown_data();
    void storedDiscountShown();
    void cancelStoresNothing();
    void schemeDeletedMeanwhileIsRefused();
    void numberBoxesTakeDigitsAndPointOnly();
    void setLinksRemovedAtOnce();
    void removeSetEnabling();
    void addSetThroughTheManager();
    void schemeWindowFromOrderInformation();
    void itemEditorOpensOrderInformation();

    void emptySchemeTable();
    void newSchemeIsShownAndSavedOnOk();
    void ladderRuleWhenBoundLeft_data();
    void ladderRuleWhenBoundLeft();
    void emptyStepRefusedOnOk();
    void ladderNotANumberOrOutOfRangeRefusedOnOk();
    void nothingSavedWithoutOk();
    void renameKeepsUnsavedRows();
    void deleteScheme();
    void nameDialogRefusals();

private:
    QVariant field(const QString &sql, const QVariantList &params = {});
    int makeScheme(const QString &name);
    static void leaveBound(frmItemDiscounts &w, int row, const QString &text);
    static QStringList toTexts(frmItemDiscounts &w);
    static QStringList fromTexts(frmItemDiscounts &w);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    // Records each message shown and supplies queued answers to questions; reset last so every
    // dialog of a test reports to it.
    std::unique_ptr<test::ScriptedUi> m_ui;
    int m_item = 0;
    int m_otherItem = 0;
};

void TestOrderDialogs::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    const int garden = test::addCatalog(db, QStringLiteral("Garden"));
    m_item = test::addItem(db, test::addCategory(db, garden, QStringLiteral("Tools")), QStringLiteral("Spade"));
    const int kitchen = test::addCatalog(db, QStringLiteral("Kitchen"));
    m_otherItem = test::addItem(db, test::addCategory(db, kitchen, QStringLiteral("Pans")), QStringLiteral("Wok"));
    // Selecting the item makes dialogs that work on the current item use m_item.
    m_state->selection.gItemCode = m_item;
}

void TestOrderDialogs::cleanup()
{
    // A queued answer left over means a question the test expected was never asked.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // The database is closed before the state and the folder holding its file are released.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QVariant TestOrderDialogs::field(const QString &sql, const QVariantList &params)
{
    // A missing result reads as the string "?", which is not null, so isNull checks fail instead
    // of passing on a vanished row.
    return m_state->catalogue.gDB->scalar(sql, params).value_or(QVariant(QStringLiteral("?")));
}

int TestOrderDialogs::makeScheme(const QString &name)
{
    const auto made = items::CreateDiscountScheme(*m_state->catalogue.gDB, name, name + QStringLiteral(" label"));
    // Gives 0 when creation fails or the scheme was not stored, so a later comparison against a
    // real code fails.
    return made && made->stored() ? made->code : 0;
}

// Types into an upper bound and leaves the box, which runs the ladder rule.
void TestOrderDialogs::leaveBound(frmItemDiscounts &w, int row, const QString &text)
{
    ladderBox(&w, "txtTo", row)->setText(text);
    // Sending the focus-out event directly runs the ladder rule without the window being shown or
    // focused.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ladderBox(&w, "txtTo", row), &out);
}

QStringList TestOrderDialogs::toTexts(frmItemDiscounts &w)
{
    QStringList texts;
    for (QLineEdit *edit : ladder(&w, "txtTo"))
        texts << edit->text();
    return texts;
}

QStringList TestOrderDialogs::fromTexts(frmItemDiscounts &w)
{
    QStringList texts;
    for (QLineEdit *edit : ladder(&w, "txtFrom"))
        texts << edit->text();
    return texts;
}

// ---- Order information ---------------------------------------------------

void TestOrderDialogs::shippingAndDiscountStoredOnOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("choice"); // entry of the discount list
    QTest::newRow("empty box stores 0, [None] stores 0") << QString() << 0.0 << 0;
    QTest::newRow("decimal number") << QStringLiteral("12.5") << 12.5 << 2;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7.0 << 1;
}

void TestOrderDialogs::shippingAndDiscountStoredOnOk()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(int, choice);
    // codes maps a list entry to the code stored for it: entry 0 is [None], stored as 0, then Bulk
    // and Trade.
    const int codes[] = {0, makeScheme(QStringLiteral("Bulk")), makeScheme(QStringLiteral("Trade"))};
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("UPDATE ItemMaster SET Discount = ?, Shipping = 3 WHERE Code = ?"), {codes[1], m_item}));

    frmOrderInformation dialog(m_state->catalogue, m_item);
    // The stored 3 is shown as "3", without decimals.
    QCOMPARE(shippingBox(&dialog)->text(), QStringLiteral("3"));
    shippingBox(&dialog)->setText(typed);
    discounts(&dialog)->setCurrentIndex(choice);
    button(&dialog, "cmdOK")->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field(QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), stored);
    QCOMPARE(field(QStringLiteral("SELECT Discount FROM ItemMaster WHERE Code = ?"), {m_item}).toInt(), codes[choice]);
    // An accepted OK shows no message.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestOrderDialogs::shippingNotANumberRefused_data()
{
    QTest::addColumn<QString>("typed");
    // Both pass the digit-and-point key filter but are not numbers, so only the check on OK can
    // refuse them.
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    QTest::newRow("lone point") << QStringLiteral(".");
}

void TestOrderDialogs::shippingNotANumberRefused()
{
    QFETCH(QString, typed);
    QVERIFY(
        m_state->catalogue.gDB->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = 4 WHERE Code = ?"), {m_item}));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    shippingBox(&dialog)->setText(typed);
    button(&dialog, "cmdOK")->click();

    QCOMPARE(m_ui->messages.size(), 1);
    // The expected text comes from shippingNotNumberError, so the test follows its wording;
    // contains checks that the typed text is quoted in it.
    QCOMPARE(m_ui->messages[0].text, items::shippingNotNumberError(typed).description);
    QVERIFY(m_ui->messages[0].text.contains(typed));
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
    QCOMPARE(shippingBox(&dialog)->text(), typed);
    // The refused OK leaves the stored shipping at 4.
    QCOMPARE(field(QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 4.0);
}

void TestOrderDialogs::storedDiscountShown_data()
{
    QTest::addColumn<int>("stored"); // -1: the second scheme's code; 999: a scheme that does not exist
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << 0 << QStringLiteral("[None]");
    QTest::newRow("a scheme") << -1 << QStringLiteral("Trade");
    QTest::newRow("scheme gone") << 999 << QStringLiteral("[None]");
}

void TestOrderDialogs::storedDiscountShown()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    makeScheme(QStringLiteral("Bulk"));
    const int trade = makeScheme(QStringLiteral("Trade"));
    // -1 stands for Trade's code, which is known only once the scheme has been created.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("UPDATE ItemMaster SET Discount = ? WHERE Code = ?"),
                                            {stored == -1 ? trade : stored, m_item}));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    QStringList entries;
    for (int i = 0; i < discounts(&dialog)->count(); ++i)
        entries << discounts(&dialog)->itemText(i);
    QCOMPARE(entries, (QStringList{QStringLiteral("[None]"), QStringLiteral("Bulk"), QStringLiteral("Trade")}));
    QCOMPARE(discounts(&dialog)->currentText(), shown);

    // OK on a scheme that is gone stores 0.
    button(&dialog, "cmdOK")->click();
    // For 999 the list shows [None], so OK replaces the dangling code with 0; a live scheme is
    // stored again unchanged.
    QCOMPARE(field(QStringLiteral("SELECT Discount FROM ItemMaster WHERE Code = ?"), {m_item}).toInt(),
             stored == -1 ? trade : 0);
}

void TestOrderDialogs::cancelStoresNothing()
{
    const int bulk = makeScheme(QStringLiteral("Bulk"));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    shippingBox(&dialog)->setText(QStringLiteral("9"));
    discounts(&dialog)->setCurrentIndex(discounts(&dialog)->findData(bulk));
    button(&dialog, "cmdCancel")->click();
    // A new item's Shipping and Discount are 0, so zeros after Cancel show that nothing was
    // written.
    QCOMPARE(field(QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 0.0);
    QCOMPARE(field(QStringLiteral("SELECT Discount FROM ItemMaster WHERE Code = ?"), {m_item}).toInt(), 0);
}

void TestOrderDialogs::schemeDeletedMeanwhileIsRefused()
{
    const int bulk = makeScheme(QStringLiteral("Bulk"));
    const int trade = makeScheme(QStringLiteral("Trade"));
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("UPDATE ItemMaster SET Discount = ?, Shipping = 3 WHERE Code = ?"), {trade, m_item}));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    discounts(&dialog)->setCurrentIndex(discounts(&dialog)->findData(bulk));
    shippingBox(&dialog)->setText(QStringLiteral("9"));
    // Another builder on the same file deletes the scheme the list still offers.
    const auto other = test::openKeyed(m_state->catalogue.gDB->path());
    QVERIFY(other);
    // Bulk is used by no item, so the delete goes through.
    QCOMPARE(items::DeleteDiscountScheme(*other, bulk).value(), items::DeleteCheck::Deleted);
    button(&dialog, "cmdOK")->click();

    QCOMPARE(dialog.result(), 0); // still open
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Record is deleted."));
    // Nothing written; the list shows what is left, on the item's scheme.
    QCOMPARE(field(QStringLiteral("SELECT Discount FROM ItemMaster WHERE Code = ?"), {m_item}).toInt(), trade);
    QCOMPARE(field(QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 3.0);
    // After the refusal the list is reloaded without Bulk, and the selection goes back to the
    // item's stored Trade, not to [None].
    QCOMPARE(discounts(&dialog)->findData(bulk), -1);
    QCOMPARE(discounts(&dialog)->currentData().toInt(), trade);
}

void TestOrderDialogs::numberBoxesTakeDigitsAndPointOnly()
{
    makeScheme(QStringLiteral("Bulk"));
    frmOrderInformation order(m_state->catalogue, m_item);
    frmItemDiscounts schemes(*m_state->catalogue.gDB);
    for (QLineEdit *edit :
         {shippingBox(&order), ladderBox(&schemes, "txtTo", 0), ladderBox(&schemes, "txtDiscount", 0)}) {
        edit->clear();
        // The comma types the decimal point; the other keys are dropped.
        QTest::keyClicks(edit, QStringLiteral("1a,2.5-+ 3"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("1.2.5"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("16,50"));
        QCOMPARE(edit->text(), QStringLiteral("16.50"));
    }
    // Both the shipping box and the ladder bounds accept at most 15 characters.
    QCOMPARE(shippingBox(&order)->maxLength(), 15);
    QCOMPARE(ladderBox(&schemes, "txtTo", 0)->maxLength(), 15);
}

void TestOrderDialogs::setLinksRemovedAtOnce()
{
    db::Database &db = *m_state->catalogue.gDB;
    const auto colour = items::CreateOptionSet(db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    const auto size = items::CreateOptionSet(db, QStringLiteral("Size"), QStringLiteral("Size"));
    QVERIFY(colour && size);
    // Colour is linked twice and Size once: duplicate links are allowed, and each is listed.
    for (int set : {colour->code, size->code, colour->code})
        QVERIFY(items::AddItemSetLink(db, m_item, set));
    // A link of the other item to the same set must survive removals made for this item.
    QVERIFY(items::AddItemSetLink(db, m_otherItem, colour->code));
    const auto listed = [](frmOrderInformation &d) {
        QStringList names;
        for (int i = 0; i < setList(&d)->count(); ++i)
            names << setList(&d)->item(i)->text();
        return names;
    };

    frmOrderInformation dialog(m_state->catalogue, m_item);
    QCOMPARE(listed(dialog), (QStringList{QStringLiteral("Colour"), QStringLiteral("Size"), QStringLiteral("Colour")}));

    // Nothing selected: nothing happens.
    button(&dialog, "cmdRemoveSet")->click();
    QCOMPARE(listed(dialog).size(), 3);

    // Either entry of a set linked twice removes one of the two links.
    setList(&dialog)->setCurrentRow(2);
    button(&dialog, "cmdRemoveSet")->click();
    QCOMPARE(listed(dialog), (QStringList{QStringLiteral("Size"), QStringLiteral("Colour")}));
    // Cancel does not bring the removed link back: removal is written at once, as the counts below
    // show.
    button(&dialog, "cmdCancel")->click();

    const QString links = QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ? AND SetCode = ?");
    QCOMPARE(field(links, {m_item, colour->code}).toInt(), 1);
    QCOMPARE(field(links, {m_item, size->code}).toInt(), 1);
    QCOMPARE(field(links, {m_otherItem, colour->code}).toInt(), 1);
}

void TestOrderDialogs::removeSetEnabling()
{
    const auto colour = items::CreateOptionSet(*m_state->catalogue.gDB, QStringLiteral("Colour"),
                                               QStringLiteral("Colour"));
    QVERIFY(colour && items::AddItemSetLink(*m_state->catalogue.gDB, m_item, colour->code));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    // The button starts enabled while the item has a link, even with no row selected.
    QVERIFY(button(&dialog, "cmdRemoveSet")->isEnabled());
    setList(&dialog)->setCurrentRow(0);
    button(&dialog, "cmdRemoveSet")->click();
    QCOMPARE(setList(&dialog)->count(), 0);
    // Enabling is updated when the list gets focus, so focus-in is sent after the list has been
    // emptied.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(setList(&dialog), &in);
    QVERIFY(!button(&dialog, "cmdRemoveSet")->isEnabled());
}

void TestOrderDialogs::addSetThroughTheManager()
{
    const auto colour = items::CreateOptionSet(*m_state->catalogue.gDB, QStringLiteral("Colour"),
                                               QStringLiteral("Colour"));
    QVERIFY(colour);
    frmOrderInformation dialog(m_state->catalogue, m_item);
    // Add Set opens the option set manager, whose "Add Set To Item" links the set shown.
    const auto addColour = [] {
        test::whenModal(QStringLiteral("frmItemSets"), [](QWidget *manager) {
            auto *sets = test::child<QComboBox>(manager, "comboSets");
            sets->setCurrentIndex(sets->findText(QStringLiteral("Colour")));
            // setCurrentIndex alone does not emit activated, which the manager needs in order to
            // show the chosen set.
            emit sets->activated(sets->currentIndex());
            button(manager, "cmdAddSet")->click();
        });
    };
    test::whenModal(QStringLiteral("frmOrderInformation"), [&addColour](QWidget *d) {
        QVERIFY(button(d, "cmdAddSet")->isEnabled());
        addColour();
        button(d, "cmdAddSet")->click();
        addColour();
        button(d, "cmdAddSet")->click();
        auto *list = test::child<QListWidget>(d, "listItemSetUsed");
        // Adding Colour a second time makes a second link and a second entry.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Colour"));
        button(d, "cmdCancel")->click();
    });
    // exec runs the dialog modally, so the handler registered above drives it.
    dialog.exec();
    // Cancel was pressed, yet both links are in the table: they were written when added.
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ?"), {m_item}).toInt(), 2);
}

void TestOrderDialogs::schemeWindowFromOrderInformation()
{
    makeScheme(QStringLiteral("Bulk"));
    frmOrderInformation dialog(m_state->catalogue, m_item);
    discounts(&dialog)->setCurrentIndex(1); // not confirmed: the list goes back to the stored scheme
    test::whenModal(QStringLiteral("frmItemDiscounts"), [](QWidget *w) {
        auto *schemes = static_cast<frmItemDiscounts *>(w);
        test::whenModal(QStringLiteral("frmNewDiscount"), [](QWidget *d) {
            test::child<QLineEdit>(d, "txtName")->setText(QStringLiteral("Wholesale"));
            test::child<QLineEdit>(d, "txtLabel")->setText(QStringLiteral("Trade prices"));
            button(d, "cmdCreate")->click();
        });
        button(schemes, "cmdNew")->click();
        button(schemes, "cmdOK")->click();
    });
    button(&dialog, "cmdDiscount")->click();

    // Coming back from the scheme window reloads the list with the new scheme, while the selection
    // returns to the stored [None].
    QCOMPARE(discounts(&dialog)->count(), 3);
    QCOMPARE(discounts(&dialog)->itemText(2), QStringLiteral("Wholesale"));
    QCOMPARE(discounts(&dialog)->currentIndex(), 0);
}

void TestOrderDialogs::itemEditorOpensOrderInformation()
{
    QWidget owner;
    frmEditItem &editor = ItemEditorOf(*m_state, &owner);
    // The editor's rsItem stands on the item again, with what OK stored.
    m_state->catalogue.rsItem = m_state->catalogue.gDB->openRecordset(
        QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
    QVERIFY(m_state->catalogue.rsItem);
    m_state->selection.gItemCode = m_item;
    // The item counts as existing, which the handler expects to enable the Order Information
    // button.
    editor.isNew = false;
    test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *e) {
        auto *open = button(e, "cmdOrderInformation");
        QVERIFY(open->isEnabled());
        test::whenModal(QStringLiteral("frmOrderInformation"), [e](QWidget *d) {
            test::child<QLineEdit>(d, "txtShippingPriceBaseCost")->setText(QStringLiteral("2.5"));
            button(d, "cmdOK")->click();
            // The editor's Cancel is clicked from inside the order dialog's handler, after OK, so
            // that editor.exec returns.
            button(e, "cmdCancel")->click();
        });
        open->click();
    });
    editor.exec();
    QCOMPARE(m_state->catalogue.rsItem->value(QStringLiteral("Code")).toInt(), m_item);
    QCOMPARE(m_state->catalogue.rsItem->value(QStringLiteral("Shipping")).toDouble(), 2.5);
}

// ---- Quantity discount schemes ---------------------------------------------

void TestOrderDialogs::emptySchemeTable()
{
    // With no schemes the list is empty and Modify and Delete are off, while the ladder shows a
    // single open row from 1 up to "+" with only its discount box enabled.
    frmItemDiscounts w(*m_state->catalogue.gDB);
    QCOMPARE(discounts(&w)->count(), 0);
    QVERIFY(!button(&w, "cmdModify")->isEnabled());
    QVERIFY(!button(&w, "cmdDelete")->isEnabled());
    QCOMPARE(fromTexts(w), (QStringList{QStringLiteral("1"), {}, {}, {}, {}}));
    // "+" marks the open top bound of the last row in use.
    QCOMPARE(toTexts(w), (QStringList{QStringLiteral("+"), {}, {}, {}, {}}));
    for (int i = 0; i < discount::kLadderRows; ++i)
        QCOMPARE(ladderBox(&w, "txtDiscount", i)->isEnabled(), i == 0);
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // OK with no schemes accepts and writes no rows.
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM DiscountMaster")).toInt(), 0);
}

void TestOrderDialogs::newSchemeIsShownAndSavedOnOk()
{
    makeScheme(QStringLiteral("Bulk"));
    frmItemDiscounts w(*m_state->catalogue.gDB);
    test::whenModal(QStringLiteral("frmNewDiscount"), [](QWidget *d) {
        auto *create = button(d, "cmdCreate");
        QCOMPARE(d->windowTitle(), QStringLiteral("New Discount"));
        QCOMPARE(create->text(), QStringLiteral("C&reate"));
        // Create stays off until both name and label have text.
        QVERIFY(!create->isEnabled());
        test::child<QLineEdit>(d, "txtName")->setText(QStringLiteral(" Trade "));
        QVERIFY(!create->isEnabled());
        test::child<QLineEdit>(d, "txtLabel")->setText(QStringLiteral("Trade prices"));
        create->click();
    });
    button(&w, "cmdNew")->click();

    // The name typed as " Trade " is stored trimmed.
    const int trade = field(QStringLiteral("SELECT DiscountCode FROM DiscountMaster WHERE DiscountName = 'Trade'")).toInt();
    QVERIFY(trade > 0);
    // The new scheme becomes the one shown, with an empty one-row ladder.
    QCOMPARE(w.shownCode(), trade);
    QCOMPARE(discounts(&w)->currentText(), QStringLiteral("Trade"));
    QCOMPARE(box(&w, "txtDiscountLabel")->text(), QStringLiteral("Trade prices"));
    QCOMPARE(toTexts(w), (QStringList{QStringLiteral("+"), {}, {}, {}, {}}));
    QCOMPARE(ladderBox(&w, "txtDiscount", 0)->text(), QString());
    QVERIFY(button(&w, "cmdModify")->isEnabled() && button(&w, "cmdDelete")->isEnabled());
    // Not written until OK.
    QVERIFY(field(QStringLiteral("SELECT To0 FROM DiscountMaster WHERE DiscountCode = ?"), {trade}).isNull());

    button(&w, "cmdOK")->click();
    const auto scheme = catalogue::ReadDiscountScheme(*m_state->catalogue.gDB, trade);
    QVERIFY(scheme && scheme.value());
    const discount::StoredLadder &ladder = scheme.value()->ladder;
    // On OK, bounds of unused rows are stored as "0" and every discount value as 0.
    QCOMPARE(ladder.to, (std::array<QString, 5>{QStringLiteral("+"), QStringLiteral("0"), QStringLiteral("0"),
                                                QStringLiteral("0"), QStringLiteral("0")}));
    for (const auto &value : ladder.value)
        QCOMPARE(value, std::optional<double>(0));
}

void TestOrderDialogs::ladderRuleWhenBoundLeft_data()
{
    // Bounds typed and left, row by row; "row:text" types into that row instead.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    // Typing 10 into row 0 opens row 1 from 11, one above the bound, up to "+".
    QTest::newRow("10 over the open top opens the next row")
        << QStringList{QStringLiteral("10")}
        << QStringList{QStringLiteral("1"), QStringLiteral("11"), {}, {}, {}}
        << QStringList{QStringLiteral("10"), QStringLiteral("+"), {}, {}, {}};
    // 5 in row 1 is below its start of 11, so it is raised to 11 and row 2 opens from 12.
    QTest::newRow("a bound below the previous is raised")
        << QStringList{QStringLiteral("10"), QStringLiteral("5")}
        << QStringList{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("12"), {}, {}}
        << QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("+"), {}, {}};
    // "1.2.3" is kept as typed but read as 1.2, so row 1 starts at 2.2; the 1 typed there is
    // raised to 2.2, and row 2 starts at 3.2.
    QTest::newRow("1.2.3 reads 1.2")
        << QStringList{QStringLiteral("1.2.3"), QStringLiteral("1")}
        << QStringList{QStringLiteral("1"), QStringLiteral("2.2"), QStringLiteral("3.2"), {}, {}}
        << QStringList{QStringLiteral("1.2.3"), QStringLiteral("2.2"), QStringLiteral("+"), {}, {}};
    // After four bounds fill rows 0 to 3, emptying row 1 makes it the open top and clears the rows
    // below it.
    QTest::newRow("emptying a bound makes it the open top")
        << QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                       QStringLiteral("1:")}
        << QStringList{QStringLiteral("1"), QStringLiteral("11"), {}, {}, {}}
        << QStringList{QStringLiteral("10"), QStringLiteral("+"), {}, {}, {}};
}

void TestOrderDialogs::ladderRuleWhenBoundLeft()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    makeScheme(QStringLiteral("Bulk"));
    frmItemDiscounts w(*m_state->catalogue.gDB);
    for (int i = 0; i < typed.size(); ++i) {
        // "1:" splits into row 1 and empty text.
        const qsizetype colon = typed[i].indexOf(QLatin1Char(':'));
        if (colon < 0)
            leaveBound(w, i, typed[i]);
        else
            leaveBound(w, typed[i].left(colon).toInt(), typed[i].mid(colon + 1));
    }
    QCOMPARE(fromTexts(w), from);
    QCOMPARE(toTexts(w), to);
    // A bound box is enabled only while its row is in use, which is when it shows text.
    for (int i = 0; i < discount::kLadderRows; ++i)
        QCOMPARE(ladderBox(&w, "txtTo", i)->isEnabled(), !to[i].isEmpty());
}

void TestOrderDialogs::emptyStepRefusedOnOk()
{
    const int bulk = makeScheme(QStringLiteral("Bulk"));
    frmItemDiscounts w(*m_state->catalogue.gDB);
    leaveBound(w, 0, QStringLiteral("10"));
    leaveBound(w, 1, QStringLiteral("10")); // kept by the rule: a step from 11 up to 10
    QCOMPARE(toTexts(w)[1], QStringLiteral("10"));
    button(&w, "cmdOK")->click();

    QCOMPARE(m_ui->messages.size(), 1);
    // The text is built from the window's boxes and the failing row, so it follows the same
    // wording as the window.
    QCOMPARE(m_ui->messages[0].text, discount::emptyStepError(w.boxes(), 1).description);
    QCOMPARE(m_ui->messages[0].title, discount::emptyStepTitle());
    QCOMPARE(w.result(), int(QDialog::Rejected)); // stays open
    // The refused OK writes nothing.
    QVERIFY(field(QStringLiteral("SELECT To0 FROM DiscountMaster WHERE DiscountCode = ?"), {bulk}).isNull());

    // Mended, it is stored.
    leaveBound(w, 1, QStringLiteral("20"));
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(field(QStringLiteral("SELECT To1 FROM DiscountMaster WHERE DiscountCode = ?"), {bulk}).toString(),
             QStringLiteral("20"));
}

void TestOrderDialogs::ladderNotANumberOrOutOfRangeRefusedOnOk()
{
    const int bulk = makeScheme(QStringLiteral("Bulk"));
    frmItemDiscounts w(*m_state->catalogue.gDB);
    // A pasted exponent reads as its leading 1 in the boxes, but is not stored.
    leaveBound(w, 0, QStringLiteral("1e5"));
    ladderBox(&w, "txtDiscount", 0)->setText(QStringLiteral("5"));
    button(&w, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    // The message quotes the raw text, not the 1 the ladder rule read from it.
    QVERIFY2(m_ui->messages[0].text.contains(QStringLiteral("\"1e5\", is not a number")),
             qPrintable(m_ui->messages[0].text));
    QCOMPARE(w.result(), int(QDialog::Rejected)); // stays open
    // A percentage above 100.
    leaveBound(w, 0, QStringLiteral("10"));
    ladderBox(&w, "txtDiscount", 1)->setText(QStringLiteral("150"));
    button(&w, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 2);
    QVERIFY2(m_ui->messages[1].text.contains(QStringLiteral("percentage from 0 to 100")),
             qPrintable(m_ui->messages[1].text));
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(field(QStringLiteral("SELECT To0 FROM DiscountMaster WHERE DiscountCode = ?"), {bulk}).isNull());
    // As a unit price 150 is stored.
    test::child<QCheckBox>(&w, "chkDisplayAsPrice")->setChecked(true);
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Disc1 is the discount of row 1, where 150 was typed.
    QCOMPARE(field(QStringLiteral("SELECT Disc1 FROM DiscountMaster WHERE DiscountCode = ?"), {bulk}).toDouble(), 150.0);
}

void TestOrderDialogs::nothingSavedWithoutOk()
{
    const int a = makeScheme(QStringLiteral("A"));
    const int b = makeScheme(QStringLiteral("B"));
    const QString toA = QStringLiteral("SELECT To0 FROM DiscountMaster WHERE DiscountCode = ?");
    // The first pass leaves with Cancel and the second with OK; only the second may write A's
    // edits.
    for (bool ok : {false, true}) {
        frmItemDiscounts w(*m_state->catalogue.gDB);
        QCOMPARE(w.shownCode(), a);
        leaveBound(w, 0, QStringLiteral("10"));
        ladderBox(&w, "txtDiscount", 0)->setText(QStringLiteral("5"));
        test::child<QCheckBox>(&w, "chkDisplayAsPrice")->setChecked(true);
        // Emitting activated switches the shown scheme, which setCurrentIndex alone would not.
        emit discounts(&w)->activated(discounts(&w)->findData(b));
        QCOMPARE(w.shownCode(), b);
        // B shows its own untouched ladder and a clear price box, while A is still not written.
        QCOMPARE(toTexts(w)[0], QStringLiteral("+"));
        QVERIFY(!test::child<QCheckBox>(&w, "chkDisplayAsPrice")->isChecked());
        QVERIFY(field(toA, {a}).isNull());
        // Back on A, its edits are there still.
        emit discounts(&w)->activated(discounts(&w)->findData(a));
        // The window keeps A's unsaved bound, discount and price box while B is shown.
        QCOMPARE(toTexts(w)[0], QStringLiteral("10"));
        QCOMPARE(ladderBox(&w, "txtDiscount", 0)->text(), QStringLiteral("5"));
        QVERIFY(test::child<QCheckBox>(&w, "chkDisplayAsPrice")->isChecked());
        (ok ? button(&w, "cmdOK") : button(&w, "cmdCancel"))->click();
        QCOMPARE(field(toA, {a}).isNull(), !ok);
    }
    // These values were written by the OK pass.
    QCOMPARE(field(toA, {a}).toString(), QStringLiteral("10"));
    QCOMPARE(field(QStringLiteral("SELECT Disc0 FROM DiscountMaster WHERE DiscountCode = ?"), {a}).toDouble(), 5.0);
    QCOMPARE(field(QStringLiteral("SELECT DisplayAsPrice FROM DiscountMaster WHERE DiscountCode = ?"), {a}).toBool(),
             true);
}

void TestOrderDialogs::renameKeepsUnsavedRows()
{
    const int a = makeScheme(QStringLiteral("A"));
    makeScheme(QStringLiteral("B"));
    frmItemDiscounts w(*m_state->catalogue.gDB);
    leaveBound(w, 0, QStringLiteral("10"));
    test::whenModal(QStringLiteral("frmNewDiscount"), [](QWidget *d) {
        // Modify reuses the name dialog, titled Edit Discount and filled with the scheme's name
        // and label.
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit Discount"));
        auto *name = test::child<QLineEdit>(d, "txtName");
        QCOMPARE(name->text(), QStringLiteral("A"));
        QCOMPARE(test::child<QLineEdit>(d, "txtLabel")->text(), QStringLiteral("A label"));
        name->setText(QStringLiteral("Alpha"));
        button(d, "cmdCreate")->click();
    });
    button(&w, "cmdModify")->click();

    // The rename keeps the same scheme shown with its unsaved bound of 10; the name is written at
    // once, while the ladder waits for OK.
    QCOMPARE(w.shownCode(), a);
    QCOMPARE(discounts(&w)->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(toTexts(w)[0], QStringLiteral("10"));
    QCOMPARE(field(QStringLiteral("SELECT DiscountName FROM DiscountMaster WHERE DiscountCode = ?"), {a}).toString(),
             QStringLiteral("Alpha"));
    button(&w, "cmdOK")->click();
    QCOMPARE(field(QStringLiteral("SELECT To0 FROM DiscountMaster WHERE DiscountCode = ?"), {a}).toString(),
             QStringLiteral("10"));
}

void TestOrderDialogs::deleteScheme()
{
    const int a = makeScheme(QStringLiteral("A"));
    const int b = makeScheme(QStringLiteral("B"));
    const int c = makeScheme(QStringLiteral("C"));
    // A is used by an item of another catalogue than the current item's.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("UPDATE ItemMaster SET Discount = ? WHERE Code = ?"),
                                            {a, m_otherItem}));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM DiscountMaster");
    frmItemDiscounts w(*m_state->catalogue.gDB);

    // Answering No deletes nothing.
    m_ui->answer(ui::Answer::No, items::deleteDiscountQuestion());
    button(&w, "cmdDelete")->click();
    QCOMPARE(field(count).toInt(), 3);

    // After Yes, A is still refused because an item in another catalogue uses it, so the in-use
    // check is not limited to the current item's catalogue.
    m_ui->answer(ui::Answer::Yes, items::deleteDiscountQuestion());
    button(&w, "cmdDelete")->click();
    QCOMPARE(field(count).toInt(), 3);
    QCOMPARE(m_ui->messages.last().text, items::discountInUseText());
    QCOMPARE(m_ui->messages.last().title, items::deleteDiscountTitle());
    QCOMPARE(m_ui->messages.last().icon, Icon::Information);

    // An unused scheme goes; the last one left is shown.
    emit discounts(&w)->activated(discounts(&w)->findData(b));
    m_ui->answer(ui::Answer::Yes);
    button(&w, "cmdDelete")->click();
    QCOMPARE(field(count).toInt(), 2);
    QCOMPARE(discounts(&w)->count(), 2);
    QCOMPARE(w.shownCode(), c);
    QCOMPARE(box(&w, "txtDiscountLabel")->text(), QStringLiteral("C label"));
}

void TestOrderDialogs::nameDialogRefusals()
{
    const int a = makeScheme(QStringLiteral("Bulk"));
    struct Case {
        bool isNew;
        QString name;
        bool refused;
    };
    // A duplicate is found ignoring letter case and surrounding blanks, while a scheme being
    // edited may keep its own name in another case.
    const Case cases[] = {
        {true, QStringLiteral("BULK"), true},    // letter case ignored
        {true, QStringLiteral("bulk "), true},   // trimmed
        {false, QStringLiteral("bulk"), false},  // its own name again
    };
    for (const Case &c : cases) {
        m_ui->messages.clear();
        // The dialog works on scheme a, as a new scheme or as an edit of a.
        frmNewDiscount d(*m_state->catalogue.gDB, c.isNew, a);
        d.txtName->setText(c.name);
        d.txtLabel->setText(QStringLiteral("L"));
        d.cmdCreate->click();
        QCOMPARE(d.result() == QDialog::Rejected, c.refused);
        QCOMPARE(m_ui->messages.size(), c.refused ? 1 : 0);
        if (c.refused) {
            QCOMPARE(m_ui->messages[0].text, items::duplicateDiscountText());
            QCOMPARE(m_ui->messages[0].title, items::newDiscountTitle());
            // On a refusal the name box holds the trimmed name, all selected.
            QCOMPARE(d.txtName->selectedText(), c.name.trimmed());
        }
    }
    // Only Bulk is left, renamed "bulk" by the last case, so neither refused case created a row.
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM DiscountMaster")).toInt(), 1);
    QCOMPARE(field(QStringLiteral("SELECT DiscountName FROM DiscountMaster")).toString(), QStringLiteral("bulk"));
}

// The tests create widgets, so a full application object is needed.
QTEST_MAIN(TestOrderDialogs)
#include "tst_orderdialogs.moc"
