/*
 * A Qt Test suite that drives the label editor (frmCustomLabel), the payment and shipping choice
 * list (frmShipPayment) with its name dialog, and the order-form preview (frmTestOrderForm)
 * against a fresh database that holds two catalogues with order labels. init builds a scripted UI,
 * a temporary directory and a BuilderState, opens the database there and selects the Garden
 * catalogue. cleanup fails the test if a scripted answer was left unused, then closes the database
 * and frees the state before the directory. Each modal dialog is answered by a lambda registered
 * with test::whenModal before the click that opens it, and the messages shown are collected in
 * m_ui->messages. One OrderListPositions value is handed to every window, so a position written by
 * one opening is read by the next.
 */
#include "builder/settings/OrderListWindows.h"
#include "builder/settings/frmCustomLabel.h"
#include "builder/settings/frmShipPayment.h"
#include "builder/settings/frmTestOrderForm.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "windows/orderform/OrderFormView.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace kv;
using settings::ChoiceTable;
using settings::LabelTable;


namespace {

// Builds a QStringList from UTF-8 literals, so that expected list contents can be written as a
// brace list.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The windows' controls, found by their object names.
using kv::test::button;
using kv::test::box;
using kv::test::comboBox;

} // namespace

// The label editor, the payment and shipping choice lists and the
// order-form preview on a small catalogue database.
class TestOrderListDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelEditorRemembersThePositionChangedLast_data();
    void labelEditorRemembersThePositionChangedLast();
    void equalCaptionsAreToldApart();
    void typedCaptionIsStoredByOkOnly_data();
    void typedCaptionIsStoredByOkOnly();
    void shorterOrEmptyLabelListsOpenSafely();
    void captionOfAGoneRowIsReportedAndTheEditorStaysOpen();
    void emptyChoiceListGetsItsFirstChoice_data();
    void emptyChoiceListGetsItsFirstChoice();
    void blankNameCannotBeStored();
    void nameDialogTakesWhatIsTyped_data();
    void nameDialogTakesWhatIsTyped();
    void renameKeepsAndDeleteFollowsTheRememberedPosition_data();
    void renameKeepsAndDeleteFollowsTheRememberedPosition();
    void renamingAGoneChoiceIsAnInternalError();
    void previewShowsTheCataloguesCaptionsAndChoices();
    void previewOpensFromTheStateWithItsViews();
    void listsOpenFromTheState_data();
    void listsOpenFromTheState();

private:
    // Names of the choices in the order ReadOrderChoices returns them; the tests compare this
    // order with the combo order.
    QStringList choiceNames(ChoiceTable table, int catalog);
    // labelName of the row at index in read order; index must be in range for at().
    QString caption(LabelTable table, int catalog, int index);
    // Item texts of a combo, in item order.
    static QStringList comboTexts(const QComboBox *combo);
    // Adds each name to the Garden catalogue only.
    void addChoices(ChoiceTable table, const QStringList &names);

    // Holds the database file; cleanup resets the state before this so the database is closed
    // before the directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Passed to each window, which writes the list position back into it; init resets it so every
    // test starts with nothing remembered.
    settings::OrderListPositions m_positions;
    // Catalogue codes returned by addCatalog, filled in by init.
    int m_garden = 0;
    int m_kitchen = 0;
};

void TestOrderListDialogs::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    m_garden = test::addCatalog(db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(db, QStringLiteral("Kitchen"));
    QVERIFY(test::addOrderLabels(db, m_garden));
    QVERIFY(test::addOrderLabels(db, m_kitchen));
    // The windows opened through the Show functions read the catalogue from this selection, so
    // Garden is used unless a test changes it.
    m_state->selection.gCatalogCode = m_garden;
    // As when the program starts.
    m_positions = {};
}

void TestOrderListDialogs::cleanup()
{
    // A test that registers a modal answer whose dialog never opens fails here.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QStringList TestOrderListDialogs::choiceNames(ChoiceTable table, int catalog)
{
    QStringList names;
    const auto choices = catalogue::ReadOrderChoices(*m_state->catalogue.gDB, table, catalog);
    for (const catalogue::OrderChoice &choice : choices.value())
        names << choice.name;
    return names;
}

QString TestOrderListDialogs::caption(LabelTable table, int catalog, int index)
{
    // Throws or fails if the read fails, since value() is taken without a check.
    return catalogue::ReadOrderLabels(*m_state->catalogue.gDB, table, catalog).value().at(index).labelName;
}

QStringList TestOrderListDialogs::comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void TestOrderListDialogs::addChoices(ChoiceTable table, const QStringList &names)
{
    for (const QString &name : names)
        QVERIFY(settings::AddOrderChoice(*m_state->catalogue.gDB, table, m_garden, name));
}

void TestOrderListDialogs::labelEditorRemembersThePositionChangedLast_data()
{
    QTest::addColumn<bool>("isWeb");
    QTest::newRow("order-form labels") << false;
    QTest::newRow("web labels") << true;
}

void TestOrderListDialogs::labelEditorRemembersThePositionChangedLast()
{
    QFETCH(bool, isWeb);
    // The isWeb flag chooses the web label table instead of the order-form one.
    const LabelTable table = isWeb ? LabelTable::Web : LabelTable::Order;
    // Read before any edit, so it holds the fifth row's default; on fresh labels the caption
    // equals it.
    const QString fifthDefault =
        catalogue::ReadOrderLabels(*m_state->catalogue.gDB, table, m_garden).value().at(4).defaultName;
    {
        frmCustomLabel editor(*m_state->catalogue.gDB, m_garden, isWeb, m_positions);
        editor.show();
        // The first opening selects the first label.
        QCOMPARE(comboBox(&editor, "cmbLabel")->currentIndex(), 0);
        QCOMPARE(test::child<QLabel>(&editor, "lblDefault")->text(), comboBox(&editor, "cmbLabel")->itemText(0));
        // The caption box length matches the 25-character limit that the storing functions
        // enforce.
        QCOMPARE(box(&editor, "txtLabel")->maxLength(), 25);

        comboBox(&editor, "cmbLabel")->setCurrentIndex(4);
        // Called by hand after setCurrentIndex, so the default label and the text box follow the
        // new index.
        editor.cmbLabel_Click();
        QCOMPARE(test::child<QLabel>(&editor, "lblDefault")->text(), fifthDefault);
        QCOMPARE(box(&editor, "txtLabel")->text(), fifthDefault);
        // Embedded quotes check that the caption is stored verbatim.
        box(&editor, "txtLabel")->setText(QStringLiteral("Bill \"To\""));
        // Command1 stores the caption and leaves the editor open; it also records index 4, which
        // the later Cancel does not undo.
        button(&editor, "Command1")->click();

        // The new caption in the same place, the default text unchanged.
        QCOMPARE(caption(table, m_garden, 4), QStringLiteral("Bill \"To\""));
        QCOMPARE(comboBox(&editor, "cmbLabel")->currentIndex(), 4);
        QCOMPARE(comboBox(&editor, "cmbLabel")->itemText(4), QStringLiteral("Bill \"To\""));
        QCOMPARE(test::child<QLabel>(&editor, "lblDefault")->text(), fifthDefault);
        QCOMPARE(box(&editor, "txtLabel")->text(), QStringLiteral("Bill \"To\""));
        button(&editor, "cmdCancel")->click();
    }
    // The other mode, another catalogue: the fifth entry again.
    frmCustomLabel other(*m_state->catalogue.gDB, m_kitchen, !isWeb, m_positions);
    QCOMPARE(comboBox(&other, "cmbLabel")->currentIndex(), 4);
    QCOMPARE(box(&other, "txtLabel")->text(), comboBox(&other, "cmbLabel")->itemText(4));
    QCOMPARE(m_ui->messages.size(), 0);
}

// Two rows get the same caption, so the editor must write the row it selected by id, not find it
// by its text.
void TestOrderListDialogs::equalCaptionsAreToldApart()
{
    const auto labels = catalogue::ReadOrderLabels(*m_state->catalogue.gDB, LabelTable::Order, m_garden).value();
    QVERIFY(settings::RenameOrderLabel(*m_state->catalogue.gDB, LabelTable::Order, labels.at(0).id,
                                       QStringLiteral("Same")));
    QVERIFY(settings::RenameOrderLabel(*m_state->catalogue.gDB, LabelTable::Order, labels.at(1).id,
                                       QStringLiteral("Same")));
    frmCustomLabel editor(*m_state->catalogue.gDB, m_garden, false, m_positions);
    comboBox(&editor, "cmbLabel")->setCurrentIndex(1);
    editor.cmbLabel_Click();
    QCOMPARE(test::child<QLabel>(&editor, "lblDefault")->text(), labels.at(1).defaultName);
    // An empty caption is storable.
    box(&editor, "txtLabel")->setText(QString());
    button(&editor, "Command1")->click();
    // Only the second row took the empty caption.
    QCOMPARE(caption(LabelTable::Order, m_garden, 0), QStringLiteral("Same"));
    QCOMPARE(caption(LabelTable::Order, m_garden, 1), QString());
    QCOMPARE(comboBox(&editor, "cmbLabel")->currentIndex(), 1);
}

void TestOrderListDialogs::typedCaptionIsStoredByOkOnly_data()
{
    // ok chooses the button; stored is the caption expected in row 2 afterwards; remembered is the
    // expected labelPosition.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("remembered");
    QTest::newRow("OK stores it") << true << "Deliver To" << 2;
    // "Notes:" is row 2's caption as the fixture writes it, and the position stays 0 because
    // Cancel writes nothing.
    QTest::newRow("Cancel does not") << false << "Notes:" << 0;
}

void TestOrderListDialogs::typedCaptionIsStoredByOkOnly()
{
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    QFETCH(int, remembered);
    frmCustomLabel editor(*m_state->catalogue.gDB, m_garden, false, m_positions);
    editor.show();
    comboBox(&editor, "cmbLabel")->setCurrentIndex(2);
    editor.cmbLabel_Click();
    box(&editor, "txtLabel")->setText(QStringLiteral("Deliver To"));
    (ok ? button(&editor, "cmdOK") : button(&editor, "cmdCancel"))->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(caption(LabelTable::Order, m_garden, 2), stored);
    QCOMPARE(m_positions.labelPosition, remembered);
}

void TestOrderListDialogs::shorterOrEmptyLabelListsOpenSafely()
{
    db::Database &db = *m_state->catalogue.gDB;
    // A catalogue with only three labels, written straight into the table.
    const int small = test::addCatalog(db, QStringLiteral("Small"));
    for (const char *name : {"Sold To", "Ship To:", "Notes:"})
        QVERIFY(db.execute(QStringLiteral("INSERT INTO OrderLabel (CatalogCode, LabelName, DefaultName) "
                                          "VALUES (?, ?, ?)"),
                           {small, QString::fromLatin1(name), QString::fromLatin1(name)}));
    // Past the end of the three-row list, so the editor must fall back to the last row, index 2.
    m_positions.labelPosition = 20;
    {
        frmCustomLabel editor(db, small, false, m_positions);
        QCOMPARE(comboBox(&editor, "cmbLabel")->currentIndex(), 2);
        QCOMPARE(test::child<QLabel>(&editor, "lblDefault")->text(), QStringLiteral("Notes:"));
    }
    // A catalogue with no labels at all: the list is empty, Command1 is disabled and OK just
    // closes.
    const int empty = test::addCatalog(db, QStringLiteral("Empty"));
    frmCustomLabel editor(db, empty, true, m_positions);
    editor.show();
    QCOMPARE(comboBox(&editor, "cmbLabel")->count(), 0);
    QVERIFY(test::child<QLabel>(&editor, "lblDefault")->text().isEmpty());
    QVERIFY(!button(&editor, "Command1")->isEnabled());
    button(&editor, "cmdOK")->click();
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestOrderListDialogs::captionOfAGoneRowIsReportedAndTheEditorStaysOpen()
{
    frmCustomLabel editor(*m_state->catalogue.gDB, m_garden, false, m_positions);
    editor.show();
    // Deletes the selected row behind the editor; currentData holds the label's id.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("DELETE FROM OrderLabel WHERE ID = ?"),
                                            {comboBox(&editor, "cmbLabel")->currentData()}));
    box(&editor, "txtLabel")->setText(QStringLiteral("Bill To"));
    // OK reports the database error and the editor stays open; the position is not written because
    // nothing was stored.
    button(&editor, "cmdOK")->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages.at(0).text, QStringLiteral("Error:Record is deleted."));
    QCOMPARE(m_positions.labelPosition, 0);
    button(&editor, "cmdCancel")->click();
    QVERIFY(!editor.isVisible());
}

void TestOrderListDialogs::emptyChoiceListGetsItsFirstChoice_data()
{
    QTest::addColumn<bool>("isShip");
    QTest::newRow("payment") << false;
    QTest::newRow("shipping") << true;
}

void TestOrderListDialogs::emptyChoiceListGetsItsFirstChoice()
{
    QFETCH(bool, isShip);
    // otherTable is the list that must stay untouched.
    const ChoiceTable table = isShip ? ChoiceTable::Ship : ChoiceTable::Payment;
    const ChoiceTable otherTable = isShip ? ChoiceTable::Payment : ChoiceTable::Ship;
    frmShipPayment list(*m_state->catalogue.gDB, m_garden, isShip, m_positions);
    list.show();
    QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->count(), 0);
    // With nothing listed these do nothing (no name dialog opens).
    test::child<QPushButton>(&list, "cmdModify")->click();
    test::child<QPushButton>(&list, "cmdDelete")->click();

    QString loaded;
    test::whenModal(QStringLiteral("frmAddPaymentShip"), [&](QWidget *d) {
        auto *dialog = static_cast<frmAddPaymentShip *>(d);
        // Records the title, the Create button text and whether Create is enabled while the name
        // box is still empty.
        loaded = dialog->windowTitle() + QLatin1Char(' ') + test::child<QPushButton>(dialog, "cmdCreate")->text()
                 + (test::child<QPushButton>(dialog, "cmdCreate")->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
        // Typed with blanks around it and quotes inside it; Return accepts the dialog and the name
        // is stored trimmed.
        QTest::keyClicks(test::child<QLineEdit>(dialog, "txtMethod"), QStringLiteral("  O'Brien \"Post\"  "));
        QTest::keyClick(test::child<QLineEdit>(dialog, "txtMethod"), Qt::Key_Return);
    });
    test::child<QPushButton>(&list, "cmdNew")->click();
    // Create is off until something is typed.
    QCOMPARE(loaded, QStringLiteral("Add New Method &Create off"));
    QCOMPARE(comboTexts(test::child<QComboBox>(&list, "cmbMethod")), QStringList{QStringLiteral("O'Brien \"Post\"")});
    QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentIndex(), 0);
    QCOMPARE(choiceNames(table, m_garden), QStringList{QStringLiteral("O'Brien \"Post\"")});

    // A second equal name is a second row; the new one is last, the first selected.
    test::whenModal(QStringLiteral("frmAddPaymentShip"), [](QWidget *d) {
        auto *dialog = static_cast<frmAddPaymentShip *>(d);
        test::child<QLineEdit>(dialog, "txtMethod")->setText(QStringLiteral("O'Brien \"Post\""));
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    test::child<QPushButton>(&list, "cmdNew")->click();
    QCOMPARE(choiceNames(table, m_garden).size(), 2);
    QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->count(), 2);
    QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentIndex(), 0);
    // Nothing reached the other list or the other catalogue.
    QVERIFY(choiceNames(otherTable, m_garden).isEmpty());
    QVERIFY(choiceNames(table, m_kitchen).isEmpty());
}

void TestOrderListDialogs::blankNameCannotBeStored()
{
    frmShipPayment list(*m_state->catalogue.gDB, m_garden, false, m_positions);
    list.show();
    bool enabled = true;
    bool stayedOpen = false;
    test::whenModal(QStringLiteral("frmAddPaymentShip"), [&](QWidget *d) {
        auto *dialog = static_cast<frmAddPaymentShip *>(d);
        // Blanks only: Create stays disabled, and Return does not close the dialog, so it is
        // cancelled by hand.
        QTest::keyClicks(test::child<QLineEdit>(dialog, "txtMethod"), QStringLiteral("   "));
        enabled = test::child<QPushButton>(dialog, "cmdCreate")->isEnabled();
        QTest::keyClick(test::child<QLineEdit>(dialog, "txtMethod"), Qt::Key_Return);
        stayedOpen = dialog->isVisible();
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    test::child<QPushButton>(&list, "cmdNew")->click();
    QVERIFY(!enabled);
    QVERIFY(stayedOpen);
    QVERIFY(choiceNames(ChoiceTable::Payment, m_garden).isEmpty());
}

void TestOrderListDialogs::nameDialogTakesWhatIsTyped_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("stored");
    // Adding stores the typed text as a new row after "Post"; modifying edits the existing "Post"
    // text.
    QTest::newRow("add") << true << QStringLiteral("Air Mail");
    QTest::newRow("modify") << false << QStringLiteral("Post Air Mail");
}

void TestOrderListDialogs::nameDialogTakesWhatIsTyped()
{
    QFETCH(bool, isNew);
    QFETCH(QString, stored);
    addChoices(ChoiceTable::Ship, {QStringLiteral("Post")});
    frmShipPayment list(*m_state->catalogue.gDB, m_garden, true, m_positions);
    list.show();
    QString focusedName;
    bool stayedOpen = false;
    test::whenModal(QStringLiteral("frmAddPaymentShip"), [&](QWidget *d) {
        auto *dialog = static_cast<frmAddPaymentShip *>(d);
        // Waits for the dialog to become active so that focusWidget reports its focused control.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QWidget *focused = QApplication::focusWidget();
        focusedName = focused ? focused->objectName() : QString();
        if (!focused)
            return;
        // As a user types: into whatever has the focus, a blank included,
        // which on a button would press it.
        QTest::keyClick(focused, Qt::Key_End);
        QTest::keyClicks(focused, QStringLiteral(" Air Mail").mid(isNew ? 1 : 0));
        // Checked before Return, so it shows the typed blank did not press a button and close the
        // dialog.
        stayedOpen = dialog->isVisible();
        QTest::keyClick(focused, Qt::Key_Return);
    });
    (isNew ? test::child<QPushButton>(&list, "cmdNew") : test::child<QPushButton>(&list, "cmdModify"))->click();
    // The name box must have the focus when the dialog opens.
    QCOMPARE(focusedName, QStringLiteral("txtMethod"));
    QVERIFY(stayedOpen);
    QCOMPARE(choiceNames(ChoiceTable::Ship, m_garden),
             isNew ? QStringList({QStringLiteral("Post"), stored}) : QStringList{stored});
}

void TestOrderListDialogs::renameKeepsAndDeleteFollowsTheRememberedPosition_data()
{
    QTest::addColumn<bool>("isShip");
    QTest::newRow("payment") << false;
    QTest::newRow("shipping") << true;
}

void TestOrderListDialogs::renameKeepsAndDeleteFollowsTheRememberedPosition()
{
    QFETCH(bool, isShip);
    const ChoiceTable table = isShip ? ChoiceTable::Ship : ChoiceTable::Payment;
    // Four choices, so deletions can be traced against the remembered position.
    addChoices(table, {QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("Cheque"), QStringLiteral("Wire")});
    {
        frmShipPayment list(*m_state->catalogue.gDB, m_garden, isShip, m_positions);
        list.show();
        QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentIndex(), 0);
        test::child<QComboBox>(&list, "cmbMethod")->setCurrentIndex(2);
        QString shown;
        test::whenModal(QStringLiteral("frmAddPaymentShip"), [&](QWidget *d) {
            auto *dialog = static_cast<frmAddPaymentShip *>(d);
            // Records the title, the button text, the current name and the button state as one
            // string for a single compare.
            shown = dialog->windowTitle() + QLatin1Char(' ') + test::child<QPushButton>(dialog, "cmdCreate")->text() + QLatin1Char(' ')
                    + test::child<QLineEdit>(dialog, "txtMethod")->text()
                    + (test::child<QPushButton>(dialog, "cmdCreate")->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            // Stored trimmed as "Bank cheque", in place at index 2, with the selection kept there.
            test::child<QLineEdit>(dialog, "txtMethod")->setText(QStringLiteral(" Bank cheque "));
            test::child<QPushButton>(dialog, "cmdCreate")->click();
        });
        test::child<QPushButton>(&list, "cmdModify")->click();
        QCOMPARE(shown, QStringLiteral("Edit Method &Modify Cheque on"));
        QCOMPARE(comboTexts(test::child<QComboBox>(&list, "cmbMethod")), (texts({"Cash", "Card", "Bank cheque", "Wire"})));
        QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentIndex(), 2);

        // Deleting keeps the remembered position; past the end, the last entry.
        test::child<QPushButton>(&list, "cmdDelete")->click();
        QCOMPARE(comboTexts(test::child<QComboBox>(&list, "cmbMethod")), (texts({"Cash", "Card", "Wire"})));
        QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentText(), QStringLiteral("Wire"));
        test::child<QPushButton>(&list, "cmdDelete")->click();
        QCOMPARE(comboTexts(test::child<QComboBox>(&list, "cmbMethod")), (texts({"Cash", "Card"})));
        QCOMPARE(test::child<QComboBox>(&list, "cmbMethod")->currentText(), QStringLiteral("Card"));
        test::child<QPushButton>(&list, "cmdClose")->click();
        QVERIFY(!list.isVisible());
    }
    QCOMPARE(choiceNames(table, m_garden), (texts({"Cash", "Card"})));
    // The next opening, of the other list, selects the remembered position.
    addChoices(isShip ? ChoiceTable::Payment : ChoiceTable::Ship,
               {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    frmShipPayment other(*m_state->catalogue.gDB, m_garden, !isShip, m_positions);
    QCOMPARE(test::child<QComboBox>(&other, "cmbMethod")->currentText(), QStringLiteral("C"));
}

void TestOrderListDialogs::renamingAGoneChoiceIsAnInternalError()
{
    addChoices(ChoiceTable::Ship, {QStringLiteral("Post"), QStringLiteral("Van")});
    frmShipPayment list(*m_state->catalogue.gDB, m_garden, true, m_positions);
    list.show();
    bool stayedOpen = false;
    test::whenModal(QStringLiteral("frmAddPaymentShip"), [&](QWidget *d) {
        auto *dialog = static_cast<frmAddPaymentShip *>(d);
        // Deletes the selected row while the name dialog is open; the later Create then finds no
        // row to rename.
        QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("DELETE FROM ShipChoices WHERE ID = ?"),
                                                {list.selectedId()}));
        test::child<QLineEdit>(dialog, "txtMethod")->setText(QStringLiteral("Courier"));
        test::child<QPushButton>(dialog, "cmdCreate")->click();
        stayedOpen = dialog->isVisible();
        test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    test::child<QPushButton>(&list, "cmdModify")->click();
    QVERIFY(stayedOpen);
    QCOMPARE(m_ui->messages.size(), 1);
    // Reported as an internal error with an empty title, and the dialog stays open.
    QCOMPARE(m_ui->messages.at(0).text, QStringLiteral("Internal Error"));
    QVERIFY(m_ui->messages.at(0).title.isEmpty());
    // Only "Van" remains, since the deleted row was never written back.
    QCOMPARE(choiceNames(ChoiceTable::Ship, m_garden), QStringList{QStringLiteral("Van")});
}

void TestOrderListDialogs::previewShowsTheCataloguesCaptionsAndChoices()
{
    // Captions renamed in the label editor; a web caption changes nothing here.
    {
        frmCustomLabel editor(*m_state->catalogue.gDB, m_garden, false, m_positions);
        // Order label rows 1, 22, 23 and 9 are renamed; the web label renamed after them must not
        // reach the preview.
        for (const auto &[index, text] : {std::pair{1, "Deliver To:"}, std::pair{22, "Rebate"}, std::pair{23, "Conditions"},
                                          std::pair{9, "Product"}}) {
            comboBox(&editor, "cmbLabel")->setCurrentIndex(index);
            editor.cmbLabel_Click();
            box(&editor, "txtLabel")->setText(QString::fromUtf8(text));
            button(&editor, "Command1")->click();
        }
        frmCustomLabel web(*m_state->catalogue.gDB, m_garden, true, m_positions);
        comboBox(&web, "cmbLabel")->setCurrentIndex(0);
        web.cmbLabel_Click();
        box(&web, "txtLabel")->setText(QStringLiteral("Web Name"));
        button(&web, "Command1")->click();
    }
    addChoices(ChoiceTable::Ship, {QStringLiteral("Post"), QStringLiteral("Van")});

    // No company, email or terms views are given, only a title with quotes.
    frmTestOrderForm preview(*m_state->catalogue.gDB, m_garden,
                             OrderFormPreview{QStringLiteral("Spring \"Sale\""), {}, {}, {}});
    preview.show();
    orderform::OrderFormView &form = *preview.form;
    QCOMPARE(preview.windowTitle(), QStringLiteral("Spring \"Sale\""));
    // Preview caption numbers are not row numbers: caption 0 shows row 1 and caption 1 shows row
    // 0.
    QCOMPARE(form.caption(0), QStringLiteral("Deliver To:")); // "Ship To:", the second row
    QCOMPARE(form.caption(1), QStringLiteral("Sold To"));
    QCOMPARE(form.caption(22), QStringLiteral("Rebate"));
    // Row 22 feeds captions 22 and 23, and row 23 ("Conditions") names the terms button instead.
    QCOMPARE(form.caption(23), QStringLiteral("Rebate"));
    QCOMPARE(test::child<QPushButton>(&form, "cmdTerms")->text(), QStringLiteral("Conditions"));
    // Row 9 names the second column of the item list.
    QCOMPARE(test::child<QTreeWidget>(&form, "Items")->headerItem()->text(1), QStringLiteral("Product"));
    QCOMPARE(comboTexts(test::child<QComboBox>(&form, "ShipVia")), (texts({"Post", "Van"})));
    QCOMPARE(test::child<QComboBox>(&form, "ShipVia")->currentText(), QStringLiteral("Post"));
    // No payment choices exist for Garden, so that combo is empty while ShipVia lists both entries
    // and selects the first.
    QCOMPARE(test::child<QComboBox>(&form, "PaymentMethod")->count(), 0);
    // Every amount box from kFirstAmountBox to kLastAmountBox starts at "0.00".
    for (int i = orderform::kFirstAmountBox; i <= orderform::kLastAmountBox; ++i)
        QCOMPARE(form.boxText(i), QStringLiteral("0.00"));
    QCOMPARE(test::child<QTreeWidget>(&form, "Items")->topLevelItemCount(), 0);
    QVERIFY(!test::child<QPushButton>(&form, "cmdPrint")->isEnabled());
    // No views given: their buttons stay disabled.
    QVERIFY(!test::child<QPushButton>(&form, "cmdCompanyInfo")->isEnabled());
    // The preview's boxes take digits and the point only.
    QTest::keyClicks(test::child<QWidget>(&form, "txtForm_0"), QStringLiteral("Main St 12.5"));
    QCOMPARE(form.boxText(0), QStringLiteral("12.5"));
    test::child<QPushButton>(&form, "cmdBack")->click();
    QVERIFY(!preview.isVisible());
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestOrderListDialogs::previewOpensFromTheStateWithItsViews()
{
    // The kitchen is selected while the one payment choice goes to the garden, so an empty payment
    // list shows that the preview reads the selected catalogue.
    m_state->selection.gCatalogCode = m_kitchen;
    addChoices(ChoiceTable::Payment, {QStringLiteral("Garden only")});
    QStringList opened;
    OrderFormPreview input;
    input.title = QStringLiteral("Kitchen order");
    // Each callback records its call; the company callback also records the parent it was given.
    input.companyInfo = [&](QWidget *parent) { opened << QStringLiteral("company ") + parent->objectName(); };
    input.email = [&](QWidget *) { opened << QStringLiteral("email"); };
    input.terms = [&](QWidget *) { opened << QStringLiteral("terms"); };
    QString title;
    int payments = -1;
    test::whenModal(QStringLiteral("frmTestOrderForm"), [&](QWidget *d) {
        auto *preview = static_cast<frmTestOrderForm *>(d);
        title = preview->windowTitle();
        payments = test::child<QComboBox>(preview->form, "PaymentMethod")->count();
        // Clicked in the order company, terms, email, and the expected list follows that order.
        test::child<QPushButton>(preview->form, "cmdCompanyInfo")->click();
        test::child<QPushButton>(preview->form, "cmdTerms")->click();
        test::child<QPushButton>(preview->form, "cmdEmail")->click();
        test::child<QPushButton>(preview->form, "cmdCancel")->click();
    });
    // No parent widget; the preview opens modally and the registered lambda closes it with Cancel.
    ShowTestOrderForm(m_state->catalogue, m_state->selection, nullptr, input);
    QCOMPARE(title, QStringLiteral("Kitchen order"));
    QCOMPARE(payments, 0); // the kitchen's list, not the garden's
    // The company view receives the preview window itself as its parent.
    QCOMPARE(opened, (texts({"company frmTestOrderForm", "terms", "email"})));
}

void TestOrderListDialogs::listsOpenFromTheState_data()
{
    // labels picks the label editor or the choice list; flag is the web or ship switch; entries is
    // the list length expected for the kitchen.
    QTest::addColumn<bool>("labels");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("entries");
    // 24 and 27 are the label counts the kitchen has from the fixture; payment has one entry
    // (Cash) and shipping two (Post, Van).
    QTest::newRow("order-form labels") << true << false << "frmCustomLabel" << "Edit Order Form Labeling" << 24;
    QTest::newRow("web labels") << true << true << "frmCustomLabel" << "Edit Web Order Form Extra Labeling" << 27;
    QTest::newRow("payment") << false << false << "frmShipPayment" << "Payment Method Choices" << 1;
    QTest::newRow("shipping") << false << true << "frmShipPayment" << "Ship via Choices" << 2;
}

void TestOrderListDialogs::listsOpenFromTheState()
{
    QFETCH(bool, labels);
    QFETCH(bool, flag);
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, entries);
    // The kitchen's lists; the garden's choices stay out.
    m_state->selection.gCatalogCode = m_kitchen;
    // A garden shipping choice that must not show in the kitchen's list.
    addChoices(ChoiceTable::Ship, {QStringLiteral("Garden van")});
    for (const char *name : {"Cash", "Post", "Van"}) {
        // "Cash" goes to the payment list, and the other two go to the shipping list.
        const ChoiceTable table = qstrcmp(name, "Cash") == 0 ? ChoiceTable::Payment : ChoiceTable::Ship;
        QVERIFY(settings::AddOrderChoice(*m_state->catalogue.gDB, table, m_kitchen, QString::fromLatin1(name)));
    }
    // The program-wide position, past the end of the shorter lists.
    m_state->remembered.orderListPositions = {30, 30};
    QString shown;
    int count = -1;
    int selected = -1;
    test::whenModal(window, [&](QWidget *d) {
        shown = d->windowTitle();
        auto *combo = d->findChild<QComboBox *>(labels ? QStringLiteral("cmbLabel") : QStringLiteral("cmbMethod"));
        count = combo->count();
        selected = combo->currentIndex();
        // Rejected, so nothing is stored and the Show function returns.
        static_cast<QDialog *>(d)->reject();
    });
    if (labels)
        ShowCustomLabels(m_state->catalogue, m_state->selection, m_state->remembered, nullptr, flag);
    else
        ShowShipPayment(m_state->catalogue, m_state->selection, m_state->remembered, nullptr, flag);
    QCOMPARE(shown, title);
    QCOMPARE(count, entries);
    QCOMPARE(selected, entries - 1);
}

QTEST_MAIN(TestOrderListDialogs)
#include "tst_orderlistdialogs.moc"
