// The read-only views the order form's buttons open, on a template copy:
// the order e-mail, the terms and the company details of a catalogue or of
// the company defaults.

#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PlainPasteTextEdit.h"
#include "windows/orderform/CompanyDetailsView.h"
#include "windows/orderform/OrderSettingsViews.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using namespace kv::orderform;

// Each test gets a fresh Fixture from init, and cleanup checks that every scripted answer was used
// before the fixture is destroyed.
class TestOrderSettingsViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readOnlyViews();
    void goneCatalogueShowsNothing();
    void companyView_data();
    void companyView();

private:
    // A fresh template with two catalogues, answering through a scripted
    // user interface.
    struct Fixture {
        // Members initialise in declaration order: dir exists before db opens the template inside
        // it, and db before the catalogues are added. Destruction runs in reverse, so the database
        // closes before the directory goes.
        test::ScriptedUi ui;
        QTemporaryDir dir;
        std::unique_ptr<db::Database> db = test::openKeyed(test::makeTemplate(dir.path()));
        // If the database failed to open, both codes stay 0, and init catches that.
        int garden = db ? test::addCatalog(*db, QStringLiteral("Garden")) : 0;
        int kitchen = db ? test::addCatalog(*db, QStringLiteral("Kitchen")) : 0;
    };

    // This is valid only after init has passed, since it dereferences the fixture's database.
    db::Database &db() { return *m->db; }
    QVariant field(const QString &name, int code)
    {
        // This reads the column `name` from the CatalogMaster row with the given code.
        return test::fieldOf(db(), QStringLiteral("CatalogMaster"), name, code);
    }

    std::unique_ptr<Fixture> m;
};

void TestOrderSettingsViews::init()
{
    m = std::make_unique<Fixture>();
    // Positive codes show that the template opened and both catalogues were added.
    QVERIFY(m->garden > 0 && m->kitchen > 0);
}

void TestOrderSettingsViews::cleanup()
{
    QVERIFY2(!m->ui.unanswered(), "every scripted answer was used");
    // The reset closes the database and removes the temporary directory before the next test's
    // init.
    m.reset();
}

void TestOrderSettingsViews::readOnlyViews()
{
    // The values are stored with plain SQL, so the views have known text to show.
    QVERIFY(db().execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = 'shop@example.com', "
                                        "Terms = 'Stored terms' WHERE Code = ?"),
                         {m->garden}));
    {
        EmailOrderFormView email(db(), m->garden);
        QVERIFY(test::showActive(email));
        QVERIFY(email.isReadOnlyView());
        QVERIFY(test::child<QLineEdit>(&email, "txtEmailAddress")->isReadOnly() && test::child<QLineEdit>(&email, "txtEmailSubject")->isReadOnly()
                && test::child<QPlainTextEdit>(&email, "txtEmailText")->isReadOnly());
        // The locked box's background must be exactly this read-only colour.
        QCOMPARE(test::child<QLineEdit>(&email, "txtEmailAddress")->palette().color(QPalette::Base), QColor(226, 208, 164));
        QVERIFY(!test::child<QPushButton>(&email, "cmdOK")->isVisible() && !test::child<QPushButton>(&email, "cmdHelp")->isVisible());
        QCOMPARE(test::child<QPushButton>(&email, "cmdCancel")->text(), QStringLiteral("OK"));
        test::child<QLineEdit>(&email, "txtEmailAddress")->setFocus();
        // The key reaches the focused box, and the text stays the stored value, so the box is
        // locked and not just looking locked.
        QTest::keyClicks(test::child<QLineEdit>(&email, "txtEmailAddress"), QStringLiteral("x"));
        QCOMPARE(test::child<QLineEdit>(&email, "txtEmailAddress")->text(), QStringLiteral("shop@example.com"));
        // Enter does not press the hidden OK.
        QTest::keyClick(test::child<QLineEdit>(&email, "txtEmailAddress"), Qt::Key_Return);
        test::child<QPushButton>(&email, "cmdCancel")->click();
        QCOMPARE(email.result(), int(QDialog::Rejected));
    }
    {
        TermsOrderFormView terms(db(), m->garden);
        QVERIFY(test::showActive(terms));
        QVERIFY(terms.isReadOnlyView());
        QVERIFY(test::child<PlainPasteTextEdit>(&terms, "txtTerms")->isReadOnly());
        // Import File is the builder's editor's own: the view has none.
        QVERIFY(!test::child<QPushButton>(&terms, "cmdOK")->isVisible() && !test::child<QPushButton>(&terms, "cmdHelp")->isVisible()
                && !terms.findChild<QPushButton *>(QStringLiteral("cmdImportFile")));
        QCOMPARE(test::child<QPushButton>(&terms, "cmdCancel")->text(), QStringLiteral("OK"));
        test::child<PlainPasteTextEdit>(&terms, "txtTerms")->setFocus();
        QTest::keyClicks(test::child<PlainPasteTextEdit>(&terms, "txtTerms"), QStringLiteral("x"));
        QCOMPARE(test::child<PlainPasteTextEdit>(&terms, "txtTerms")->toPlainText(), QStringLiteral("Stored terms"));
        test::child<QPushButton>(&terms, "cmdCancel")->click();
        QCOMPARE(terms.result(), int(QDialog::Rejected));
    }
    // After both views have closed, the stored values are unchanged, so neither view wrote
    // anything.
    QCOMPARE(field(QStringLiteral("EmailAddress"), m->garden).toString(), QStringLiteral("shop@example.com"));
    QCOMPARE(field(QStringLiteral("Terms"), m->garden).toString(), QStringLiteral("Stored terms"));
}

void TestOrderSettingsViews::goneCatalogueShowsNothing()
{
    // Deleted by the builder while the viewer's order form is open.
    const int gone = m->kitchen + 100;
    // Construction succeeds even when the read fails; the failure waits in the view until exec.
    EmailOrderFormView email(db(), gone);
    TermsOrderFormView terms(db(), gone);
    for (QDialog *view : {static_cast<QDialog *>(&email), static_cast<QDialog *>(&terms)}) {
        // The list is cleared for each view, so each count covers only that view's message.
        m->ui.messages.clear();
        // exec returns Rejected without ever showing the window.
        QCOMPARE(view->exec(), int(QDialog::Rejected));
        QVERIFY(!view->isVisible());
        QCOMPARE(m->ui.messages.size(), 1);
        // The missing-catalogue text appears as it is, without the "Error:" prefix other failures
        // get.
        QCOMPARE(m->ui.messages[0].text, catalogue::missingCatalogueText());
        QCOMPARE(m->ui.messages[0].icon, ui::Icon::Critical);
    }
}

void TestOrderSettingsViews::companyView_data()
{
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name"); // as the view shows it
    // A catalogue's details are shown trimmed, the defaults as stored.
    QTest::newRow("catalogue") << false << "Edit Company Details" << "Acme";
    QTest::newRow("defaults") << true << "Edit Company Defaults" << " Defaults Ltd ";
}

void TestOrderSettingsViews::companyView()
{
    QFETCH(bool, isDefault);
    QFETCH(QString, title);
    QFETCH(QString, name);
    // The name is stored with spaces around it, so trimming shows in the catalogue row.
    QVERIFY(db().execute(QStringLiteral("UPDATE CatalogMaster SET compname = ' Acme ', address = 'Line 1', "
                                        "EmailAddress = 'orders@x' WHERE Code = ?"),
                         {m->kitchen}));
    QVERIFY(db().execute(QStringLiteral("INSERT INTO CompanyDefault (Name, address) "
                                        "VALUES (' Defaults Ltd ', 'Line 2')")));
    // This is what the name column must still hold after the view closes.
    const QString storedName = isDefault ? QStringLiteral(" Defaults Ltd ") : QStringLiteral(" Acme ");
    // value_or(QVariant()) turns a read that returns no value into an empty string.
    const auto storedNameNow = [&] {
        return db()
            .scalar(isDefault ? QStringLiteral("SELECT Name FROM CompanyDefault")
                              : QStringLiteral("SELECT compname FROM CatalogMaster WHERE Code = ?"),
                    isDefault ? QVariantList{} : QVariantList{m->kitchen})
            .value_or(QVariant())
            .toString();
    };

    // The third argument picks between the catalogue's details and the company defaults.
    CompanyDetailsView view(db(), m->kitchen, isDefault);
    QVERIFY(test::showActive(view));
    QCOMPARE(view.isDefault, isDefault);
    QCOMPARE(view.windowTitle(), title);
    QCOMPARE(view.txtCompanyName->text(), name);
    QCOMPARE(view.txtAddress->toPlainText(), isDefault ? QStringLiteral("Line 2") : QStringLiteral("Line 1"));
    // The list type is spelled out because the boxes have mixed types; each box is checked through
    // its own class, and a failure names the box.
    for (QWidget *box : std::initializer_list<QWidget *>{view.txtCompanyName, view.txtAddress, view.txtTelephone,
                                                         view.txtFax, view.txtEmail, view.txtInternetAddress})
        QVERIFY2(qobject_cast<QLineEdit *>(box) ? qobject_cast<QLineEdit *>(box)->isReadOnly()
                                                : qobject_cast<QPlainTextEdit *>(box)->isReadOnly(),
                 qPrintable(box->objectName()));
    // isHidden is checked rather than isVisible, so the test fails only when the button was not
    // hidden.
    QVERIFY(test::child<QPushButton>(&view, "cmdOk")->isHidden());
    QCOMPARE(test::child<QPushButton>(&view, "cmdCancel")->text(), QStringLiteral("OK"));
    // Every box is locked: the focus starts on the button that closes it.
    QCOMPARE(QApplication::focusWidget(), test::child<QPushButton>(&view, "cmdCancel"));

    // The text is changed from code, past the lock, so the test can check that closing stores none
    // of it.
    view.txtCompanyName->setText(QStringLiteral("Changed"));
    // Return on the focused Cancel closes the view the same way a click does.
    QTest::keyClick(test::child<QPushButton>(&view, "cmdCancel"), Qt::Key_Return);
    QCOMPARE(view.result(), int(QDialog::Rejected));
    QVERIFY(!view.isVisible());
    // The stored name, the catalogue's e-mail address and the empty message list all show that
    // closing changed nothing.
    QCOMPARE(storedNameNow(), storedName);
    QCOMPARE(field(QStringLiteral("EmailAddress"), m->kitchen).toString(), QStringLiteral("orders@x"));
    QVERIFY(m->ui.messages.isEmpty());
}

QTEST_MAIN(TestOrderSettingsViews)
#include "tst_ordersettingsviews.moc"
