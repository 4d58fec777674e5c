/*
 * Drives the ownership text dialog frmPrivateLabelText over a fresh builder database that init()
 * opens in a temporary folder, with a ScriptedUi whose recorded messages and scripted choices the
 * tests check. Each test adds at most one CompanyDefault row through addRow, builds the dialog on
 * the shared BuilderState, works its controls by object name and reads the stored row back through
 * field(). answerImageBrowser must run before the click that opens the image browser, because it
 * sets the answer and the handler for that next modal window. cleanup() fails a test that left a
 * scripted answer unused, then closes the database before the state and folder go.
 */
#include "builder/distribution/frmPrivateLabelText.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

// The dialog's controls, found by their object names.
using kv::test::box;
using kv::test::button;

} // namespace

// The ownership text dialog on the builder's database: what it shows when
// it opens, what OK writes into the first CompanyDefault row, and what it
// refuses.
class TestPrivateLabelText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAsDesigned();
    void emptyTableShowsDefaultsAndOkCreatesRow();
    void firstRowShownWithProgramLogo();
    void okStoresTextsAsTypedAndLogoTrimmed();
    void cancelAndEscapeWriteNothing_data();
    void cancelAndEscapeWriteNothing();
    void nameThatIsNoPlainNameRefused_data();
    void nameThatIsNoPlainNameRefused();
    void cancelledBrowserEmptiesLogoAndKeepsBytes();
    void missingLogoFileReportedRowStored();

private:
    // Runs a one-value query on the builder's database.
    QVariant field(const QString &sql);
    // Adds one CompanyDefault row with fixed texts; a null `logo`, the default, is bound as SQL
    // NULL.
    void addRow(const QString &logoImage, const QByteArray &logo = {});
    // The next image browser opens on `path` and closes with OK, or with
    // Cancel when `path` is empty.
    void answerImageBrowser(const QString &path);

    // Held by unique_ptr so each test gets fresh ones from init() and cleanup() controls the order
    // in which they go.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
};

void TestPrivateLabelText::init()
{
    // The database is opened fresh in the new folder, so no test sees another's rows.
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
}

void TestPrivateLabelText::answerImageBrowser(const QString &path)
{
    // The answer is set first; the modal handler waits until the dialog has taken it (unanswered()
    // turns false) before pressing OK, or Cancel when the path is empty.
    m_ui->choose(path);
    test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get(), path](QWidget *w) {
        QTRY_VERIFY(!ui->unanswered());
        test::child<QPushButton>(w, path.isEmpty() ? "cmdCancel" : "cmdOK")->click();
    });
}

void TestPrivateLabelText::cleanup()
{
    // An answer still waiting means the dialog never asked for it, which this check turns into a
    // failure.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Closed before the state and folder are reset, so the database lets go of its files before
    // the temporary folder is removed.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QVariant TestPrivateLabelText::field(const QString &sql)
{
    // A failed query gives the string "failed" instead of an empty value, so a compare shows the
    // failure rather than a blank.
    return m_state->catalogue.gDB->scalar(sql).value_or(QVariant(QStringLiteral("failed")));
}

void TestPrivateLabelText::addRow(const QString &logoImage, const QByteArray &logo)
{
    // Only LogoImage and Logo are bound; the six texts are fixed, and later tests compare against
    // them as stored here.
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("INSERT INTO CompanyDefault (Title1, Title2, SetupCompany, PGName, pgitemname, InstallFolder, "
                       "LogoImage, Logo) VALUES ('Acme', 'Toys', 'Acme Setup', 'Acme Group', 'Acme Viewer', "
                       "'Acme Folder', ?, ?)"),
        {logoImage, logo.isNull() ? QVariant() : QVariant(logo)}));
}

void TestPrivateLabelText::controlsAsDesigned()
{
    frmPrivateLabelText w(*m_state);
    // The help topic is kept as the kvHelpTopic property of the dialog.
    QCOMPARE(w.windowTitle(), QStringLiteral("Cobaltine Label Text"));
    QCOMPARE(w.property("kvHelpTopic").toInt(), 14);
    for (const char *name :
         {"txtCatalogTitle1", "txtCatalogTitle2", "txtSetupCompany", "txtPGName", "txtPGItemName", "txtInstallFolder"})
        QCOMPARE(box(&w, name)->maxLength(), 50);
    // The logo path box is read-only, so only the image browser sets it.
    QVERIFY(box(&w, "txtLogoImage")->isReadOnly());
    QStringList captions;
    // Only labels with a buddy are collected, in findChildren order, which must match the six text
    // boxes' captions in this order.
    for (const QLabel *label : w.findChildren<QLabel *>()) {
        if (label->buddy())
            captions << label->text();
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("Company Title &1 :"), QStringLiteral("Company Title &2 :"),
                                    QStringLiteral("Viewer &Setup Name :"), QStringLiteral("Viewer Program &Group Name :"),
                                    QStringLiteral("Viewer Program &Item Name :"),
                                    QStringLiteral("Viewer Install &Folder :")}));
    QCOMPARE(button(&w, "cmdLogoImage")->text(), QStringLiteral("Company &Logo"));
    QCOMPARE(button(&w, "cmdOK")->text(), QStringLiteral("OK"));
    QVERIFY(button(&w, "cmdOK")->isDefault());
    QCOMPARE(button(&w, "cmdCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(button(&w, "cmdHelp")->text(), QStringLiteral("&Help"));
    // The logo is chosen in the image browser.
    QVERIFY(button(&w, "cmdLogoImage")->isEnabled());
}

// With no CompanyDefault row the boxes show default texts; OK inserts one row holding them and
// shows no message.
void TestPrivateLabelText::emptyTableShowsDefaultsAndOkCreatesRow()
{
    frmPrivateLabelText w(*m_state);
    QCOMPARE(box(&w, "txtCatalogTitle1")->text(), QStringLiteral("Your Company Title1"));
    QCOMPARE(box(&w, "txtCatalogTitle2")->text(), QStringLiteral("Your Company Title2"));
    QCOMPARE(box(&w, "txtSetupCompany")->text(), QStringLiteral("Setup Company"));
    for (const char *name : {"txtPGName", "txtPGItemName", "txtInstallFolder"})
        QCOMPARE(box(&w, name)->text(), QStringLiteral("Kestovar Viewer"));
    QVERIFY(box(&w, "txtLogoImage")->text().isEmpty());
    w.show();
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")).toInt(), 1);
    QCOMPARE(field(QStringLiteral("SELECT Title1 || '|' || SetupCompany || '|' || InstallFolder FROM CompanyDefault"))
                 .toString(),
             QStringLiteral("Your Company Title1|Setup Company|Kestovar Viewer"));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPrivateLabelText::firstRowShownWithProgramLogo()
{
    // The builder's folder is the test's folder; its logo file lies there.
    const QString picture = test::writePicture(m_dir->path(), QSize(30, 20), "jpeg");
    const QString logo = QDir(m_dir->path()).filePath(QStringLiteral("brinlogo.jpg"));
    QVERIFY(QFile::rename(picture, logo));
    // The LogoImage text "$$KVOLOGO$$" makes the dialog use brinlogo.jpg from the builder's
    // folder, here the test folder: it shows the full path and loads the picture.
    addRow(QStringLiteral("$$KVOLOGO$$"));

    frmPrivateLabelText w(*m_state);
    QCOMPARE(box(&w, "txtCatalogTitle1")->text(), QStringLiteral("Acme"));
    QCOMPARE(box(&w, "txtInstallFolder")->text(), QStringLiteral("Acme Folder"));
    QCOMPARE(box(&w, "txtLogoImage")->text(), logo);
    QCOMPARE(test::child<PictureBox>(&w, "imgLogoImage")->loadedPath(), logo);
    QVERIFY(test::child<PictureBox>(&w, "imgLogoImage")->hasPicture());

    w.show();
    button(&w, "cmdOK")->click();
    // OK stores the resolved path, not the marker, and the file's own bytes in Logo.
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), logo);
    QFile file(logo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).toByteArray(), file.readAll());
}

void TestPrivateLabelText::okStoresTextsAsTypedAndLogoTrimmed()
{
    // The row starts with an empty logo path.
    addRow(QString());
    const QString picture = test::writePicture(m_dir->path(), QSize(16, 16), "png");
    // The browser's choice ends in a blank (a file of that name exists
    // beside the picture); the dialog keeps the path without it.
    const QString withBlank = picture + QStringLiteral(" ");
    QVERIFY(QFile::copy(picture, withBlank));
    answerImageBrowser(withBlank);
    frmPrivateLabelText w(*m_state);
    // Blanks before and after the text are stored as typed.
    box(&w, "txtCatalogTitle2")->setText(QStringLiteral("  Best Toys  "));
    box(&w, "txtSetupCompany")->setText(QStringLiteral(" Acme Toys "));
    button(&w, "cmdLogoImage")->click();
    // The chosen path ends in a blank, yet the box shows it trimmed, so the picture is loaded from
    // the trimmed path.
    QCOMPARE(box(&w, "txtLogoImage")->text(), picture);
    // The choice made in the browser leaves no image file in the shared selection state.
    QVERIFY(m_state->selection.gImageFile.isEmpty());
    QVERIFY(test::child<PictureBox>(&w, "imgLogoImage")->hasPicture());
    w.show();
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(field(QStringLiteral("SELECT Title2 FROM CompanyDefault")).toString(), QStringLiteral("  Best Toys  "));
    QCOMPARE(field(QStringLiteral("SELECT SetupCompany FROM CompanyDefault")).toString(), QStringLiteral(" Acme Toys "));
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), picture);
    // OK read the trimmed picture and stored its bytes in Logo.
    QVERIFY(field(QStringLiteral("SELECT length(Logo) FROM CompanyDefault")).toInt() > 0);
}

void TestPrivateLabelText::cancelAndEscapeWriteNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "escape";
}

// Cancel and Escape both reject and hide the dialog; the changed setup name is never written and
// no row is added.
void TestPrivateLabelText::cancelAndEscapeWriteNothing()
{
    QFETCH(QString, how);
    addRow(QStringLiteral("/old/logo.jpg"), "old");
    frmPrivateLabelText w(*m_state);
    w.show();
    // The dialog is shown and exposed before the key click, so Escape reaches a visible dialog.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    box(&w, "txtSetupCompany")->setText(QStringLiteral("Changed"));
    if (how == QLatin1String("cancel"))
        button(&w, "cmdCancel")->click();
    else
        QTest::keyClick(box(&w, "txtPGName"), Qt::Key_Escape);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!w.isVisible());
    QCOMPARE(field(QStringLiteral("SELECT SetupCompany FROM CompanyDefault")).toString(), QStringLiteral("Acme Setup"));
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")).toInt(), 1);
}

void TestPrivateLabelText::nameThatIsNoPlainNameRefused_data()
{
    // Each row puts into one of the four name boxes a text the dialog refuses: a bracket, an
    // equals sign, a line break or a path; `caption` is that box's label without "&" and " :".
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("setup name with a bracket") << "txtSetupCompany" << "Acme [UK]" << "Viewer Setup Name";
    QTest::newRow("group with =") << "txtPGName" << "Group=Acme" << "Viewer Program Group Name";
    QTest::newRow("item with a line break") << "txtPGItemName" << "Acme\nViewer" << "Viewer Program Item Name";
    QTest::newRow("install folder with a path") << "txtInstallFolder" << "../../etc" << "Viewer Install Folder";
}

// A refused name gives exactly one exclamation message naming the box, keeps the dialog open with
// focus on that box, and writes nothing; after mending, OK goes through.
void TestPrivateLabelText::nameThatIsNoPlainNameRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    addRow(QString());
    frmPrivateLabelText w(*m_state);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *edit = w.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setText(text);
    button(&w, "cmdOK")->click();
    // Told why, and the dialog stays open on the box.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.front().text.startsWith(QStringLiteral("The ") + caption
                                                    + QStringLiteral(" must be a plain name on one line: ")),
             qPrintable(m_ui->messages.front().text));
    QCOMPARE(m_ui->messages.front().icon, ui::Icon::Exclamation);
    QVERIFY(w.isVisible());
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(field(QStringLiteral("SELECT SetupCompany || '|' || PGName || '|' || pgitemname || '|' || InstallFolder "
                                  "FROM CompanyDefault"))
                 .toString(),
             QStringLiteral("Acme Setup|Acme Group|Acme Viewer|Acme Folder"));
    // Mended, OK goes through.
    edit->setText(QStringLiteral("Acme"));
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The "?" is replaced in the text rather than bound, and the count finds the row where 'Acme'
    // now stands in one of the four columns.
    QCOMPARE(field(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault WHERE ? IN (SetupCompany, PGName, pgitemname, "
                                  "InstallFolder)")
                       .replace(QStringLiteral("?"), QStringLiteral("'Acme'")))
                 .toInt(),
             1);
}

// A cancelled browser empties the path box and the picture; OK then stores an empty LogoImage but
// leaves the earlier Logo bytes in place.
void TestPrivateLabelText::cancelledBrowserEmptiesLogoAndKeepsBytes()
{
    const QString picture = test::writePicture(m_dir->path(), QSize(16, 16), "png");
    addRow(picture, "earlier logo");
    frmPrivateLabelText w(*m_state);
    QVERIFY(test::child<PictureBox>(&w, "imgLogoImage")->hasPicture());
    answerImageBrowser(QString());
    button(&w, "cmdLogoImage")->click();
    QVERIFY(box(&w, "txtLogoImage")->text().isEmpty());
    QVERIFY(!test::child<PictureBox>(&w, "imgLogoImage")->hasPicture());
    w.show();
    button(&w, "cmdOK")->click();
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), QString());
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).toByteArray(), QByteArray("earlier logo"));
}

// A stored path to a file that is gone: OK still accepts and stores the new title, reports one
// message starting "Error:" and naming the file, and keeps both the old path and the old Logo
// bytes.
void TestPrivateLabelText::missingLogoFileReportedRowStored()
{
    const QString missing = QDir(m_dir->path()).filePath(QStringLiteral("gone.jpg"));
    addRow(missing, "earlier logo");
    frmPrivateLabelText w(*m_state);
    box(&w, "txtCatalogTitle1")->setText(QStringLiteral("New Title"));
    w.show();
    button(&w, "cmdOK")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages.front().text.startsWith(QStringLiteral("Error:")));
    QVERIFY(m_ui->messages.front().text.contains(QStringLiteral("gone.jpg")));
    QCOMPARE(field(QStringLiteral("SELECT Title1 FROM CompanyDefault")).toString(), QStringLiteral("New Title"));
    QCOMPARE(field(QStringLiteral("SELECT LogoImage FROM CompanyDefault")).toString(), missing);
    QCOMPARE(field(QStringLiteral("SELECT Logo FROM CompanyDefault")).toByteArray(), QByteArray("earlier logo"));
}

// QTEST_MAIN creates the QApplication the dialogs need.
QTEST_MAIN(TestPrivateLabelText)
#include "tst_privatelabeltext.moc"
