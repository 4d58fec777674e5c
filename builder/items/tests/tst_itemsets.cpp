/*
 * Qt Test cases that drive the option set manager window (frmItemSets) and its set and element
 * dialogs against a real database. Each case gets a new database in a temporary directory from
 * init, holding one item. The case seeds sets and elements through the items functions, opens the
 * manager, and clicks its controls by object name. A dialog the manager runs modally is answered
 * by a callback registered with test::whenModal before the click that opens it. The results are
 * read back through the widgets, through the messages and questions that ScriptedUi records, and
 * through catalogue listings or SQL counts on SetMaster, SetDetail and SetUsed.
 */
#include "builder/items/OptionSets.h"
#include "builder/items/OrderInformation.h"
#include "builder/items/frmItemSets.h"
#include "builder/items/frmNewItemSet.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/OrderData.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using ui::Answer;
using ui::Icon;

namespace {

// Builds a QStringList from UTF-8 literals, so data rows can append a few expected entries, as in
// before + texts({"Width|Width:"}).
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The manager's controls, found by their object names.
QPushButton *button(QWidget &w, const char *name)
{
    return test::child<QPushButton>(&w, name);
}

QComboBox *setList(QWidget &w)
{
    return test::child<QComboBox>(&w, "comboSets");
}

QListWidget *elementList(QWidget &w)
{
    return test::child<QListWidget>(&w, "listElements");
}

QLineEdit *labelBox(QWidget &w)
{
    return test::child<QLineEdit>(&w, "txtSetLebel");
}

} // namespace

// The option set manager and its set and element dialogs.
class TestItemSets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutSetsOnlyNewSetWorks();
    void setDialogButtonFollowsTheBoxes();
    void setDialogStores_data();
    void setDialogStores();
    void elementDialogStores_data();
    void elementDialogStores();
    void elementDialogButtonIgnoresBlanks();
    void cancelShowsTheFirstSetUntilAnElementIsSaved();
    void choosingASetShowsItsElements();
    void deleteSet_data();
    void deleteSet();
    void deletedSetTakesItsElementsAndLinksAndItsCodeIsNotReused();
    void deleteElement_data();
    void deleteElement();
    void addSetToItemLinksEachTime();
    void openedForAnItemLinksTheSetShown();
    void refusedStoreIsShownAndTheDialogStaysOpen();

private:
    // Stores a set directly in the database, bypassing the dialogs, and returns its code. It
    // returns 0 only when no result came back; a failed store gives a warning rather than a test
    // failure, and the later comparisons catch it.
    int addSet(const QString &name, const QString &label);
    void addElement(int set, const QString &text);
    // Each set comes out as "name|label" in listing order, the same form the data tables use for
    // their expected sets.
    QStringList setNames();
    QStringList elementsOf(int set);
    // Yields -1 when the query gives no value, so a failing query can never match an expected
    // count of 0.
    int count(const QString &sql, const QVariantList &params = {});
    // The manager on its own, shown as the main window shows it.
    std::unique_ptr<frmItemSets> openManager();
    // Sets the combo's index and then emits activated by hand, because QComboBox emits activated
    // only for a user's choice, and the manager's reaction is what these tests check.
    void choose(frmItemSets &manager, int index);
    void selectElement(frmItemSets &manager, int row);
    static QStringList comboTexts(frmItemSets &manager);
    static QStringList listTexts(frmItemSets &manager);

    // Holds the directory the database file lives in; cleanup releases it only after the database
    // is closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    // Records every message and question the code under test shows, and supplies the answers
    // queued with answer().
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Code of the single item "Spade"; the manager is opened for it and links in SetUsed point to
    // it.
    int m_item = 0;
};

void TestItemSets::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    // QVERIFY inside init stops the case before its body runs if the fresh database cannot be
    // opened.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    // Sets and items hang off one catalog and category. Only the item's code is kept, since the
    // cases need nothing else.
    db::Database &db = *m_state->catalogue.gDB;
    const int catalog = test::addCatalog(db, QStringLiteral("Garden"));
    const int category = test::addCategory(db, catalog, QStringLiteral("Tools"));
    m_item = test::addItem(db, category, QStringLiteral("Spade"));
    QVERIFY(m_item > 0);
}

void TestItemSets::cleanup()
{
    // A queued answer left unused means a question the case expected was never asked, so the case
    // fails here in cleanup.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // The order matters: the database is closed before the state that holds it is destroyed, and
    // only then is the temporary directory removed with the file in it.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

int TestItemSets::addSet(const QString &name, const QString &label)
{
    // The result is empty when nothing came back; stored() tells whether the row was written.
    const auto stored = items::CreateOptionSet(*m_state->catalogue.gDB, name, label);
    if (!stored || !stored->stored())
        qWarning("cannot add set %s", qPrintable(name));
    return stored ? stored->code : 0;
}

void TestItemSets::addElement(int set, const QString &text)
{
    const auto stored = items::AddSetElement(*m_state->catalogue.gDB, set, text);
    if (!stored || !stored->stored())
        qWarning("cannot add element %s", qPrintable(text));
}

QStringList TestItemSets::setNames()
{
    QStringList names;
    const auto sets = catalogue::ListOptionSets(*m_state->catalogue.gDB);
    for (const catalogue::OptionSet &set : sets.value())
        names << set.name + QLatin1Char('|') + set.label;
    return names;
}

QStringList TestItemSets::elementsOf(int set)
{
    QStringList texts;
    const auto elements = catalogue::ListSetElements(*m_state->catalogue.gDB, set);
    for (const catalogue::SetElement &element : elements.value())
        texts << element.text;
    return texts;
}

int TestItemSets::count(const QString &sql, const QVariantList &params)
{
    // scalar gives an empty value on failure, which the -1 below stands for.
    const auto value = m_state->catalogue.gDB->scalar(sql, params);
    return value ? value->toInt() : -1;
}

std::unique_ptr<frmItemSets> TestItemSets::openManager()
{
    // The manager is shown without being run modally, so the case can keep clicking its buttons.
    // Dialogs it opens modally must be answered through whenModal.
    auto manager = std::make_unique<frmItemSets>(*m_state->catalogue.gDB, m_item);
    manager->show();
    return manager;
}

void TestItemSets::choose(frmItemSets &manager, int index)
{
    setList(manager)->setCurrentIndex(index);
    emit setList(manager)->activated(index);
}

void TestItemSets::selectElement(frmItemSets &manager, int row)
{
    // Selecting a row is what enables the Modify and Delete element buttons, as
    // elementDialogStores checks.
    elementList(manager)->setCurrentRow(row);
}

QStringList TestItemSets::comboTexts(frmItemSets &manager)
{
    QStringList texts;
    for (int i = 0; i < setList(manager)->count(); ++i)
        texts << setList(manager)->itemText(i);
    return texts;
}

QStringList TestItemSets::listTexts(frmItemSets &manager)
{
    QStringList texts;
    for (int i = 0; i < elementList(manager)->count(); ++i)
        texts << elementList(manager)->item(i)->text();
    return texts;
}

// With no sets stored, New Set is the only enabled action, and Add Set closes the window as
// accepted without writing a link.
void TestItemSets::withoutSetsOnlyNewSetWorks()
{
    auto manager = openManager();
    QVERIFY(comboTexts(*manager).isEmpty());
    QVERIFY(setList(*manager)->currentText().isEmpty());
    QVERIFY(labelBox(*manager)->text().isEmpty());
    QCOMPARE(elementList(*manager)->count(), 0);
    QVERIFY(button(*manager, "cmdNewSet")->isEnabled());
    QVERIFY(!button(*manager, "cmdModifySet")->isEnabled());
    QVERIFY(!button(*manager, "cmdDeleteSet")->isEnabled());
    QVERIFY(!button(*manager, "cmdNewElement")->isEnabled());
    QVERIFY(!button(*manager, "cmdModifyElement")->isEnabled());
    QVERIFY(!button(*manager, "cmdDeleteElement")->isEnabled());
    QVERIFY(button(*manager, "cmdAddSet")->isDefault());
    QCOMPARE(button(*manager, "cmdCancel")->text(), QStringLiteral("Cancel"));
    // "Add Set To Item" only closes.
    button(*manager, "cmdAddSet")->click();
    // result() is QDialog's, so a click on Add Set ends the manager like an accepted dialog.
    QCOMPARE(manager->result(), int(QDialog::Accepted));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 0);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestItemSets::setDialogButtonFollowsTheBoxes()
{
    auto manager = openManager();
    // The dialog is constructed directly rather than through the manager, so its button can be
    // checked without running it modally.
    frmNewItemSet dialog(*manager, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create New Set"));
    QCOMPARE(test::child<QPushButton>(&dialog, "cmdCreate")->text(), QStringLiteral("&Create"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtName")->maxLength(), 25);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtLabel")->maxLength(), 25);
    // Both boxes must hold something; blanks count.
    const struct {
        const char *name;
        const char *label;
        bool enabled;
    } cases[] = {{"", "", false}, {"Size", "", false}, {"", "Size:", false}, {"Size", "Size:", true},
                 {" ", " ", true}};
    for (const auto &c : cases) {
        test::child<QLineEdit>(&dialog, "txtName")->setText(QString::fromUtf8(c.name));
        test::child<QLineEdit>(&dialog, "txtLabel")->setText(QString::fromUtf8(c.label));
        // The case's name is the failure text; for the rows with an empty name it prints nothing.
        QVERIFY2(test::child<QPushButton>(&dialog, "cmdCreate")->isEnabled() == c.enabled, c.name);
    }
}

void TestItemSets::setDialogStores_data()
{
    QTest::addColumn<int>("modify"); // the set a modification opens on; -1: a new set
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("shown"); // the set the manager shows afterwards

    // The three sets setDialogStores seeds, in listing order and "name|label" form, which is what
    // setNames returns when nothing was stored.
    const QStringList before = {QStringLiteral("Size|Size:"), QStringLiteral("Colour|Colour:"),
                                QStringLiteral("Fit|Fit:")};
    // Refusal texts are taken from the items functions rather than written out, so the cases
    // compare against whatever the production code shows.
    const QString duplicate = items::duplicateSetText();
    const auto plus = [&](const char *set) { return before + texts({set}); };
    QTest::newRow("new") << -1 << "Width" << "Width:" << "" << plus("Width|Width:") << "Width";
    // Both boxes are trimmed before storing: "  Width " and " W " are stored as "Width|W".
    QTest::newRow("new, trimmed") << -1 << "  Width " << " W " << "" << plus("Width|W") << "Width";
    // A label of blanks is trimmed to nothing and still stored, giving "Width|".
    QTest::newRow("new, label of blanks") << -1 << "Width" << "   " << "" << plus("Width|") << "Width";
    QTest::newRow("new, quotes") << -1 << "Men's \"Fit\"" << "It's \"x\"" << "" << plus("Men's \"Fit\"|It's \"x\"")
                                 << "Men's \"Fit\"";
    // Names are compared without regard to case, so "size" clashes with "Size". The set list is
    // unchanged, and after the cancel the manager falls back to the first set.
    QTest::newRow("new, other case") << -1 << "size" << "x" << duplicate << before << "Size";
    // " Colour  " is trimmed first, then clashes with the stored "Colour".
    QTest::newRow("new, blanks around") << -1 << " Colour  " << "x" << duplicate << before << "Size";
    QTest::newRow("new, name of blanks") << -1 << "   " << "x" << items::emptySetNameText() << before << "Size";
    // Renaming a set to its own name in other letters is not a clash, because its own row is left
    // out of the comparison.
    QTest::newRow("modify second, own name in other case")
        << 1 << "COLOUR" << "Hue:" << ""
        << QStringList{QStringLiteral("Size|Size:"), QStringLiteral("COLOUR|Hue:"), QStringLiteral("Fit|Fit:")}
        << "COLOUR";
    QTest::newRow("modify third")
        << 2 << "Shade" << "Shade:" << ""
        << QStringList{QStringLiteral("Size|Size:"), QStringLiteral("Colour|Colour:"), QStringLiteral("Shade|Shade:")}
        << "Shade";
    // Renaming Colour to "fit" clashes with Fit, again without regard to case.
    QTest::newRow("modify to another's name") << 1 << "fit" << "x" << duplicate << before << "Size";
    QTest::newRow("modify to blanks") << 1 << "  " << "x" << items::emptySetNameText() << before << "Size";
}

void TestItemSets::setDialogStores()
{
    QFETCH(int, modify);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, refusal);
    QFETCH(QStringList, sets);
    QFETCH(QString, shown);

    // Size gets an element so the final check can show that storing or refusing another set leaves
    // Size's elements under its code.
    const int size = addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    addSet(QStringLiteral("Fit"), QStringLiteral("Fit:"));
    addElement(size, QStringLiteral("S"));
    auto manager = openManager();
    // The manager opens on the first set in the list, with the set buttons enabled.
    QCOMPARE(setList(*manager)->currentText(), QStringLiteral("Size"));
    QVERIFY(button(*manager, "cmdModifySet")->isEnabled());
    QVERIFY(button(*manager, "cmdDeleteSet")->isEnabled());
    if (modify >= 0)
        choose(*manager, modify);
    // The name and label of the set a modification starts from. The Modify dialog is expected to
    // show them preloaded in its boxes.
    const QString opened = manager->currentSet()->name + QLatin1Char('|') + manager->currentSet()->label;

    QString loaded;
    bool stayedOpen = false;
    bool focusInName = false;
    // The callback snapshots what the dialog opened with into loaded, types the row's name and
    // label, and clicks Create. A refused store leaves the dialog visible, so it is rejected to
    // let the modal run end.
    test::whenModal(QStringLiteral("frmNewItemSet"), [&](QWidget *d) {
        auto *dialog = static_cast<frmNewItemSet *>(d);
        loaded = dialog->windowTitle() + QLatin1Char(' ') + test::child<QPushButton>(dialog, "cmdCreate")->text() + QLatin1Char(' ')
                 + test::child<QLineEdit>(dialog, "txtName")->text() + QLatin1Char('|') + test::child<QLineEdit>(dialog, "txtLabel")->text()
                 + (test::child<QPushButton>(dialog, "cmdCreate")->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
        test::child<QLineEdit>(dialog, "txtName")->setText(name);
        test::child<QLineEdit>(dialog, "txtLabel")->setText(label);
        test::child<QPushButton>(dialog, "cmdCreate")->click();
        stayedOpen = dialog->isVisible();
        focusInName = dialog->focusWidget() == test::child<QLineEdit>(dialog, "txtName");
        if (stayedOpen)
            dialog->reject();
    });
    (modify >= 0 ? button(*manager, "cmdModifySet") : button(*manager, "cmdNewSet"))->click();

    // For a new set, loaded is the title "Create New Set", the button text "&Create", two empty
    // boxes shown as "|", and " off" because the empty boxes disable the button.
    QCOMPARE(loaded, modify >= 0 ? QStringLiteral("Modify  Set &Modify ") + opened + QStringLiteral(" on")
                                 : QStringLiteral("Create New Set &Create | off"));
    QCOMPARE(setNames(), sets);
    QCOMPARE(stayedOpen, !refusal.isEmpty());
    if (refusal.isEmpty()) {
        QVERIFY(m_ui->messages.isEmpty());
    } else {
        // A refusal shows exactly one information message, titled "New Set", and puts focus back
        // in the name box.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, refusal);
        QCOMPARE(m_ui->messages[0].icon, Icon::Information);
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("New Set"));
        QVERIFY(focusInName);
    }
    // The manager, active again, lists every set and shows the stored one,
    // or the first after a refusal and cancel.
    QStringList names;
    // The combo shows only the names, the part of each "name|label" before the bar.
    for (const QString &set : sets)
        names << set.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(comboTexts(*manager), names);
    QCOMPARE(setList(*manager)->currentText(), shown);
    QCOMPARE(manager->currentSet()->name, shown);
    // The label box follows whichever set the manager calls current.
    QCOMPARE(labelBox(*manager)->text(), manager->currentSet()->label);
    // A renamed set keeps its code and so its elements.
    QCOMPARE(elementsOf(size), QStringList{QStringLiteral("S")});
}

void TestItemSets::elementDialogStores_data()
{
    // Index in the manager's combo: 0 is Size with S and M, 1 is Colour with Red.
    QTest::addColumn<int>("set");    // the set chosen in the manager
    QTest::addColumn<int>("modify"); // the element row a modification opens on; -1: a new element
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QStringList>("colours");

    const QStringList sizes = {QStringLiteral("S"), QStringLiteral("M")};
    const QStringList colours = {QStringLiteral("Red")};
    const QString duplicate = items::duplicateElementText();
    QTest::newRow("new, trimmed") << 0 << -1 << " L " << "" << sizes + texts({"L"}) << colours;
    // Texts are checked only within one set: "Red" is stored in Size although Colour already holds
    // it.
    QTest::newRow("new, held by another set") << 0 << -1 << "Red" << "" << sizes + texts({"Red"}) << colours;
    QTest::newRow("new, quotes") << 1 << -1 << "6' \"long\"" << "" << sizes << colours + texts({"6' \"long\""});
    // "m" clashes with "M" because element texts are compared without regard to case.
    QTest::newRow("new, other case") << 0 << -1 << "m" << duplicate << sizes << colours;
    // " red  " is trimmed and then clashes with "Red" in the same set.
    QTest::newRow("new, blanks around") << 1 << -1 << " red  " << duplicate << sizes << colours;
    QTest::newRow("modify") << 0 << 1 << "Medium" << "" << texts({"S", "Medium"}) << colours;
    // Changing M to "m" is allowed, since the element's own row is left out of the comparison.
    QTest::newRow("modify, own text in other case") << 0 << 1 << "m" << "" << texts({"S", "m"}) << colours;
    // Changing M to "s" clashes with S and leaves both sets as they were.
    QTest::newRow("modify, to another element") << 0 << 1 << "s" << duplicate << sizes << colours;
    QTest::newRow("modify, in the second set") << 1 << 0 << "Blue" << "" << sizes << texts({"Blue"});
}

void TestItemSets::elementDialogStores()
{
    QFETCH(int, set);
    QFETCH(int, modify);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QFETCH(QStringList, sizes);
    QFETCH(QStringList, colours);

    const int size = addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    for (const char *e : {"S", "M"})
        addElement(size, QString::fromLatin1(e));
    addElement(colour, QStringLiteral("Red"));
    auto manager = openManager();
    // The case chooses the set even for index 0, so the manager always goes through its activated
    // handling first.
    choose(*manager, set);
    const QString chosen = setList(*manager)->currentText();
    if (modify >= 0) {
        selectElement(*manager, modify);
        QVERIFY(button(*manager, "cmdModifyElement")->isEnabled());
        QVERIFY(button(*manager, "cmdDeleteElement")->isEnabled());
    }
    // The text of the selected row, which the Modify dialog is expected to show in its box.
    const QString opened = modify >= 0 ? elementList(*manager)->item(modify)->text() : QString();

    QString loaded;
    bool stayedOpen = false;
    bool focusInBox = false;
    // Works like the set dialog callback above: it records the opening state, enters the text and
    // clicks Create, then rejects the dialog if a refusal kept it open.
    test::whenModal(QStringLiteral("frmNewItemSetElement"), [&](QWidget *d) {
        auto *dialog = static_cast<frmNewItemSetElement *>(d);
        loaded = dialog->windowTitle() + QLatin1Char(' ') + test::child<QPushButton>(dialog, "cmdCreate")->text() + QLatin1Char(' ')
                 + test::child<QLineEdit>(dialog, "txtElement")->text()
                 + (test::child<QPushButton>(dialog, "cmdCreate")->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
        test::child<QLineEdit>(dialog, "txtElement")->setText(text);
        test::child<QPushButton>(dialog, "cmdCreate")->click();
        stayedOpen = dialog->isVisible();
        focusInBox = dialog->focusWidget() == test::child<QLineEdit>(dialog, "txtElement");
        if (stayedOpen)
            dialog->reject();
    });
    (modify >= 0 ? button(*manager, "cmdModifyElement") : button(*manager, "cmdNewElement"))->click();

    // For a new element, loaded is the title "New Element", the button text "C&reate", the empty
    // box (hence two spaces) and " off".
    QCOMPARE(loaded, modify >= 0 ? QStringLiteral("Modify Element &Modify ") + opened + QStringLiteral(" on")
                                 : QStringLiteral("New Element C&reate  off"));
    QCOMPARE(elementsOf(size), sizes);
    QCOMPARE(elementsOf(colour), colours);
    QCOMPARE(stayedOpen, !refusal.isEmpty());
    if (refusal.isEmpty()) {
        QVERIFY(m_ui->messages.isEmpty());
        // The set stays shown, with its new list, until a set is stored.
        QVERIFY(manager->isElement);
        QCOMPARE(setList(*manager)->currentText(), chosen);
        // The list shows the chosen set's elements, read again after the store.
        QCOMPARE(listTexts(*manager), set == 0 ? sizes : colours);
    } else {
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, refusal);
        QCOMPARE(m_ui->messages[0].icon, Icon::Information);
        // Element refusals carry the same "New Set" title as set refusals.
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("New Set"));
        QVERIFY(focusInBox);
    }
}

// Unlike the set dialog, blanks alone keep Create disabled. The last case shows the button turning
// off again after it was on.
void TestItemSets::elementDialogButtonIgnoresBlanks()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    auto manager = openManager();
    frmNewItemSetElement dialog(*manager, true);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtElement")->maxLength(), 25);
    const struct {
        const char *text;
        bool enabled;
    } cases[] = {{"", false}, {"   ", false}, {" L ", true}, {"", false}};
    for (const auto &c : cases) {
        test::child<QLineEdit>(&dialog, "txtElement")->setText(QString::fromLatin1(c.text));
        QVERIFY2(test::child<QPushButton>(&dialog, "cmdCreate")->isEnabled() == c.enabled, c.text);
    }
}

void TestItemSets::cancelShowsTheFirstSetUntilAnElementIsSaved()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    addElement(colour, QStringLiteral("Red"));
    auto manager = openManager();
    // Rejects whichever dialog it is handed, standing for the user's Cancel.
    const auto cancelled = [](QWidget *d) { static_cast<QDialog *>(d)->reject(); };

    // A cancelled dialog: the first set again.
    choose(*manager, 1);
    QCOMPARE(listTexts(*manager), QStringList{QStringLiteral("Red")});
    // Colour is shown before the cancel. Afterwards the manager shows Size again, with its label
    // and an empty list, because Size has no elements.
    test::whenModal(QStringLiteral("frmNewItemSet"), cancelled);
    button(*manager, "cmdNewSet")->click();
    QCOMPARE(setList(*manager)->currentText(), QStringLiteral("Size"));
    QCOMPARE(labelBox(*manager)->text(), QStringLiteral("Size:"));
    QVERIFY(listTexts(*manager).isEmpty());

    // Once an element is saved, the set shown stays, also after a cancel.
    choose(*manager, 1);
    // Saving an element in Colour changes what a later cancel shows: Colour stays current, with
    // its elements in the order they were added.
    test::whenModal(QStringLiteral("frmNewItemSetElement"), [](QWidget *d) {
        test::child<QLineEdit>(d, "txtElement")->setText(QStringLiteral("Blue"));
        test::child<QPushButton>(d, "cmdCreate")->click();
    });
    button(*manager, "cmdNewElement")->click();
    test::whenModal(QStringLiteral("frmNewItemSet"), cancelled);
    button(*manager, "cmdNewSet")->click();
    QCOMPARE(setList(*manager)->currentText(), QStringLiteral("Colour"));
    QCOMPARE(listTexts(*manager), (QStringList{QStringLiteral("Red"), QStringLiteral("Blue")}));

    // A window opened afresh lists every set and shows the first.
    manager.reset();
    manager = openManager();
    QCOMPARE(comboTexts(*manager), (QStringList{QStringLiteral("Size"), QStringLiteral("Colour")}));
    QCOMPARE(setList(*manager)->currentText(), QStringLiteral("Size"));
}

void TestItemSets::choosingASetShowsItsElements()
{
    const int size = addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    for (const char *e : {"S", "M", "L"})
        addElement(size, QString::fromLatin1(e));
    addElement(colour, QStringLiteral("Red"));
    auto manager = openManager();
    QCOMPARE(listTexts(*manager), (QStringList{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}));
    QVERIFY(button(*manager, "cmdNewElement")->isEnabled());
    choose(*manager, 1);
    QCOMPARE(labelBox(*manager)->text(), QStringLiteral("Colour:"));
    QCOMPARE(listTexts(*manager), QStringList{QStringLiteral("Red")});
    // Typing in the text part changes nothing.
    setList(*manager)->setEditText(QStringLiteral("Size"));
    QCOMPARE(manager->currentSet()->name, QStringLiteral("Colour"));
    QCOMPARE(listTexts(*manager), QStringList{QStringLiteral("Red")});
}

void TestItemSets::deleteSet_data()
{
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("linked"); // the chosen set is linked to the item
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");

    const QStringList three = {QStringLiteral("Size"), QStringLiteral("Colour"), QStringLiteral("Fit")};
    // Deleting Size, the first of three, leaves the manager showing the last set left, Fit, rather
    // than the next one.
    QTest::newRow("others remain: the last is shown")
        << three << 0 << false << Answer::Yes << texts({"Colour", "Fit"}) << "Fit";
    // Deleting the only set leaves an empty combo, an empty label and list, and disabled set
    // buttons.
    QTest::newRow("the last one") << texts({"Size"}) << 0 << false << Answer::Yes << QStringList{} << "";
    QTest::newRow("answered no") << three << 1 << false << Answer::No << three << "Colour";
    // A set linked to an item is refused even after Yes.
    QTest::newRow("used by an item") << three << 1 << true << Answer::Yes << three << "Colour";
}

void TestItemSets::deleteSet()
{
    QFETCH(QStringList, sets);
    QFETCH(int, chosen);
    QFETCH(bool, linked);
    QFETCH(Answer, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);

    // Each set gets the label name + ':' and one element made of its first letter, so the expected
    // label and list follow from the shown name: "Fit" gives "Fit:" and ["F"].
    for (const QString &name : sets)
        addElement(addSet(name, name + QLatin1Char(':')), name.left(1));
    auto manager = openManager();
    choose(*manager, chosen);
    if (linked)
        QVERIFY(items::AddItemSetLink(*m_state->catalogue.gDB, m_item, manager->currentSet()->code));
    // The answer is queued before the click so that the confirmation question receives it.
    m_ui->answer(answer, QStringLiteral("delete Set"));
    button(*manager, "cmdDeleteSet")->click();

    // The confirmation is always asked first. For a linked set, a second message after it explains
    // the refusal.
    QCOMPARE(m_ui->messages[0].text, QStringLiteral(" Are you sure want to delete Set ?"));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Delete Confirm"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Question);
    if (linked) {
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(m_ui->messages[1].text, QStringLiteral(" Set can't be deleted because set used by Items"));
        QCOMPARE(m_ui->messages[1].title, QStringLiteral("Delete Set"));
        QCOMPARE(m_ui->messages[1].icon, Icon::Information);
    } else {
        QCOMPARE(m_ui->messages.size(), 1);
    }
    QCOMPARE(comboTexts(*manager), left);
    QCOMPARE(setList(*manager)->currentText(), shown);
    QCOMPARE(labelBox(*manager)->text(), shown.isEmpty() ? QString() : shown + QLatin1Char(':'));
    QCOMPARE(listTexts(*manager), shown.isEmpty() ? QStringList() : QStringList{shown.left(1)});
    // These buttons follow whether any set is left to act on.
    QCOMPARE(button(*manager, "cmdModifySet")->isEnabled(), !left.isEmpty());
    QCOMPARE(button(*manager, "cmdDeleteSet")->isEnabled(), !left.isEmpty());
    QCOMPARE(button(*manager, "cmdNewElement")->isEnabled(), !left.isEmpty());
}

void TestItemSets::deletedSetTakesItsElementsAndLinksAndItsCodeIsNotReused()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    addElement(colour, QStringLiteral("Red"));
    addElement(colour, QStringLiteral("Blue"));
    // A link left behind by an item that is gone (from a file written
    // without the database's own checks) does not keep the set.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"),
                                            {m_item + 1000, colour}));
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("PRAGMA foreign_keys = ON")));
    auto manager = openManager();
    choose(*manager, 1);
    m_ui->answer(Answer::Yes);
    button(*manager, "cmdDeleteSet")->click();
    // A dangling link does not count as use: no refusal follows the question, and the set goes
    // with its SetDetail and SetUsed rows.
    QCOMPARE(m_ui->messages.size(), 1); // the question only
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE SetCode = ?"), {colour}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetDetail WHERE SetCode = ?"), {colour}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {colour}), 0);

    // A set made afterwards, under the same name, gets a new code: nothing
    // still naming the old one can reach it.
    test::whenModal(QStringLiteral("frmNewItemSet"), [](QWidget *d) {
        auto *dialog = static_cast<frmNewItemSet *>(d);
        test::child<QLineEdit>(dialog, "txtName")->setText(QStringLiteral("Colour"));
        test::child<QLineEdit>(dialog, "txtLabel")->setText(QStringLiteral("Colour:"));
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    button(*manager, "cmdNewSet")->click();
    QCOMPARE(setList(*manager)->currentText(), QStringLiteral("Colour"));
    // The recreated set's code is higher than the deleted one, so SetDetail and SetUsed rows keyed
    // by the old code cannot attach to it. The empty list below confirms this.
    QVERIFY(manager->currentSet()->code > colour);
    QVERIFY(listTexts(*manager).isEmpty());
}

void TestItemSets::deleteElement_data()
{
    // Row to select before deleting; the seeded list is S, M, L.
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("selected") << 1 << Answer::Yes << texts({"S", "L"});
    QTest::newRow("answered no") << 1 << Answer::No << texts({"S", "M", "L"});
    QTest::newRow("none selected: asks, deletes nothing") << -1 << Answer::Yes << texts({"S", "M", "L"});
}

void TestItemSets::deleteElement()
{
    QFETCH(int, selected);
    QFETCH(Answer, answer);
    QFETCH(QStringList, left);

    const int size = addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int fit = addSet(QStringLiteral("Fit"), QStringLiteral("Fit:"));
    for (const char *e : {"S", "M", "L"})
        addElement(size, QString::fromLatin1(e));
    addElement(fit, QStringLiteral("M"));
    auto manager = openManager();
    if (selected >= 0)
        selectElement(*manager, selected);
    m_ui->answer(answer, QStringLiteral("delete Element"));
    // The slot is called directly, so the handler runs whether or not the button is enabled.
    manager->cmdDeleteElement_Click();
    // The question is asked even with no row selected; that row of the data then expects all three
    // elements to remain.
    QCOMPARE(m_ui->questions, QStringList{QStringLiteral("Are you sure want to delete Element")});
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Delete Confirm"));
    QCOMPARE(elementsOf(size), left);
    QCOMPARE(elementsOf(fit), QStringList{QStringLiteral("M")}); // the same text in another set stays
    QCOMPARE(listTexts(*manager), left);
}

void TestItemSets::addSetToItemLinksEachTime()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    // Each round opens a new manager and adds Colour again. The count rises from 1 to 2 because a
    // repeated link is stored as another row, not merged.
    for (int round = 1; round <= 2; ++round) {
        auto manager = openManager();
        choose(*manager, 1);
        button(*manager, "cmdAddSet")->click();
        QCOMPARE(manager->result(), int(QDialog::Accepted));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ? AND SetCode = ?"),
                       {m_item, colour}),
                 round);
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 2);
}

void TestItemSets::openedForAnItemLinksTheSetShown()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    const int colour = addSet(QStringLiteral("Colour"), QStringLiteral("Colour:"));
    QString seen;
    // ShowItemSetsForItem runs the manager modally, so the case can act only from inside this
    // callback. It records whether Add Set is visible and what Cancel reads, then links Colour.
    test::whenModal(QStringLiteral("frmItemSets"), [&seen, this](QWidget *d) {
        auto *manager = static_cast<frmItemSets *>(d);
        seen = QStringLiteral("add set %1, %2")
                   .arg(button(*manager, "cmdAddSet")->isVisible())
                   .arg(button(*manager, "cmdCancel")->text());
        choose(*manager, 1);
        button(*manager, "cmdAddSet")->click();
    });
    // The window is opened with no parent.
    ShowItemSetsForItem(*m_state->catalogue.gDB, nullptr, m_item);
    // The true from isVisible is formatted as 1 in the recorded text.
    QCOMPARE(seen, QStringLiteral("add set 1, Cancel"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE ItemCode = ? AND SetCode = ?"), {m_item, colour}),
             1);
}

void TestItemSets::refusedStoreIsShownAndTheDialogStaysOpen()
{
    addSet(QStringLiteral("Size"), QStringLiteral("Size:"));
    // SQLite's RAISE(ABORT) in a BEFORE INSERT trigger makes every insert into the table fail with
    // that message, so both stores are refused by the database itself rather than by the dialog's
    // own checks.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SetMaster "
                                                           "BEGIN SELECT RAISE(ABORT, 'sets refused'); END")));
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("CREATE TRIGGER refuseLink BEFORE INSERT ON SetUsed "
                                                           "BEGIN SELECT RAISE(ABORT, 'links refused'); END")));
    auto manager = openManager();
    bool stayedOpen = false;
    test::whenModal(QStringLiteral("frmNewItemSet"), [&stayedOpen](QWidget *d) {
        auto *dialog = static_cast<frmNewItemSet *>(d);
        test::child<QLineEdit>(dialog, "txtName")->setText(QStringLiteral("Fit"));
        test::child<QLineEdit>(dialog, "txtLabel")->setText(QStringLiteral("Fit:"));
        test::child<QPushButton>(dialog, "cmdCreate")->click();
        stayedOpen = dialog->isVisible();
        dialog->reject();
    });
    button(*manager, "cmdNewSet")->click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_ui->messages.size(), 1);
    // The database's error text reaches the user inside the message, which here carries no icon.
    // The set list stays as seeded.
    QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("sets refused")));
    QCOMPARE(m_ui->messages[0].icon, Icon::None);
    QCOMPARE(setNames(), QStringList{QStringLiteral("Size|Size:")});

    // A link refused: shown under "Add Set", and the window stays open.
    button(*manager, "cmdAddSet")->click();
    QCOMPARE(m_ui->messages.size(), 2);
    QVERIFY(m_ui->messages[1].text.contains(QStringLiteral("links refused")));
    QCOMPARE(m_ui->messages[1].icon, Icon::Information);
    QCOMPARE(m_ui->messages[1].title, QStringLiteral("Add Set"));
    QVERIFY(manager->isVisible());
}

// QTEST_MAIN builds the application object and runs each private slot as a case. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestItemSets)
#include "tst_itemsets.moc"
