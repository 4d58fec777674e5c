// The order-form settings dialogs of a catalogue on a template copy: the
// figures with their hub of buttons, the order e-mail and the terms as the
// builder edits them (their read-only views are windows/orderform's), and
// how the catalogue editor, the order-form preview and the builder's state
// open them.

#include "builder/catalogue/CatalogueDialogs.h"
#include "builder/settings/SettingsWindows.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "builder/settings/frmEmailOrderForm.h"
#include "builder/settings/frmTermsOrderForm.h"
#include "builder/settings/frmTestOrderForm.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderFormView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kv;

namespace {

// Turns a UTF-8 literal into a QString. The tests use it for field names and expected texts.
QString t(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test function runs on a fresh main database in its own temporary folder, with two
// catalogues added, Garden and Kitchen. A scripted user interface records every message shown and
// answers the file choices.
class TestCatalogOrderForm : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every test function, so no row written by one test is seen by
    // the next.
    void init();
    void cleanup();

    // The data function gives each row four lists in field order: what is stored, what the boxes
    // show, what is then put in them and what OK must write.
    void figuresLoadAndStoreOnOk_data();
    void figuresLoadAndStoreOnOk();
    void cancelAndEscStoreNothing();
    void numberBoxesFilterTypedKeys();
    void commaIsTheDecimalPointOrRefused();
    void enterInABoxDoesNotClose();
    void titleTakesFortyCharacters();
    void buttonsOpenTheirWindows();
    void emailAndTermsStayAfterCancel();
    void failedStoreIsReportedAndTheDialogStays();
    void goneCatalogueOpensNothing();

    // The e-mail editor: trimming on load and on store, the address check, and when Enter presses
    // OK.
    void emailLoadsTrimmedAndStoresOnOk();
    void emailAddressRefusedWithMessage();
    void emailCancelAndEscStoreNothing();
    void enterPressesOkExceptInTheMessage();

    // The terms editor: plain text in and out, file import, paste and Enter.
    void termsOkStoresPlainTextTrimmed();
    void termsImportReplacesTheText();
    void termsPasteIsPlainAndKeepsTheClipboard();
    void termsEnterMakesANewLine();

    void editorsAreNotTheReadOnlyViews();

    // How the openers pick their catalogue: the current selection, the shared recordset rsCatalog,
    // or the preview's read-only views.
    void orderFormOpensTheCurrentCatalogue();
    void previewButtonsOpenTheReadOnlyViews();
    void catalogueEditorOpensTheOrderForm();
    void emailOpenerEditsTheRowOfTheSharedRecordset();

private:
    // The main database as the builder state holds it. It exists only between init and cleanup.
    db::Database &db() { return *m_state->catalogue.gDB; }
    // Reads one CatalogMaster column of the catalogue with the given code straight from the
    // database, not through rsCatalog.
    QVariant field(const QString &name, int code) { return test::fieldOf(db(), t("CatalogMaster"), name, code); }
    // Writes one CatalogMaster column of the catalogue with the given code; a null QVariant stores
    // Null. Returns false when the write fails.
    bool setField(const QString &name, const QVariant &value, int code)
    {
        return test::setFieldOf(db(), t("CatalogMaster"), name, value, code);
    }
    // Shows the dialog without blocking and checks that it became active, so key clicks and focus
    // reach it.
    static void show(QDialog &dialog);

    // The folder holds the database file, so it must outlive the database.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Codes of the two catalogues init adds; both are checked to be positive.
    int m_garden = 0;
    int m_kitchen = 0;
};

void TestCatalogOrderForm::init()
{
    // Messages the code under test shows are collected in m_ui->messages, which the tests count
    // and read.
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    m_garden = test::addCatalog(db(), QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(db(), QStringLiteral("Kitchen"));
    QVERIFY(m_garden > 0 && m_kitchen > 0);
    // Garden and Kitchen were added after the database opened, so rsCatalog is requeried to hold
    // their rows.
    QVERIFY(m_state->catalogue.rsCatalog && m_state->catalogue.rsCatalog->requery());
}

void TestCatalogOrderForm::cleanup()
{
    // A scripted answer (choose) that was never used means a file dialog that should have asked
    // did not.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // The order matters: the database closes first, then the state that holds it goes, and only
    // then the folder that holds its file.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

void TestCatalogOrderForm::show(QDialog &dialog)
{
    QVERIFY(test::showActive(dialog));
}

void TestCatalogOrderForm::figuresLoadAndStoreOnOk_data()
{
    // A null QVariant in this list leaves that field Null before the dialog opens.
    QTest::addColumn<QVariantList>("stored");   // OFTitle, OFotherrate, OFTaxesRate, OFShippingBaseAmt
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QVariantList>("written");

    // Null fields show as empty boxes. OK still writes every field, the title as an empty string
    // and each number as 0, so none stays Null.
    QTest::newRow("all Null: empty boxes, then an empty title and zeros")
        << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()} << QStringList{{}, {}, {}, {}}
        << QStringList{{}, {}, {}, {}} << QVariantList{QString(), 0.0, 0.0, 0.0};
    // Stored " Spring " shows trimmed, and 12.5, 0.0 and 3.0 show as "12.5", "0" and "3" with no
    // trailing zeros. The typed title is trimmed when stored, and the minus of -5 is kept.
    QTest::newRow("numbers shown plain, negative rates kept")
        << QVariantList{t(" Spring "), 12.5, 0.0, 3.0} << QStringList{t("Spring"), t("12.5"), t("0"), t("3")}
        << QStringList{t("  Autumn order  "), t("-5"), t("7.25"), t("10")}
        << QVariantList{t("Autumn order"), -5.0, 7.25, 10.0};
    // A number is read from the left until a character that cannot continue it. "1.2.3" stops at
    // the second point, giving 1.2; "12abc" stops at the a, giving 12; a lone "-" gives 0.
    QTest::newRow("lone minus and point store 0; 1.2.3 and 12abc are read to the first stop")
        << QVariantList{t("T"), 1.0, 2.0, 3.0} << QStringList{t("T"), t("1"), t("2"), t("3")}
        << QStringList{t("T"), t("-"), t("1.2.3"), t("12abc")} << QVariantList{t("T"), 0.0, 1.2, 12.0};
    // A lone point has no digits, so each of the three number fields stores 0.
    QTest::newRow("lone point") << QVariantList{t("T"), 1.0, 2.0, 3.0} << QStringList{t("T"), t("1"), t("2"), t("3")}
                                << QStringList{t("T"), t("."), t("."), t(".")}
                                << QVariantList{t("T"), 0.0, 0.0, 0.0};
}

void TestCatalogOrderForm::figuresLoadAndStoreOnOk()
{
    QFETCH(QVariantList, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, typed);
    QFETCH(QVariantList, written);
    const QStringList fields{t("OFTitle"), t("OFotherrate"), t("OFTaxesRate"), t("OFShippingBaseAmt")};
    // The fields are set before the dialog is built, because it reads them in its constructor: the
    // boxes are checked before the dialog is ever shown.
    for (int i = 0; i < fields.size(); ++i)
        QVERIFY(setField(fields[i], stored[i], m_garden));

    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Catalogue Order Form Details"));
    // The boxes are listed in the same order as the fields and the data columns.
    QLineEdit *boxes[] = {test::child<QLineEdit>(&dialog, "txtTitle"), test::child<QLineEdit>(&dialog, "txtOtherRate"), test::child<QLineEdit>(&dialog, "txtTaxesRate"), test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(boxes[i]->text(), shown[i]);
        // Pasted text is not filtered: it is set here as a paste would.
        boxes[i]->setText(typed[i]);
    }
    // OK writes and accepts even though the dialog was never shown.
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = field(fields[i], m_garden);
        // After OK no field may be Null, the title included.
        QVERIFY2(!v.isNull(), qPrintable(fields[i]));
        if (i == 0)
            QCOMPARE(v.toString(), written[i].toString());
        else
            QCOMPARE(v.toDouble(), written[i].toDouble());
    }
    // A valid store shows no message.
    QCOMPARE(m_ui->messages.size(), 0);
}

void TestCatalogOrderForm::cancelAndEscStoreNothing()
{
    QVERIFY(setField(t("OFTitle"), t("Kept"), m_garden));
    // Runs twice: once with the Cancel button, once with Escape pressed inside a number box.
    for (const bool esc : {false, true}) {
        frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
        show(dialog);
        test::child<QLineEdit>(&dialog, "txtTitle")->setText(QStringLiteral("Changed"));
        test::child<QLineEdit>(&dialog, "txtOtherRate")->setText(QStringLiteral("9"));
        if (esc)
            QTest::keyClick(test::child<QLineEdit>(&dialog, "txtOtherRate"), Qt::Key_Escape);
        else
            test::child<QPushButton>(&dialog, "cmdCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }
    // A new catalogue's OFotherrate reads as 0.0 whether it is Null or zero, so this only shows
    // that the typed 9 was not written.
    QCOMPARE(field(t("OFTitle"), m_garden).toString(), QStringLiteral("Kept"));
    QCOMPARE(field(t("OFotherrate"), m_garden).toDouble(), 0.0);
}

void TestCatalogOrderForm::numberBoxesFilterTypedKeys()
{
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    show(dialog);
    // The boxes start with the loaded values; clearing them first makes the typed keys the whole
    // text.
    for (QLineEdit *box : {test::child<QLineEdit>(&dialog, "txtOtherRate"), test::child<QLineEdit>(&dialog, "txtTaxesRate"), test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")})
        box->clear();
    // The comma types the decimal point; the other keys are dropped.
    QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtOtherRate"), QStringLiteral("-1a2,5.5 %"));
    // From "-1a2,5.5 %" the a, the space and the % are dropped and the comma becomes a point. A
    // second point still gets through, and the minus is kept in a rate box.
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtOtherRate")->text(), QStringLiteral("-12.5.5"));
    QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtTaxesRate"), QStringLiteral("-8"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtTaxesRate")->text(), QStringLiteral("-8"));
    // In the shipping base amount the minus is dropped too, so "-4.x5" gives "4.5". Only the two
    // rates take a sign.
    QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount"), QStringLiteral("-4.x5"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")->text(), QStringLiteral("4.5"));
    // Backspace passes the filter and removes the last character.
    QTest::keyClick(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount"), Qt::Key_Backspace);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")->text(), QStringLiteral("4."));
    // The paste shortcut is a control key: dropped.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    QTest::keyClick(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")->text(), QStringLiteral("4."));
    // The title takes any character.
    test::child<QLineEdit>(&dialog, "txtTitle")->clear();
    QTest::keyClicks(test::child<QLineEdit>(&dialog, "txtTitle"), QStringLiteral("Order-Form 2!"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtTitle")->text(), QStringLiteral("Order-Form 2!"));
    // Each of the three number boxes takes at most 15 characters; the title's limit is checked
    // elsewhere.
    for (QLineEdit *box : {test::child<QLineEdit>(&dialog, "txtOtherRate"), test::child<QLineEdit>(&dialog, "txtTaxesRate"), test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")})
        QCOMPARE(box->maxLength(), 15);
}

void TestCatalogOrderForm::commaIsTheDecimalPointOrRefused()
{
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    show(dialog);
    // Typed, it is the decimal point.
    for (QLineEdit *box : {test::child<QLineEdit>(&dialog, "txtOtherRate"), test::child<QLineEdit>(&dialog, "txtTaxesRate"), test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")}) {
        box->clear();
        QTest::keyClicks(box, QStringLiteral("16,50"));
        QCOMPARE(box->text(), QStringLiteral("16.50"));
    }
    // Pasted, it is refused: the number would stop at it.
    test::child<QLineEdit>(&dialog, "txtTaxesRate")->setText(QStringLiteral("7,25"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    // OK refuses with one message that quotes the box's text; the dialog stays open.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages[0].text.contains(QStringLiteral("\"7,25\" holds a comma")),
             qPrintable(m_ui->messages[0].text));
    QVERIFY(dialog.isVisible());
    // The refusal writes nothing at all, not even the valid OFotherrate, so every box is checked
    // before any field is stored.
    QCOMPARE(field(t("OFTaxesRate"), m_garden).toDouble(), 0.0);
    QCOMPARE(field(t("OFotherrate"), m_garden).toDouble(), 0.0);
    test::child<QLineEdit>(&dialog, "txtTaxesRate")->setText(QStringLiteral("7.25"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The second OK stores all three boxes: "16.50", typed earlier, is 16.5 in both OFotherrate
    // and OFShippingBaseAmt.
    QCOMPARE(field(t("OFotherrate"), m_garden).toDouble(), 16.5);
    QCOMPARE(field(t("OFTaxesRate"), m_garden).toDouble(), 7.25);
    QCOMPARE(field(t("OFShippingBaseAmt"), m_garden).toDouble(), 16.5);
}

void TestCatalogOrderForm::enterInABoxDoesNotClose()
{
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    show(dialog);
    // Return is pressed in each box in turn, the title included.
    for (QLineEdit *box : {test::child<QLineEdit>(&dialog, "txtTitle"), test::child<QLineEdit>(&dialog, "txtOtherRate"), test::child<QLineEdit>(&dialog, "txtTaxesRate"), test::child<QLineEdit>(&dialog, "txtShipCostBaseAmount")}) {
        box->setFocus();
        box->setText(QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY2(dialog.isVisible(), qPrintable(box->objectName()));
    }
    // No Return pressed OK, so the title is still Null.
    QVERIFY(field(t("OFTitle"), m_garden).isNull());
}

void TestCatalogOrderForm::titleTakesFortyCharacters()
{
    // Forty x's with three spaces on each side: 46 characters stored.
    QVERIFY(setField(t("OFTitle"), QString(t("   ") + QString(40, QLatin1Char('x')) + t("   ")), m_garden));
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    // Loaded trimmed to the 40 characters, which fill the title box's limit.
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtTitle")->text(), QString(40, QLatin1Char('x')));
    show(dialog);
    // Moves the cursor to the end without selecting, so a typed key would be appended rather than
    // replace the text.
    test::child<QLineEdit>(&dialog, "txtTitle")->end(false);
    QTest::keyClick(test::child<QLineEdit>(&dialog, "txtTitle"), Qt::Key_Y);
    // A 41st character is refused.
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtTitle")->text(), QString(40, QLatin1Char('x')));
}

void TestCatalogOrderForm::buttonsOpenTheirWindows()
{
    QStringList opened;
    // The hub's buttons open windows for the current catalogue, set here to Garden, the same code
    // the dialog gets.
    m_state->selection.gCatalogCode = m_garden;
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    show(dialog);
    test::child<QLineEdit>(&dialog, "txtTitle")->setText(QStringLiteral("Typed, not saved"));
    // whenModal answers the next modal window with that object name: its name and title are
    // recorded, then it is rejected so that the button's click returns.
    const auto closeNext = [&opened](const char *name) {
        test::whenModal(QLatin1StringView(name), [&opened](QWidget *w) {
            opened << w->objectName() + QStringLiteral(": ") + w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
    };
    const std::pair<QPushButton *, const char *> buttons[] = {
        {test::child<QPushButton>(&dialog, "cmdEditOrderFormLabelling"), "frmCustomLabel"}, {test::child<QPushButton>(&dialog, "cmdWebOrderExtraLabelling"), "frmCustomLabel"},
        {test::child<QPushButton>(&dialog, "cmdPaymentMethodChoices"), "frmShipPayment"},   {test::child<QPushButton>(&dialog, "cmdShipViaChoices"), "frmShipPayment"},
        {test::child<QPushButton>(&dialog, "cmdTestOrderForm"), "frmTestOrderForm"},
    };
    // Each click runs its window modally and returns once the handler has rejected it.
    for (const auto &[button, window] : buttons) {
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        closeNext(window);
        button->click();
    }
    // E-mail and terms are this folder's own.
    QVERIFY(test::child<QPushButton>(&dialog, "cmdEmailOption")->isEnabled());
    QVERIFY(test::child<QPushButton>(&dialog, "cmdTermsText")->isEnabled());
    // Both labelling buttons open frmCustomLabel and both choice buttons frmShipPayment, told
    // apart only by their titles. The preview is titled with the title box's text as typed, though
    // it was never stored.
    QCOMPARE(opened, (QStringList{t("frmCustomLabel: Edit Order Form Labeling"),
                                  t("frmCustomLabel: Edit Web Order Form Extra Labeling"),
                                  t("frmShipPayment: Payment Method Choices"), t("frmShipPayment: Ship via Choices"),
                                  t("frmTestOrderForm: Typed, not saved")}));
    // Closing the child windows leaves the hub open.
    QVERIFY(dialog.isVisible());
}

void TestCatalogOrderForm::emailAndTermsStayAfterCancel()
{
    frmCatalogOrderForm dialog(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    show(dialog);
    test::child<QLineEdit>(&dialog, "txtTitle")->setText(QStringLiteral("Discarded"));
    // The e-mail editor is answered with a new address and OK, which writes at once, while the hub
    // is still open.
    test::whenModal(QStringLiteral("frmEmailOrderForm"), [](QWidget *w) {
        auto *email = static_cast<frmEmailOrderForm *>(w);
        test::child<QLineEdit>(email, "txtEmailAddress")->setText(QStringLiteral("orders@garden.example"));
        test::child<QPushButton>(email, "cmdOK")->click();
    });
    test::child<QPushButton>(&dialog, "cmdEmailOption")->click();
    test::whenModal(QStringLiteral("frmTermsOrderForm"), [](QWidget *w) {
        auto *terms = static_cast<frmTermsOrderForm *>(w);
        test::child<PlainPasteTextEdit>(terms, "txtTerms")->setPlainText(QStringLiteral("Cash only."));
        test::child<QPushButton>(terms, "cmdOK")->click();
    });
    test::child<QPushButton>(&dialog, "cmdTermsText")->click();
    // Cancel in the hub discards only its own boxes.
    test::child<QPushButton>(&dialog, "cmdCancel")->click();

    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("orders@garden.example"));
    QCOMPARE(field(t("Terms"), m_garden).toString(), QStringLiteral("Cash only."));
    // The hub's typed title was not written, and the e-mail went to Garden only.
    QVERIFY(field(t("OFTitle"), m_garden).isNull());
    QVERIFY(field(t("EmailAddress"), m_kitchen).isNull());
}

void TestCatalogOrderForm::failedStoreIsReportedAndTheDialogStays()
{
    // An SQLite trigger makes every UPDATE of CatalogMaster abort with the given text, so each
    // dialog's OK fails to write.
    QVERIFY(db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CatalogMaster "
                                        "BEGIN SELECT RAISE(ABORT, 'the row is locked'); END")));
    frmCatalogOrderForm figures(m_state->catalogue, m_state->selection, m_state->remembered, m_garden);
    frmEmailOrderForm email(db(), m_garden);
    // All three dialogs are built while the trigger is in place; loading only reads, so they load
    // normally.
    frmTermsOrderForm terms(db(), m_garden);
    const QList<std::pair<QDialog *, QPushButton *>> dialogs{
        {&figures, test::child<QPushButton>(&figures, "cmdOK")}, {&email, test::child<QPushButton>(&email, "cmdOK")}, {&terms, test::child<QPushButton>(&terms, "cmdOK")}};
    // Messages are cleared for each dialog, so each one's report is counted on its own.
    for (const auto &[dialog, ok] : dialogs) {
        m_ui->messages.clear();
        show(*dialog);
        ok->click();
        QVERIFY2(dialog->isVisible(), qPrintable(dialog->objectName()));
        QCOMPARE(m_ui->messages.size(), 1);
        // An unexpected failure: "Error:" and the engine's description.
        QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:"))
                     && m_ui->messages[0].text.contains(QStringLiteral("the row is locked")),
                 qPrintable(m_ui->messages[0].text));
        // A failed write is shown as Critical, unlike the address check, which uses Exclamation.
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        // reject closes the dialog that stayed open before the next one is shown.
        dialog->reject();
    }
}

void TestCatalogOrderForm::goneCatalogueOpensNothing()
{
    // A code 100 past Kitchen's, which init never added.
    const int gone = m_kitchen + 100;
    frmCatalogOrderForm figures(m_state->catalogue, m_state->selection, m_state->remembered, gone);
    frmEmailOrderForm email(db(), gone);
    frmTermsOrderForm terms(db(), gone);
    for (QDialog *dialog : {static_cast<QDialog *>(&figures), static_cast<QDialog *>(&email),
                            static_cast<QDialog *>(&terms)}) {
        m_ui->messages.clear();
        // exec returns Rejected and the dialog does not stay visible; the one message is the
        // missing-catalogue text.
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, catalogue::missingCatalogueText());
    }
    // Deleted while open: OK says so, writes nothing and stays open.
    frmTermsOrderForm open(db(), m_kitchen);
    show(open);
    // The row is deleted after the dialog has loaded its terms.
    QVERIFY(db().execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {m_kitchen}));
    m_ui->messages.clear();
    test::child<PlainPasteTextEdit>(&open, "txtTerms")->setPlainText(QStringLiteral("Late"));
    test::child<QPushButton>(&open, "cmdOK")->click();
    QVERIFY(open.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, catalogue::missingCatalogueText());
    // value_or(-1) makes a failed query fail this comparison as well; a count of 0 means no row
    // holds "Late".
    QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE Terms = 'Late'")).value_or(-1).toInt(),
             0);
    open.reject();
}

void TestCatalogOrderForm::emailLoadsTrimmedAndStoresOnOk()
{
    // An address padded with spaces, a Null subject, and a message with whitespace and line breaks
    // at both ends.
    QVERIFY(setField(t("EmailAddress"), t("  shop@example.com "), m_garden));
    QVERIFY(setField(t("EmailSubject"), QVariant(), m_garden));
    QVERIFY(setField(t("Emailtext"), t("\n Dear shop,\nan order. \n"), m_garden));
    frmEmailOrderForm dialog(db(), m_garden);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Email Order Details"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtEmailAddress")->text(), QStringLiteral("shop@example.com"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtEmailSubject")->text(), QString());
    // The message is trimmed at both ends only; the line break inside it stays.
    QCOMPARE(test::child<QPlainTextEdit>(&dialog, "txtEmailText")->toPlainText(), QStringLiteral("Dear shop,\nan order."));
    // Both the address box and the subject box take at most 40 characters.
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtEmailAddress")->maxLength(), 40);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtEmailSubject")->maxLength(), 40);

    // The spaces around the subject and around the message are trimmed when OK stores them.
    test::child<QLineEdit>(&dialog, "txtEmailSubject")->setText(QStringLiteral(" Web order "));
    test::child<QPlainTextEdit>(&dialog, "txtEmailText")->setPlainText(QStringLiteral("  Line one\nLine two  "));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field(t("EmailSubject"), m_garden).toString(), QStringLiteral("Web order"));
    QCOMPARE(field(t("Emailtext"), m_garden).toString(), QStringLiteral("Line one\nLine two"));
    // The address, untouched in its box, is stored as it was loaded, already trimmed.
    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("shop@example.com"));
}

void TestCatalogOrderForm::emailAddressRefusedWithMessage()
{
    QVERIFY(setField(t("EmailAddress"), t("old@example.com"), m_garden));
    frmEmailOrderForm dialog(db(), m_garden);
    show(dialog);
    // The address starts with a dash. The subject is changed too, so the checks below can show
    // that nothing at all is stored when the address is refused.
    test::child<QLineEdit>(&dialog, "txtEmailAddress")->setText(QStringLiteral("-oQ@example.com"));
    test::child<QLineEdit>(&dialog, "txtEmailSubject")->setText(QStringLiteral("New"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, catalogue::addressCheckText(catalogue::AddressCheck::LeadingDash));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Exclamation);
    // Focus goes back to the address box for mending.
    QVERIFY(test::child<QLineEdit>(&dialog, "txtEmailAddress")->hasFocus());
    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("old@example.com"));
    // The new subject was not written either.
    QVERIFY(field(t("EmailSubject"), m_garden).isNull());

    // Mended, it is stored.
    test::child<QLineEdit>(&dialog, "txtEmailAddress")->setText(QStringLiteral("sales@example.com"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("sales@example.com"));
}

void TestCatalogOrderForm::emailCancelAndEscStoreNothing()
{
    QVERIFY(setField(t("EmailAddress"), t("kept@example.com"), m_garden));
    // Runs twice, like the figures dialog: the Cancel button, then Escape inside the subject box.
    for (const bool esc : {false, true}) {
        frmEmailOrderForm dialog(db(), m_garden);
        show(dialog);
        test::child<QLineEdit>(&dialog, "txtEmailAddress")->setText(QStringLiteral("changed@example.com"));
        test::child<QLineEdit>(&dialog, "txtEmailSubject")->setText(QStringLiteral("Changed"));
        test::child<QPlainTextEdit>(&dialog, "txtEmailText")->setPlainText(QStringLiteral("Changed"));
        if (esc)
            QTest::keyClick(test::child<QLineEdit>(&dialog, "txtEmailSubject"), Qt::Key_Escape);
        else
            test::child<QPushButton>(&dialog, "cmdCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("kept@example.com"));
    QVERIFY(field(t("EmailSubject"), m_garden).isNull());
    // The message text and the subject stay Null.
    QVERIFY(field(t("Emailtext"), m_garden).isNull());
}

void TestCatalogOrderForm::enterPressesOkExceptInTheMessage()
{
    {
        frmEmailOrderForm dialog(db(), m_garden);
        show(dialog);
        test::child<QPlainTextEdit>(&dialog, "txtEmailText")->setFocus();
        // While the message box has focus OK is not the default button, so Return there gives a
        // line break.
        QVERIFY(!test::child<QPushButton>(&dialog, "cmdOK")->isDefault());
        QTest::keyClicks(test::child<QPlainTextEdit>(&dialog, "txtEmailText"), QStringLiteral("one"));
        QTest::keyClick(test::child<QPlainTextEdit>(&dialog, "txtEmailText"), Qt::Key_Return);
        QTest::keyClicks(test::child<QPlainTextEdit>(&dialog, "txtEmailText"), QStringLiteral("two"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(test::child<QPlainTextEdit>(&dialog, "txtEmailText")->toPlainText(), QStringLiteral("one\ntwo"));
        // Leaving the message makes OK the default again: Enter stores.
        test::child<QLineEdit>(&dialog, "txtEmailSubject")->setFocus();
        QVERIFY(test::child<QPushButton>(&dialog, "cmdOK")->isDefault());
        QTest::keyClick(test::child<QLineEdit>(&dialog, "txtEmailSubject"), Qt::Key_Return);
        // Return in the subject box accepts, and the message with its line break is stored.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(field(t("Emailtext"), m_garden).toString(), QStringLiteral("one\ntwo"));
    {
        frmEmailOrderForm dialog(db(), m_garden);
        show(dialog);
        // In the address box Return also presses OK.
        test::child<QLineEdit>(&dialog, "txtEmailAddress")->setFocus();
        test::child<QLineEdit>(&dialog, "txtEmailAddress")->setText(QStringLiteral("a@example.com"));
        QTest::keyClick(test::child<QLineEdit>(&dialog, "txtEmailAddress"), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(field(t("EmailAddress"), m_garden).toString(), QStringLiteral("a@example.com"));
}

void TestCatalogOrderForm::termsOkStoresPlainTextTrimmed()
{
    // Stored with leading spaces and a trailing newline.
    QVERIFY(setField(t("Terms"), t("  Old terms\n"), m_garden));
    frmTermsOrderForm dialog(db(), m_garden);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Terms & Conditions"));
    // Shown trimmed at both ends.
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("Old terms"));
    // OK is not the default button here, so Return in the terms box never closes the dialog.
    QVERIFY(!test::child<QPushButton>(&dialog, "cmdOK")->isDefault());
    // setHtml puts rich text in the box; on OK only its plain text is stored.
    test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->setHtml(QStringLiteral("<p>  <b>Net</b> 30 days</p><p>No returns  </p>"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The bold is gone, each paragraph is its own line, and the spaces at both ends are trimmed.
    QCOMPARE(field(t("Terms"), m_garden).toString(), QStringLiteral("Net 30 days\nNo returns"));
}

void TestCatalogOrderForm::termsImportReplacesTheText()
{
    QVERIFY(setField(t("Terms"), t("Stored"), m_garden));
    const QString path = m_dir->filePath(QStringLiteral("terms.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Imported line 1\nImported line 2\n");
    }
    frmTermsOrderForm dialog(db(), m_garden);
    // Cancelled: nothing changes.
    m_ui->choose(QString());
    dialog.cmdImportFile->click();
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("Stored"));
    // A file that cannot be read: nothing changes, no message.
    m_ui->choose(m_dir->filePath(QStringLiteral("missing.txt")));
    dialog.cmdImportFile->click();
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("Stored"));
    // A readable file's text replaces the box content exactly, trailing newline included; trimming
    // happens only on OK.
    m_ui->choose(path);
    dialog.cmdImportFile->click();
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("Imported line 1\nImported line 2\n"));
    // None of the three imports showed a message, the unreadable file included.
    QCOMPARE(m_ui->messages.size(), 0);
    // Only in the box until OK: Cancel keeps the stored terms.
    test::child<QPushButton>(&dialog, "cmdCancel")->click();
    QCOMPARE(field(t("Terms"), m_garden).toString(), QStringLiteral("Stored"));
}

void TestCatalogOrderForm::termsPasteIsPlainAndKeepsTheClipboard()
{
    // The clipboard gets both HTML with bold and its plain text.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>Bold</b> terms"));
    mime->setText(QStringLiteral("Bold terms"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);

    frmTermsOrderForm dialog(db(), m_garden);
    show(dialog);
    test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->setFocus();
    // Ctrl+V in the terms box pastes.
    QTest::keyClick(test::child<PlainPasteTextEdit>(&dialog, "txtTerms"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("Bold terms"));
    QTextCursor cursor(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    // The character after the first position is checked: its weight is below bold, so no
    // formatting came with the paste.
    QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);
    const QMimeData *after = QApplication::clipboard()->mimeData();
    // The clipboard still holds the HTML, so the paste did not replace it with plain text.
    QVERIFY(after && after->hasHtml());
    QCOMPARE(after->html(), QStringLiteral("<b>Bold</b> terms"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    // OK stores the pasted plain text.
    QCOMPARE(field(t("Terms"), m_garden).toString(), QStringLiteral("Bold terms"));
}

void TestCatalogOrderForm::termsEnterMakesANewLine()
{
    frmTermsOrderForm dialog(db(), m_garden);
    show(dialog);
    test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->setFocus();
    QTest::keyClicks(test::child<PlainPasteTextEdit>(&dialog, "txtTerms"), QStringLiteral("a"));
    // Return in the terms box inserts a line break and the dialog stays open.
    QTest::keyClick(test::child<PlainPasteTextEdit>(&dialog, "txtTerms"), Qt::Key_Return);
    QTest::keyClicks(test::child<PlainPasteTextEdit>(&dialog, "txtTerms"), QStringLiteral("b"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(test::child<PlainPasteTextEdit>(&dialog, "txtTerms")->toPlainText(), QStringLiteral("a\nb"));
    // Escape rejects even from inside the terms box, and nothing is stored.
    QTest::keyClick(test::child<PlainPasteTextEdit>(&dialog, "txtTerms"), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(field(t("Terms"), m_garden).isNull());
}

void TestCatalogOrderForm::editorsAreNotTheReadOnlyViews()
{
    // The next opening after a read-only view is the ordinary dialog.
    {
        // A read-only view is built and destroyed before the editor.
        orderform::EmailOrderFormView view(db(), m_garden);
        QVERIFY(view.isReadOnlyView());
    }
    frmEmailOrderForm again(db(), m_garden);
    show(again);
    // The editor that follows is editable, shows OK, and labels its Cancel button "&Cancel".
    QVERIFY(!again.isReadOnlyView());
    QVERIFY(!test::child<QLineEdit>(&again, "txtEmailAddress")->isReadOnly());
    QVERIFY(test::child<QPushButton>(&again, "cmdOK")->isVisible());
    QCOMPARE(test::child<QPushButton>(&again, "cmdCancel")->text(), QStringLiteral("&Cancel"));
    again.reject();

    // The terms editor adds Import File first in the row and after the
    // terms in the tab order.
    frmTermsOrderForm terms(db(), m_garden);
    show(terms);
    QVERIFY(!terms.isReadOnlyView());
    QVERIFY(!test::child<PlainPasteTextEdit>(&terms, "txtTerms")->isReadOnly());
    QList<QWidget *> tabOrder;
    // Walks the focus chain from the terms box, keeping visible tab stops that are the box itself
    // or direct children of the dialog. It stops when five are found or the chain comes back to
    // the dialog.
    for (QWidget *w = test::child<PlainPasteTextEdit>(&terms, "txtTerms"); tabOrder.size() < 5; w = w->nextInFocusChain()) {
        if (w == &terms)
            break;
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && (w == test::child<PlainPasteTextEdit>(&terms, "txtTerms") || w->parentWidget() == &terms))
            tabOrder << w;
    }
    QCOMPARE(tabOrder, (QList<QWidget *>{test::child<PlainPasteTextEdit>(&terms, "txtTerms"), terms.cmdImportFile, test::child<QPushButton>(&terms, "cmdOK"), test::child<QPushButton>(&terms, "cmdCancel"),
                                         test::child<QPushButton>(&terms, "cmdHelp")}));
    // Import File sits to the left of OK.
    QVERIFY(terms.cmdImportFile->x() < test::child<QPushButton>(&terms, "cmdOK")->x());
    terms.reject();
}

void TestCatalogOrderForm::orderFormOpensTheCurrentCatalogue()
{
    BuilderState &s = *m_state;
    // Kitchen's title is set in the database only.
    QVERIFY(setField(t("OFTitle"), t("Kitchen form"), m_kitchen));
    // The shared recordset stands on another catalogue and has read the row
    // before the dialog writes it.
    QVERIFY(s.catalogue.rsCatalog->findFirst(QStringLiteral("Code = ?"), {m_garden})
            && !s.catalogue.rsCatalog->noMatch());
    // The selection says Kitchen while rsCatalog stands on Garden, so the opener must go by the
    // selection.
    s.selection.gCatalogCode = m_kitchen;
    QString shown;
    test::whenModal(QStringLiteral("frmCatalogOrderForm"), [&shown](QWidget *w) {
        auto *dialog = static_cast<frmCatalogOrderForm *>(w);
        shown = test::child<QLineEdit>(dialog, "txtTitle")->text();
        test::child<QLineEdit>(dialog, "txtTitle")->setText(QStringLiteral("Kitchen orders"));
        test::child<QPushButton>(dialog, "cmdOK")->click();
    });
    // ShowCatalogOrderForm shows the hub modally, and the whenModal handler answers it.
    ShowCatalogOrderForm(s.catalogue, s.selection, s.remembered, nullptr);
    // The hub loaded Kitchen's title, not that of the row rsCatalog stood on.
    QCOMPARE(shown, QStringLiteral("Kitchen form"));
    QCOMPARE(field(t("OFTitle"), m_kitchen).toString(), QStringLiteral("Kitchen orders"));
    // rsCatalog stands on the catalogue with what was stored.
    QCOMPARE(s.catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), m_kitchen);
    QCOMPARE(s.catalogue.rsCatalog->text(QStringLiteral("OFTitle")), QStringLiteral("Kitchen orders"));

    // A catalogue that is gone: told, and nothing opens.
    s.selection.gCatalogCode = m_kitchen + 100;
    // Should it open, it is closed at once; the watch ends with this scope.
    bool opened = false;
    // Polls every 5 ms and rejects any active modal dialog, so one that opens by mistake cannot
    // block the call below.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &watch, [&opened] {
        if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            w->reject();
        }
    });
    watch.start(5);
    ShowCatalogOrderForm(s.catalogue, s.selection, s.remembered, nullptr);
    // No dialog opened, and the only message is the missing-catalogue text.
    QVERIFY(!opened);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, catalogue::missingCatalogueText());
}

void TestCatalogOrderForm::previewButtonsOpenTheReadOnlyViews()
{
    BuilderState &s = *m_state;
    // Kitchen's company name is stored with spaces around it, to show that it is trimmed.
    QVERIFY(db().execute(QStringLiteral("UPDATE CatalogMaster SET compname = ' Kitchen Co ', "
                                        "EmailAddress = 'kitchen@example.com', Terms = 'Kitchen terms' "
                                        "WHERE Code = ?"),
                         {m_kitchen}));
    s.selection.gCatalogCode = m_kitchen;
    // The company dialog was last opened on the defaults; the preview shows
    // the catalogue's details all the same.
    s.remembered.gCompanyLastIsDefault = true;

    // What each view shows, whether it is read-only and whether it is the
    // builder's editor instead of the view.
    QStringList shown;
    QList<int> rows; // where rsCatalog stands while each view shows
    // Starts true, so the check at the end passes only if the value read after the company view
    // closed is false.
    bool lastIsDefault = true;
    // Registers a handler for the named window, then clicks the button. The handler records the
    // view's description and the code of rsCatalog's row, then presses the view's Cancel.
    const auto open = [&](QPushButton *button, const QString &window, std::function<QString(QWidget *)> describe) {
        test::whenModal(window, [&, describe](QWidget *view) {
            shown << describe(view);
            rows << s.catalogue.rsCatalog->value(t("Code")).toInt();
            test::child<QPushButton>(view, "cmdCancel")->click();
        });
        button->click();
    };
    // Gives "1" or "0" for whether the view is read-only and whether it is the builder's editor
    // class.
    const auto state = [](bool readOnly, bool editor) {
        return QStringLiteral(" read-only %1 editor %2").arg(readOnly).arg(editor);
    };
    // The handlers nest: the hub's handler registers the preview's handler, and that one opens the
    // three views, all within the one ShowCatalogOrderForm call below.
    test::whenModal(t("frmCatalogOrderForm"), [&](QWidget *w) {
        auto *hub = static_cast<frmCatalogOrderForm *>(w);
        test::whenModal(t("frmTestOrderForm"), [&](QWidget *p) {
            orderform::OrderFormView *form = static_cast<frmTestOrderForm *>(p)->form;
            // The shared recordset stands elsewhere until the company details open.
            s.catalogue.rsCatalog->findFirst(t("Code = ?"), {m_garden});
            open(test::child<QPushButton>(form, "cmdCompanyInfo"), t("frmCompanyDetails"), [&](QWidget *v) -> QString {
                auto *company = static_cast<orderform::CompanyDetailsView *>(v);
                return company->txtCompanyName->text()
                       + state(company->txtCompanyName->isReadOnly(), dynamic_cast<frmCompanyDetails *>(v));
            });
            // Read right after the company view closes.
            lastIsDefault = s.remembered.gCompanyLastIsDefault;
            open(test::child<QPushButton>(form, "cmdEmail"), t("frmEmailOrderForm"), [&](QWidget *v) -> QString {
                auto *email = qobject_cast<orderform::EmailOrderFormView *>(v);
                return test::child<QLineEdit>(email, "txtEmailAddress")->text()
                       + state(email->isReadOnlyView(), qobject_cast<frmEmailOrderForm *>(v));
            });
            open(test::child<QPushButton>(form, "cmdTerms"), t("frmTermsOrderForm"), [&](QWidget *v) -> QString {
                auto *terms = qobject_cast<orderform::TermsOrderFormView *>(v);
                return test::child<PlainPasteTextEdit>(terms, "txtTerms")->toPlainText()
                       + state(terms->isReadOnlyView(), qobject_cast<frmTermsOrderForm *>(v));
            });
            // Cancel closes the preview; the hub's handler then cancels the hub.
            test::child<QPushButton>(form, "cmdCancel")->click();
        });
        test::child<QPushButton>(hub, "cmdTestOrderForm")->click();
        test::child<QPushButton>(hub, "cmdCancel")->click();
    });
    ShowCatalogOrderForm(s.catalogue, s.selection, s.remembered, nullptr);
    // The company name is shown trimmed, and all three views are read-only and none is the
    // builder's editor class.
    QCOMPARE(shown, (QStringList{t("Kitchen Co read-only 1 editor 0"), t("kitchen@example.com read-only 1 editor 0"),
                                 t("Kitchen terms read-only 1 editor 0")}));
    // Opening the company details put rsCatalog on the catalogue and made
    // the catalogue's mode the last one.
    QCOMPARE(rows, (QList<int>{m_kitchen, m_kitchen, m_kitchen}));
    QVERIFY(!lastIsDefault);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestCatalogOrderForm::catalogueEditorOpensTheOrderForm()
{
    BuilderState &s = *m_state;
    QVERIFY(setField(t("OFTitle"), t("Garden form"), m_garden));
    s.selection.gCatalogCode = m_garden;
    frmEditCatalog editor(s, nullptr, false);
    // The order-form button is enabled for the current catalogue.
    QVERIFY(test::child<QPushButton>(&editor, "cmdOrderForm")->isEnabled());
    QString shown;
    test::whenModal(QStringLiteral("frmCatalogOrderForm"), [&shown](QWidget *w) {
        auto *dialog = static_cast<frmCatalogOrderForm *>(w);
        shown = test::child<QLineEdit>(dialog, "txtTitle")->text();
        test::child<QLineEdit>(dialog, "txtTaxesRate")->setText(QStringLiteral("8.5"));
        test::child<QPushButton>(dialog, "cmdOK")->click();
    });
    // The click opens the hub for gCatalogCode, Garden, whose title it shows; the new tax rate is
    // stored by its OK.
    test::child<QPushButton>(&editor, "cmdOrderForm")->click();
    QCOMPARE(shown, QStringLiteral("Garden form"));
    QCOMPARE(field(t("OFTaxesRate"), m_garden).toDouble(), 8.5);
}

void TestCatalogOrderForm::emailOpenerEditsTheRowOfTheSharedRecordset()
{
    // The web wizard puts rsCatalog on catalogue B while A stays current.
    BuilderState &s = *m_state;
    s.selection.gCatalogCode = m_garden;
    // rsCatalog now stands on Kitchen while the selection stays on Garden.
    QVERIFY(s.catalogue.rsCatalog->findFirst(QStringLiteral("Code = ?"), {m_kitchen})
            && !s.catalogue.rsCatalog->noMatch());
    test::whenModal(QStringLiteral("frmEmailOrderForm"), [](QWidget *w) {
        auto *email = static_cast<frmEmailOrderForm *>(w);
        test::child<QLineEdit>(email, "txtEmailAddress")->setText(QStringLiteral("kitchen@example.com"));
        test::child<QPushButton>(email, "cmdOK")->click();
    });
    // ShowEmailOrderForm gets only the catalogue state, no selection, and edits the row rsCatalog
    // stands on.
    ShowEmailOrderForm(s.catalogue, nullptr);
    QCOMPARE(field(t("EmailAddress"), m_kitchen).toString(), QStringLiteral("kitchen@example.com"));
    QVERIFY(field(t("EmailAddress"), m_garden).isNull());
    // The selection is left as it was.
    QCOMPARE(s.selection.gCatalogCode, m_garden);
    // rsCatalog shows the new address after OK, so its row was read again.
    QCOMPARE(s.catalogue.rsCatalog->text(QStringLiteral("EmailAddress")), QStringLiteral("kitchen@example.com"));
}

// Runs every private slot as a test, with init and cleanup around each one.
QTEST_MAIN(TestCatalogOrderForm)
#include "tst_catalogorderform.moc"
