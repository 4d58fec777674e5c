/*
 * Drives the catalogue, category, company-details and password dialogs through their real widgets
 * against a fresh builder database, and checks what they store, what they report and how they
 * leave the shared state. init gives each test function and each data row its own database,
 * scripted UI and recording explorer. cleanup drops them in the reverse order. A modal child is
 * answered by a whenModal callback registered before the click or call that opens it. The messages
 * the dialogs show are read back from m_ui->messages, and explorer refreshes and clicks are read
 * from m_explorer.
 */
#include "builder/catalogue/CatalogueCommands.h"
#include "builder/catalogue/CatalogueDialogs.h"
#include "builder/catalogue/CategoryDialogs.h"
#include "builder/catalogue/DialogParts.h"
#include "builder/catalogue/tests/UiTestSupport.h"
#include "builder/items/ItemWindows.h"
#include "builder/items/frmEditItem.h"
#include "builder/records/CatalogueRecords.h"
#include "builder/settings/OrderListWindows.h"
#include "builder/settings/SettingsWindows.h"
#include "catalogue-db/CategoryPassword.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv;
using ui::Icon;

class TestCatalogueDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newCatalogueWithDetails();
    void newCatalogueDuplicateKeepsDialog_data();
    void newCatalogueDuplicateKeepsDialog();
    void typedQuotesAreDropped();
    void newCatalogueContinuesToNewCategory();
    void editCatalogue();
    void pictureBrowserAndPictureBox();
    void companyDefaults();
    void companyDetailsOfCatalogue();
    void newCategoryDetailsHandedBack();
    void editCategoryPassword();
    void passwordMismatch();
    void askCategoryPassword();
    void askCategoryPasswordFailsClosed_data();
    void askCategoryPasswordFailsClosed();
    void newCategoryContinuesToTheItemEditor();
    void itemWindowsOpenFromTheButtons();
    void searchDataOfAGoneRecordEditsNoOtherRow();
    void focusStartsWhereTheUserCanType_data();
    void focusStartsWhereTheUserCanType();
    void editOfRecordDeletedElsewhere_data();
    void editOfRecordDeletedElsewhere();

private:
    // Rebuilt by init before every test function and every data row, so no stored row or selection
    // carries over from one case to the next.
    std::unique_ptr<test::BuilderDatabase> m_db;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<test::RecordingExplorer> m_explorer;
};

void TestCatalogueDialogs::init()
{
    m_db = std::make_unique<test::BuilderDatabase>();
    m_ui = std::make_unique<test::ScriptedUi>();
    // The explorer is made from m_db's state, so the database must exist first.
    m_explorer = std::make_unique<test::RecordingExplorer>(m_db->state);
}

void TestCatalogueDialogs::cleanup()
{
    // Torn down in reverse: the explorer goes before the state it was made from, and the database
    // closes last.
    m_explorer.reset();
    m_ui.reset();
    m_db.reset();
}

void TestCatalogueDialogs::newCatalogueWithDetails()
{
    QVERIFY(m_db->db().execute(QStringLiteral("INSERT INTO CompanyDefault (Name, email) VALUES ('Acme', 'o@x')")));
    {
        frmNewCatalog dialog(m_db->state);
        dialog.show();
        QCOMPARE(test::child<QLineEdit>(&dialog, "txtCatalogName")->text(), QStringLiteral("Untitled"));
        // A new catalogue's image fields start as a single blank, and the details editor hands
        // them back as they were, as checked below.
        QCOMPARE(dialog.strBannerImage, QStringLiteral(" "));
        test::child<QLineEdit>(&dialog, "txtCatalogName")->setText(QStringLiteral("Spring"));
        bool editorSeen = false;
        // Registered before cmdSetDetails is clicked, so the callback runs inside the editor's
        // modal loop. In its new mode the editor shows the typed name read-only and hides the
        // Company, Order Form and web-description buttons.
        test::whenModal(QStringLiteral("frmEditCatalog"), [&](QWidget *w) {
            auto *editor = static_cast<frmEditCatalog *>(w);
            editorSeen = true;
            QCOMPARE(editor->windowTitle(), QStringLiteral("New Catalogue"));
            QCOMPARE(test::child<QLineEdit>(editor, "txtCatalogName")->text(), QStringLiteral("Spring"));
            QVERIFY(test::child<QLineEdit>(editor, "txtCatalogName")->isReadOnly());
            QVERIFY(test::child<QPushButton>(editor, "cmdCompany")->isHidden());
            QVERIFY(test::child<QPushButton>(editor, "cmdOrderForm")->isHidden());
            QVERIFY(test::child<QPushButton>(editor, "cmdHTMLDesc")->isHidden());
            test::child<QCheckBox>(editor, "chkAllowCopy")->setChecked(true);
            test::child<QPushButton>(editor, "cmdOK")->click();
        });
        dialog.cmdSetDetails->click();
        QVERIFY(editorSeen);
        // The tick given in the editor comes back to the dialog's bAllowCopy before anything is
        // stored.
        QVERIFY(dialog.bAllowCopy);
        QCOMPARE(dialog.strLogoImage, QStringLiteral(" ")); // handed back unchanged
        // Unticked so that Create does not go on to the new-category dialog (that path is tested
        // in newCatalogueContinuesToNewCategory).
        dialog.chkContinue->setChecked(false);
        test::child<QPushButton>(&dialog, "cmdCreate")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const int code = dialog.createdCode();
        QVERIFY(code > 0);
        QCOMPARE(m_db->state.selection.gCatalogCode, code);
        QCOMPARE(m_db->state.catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), code);
        // The ticked permission is stored as -1. The next catalogue, created without it, reads 0.
        QCOMPARE(m_db->count(QStringLiteral("SELECT allowcopy FROM CatalogMaster WHERE Code = ?"), {code}), -1);
        // The order e-mail subject is built from the catalogue name: "Spring" gives "Order for
        // Catalogue Spring".
        QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT EmailSubject FROM CatalogMaster"))->toString(),
                 QStringLiteral("Order for Catalogue Spring"));
        // One create gives exactly one refresh, with both flags false, and one explorer click.
        QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{false, false}}));
        QCOMPARE(m_explorer->clicks, 1);
    }
    // The copy permission of one new catalogue does not carry over to the next.
    frmNewCatalog next(m_db->state);
    QVERIFY(!next.bAllowCopy);
    test::child<QLineEdit>(&next, "txtCatalogName")->setText(QStringLiteral("Summer"));
    next.chkContinue->setChecked(false);
    test::child<QPushButton>(&next, "cmdCreate")->click();
    QCOMPARE(m_db->count(QStringLiteral("SELECT allowcopy FROM CatalogMaster WHERE Code = ?"), {next.createdCode()}), 0);
    // Neither create shows a message.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestCatalogueDialogs::newCatalogueDuplicateKeepsDialog_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    // Typed double quotes are dropped, but pasted text reaches the duplicate check. Names are
    // compared without case, so "SPRING" matches "Spring" and "say \"hi\"" matches "Say \"Hi\"".
    QTest::newRow("case variant") << QStringLiteral("Spring") << QStringLiteral("SPRING")
                                  << catalogue::duplicateCatalogueText();
    QTest::newRow("pasted double quote") << QStringLiteral("Say \"Hi\"") << QStringLiteral("say \"hi\"")
                                         << catalogue::duplicateCatalogueText();
    // A name made only of blanks counts as empty, so it gets the empty-name text and not the
    // duplicate text.
    QTest::newRow("blank name") << QStringLiteral("Spring") << QStringLiteral("   ")
                                << catalogue::emptyCatalogueNameText();
}

void TestCatalogueDialogs::newCatalogueDuplicateKeepsDialog()
{
    QFETCH(QString, existing);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    // The existing catalogue is stored first, so the count below starts at 1.
    test::addCatalog(m_db->db(), existing);
    frmNewCatalog dialog(m_db->state);
    dialog.show();
    test::child<QLineEdit>(&dialog, "txtCatalogName")->setText(pasted);
    test::child<QPushButton>(&dialog, "cmdCreate")->click();
    // A refused create shows one Information message under the dialog's title "New Catalogue".
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, message);
    QCOMPARE(m_ui->messages[0].icon, Icon::Information);
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("New Catalogue"));
    // The dialog stays open with the pasted text untouched. The table still holds only the
    // existing row, and the explorer is not refreshed.
    QVERIFY(dialog.isVisible());
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtCatalogName")->text(), pasted);
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")), 1);
    QVERIFY(m_explorer->refreshes.isEmpty());
}

void TestCatalogueDialogs::typedQuotesAreDropped()
{
    frmNewCatalog catalogue(m_db->state);
    // The box starts as "Untitled", so it is cleared first and holds only the typed characters.
    test::child<QLineEdit>(&catalogue, "txtCatalogName")->clear();
    QTest::keyClicks(test::child<QLineEdit>(&catalogue, "txtCatalogName"), QStringLiteral("a\"b'c"));
    // The catalogue box drops the double quote and keeps the apostrophe: "a\"b'c" becomes "ab'c".
    QCOMPARE(test::child<QLineEdit>(&catalogue, "txtCatalogName")->text(), QStringLiteral("ab'c"));
    frmNewCategory category(m_db->state);
    test::child<QLineEdit>(&category, "txtCategoryName")->clear();
    QTest::keyClicks(test::child<QLineEdit>(&category, "txtCategoryName"), QStringLiteral("a\"b'c"));
    // The category box does the opposite: it drops the apostrophe and keeps the double quote,
    // giving "a\"bc".
    QCOMPARE(test::child<QLineEdit>(&category, "txtCategoryName")->text(), QStringLiteral("a\"bc"));
    // At most 40 characters.
    test::child<QLineEdit>(&category, "txtCategoryName")->clear();
    QTest::keyClicks(test::child<QLineEdit>(&category, "txtCategoryName"), QString(50, QLatin1Char('x')));
    // Of the 50 typed characters, 40 remain.
    QCOMPARE(test::child<QLineEdit>(&category, "txtCategoryName")->text().size(), 40);
}

void TestCatalogueDialogs::newCatalogueContinuesToNewCategory()
{
    frmNewCatalog dialog(m_db->state);
    dialog.show();
    test::child<QLineEdit>(&dialog, "txtCatalogName")->setText(QStringLiteral("Spring"));
    // The continue box starts ticked, so Create goes on to the new-category dialog without any
    // further step.
    QVERIFY(dialog.chkContinue->isChecked());
    int categoryCode = 0;
    // The new-category dialog opens modally from inside the catalogue's Create. Its continue box
    // is enabled and ticked too, and it is unticked here so that no item editor opens.
    test::whenModal(QStringLiteral("frmNewCategory"), [&](QWidget *w) {
        auto *next = static_cast<frmNewCategory *>(w);
        QCOMPARE(next->windowTitle(), QStringLiteral("Insert New Category in Catalogue"));
        QVERIFY(next->chkContinue->isEnabled() && next->chkContinue->isChecked());
        next->chkContinue->setChecked(false);
        test::child<QLineEdit>(next, "txtCategoryName")->setText(QStringLiteral("Tools"));
        test::child<QPushButton>(next, "cmdCreate")->click();
        categoryCode = next->createdCode();
    });
    test::child<QPushButton>(&dialog, "cmdCreate")->click();
    QVERIFY(categoryCode > 0);
    // The category is filed under the catalogue that was just created.
    QCOMPARE(m_db->count(QStringLiteral("SELECT CatalogCode FROM CategoryMaster WHERE Code = ?"), {categoryCode}),
             dialog.createdCode());
    // With no CompanyDefault row, the category takes its built-in settings, and 5 is what
    // printcitemsperpage reads.
    QCOMPARE(m_db->count(QStringLiteral("SELECT printcitemsperpage FROM CategoryMaster WHERE Code = ?"), {categoryCode}),
             5);
    // The new category becomes the selected one.
    QCOMPARE(m_db->state.selection.gCategoryCode, categoryCode);
    // Each create refreshes once: {false, false} for the catalogue, then {false, true} for the
    // category. Each create also clicks the explorer once, two clicks in all.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{false, false}, {false, true}}));
    QCOMPARE(m_explorer->clicks, 2);
}

void TestCatalogueDialogs::editCatalogue()
{
    const int a = test::addCatalog(m_db->db(), QStringLiteral("Alpha"));
    test::addCatalog(m_db->db(), QStringLiteral("Beta"));
    // The selected catalogue code decides which record the editor loads.
    m_db->state.selection.gCatalogCode = a;
    frmEditCatalog editor(m_db->state, nullptr, false);
    editor.show();
    QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Catalogue"));
    QCOMPARE(test::child<QLineEdit>(&editor, "txtCatalogName")->text(), QStringLiteral("Alpha"));
    // The stored single blank is shown as an empty box.
    QCOMPARE(test::child<QLineEdit>(&editor, "txtBannerImage")->text(), QString()); // the stored single blank
    QVERIFY(!test::child<QLineEdit>(&editor, "txtCatalogName")->isReadOnly());
    QVERIFY(!test::child<QPushButton>(&editor, "cmdCompany")->isHidden());
    // Opening the editor moves the shared rsCatalog onto the edited record.
    QCOMPARE(m_db->state.catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), a);

    test::child<QLineEdit>(&editor, "txtCatalogName")->setText(QStringLiteral("  "));
    // A name of blanks disables OK until a real name is typed.
    QVERIFY(!test::child<QPushButton>(&editor, "cmdOK")->isEnabled());
    test::child<QLineEdit>(&editor, "txtCatalogName")->setText(QStringLiteral("bETA"));
    QVERIFY(test::child<QPushButton>(&editor, "cmdOK")->isEnabled());
    // "bETA" matches "Beta" when case is ignored, so it is refused as a duplicate. The message
    // carries the editor's own title, and the dialog and the typed text stay.
    test::child<QPushButton>(&editor, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, catalogue::duplicateCatalogueText());
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Edit Catalogue")); // the editor's own title
    QVERIFY(editor.isVisible());
    QCOMPARE(test::child<QLineEdit>(&editor, "txtCatalogName")->text(), QStringLiteral("bETA"));

    // Surrounding blanks are trimmed: " Alpha 2 " is stored as "Alpha 2".
    test::child<QLineEdit>(&editor, "txtCatalogName")->setText(QStringLiteral(" Alpha 2 "));
    test::child<QCheckBox>(&editor, "chkAllowCopy")->setChecked(true);
    test::child<QPushButton>(&editor, "cmdOK")->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT catalogname FROM CatalogMaster WHERE Code = ?"), {a})->toString(),
             QStringLiteral("Alpha 2"));
    // Saved back, the banner image reads empty rather than as the single blank it held.
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT bannerimage FROM CatalogMaster WHERE Code = ?"), {a})->toString(),
             QString());
    // An edit refreshes the explorer once with {true, false}, unlike a create.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{true, false}}));
}

void TestCatalogueDialogs::pictureBrowserAndPictureBox()
{
    // The picture is written inside the temporary folder, so it is removed with the database.
    const QString picture = m_db->dir.filePath(QStringLiteral("logo.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));

    // The image browser asks for a file as it opens; an empty answer is a
    // cancelled choice.
    const auto browse = [this](const QString &answer, const char *button) {
        // choose queues the answer to the file question that the browser asks as it opens. The
        // callback waits until that answer has been taken before clicking, so the button acts on
        // the chosen file.
        m_ui->choose(answer);
        test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get(), button](QWidget *w) {
            QTRY_VERIFY(!ui->unanswered());
            test::child<QPushButton>(w, button)->click();
        });
    };
    const int a = test::addCatalog(m_db->db(), QStringLiteral("Alpha"));
    // The logo points at a file that does not exist.
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CatalogMaster SET LogoImage = ? WHERE Code = ?"),
                               {QStringLiteral("/missing.png"), a}));
    m_db->state.selection.gCatalogCode = a;
    frmEditCatalog editor(m_db->state, nullptr, false);
    QVERIFY(test::child<QPushButton>(&editor, "cmdLogoImage")->isEnabled());
    QCOMPARE(test::child<QLineEdit>(&editor, "txtLogoImage")->text(), QStringLiteral("/missing.png"));
    QVERIFY(!test::child<PictureBox>(&editor, "picLogoImage")->hasPicture()); // a missing file shows nothing and fails nothing

    // An empty answer followed by cmdCancel leaves the stored path as it was.
    browse(QString(), "cmdCancel");
    test::child<QPushButton>(&editor, "cmdLogoImage")->click(); // cancelled
    QCOMPARE(test::child<QLineEdit>(&editor, "txtLogoImage")->text(), QStringLiteral("/missing.png"));
    // The chosen file is copied into the path box and loaded into the picture box.
    browse(picture, "cmdOK");
    test::child<QPushButton>(&editor, "cmdLogoImage")->click();
    QCOMPARE(test::child<QLineEdit>(&editor, "txtLogoImage")->text(), picture);
    QVERIFY(test::child<PictureBox>(&editor, "picLogoImage")->hasPicture());
}

void TestCatalogueDialogs::companyDefaults()
{
    {
        // Opened with true, the dialog edits the company defaults, as its title shows.
        frmCompanyDetails dialog(m_db->state.catalogue, m_db->state.selection, m_db->state.remembered, nullptr, true);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Company Defaults"));
        dialog.txtCompanyName->setText(QStringLiteral("Typed"));
        // Cancelling discards the typed name, and no CompanyDefault row is written.
        test::child<QPushButton>(&dialog, "cmdCancel")->click();
    }
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 0);
    {
        frmCompanyDetails dialog(m_db->state.catalogue, m_db->state.selection, m_db->state.remembered, nullptr, true);
        dialog.txtCompanyName->setText(QStringLiteral(" Acme "));
        dialog.txtAddress->setPlainText(QStringLiteral("Line 1\nLine 2 "));
        dialog.txtInternetAddress->setText(QStringLiteral("www"));
        test::child<QPushButton>(&dialog, "cmdOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
    // The shared rsCompany sees the new row without being reopened by the test.
    QCOMPARE(m_db->state.catalogue.rsCompany->recordCount(), 1);
    const auto stored = catalogue::ReadCompanyDefaults(m_db->db()).value();
    QCOMPARE(stored->name, QStringLiteral("Acme"));
    QCOMPARE(stored->address, QStringLiteral("Line 1\nLine 2"));
    QCOMPARE(stored->internet, QStringLiteral("www"));

    // A new category then copies this row's settings instead of the factory ones.
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    m_db->state.selection.gCatalogCode = catalog;
    frmNewCategory category(m_db->state);
    category.chkContinue->setChecked(false);
    test::child<QPushButton>(&category, "cmdCreate")->click();
    // The 0 here comes from the company row stored above, not from the built-in settings.
    QCOMPARE(m_db->count(QStringLiteral("SELECT thumbsize FROM CategoryMaster WHERE Code = ?"), {category.createdCode()}),
             0);
    // Creating the category adds no second defaults row.
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
}

void TestCatalogueDialogs::companyDetailsOfCatalogue()
{
    const int a = test::addCatalog(m_db->db(), QStringLiteral("Alpha"));
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CatalogMaster SET compname = ' Acme ', EmailAddress = 'orders@x' "
                                              "WHERE Code = ?"),
                               {a}));
    m_db->state.selection.gCatalogCode = a;
    // Opened with false, the dialog edits the company fields of the selected catalogue's row, and
    // the stored name shows trimmed.
    frmCompanyDetails dialog(m_db->state.catalogue, m_db->state.selection, m_db->state.remembered, nullptr, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Company Details"));
    QCOMPARE(dialog.txtCompanyName->text(), QStringLiteral("Acme"));
    dialog.txtEmail->setText(QStringLiteral("new@x"));
    test::child<QPushButton>(&dialog, "cmdOk")->click();
    // The edited e-mail goes to the email column, and the separate EmailAddress column keeps its
    // value.
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT email FROM CatalogMaster"))->toString(), QStringLiteral("new@x"));
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT EmailAddress FROM CatalogMaster"))->toString(),
             QStringLiteral("orders@x"));
    // Catalogue mode leaves the last-opened mode remembered as "not default".
    QVERIFY(!m_db->state.remembered.gCompanyLastIsDefault);

    // The order-form preview's display shows the mode of the last opening,
    // read-only (the display itself is tested with windows/orderform).
    QStringList shown;
    // Each call opens the read-only view and records its name, its mode, whether the name box is
    // read-only and whether it is the editable frmCompanyDetails. It then types a change and
    // cancels, and the checks at the end show that the change is never stored.
    const auto display = [&] {
        test::whenModal(QStringLiteral("frmCompanyDetails"), [&](QWidget *w) {
            auto *view = static_cast<orderform::CompanyDetailsView *>(w);
            shown << QStringLiteral("%1 default %2 read-only %3 editor %4")
                         .arg(view->txtCompanyName->text())
                         .arg(view->isDefault)
                         .arg(view->txtCompanyName->isReadOnly())
                         .arg(dynamic_cast<frmCompanyDetails *>(w) != nullptr);
            view->txtCompanyName->setText(QStringLiteral("Changed"));
            test::child<QPushButton>(view, "cmdCancel")->click();
        });
        // The view is modal, so the callback must be registered before this call.
        ShowCompanyDetailsReadOnly(nullptr, m_db->state.catalogue, m_db->state.selection, m_db->state.remembered);
    };
    // The first view follows the catalogue mode just used and shows the catalogue's trimmed name.
    display();
    {
        // Merely constructing the dialog in defaults mode, without saving, switches the remembered
        // mode.
        frmCompanyDetails defaults(m_db->state.catalogue, m_db->state.selection, m_db->state.remembered, nullptr, true);
    }
    QVERIFY(m_db->state.remembered.gCompanyLastIsDefault);
    // The second view follows the defaults mode. No defaults row exists, so the name is empty: "
    // default 1 read-only 1 editor 0".
    display();
    QCOMPARE(shown, (QStringList{QStringLiteral("Acme default 0 read-only 1 editor 0"),
                                 QStringLiteral(" default 1 read-only 1 editor 0")}));
    // Neither view stored "Changed", and neither created a defaults row.
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT compname FROM CatalogMaster"))->toString(), QStringLiteral("Acme"));
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 0);
}

void TestCatalogueDialogs::newCategoryDetailsHandedBack()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    m_db->state.selection.gCatalogCode = catalog;
    frmNewCategory dialog(m_db->state);
    dialog.show();
    // setText skips the typed-character filter, so the apostrophe stays in the name.
    test::child<QLineEdit>(&dialog, "txtCategoryName")->setText(QStringLiteral("Men's"));
    // Registered before cmdSetDetails is clicked. The editor in new mode hides cmdHTMLDesc and
    // shows the name read-only.
    test::whenModal(QStringLiteral("frmEditCategory"), [&](QWidget *w) {
        auto *editor = static_cast<frmEditCategory *>(w);
        QCOMPARE(editor->windowTitle(), QStringLiteral("New Category"));
        QVERIFY(test::child<QPushButton>(editor, "cmdHTMLDesc")->isHidden());
        QVERIFY(test::child<QLineEdit>(editor, "txtCategoryName")->isReadOnly());
        QCOMPARE(test::child<QLineEdit>(editor, "txtCategoryName")->text(), QStringLiteral("Men's"));
        test::child<QPlainTextEdit>(editor, "txtCategoryDetails")->setPlainText(QStringLiteral(" details "));
        // The password button is enabled only while the protect box is ticked.
        QVERIFY(!test::child<QPushButton>(editor, "cmdPassword")->isEnabled());
        test::child<QCheckBox>(editor, "chkPassword")->setChecked(true);
        QVERIFY(test::child<QPushButton>(editor, "cmdPassword")->isEnabled());
        // The protect box is ticked but no password is set, so OK shows the empty-password text
        // and keeps the editor open. This is the only message the whole step produces.
        test::child<QPushButton>(editor, "cmdOK")->click(); // protected without a password: refused
        QVERIFY(editor->isVisible());
        // A second whenModal nested inside the first answers the password dialog that cmdPassword
        // opens. In this set mode the dialog shows the confirmation box.
        test::whenModal(QStringLiteral("frmPassword"), [](QWidget *p) {
            auto *password = static_cast<frmPassword *>(p);
            QCOMPARE(password->windowTitle(), QStringLiteral("Select Category Password"));
            QVERIFY(!test::child<QLineEdit>(password, "txtConfirmPassword")->isHidden());
            QTest::keyClicks(test::child<QLineEdit>(password, "txtPassword"), QStringLiteral("secret"));
            QTest::keyClicks(test::child<QLineEdit>(password, "txtConfirmPassword"), QStringLiteral("secret"));
            test::child<QPushButton>(password, "cmdOK")->click();
        });
        test::child<QPushButton>(editor, "cmdPassword")->click();
        test::child<QPushButton>(editor, "cmdOK")->click();
    });
    dialog.cmdSetDetails->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, catalogue::emptyProtectedPasswordText());
    // The details come back trimmed, " details " as "details", together with the protection and
    // the password, before anything is stored.
    QCOMPARE(dialog.CategoryDetails, QStringLiteral("details"));
    QVERIFY(dialog.Protected);
    QCOMPARE(dialog.Password, QStringLiteral("secret"));

    dialog.chkContinue->setChecked(false);
    test::child<QPushButton>(&dialog, "cmdCreate")->click();
    const int code = dialog.createdCode();
    QVERIFY(code > 0);
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT CategoryName FROM CategoryMaster"))->toString(), QStringLiteral("Men's"));
    // The stored password is checked with case: "secret" passes and "SECRET" fails.
    QVERIFY(catalogue::CheckCategoryPassword(m_db->db(), code, QStringLiteral("secret")).value());
    QVERIFY(!catalogue::CheckCategoryPassword(m_db->db(), code, QStringLiteral("SECRET")).value());
    // A category create refreshes once with {false, true}.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{false, true}}));

    // The next new category starts without the details.
    frmNewCategory next(m_db->state);
    QVERIFY(next.CategoryDetails.isEmpty() && !next.Protected && next.Password.isEmpty());
}

void TestCatalogueDialogs::editCategoryPassword()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    const int code = test::addCategory(m_db->db(), catalog, QStringLiteral("Alpha"));
    test::addCategory(m_db->db(), catalog, QStringLiteral("Beta"));
    m_db->state.selection.gCatalogCode = catalog;
    m_db->state.selection.gCategoryCode = code;
    frmEditCategory editor(m_db->state, nullptr, false);
    editor.show();
    QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Category"));
    QCOMPARE(test::child<QLineEdit>(&editor, "txtCategoryName")->text(), QStringLiteral("Alpha"));

    // A pasted apostrophe is searched correctly and keeps the dialog and its edits.
    test::child<QLineEdit>(&editor, "txtCategoryName")->setText(QStringLiteral("beta'"));
    // Ticking protection with no password is refused before the name is judged, so the message is
    // the password text even though "beta'" is not a duplicate.
    test::child<QCheckBox>(&editor, "chkPassword")->setChecked(true);
    test::child<QPushButton>(&editor, "cmdOK")->click();
    QCOMPARE(m_ui->messages.last().text, catalogue::emptyProtectedPasswordText());
    QVERIFY(editor.isVisible());
    // "BETA" duplicates "Beta". The message here is titled "New Catalogue", and the editor stays
    // open.
    test::child<QLineEdit>(&editor, "txtCategoryName")->setText(QStringLiteral("BETA"));
    test::child<QCheckBox>(&editor, "chkPassword")->setChecked(false);
    test::child<QPushButton>(&editor, "cmdOK")->click();
    QCOMPARE(m_ui->messages.last().text, catalogue::duplicateCategoryText());
    QCOMPARE(m_ui->messages.last().title, QStringLiteral("New Catalogue"));
    QVERIFY(editor.isVisible());

    test::child<QLineEdit>(&editor, "txtCategoryName")->setText(QStringLiteral("Gamma's"));
    test::child<QCheckBox>(&editor, "chkPassword")->setChecked(true);
    // The editor's password fields are set directly instead of through the password dialog. The
    // name keeps its apostrophe.
    editor.strPassword = QStringLiteral("pw");
    editor.passwordSet = true;
    test::child<QPushButton>(&editor, "cmdOK")->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(catalogue::CheckCategoryPassword(m_db->db(), code, QStringLiteral("pw")).value());
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{true, false}}));

    // Opened again: the stored password stays unless it is replaced; unticking clears it.
    frmEditCategory again(m_db->state, nullptr, false);
    // Reopened, the editor shows the category as protected. OK without a new password keeps "pw".
    QVERIFY(test::child<QCheckBox>(&again, "chkPassword")->isChecked());
    test::child<QPushButton>(&again, "cmdOK")->click();
    QVERIFY(catalogue::CheckCategoryPassword(m_db->db(), code, QStringLiteral("pw")).value());
    frmEditCategory untick(m_db->state, nullptr, false);
    // Unticking clears the protection and empties the stored password.
    test::child<QCheckBox>(&untick, "chkPassword")->setChecked(false);
    test::child<QPushButton>(&untick, "cmdOK")->click();
    QVERIFY(!catalogue::CategoryIsProtected(m_db->db(), code).value());
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT Password FROM CategoryMaster WHERE Code = ?"), {code})->toString(),
             QString());
}

void TestCatalogueDialogs::passwordMismatch()
{
    // The confirmation box is visible in this mode, and the two entries are compared with case.
    frmPassword dialog(nullptr, false);
    dialog.show();
    test::child<QLineEdit>(&dialog, "txtPassword")->setText(QStringLiteral("abc"));
    test::child<QLineEdit>(&dialog, "txtConfirmPassword")->setText(QStringLiteral("ABC"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Password & Confirm Password Does Not Match"));
    // A mismatch shows one Question message. The dialog stays open and keeps the confirmation as
    // typed.
    QCOMPARE(m_ui->messages[0].icon, Icon::Question);
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Password Does Not Match"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtConfirmPassword")->text(), QStringLiteral("ABC"));
    // The entries are trimmed before they are compared, so " abc" matches "abc" and password()
    // returns "abc".
    test::child<QLineEdit>(&dialog, "txtConfirmPassword")->setText(QStringLiteral(" abc"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.password(), QStringLiteral("abc"));
    // At most 10 characters.
    frmPassword limited(nullptr, false);
    QTest::keyClicks(test::child<QLineEdit>(&limited, "txtPassword"), QStringLiteral("123456789012"));
    // Of the 12 typed characters, 10 remain.
    QCOMPARE(test::child<QLineEdit>(&limited, "txtPassword")->text(), QStringLiteral("1234567890"));
}

void TestCatalogueDialogs::askCategoryPassword()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    const int open = test::addCategory(m_db->db(), catalog, QStringLiteral("Open"));
    const int locked = test::addCategory(m_db->db(), catalog, QStringLiteral("Locked"));
    // The category is locked by Protected = -1 and the hash of "pw".
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = ? WHERE Code = ?"),
                               {catalogue::HashPassword(QStringLiteral("pw")), locked}));
    QVERIFY(AskCategoryPassword(nullptr, m_db->state.catalogue, open).value()); // asks nothing

    // In entry mode the password dialog is titled "Enter Password" and hides the confirmation box
    // and its label. The lambda types `typed` and then presses OK or Cancel.
    const auto enter = [](const QString &typed, bool ok) {
        test::whenModal(QStringLiteral("frmPassword"), [typed, ok](QWidget *w) {
            auto *dialog = static_cast<frmPassword *>(w);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter Password"));
            QVERIFY(test::child<QLineEdit>(dialog, "txtConfirmPassword")->isHidden());
            QVERIFY(test::child<QLabel>(dialog, "lblConfirmPassword")->isHidden());
            QTest::keyClicks(test::child<QLineEdit>(dialog, "txtPassword"), typed);
            (ok ? test::child<QPushButton>(dialog, "cmdOK") : test::child<QPushButton>(dialog, "cmdCancel"))->click();
        });
    };
    enter(QStringLiteral("pw"), true);
    QVERIFY(AskCategoryPassword(nullptr, m_db->state.catalogue, locked).value());
    // The stored password is checked with case, so "PW" is refused.
    enter(QStringLiteral("PW"), true);
    QVERIFY(!AskCategoryPassword(nullptr, m_db->state.catalogue, locked).value());
    enter(QStringLiteral("pw"), false); // cancelled: an empty entry
    QVERIFY(!AskCategoryPassword(nullptr, m_db->state.catalogue, locked).value());
}

void TestCatalogueDialogs::askCategoryPasswordFailsClosed_data()
{
    QTest::addColumn<bool>("beforeQuestion");
    // The first row fails the read that asks whether the category is protected, so the dialog
    // never opens. The second row fails the read of the stored password after the right one was
    // typed.
    QTest::newRow("the protection cannot be read") << true;
    QTest::newRow("the password cannot be read once typed") << false;
}

void TestCatalogueDialogs::askCategoryPasswordFailsClosed()
{
    QFETCH(bool, beforeQuestion);
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    const int locked = test::addCategory(m_db->db(), catalog, QStringLiteral("Locked"));
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = ? WHERE Code = ?"),
                               {catalogue::HashPassword(QStringLiteral("pw")), locked}));
    // Every read of the category table fails from here on.
    auto &db = m_db->db();
    // Renaming the table makes every later query on CategoryMaster fail while the data stays
    // intact.
    const auto tableGone = [&db] {
        return db.execute(QStringLiteral("ALTER TABLE CategoryMaster RENAME TO CategoryGone"));
    };
    bool asked = false;
    if (beforeQuestion) {
        QVERIFY(tableGone());
    } else {
        // The right password, typed while the table goes.
        test::whenModal(QStringLiteral("frmPassword"), [&](QWidget *w) {
            asked = true;
            auto *dialog = static_cast<frmPassword *>(w);
            QTest::keyClicks(test::child<QLineEdit>(dialog, "txtPassword"), QStringLiteral("pw"));
            QVERIFY(tableGone());
            test::child<QPushButton>(dialog, "cmdOK")->click();
        });
    }
    const Result<bool> entry = AskCategoryPassword(nullptr, m_db->state.catalogue, locked);
    // A failed read gives an error Result, never true or false, so the caller cannot take it as a
    // match.
    QVERIFY2(!entry, "a read that failed let the user in");
    // The error text names the table whose read failed.
    QVERIFY2(entry.error().description.contains(QLatin1String("CategoryMaster"), Qt::CaseInsensitive),
             qPrintable(entry.error().description));
    // The dialog opens only in the second row.
    QCOMPARE(asked, !beforeQuestion);
    QVERIFY(m_ui->messages.isEmpty()); // the caller shows the error
}

void TestCatalogueDialogs::newCategoryContinuesToTheItemEditor()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    m_db->state.selection.gCatalogCode = catalog;

    // The item editor opens on a new item of the new category.
    int inserted = 0;
    bool editorIsNew = false;
    // Registered before Create. At the moment the editor opens, the new category is already the
    // selected one, and the editor is in its new-item mode. The editor is then rejected.
    test::whenModal(QStringLiteral("frmEditItem"), [&](QWidget *w) {
        inserted = m_db->state.selection.gCategoryCode;
        editorIsNew = static_cast<frmEditItem *>(w)->isNew;
        static_cast<QDialog *>(w)->reject();
    });
    frmNewCategory dialog(m_db->state);
    // The continue box starts enabled and ticked, so Create goes straight on to the item editor.
    QVERIFY(dialog.chkContinue->isEnabled() && dialog.chkContinue->isChecked());
    test::child<QLineEdit>(&dialog, "txtCategoryName")->setText(QStringLiteral("New"));
    test::child<QPushButton>(&dialog, "cmdCreate")->click();
    QVERIFY(dialog.createdCode() > 0);
    QCOMPARE(inserted, dialog.createdCode());
    QVERIFY(editorIsNew);
    // Rejecting the item editor does not undo the create, and the dialog is still accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestCatalogueDialogs::searchDataOfAGoneRecordEditsNoOtherRow()
{
    // The shared recordset stands on another catalogue; the one asked for is
    // gone. The find that matches nothing must not count as found.
    auto &state = m_db->state;
    const int other = test::addCatalog(m_db->db(), QStringLiteral("Other"));
    // Requeried so the shared recordset sees the new row, then moved onto it. The find must
    // succeed here.
    QVERIFY(state.catalogue.rsCatalog->requery());
    QVERIFY(state.catalogue.rsCatalog->findFirst(QStringLiteral("Code = ?"), {other})
            && !state.catalogue.rsCatalog->noMatch());
    // A code that no catalogue row has.
    state.selection.gCatalogCode = other + 100;
    bool dialogShown = false;
    test::whenModal(QStringLiteral("frmHTMLSearchInfo"), [&](QWidget *w) {
        dialogShown = true;
        static_cast<QDialog *>(w)->reject();
    });
    // The find for the missing code matches nothing. The recordset must not stay on "Other" as if
    // found, so no dialog opens and one error is shown.
    EditCatalogSearchData(state.catalogue, state.selection, nullptr);
    QVERIFY(!dialogShown);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Error:No current record."));
}

void TestCatalogueDialogs::itemWindowsOpenFromTheButtons()
{
    auto &state = m_db->state;
    const int other = test::addCatalog(m_db->db(), QStringLiteral("Other"));
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("C"));
    const int code = test::addCategory(m_db->db(), catalog, QStringLiteral("K"));
    // A category in a second catalogue means that an edit landing on the wrong row would show up.
    QVERIFY(test::addCategory(m_db->db(), other, QStringLiteral("Other")) > 0);
    state.selection.gCatalogCode = catalog;
    state.selection.gCategoryCode = code;
    // The filter is given as a description and a pattern separated by "|".
    state.images.gOpenImageFilter = QStringLiteral("Image Files|*.png");
    const QString picture = m_db->dir.filePath(QStringLiteral("banner.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(picture));

    // The image browser answers the picture buttons.
    const auto pickInBrowser = [this, &picture] {
        // The chosen file is queued first, and the browser's OK is pressed only after the file
        // question has been answered.
        m_ui->choose(picture);
        test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get()](QWidget *w) {
            QTRY_VERIFY(!ui->unanswered());
            test::child<QPushButton>(w, "cmdOK")->click();
        });
    };
    // The search data dialog stores a title for the row it was opened on.
    const auto titleInSearchData = [](const QString &title) {
        test::whenModal(QStringLiteral("frmHTMLSearchInfo"), [title](QWidget *w) {
            test::child<QLineEdit>(w, "txtHTMLPageTitle")->setText(title);
            test::child<QPushButton>(w, "cmdOK")->click();
        });
    };
    const auto storedTitle = [this](const char *table, int row) {
        // An absent value comes back as a null QVariant, which the "Other" check below relies on.
        return m_db->db()
            .scalar(QStringLiteral("SELECT HTMLPageTitle FROM %1 WHERE Code = ?").arg(QLatin1String(table)), {row})
            .value_or(QVariant());
    };

    {
        frmEditCatalog catalogEditor(state, nullptr, false);
        // In edit mode all five buttons are enabled. In new mode the editor hides three of them.
        for (QPushButton *b : {test::child<QPushButton>(&catalogEditor, "cmdBannerImage"), test::child<QPushButton>(&catalogEditor, "cmdLogoImage"), test::child<QPushButton>(&catalogEditor, "cmdHTMLDesc"),
                               test::child<QPushButton>(&catalogEditor, "cmdOrderForm"), test::child<QPushButton>(&catalogEditor, "cmdCompany")})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        pickInBrowser();
        test::child<QPushButton>(&catalogEditor, "cmdBannerImage")->click();
        QCOMPARE(test::child<QLineEdit>(&catalogEditor, "txtBannerImage")->text(), picture);
        QVERIFY(test::child<PictureBox>(&catalogEditor, "picBannerImage")->hasPicture());
        titleInSearchData(QStringLiteral("Catalogue page"));
        test::child<QPushButton>(&catalogEditor, "cmdHTMLDesc")->click();
        QCOMPARE(storedTitle("CatalogMaster", catalog).toString(), QStringLiteral("Catalogue page"));
        // Only the edited catalogue's row gets the title, and "Other" stays null.
        QVERIFY(storedTitle("CatalogMaster", other).isNull());
    }
    {
        frmEditCategory categoryEditor(state, nullptr, false);
        QVERIFY(test::child<QPushButton>(&categoryEditor, "cmdLogoImage")->isEnabled());
        QVERIFY(test::child<QPushButton>(&categoryEditor, "cmdHTMLDesc")->isEnabled());
        pickInBrowser();
        test::child<QPushButton>(&categoryEditor, "cmdLogoImage")->click();
        QCOMPARE(test::child<QLineEdit>(&categoryEditor, "txtLogoImage")->text(), picture);
        // The shared category recordset may stand on another row: the
        // button puts it on the category being edited.
        QVERIFY(state.catalogue.rsCategory->requery());
        // The shared recordset is moved to the first category, whichever row that is. cmdHTMLDesc
        // must put it back on the edited category before the title is stored.
        state.catalogue.rsCategory->moveFirst();
        titleInSearchData(QStringLiteral("Category page"));
        test::child<QPushButton>(&categoryEditor, "cmdHTMLDesc")->click();
        QCOMPARE(storedTitle("CategoryMaster", code).toString(), QStringLiteral("Category page"));
    }
    // None of the buttons reported an error.
    QVERIFY(m_ui->messages.isEmpty());
}

namespace {
// Each row picks one of the dialogs below. The value travels through the data table as an int.
enum class Opened { NewCategoryDetails, CategoryEditor, NewCatalogueDetails, CatalogueEditor, CompanyDetails };
} // namespace

void TestCatalogueDialogs::focusStartsWhereTheUserCanType_data()
{
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("focused"); // object name of the control that gets the focus
    QTest::newRow("new category, details") << int(Opened::NewCategoryDetails) << QStringLiteral("txtCategoryDetails");
    QTest::newRow("category editor") << int(Opened::CategoryEditor) << QStringLiteral("txtCategoryName");
    QTest::newRow("new catalogue, details") << int(Opened::NewCatalogueDetails) << QStringLiteral("cmdBannerImage");
    QTest::newRow("catalogue editor") << int(Opened::CatalogueEditor) << QStringLiteral("txtCatalogName");
    QTest::newRow("company details") << int(Opened::CompanyDetails) << QStringLiteral("txtCompanyName");
}

void TestCatalogueDialogs::focusStartsWhereTheUserCanType()
{
    QFETCH(int, opened);
    QFETCH(QString, focused);
    auto &state = m_db->state;
    state.selection.gCatalogCode = test::addCatalog(m_db->db(), QStringLiteral("C"));
    state.selection.gCategoryCode = test::addCategory(m_db->db(), state.selection.gCatalogCode, QStringLiteral("K"));

    // Both new-record dialogs exist for every row, so the details editors in new mode have a
    // dialog to hand their values back to.
    frmNewCategory newCategory(state);
    frmNewCatalog newCatalog(state);
    std::unique_ptr<QDialog> dialog;
    switch (Opened(opened)) {
    case Opened::NewCategoryDetails:
        dialog = std::make_unique<frmEditCategory>(state, nullptr, true, &newCategory);
        break;
    case Opened::CategoryEditor:
        dialog = std::make_unique<frmEditCategory>(state, nullptr, false);
        break;
    case Opened::NewCatalogueDetails:
        dialog = std::make_unique<frmEditCatalog>(state, nullptr, true, &newCatalog);
        break;
    case Opened::CatalogueEditor:
        dialog = std::make_unique<frmEditCatalog>(state, nullptr, false);
        break;
    case Opened::CompanyDetails:
        dialog = std::make_unique<frmCompanyDetails>(state.catalogue, state.selection, state.remembered, nullptr,
                                                     false);
        break;
    }
    dialog->show();
    // The focus widget is read only once the window is active, because until then the dialog's
    // focus has not been applied.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    // The focus must be inside this dialog, not on another top-level window.
    QCOMPARE(focus->window(), dialog.get());
    QCOMPARE(focus->objectName(), focused);
    // In new mode the name box is read-only, so the focus goes to the details box or to the first
    // image button. A focused line edit must accept typing.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        QVERIFY(!line->isReadOnly());
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        QVERIFY(!plain->isReadOnly());
        // Typing lands in the box.
        QTest::keyClicks(focus, QStringLiteral("abc"));
        QCOMPARE(plain->toPlainText(), QStringLiteral("abc"));
    }
    // Rejected here so that the dialog closes before the two parent dialogs are destroyed.
    dialog->reject();
}

namespace {
enum class Editor { Catalogue, Category, Company };
} // namespace

void TestCatalogueDialogs::editOfRecordDeletedElsewhere_data()
{
    QTest::addColumn<int>("editor");
    QTest::newRow("catalogue editor") << int(Editor::Catalogue);
    QTest::newRow("category editor") << int(Editor::Category);
    QTest::newRow("company details") << int(Editor::Company);
}

void TestCatalogueDialogs::editOfRecordDeletedElsewhere()
{
    QFETCH(int, editor);
    auto &state = m_db->state;
    state.selection.gCatalogCode = test::addCatalog(m_db->db(), QStringLiteral("C"));
    state.selection.gCategoryCode = test::addCategory(m_db->db(), state.selection.gCatalogCode, QStringLiteral("K"));
    std::unique_ptr<QDialog> dialog;
    QPushButton *ok = nullptr;
    switch (Editor(editor)) {
    case Editor::Catalogue: {
        auto d = std::make_unique<frmEditCatalog>(state, nullptr, false);
        // The edit is typed before the record is deleted, so OK tries to store it over a missing
        // row.
        test::child<QLineEdit>(d.get(), "txtCatalogName")->setText(QStringLiteral("Edited"));
        ok = test::child<QPushButton>(d.get(), "cmdOK");
        dialog = std::move(d);
        break;
    }
    case Editor::Category: {
        auto d = std::make_unique<frmEditCategory>(state, nullptr, false);
        test::child<QLineEdit>(d.get(), "txtCategoryName")->setText(QStringLiteral("Edited"));
        ok = test::child<QPushButton>(d.get(), "cmdOK");
        dialog = std::move(d);
        break;
    }
    case Editor::Company: {
        auto d = std::make_unique<frmCompanyDetails>(state.catalogue, state.selection, state.remembered, nullptr,
                                                     false);
        d->txtCompanyName->setText(QStringLiteral("Edited"));
        ok = test::child<QPushButton>(d.get(), "cmdOk");
        dialog = std::move(d);
        break;
    }
    }
    dialog->show();
    // Deleted while the editor is open, as another builder would.
    const bool category = Editor(editor) == Editor::Category;
    // The category editor loses its category row. The catalogue editor and the company details
    // lose the catalogue row, which is where the company fields are stored in this mode.
    QVERIFY(m_db->db().execute(category ? QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?")
                                        : QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"),
                               {category ? state.selection.gCategoryCode : state.selection.gCatalogCode}));
    // OK shows one Critical "Error:Record is deleted." message.
    ok->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Error:Record is deleted."));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    // Not reported as stored: the editor stays open and the explorer is not refreshed.
    QVERIFY(dialog->isVisible());
    // The dialog was never accepted, so its result stays Rejected.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_explorer->refreshes.isEmpty());
    // The edited name reached no row, in either the catalogue columns or the category table.
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE catalogname = 'Edited' "
                                        "OR compname = 'Edited'")),
             0);
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CategoryName = 'Edited'")), 0);
    // Closes the editor, which is still open, before the state it uses is torn down.
    dialog->reject();
}

// Creates the application object that the widget tests need and runs each private slot, with init
// and cleanup around every one.
QTEST_MAIN(TestCatalogueDialogs)
#include "tst_cataloguedialogs.moc"
