/*
 * Qt Test suite that drives the catalogue and category wizard dialogs through their named buttons
 * and child widgets. It checks what those clicks leave in a test database, in a scripted UI that
 * records shown messages and hands out queued answers, and in a recording explorer that logs
 * refreshes and clicks. init builds fresh fixtures before every test and cleanup drops them,
 * wizard first. openWizard creates and shows one wizard over the database state. Modal sub-dialogs
 * are handled by registering a whenModal callback before the click that opens them.
 */
#include "builder/catalogue/CatalogueCommands.h"
#include "builder/catalogue/CatalogueWizard.h"
#include "builder/catalogue/CategoryWizard.h"
#include "builder/catalogue/tests/UiTestSupport.h"
#include "builder/records/CatalogueRecords.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/ui/WizardRules.h"
#include "platform/widgets/WizardEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kv;
using ui::Answer;
using ui::Icon;

// Each private slot is one test, and the slots ending in _data supply rows to the slot of the same
// name without that suffix.
class TestCatalogueWizards : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so no test sees rows, messages or explorer calls left by another.
    // The explorer is built on m_db->state, so the database has to exist first.
    void init();
    // Releases the wizard and explorer before the UI and database, because both were constructed
    // from m_db->state.
    void cleanup();

    void buttonStates_data();
    void buttonStates();
    void catalogueWizardFromNewToFinish();
    void catalogueWizardDeleteKeepsPosition();
    void catalogueWizardFinishRefusesDuplicate();
    void catalogueWizardCompanyPage();
    void categoryWizard();
    void catalogueWizardContinuesWithCategoryWizard();
    void wizardKeepsItsSize_data();
    void firstPageShowsItsPicture_data();
    void firstPageShowsItsPicture();
    void wizardKeepsItsSize();

private:
    // Any name other than "catalogue" opens the category wizard. Assigning m_wizard destroys a
    // wizard opened earlier, and the returned pointer stays owned by m_wizard until the next call
    // or cleanup.
    QDialog *openWizard(const QString &which);
    std::unique_ptr<test::BuilderDatabase> m_db;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<test::RecordingExplorer> m_explorer;
    std::unique_ptr<QDialog> m_wizard;
};

void TestCatalogueWizards::init()
{
    m_db = std::make_unique<test::BuilderDatabase>();
    m_ui = std::make_unique<test::ScriptedUi>();
    m_explorer = std::make_unique<test::RecordingExplorer>(m_db->state);
}

void TestCatalogueWizards::cleanup()
{
    m_wizard.reset();
    m_explorer.reset();
    m_ui.reset();
    m_db.reset();
}

QDialog *TestCatalogueWizards::openWizard(const QString &which)
{
    if (which == QLatin1String("catalogue"))
        m_wizard = std::make_unique<frmCatalogWizard>(m_db->state);
    else
        m_wizard = std::make_unique<frmCategoryWizard>(m_db->state);
    m_wizard->show();
    return m_wizard.get();
}

// Each row gives the wizard, the page index to reach, the expected window title, whether Back,
// Next and Finish are enabled and whether chkCont is visible. In both wizards only the last page
// disables Next and enables Finish and chkCont.
void TestCatalogueWizards::buttonStates_data()
{
    QTest::addColumn<QString>("wizard");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("finish");
    QTest::addColumn<bool>("cont");
    const QString cat = QStringLiteral("catalogue"), ctg = QStringLiteral("category");
    QTest::newRow("catalogue 0") << cat << 0 << QStringLiteral("Catalogue Wizard") << false << true << false << false;
    QTest::newRow("catalogue 1") << cat << 1 << QStringLiteral("Catalogue Wizard - Catalogue Details") << true << true
                                 << false << false;
    QTest::newRow("catalogue 2") << cat << 2 << QStringLiteral("Catalogue Wizard - Company Details") << true << true
                                 << false << false;
    QTest::newRow("catalogue 3") << cat << 3 << QStringLiteral("Catalogue Wizard - HTML Page Details") << true << false
                                 << true << true;
    QTest::newRow("category 0") << ctg << 0 << QStringLiteral("Category Wizard") << false << true << false << false;
    QTest::newRow("category 1") << ctg << 1 << QStringLiteral("Category Wizard - Category Details") << true << true
                                << false << false;
    QTest::newRow("category 2") << ctg << 2 << QStringLiteral("Category Wizard - HTML Page Details") << true << false
                                << true << true;
}

void TestCatalogueWizards::buttonStates()
{
    QFETCH(QString, wizard);
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(bool, back);
    QFETCH(bool, next);
    QFETCH(bool, finish);
    QFETCH(bool, cont);
    // Both wizards open on a catalogue with one category, selected in the shared state, so every
    // page has data to show.
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("Spring"));
    test::addCategory(m_db->db(), catalog, QStringLiteral("Tools"));
    m_db->state.selection.gCatalogCode = catalog;
    QDialog *w = openWizard(wizard);
    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    auto *cmdBack = test::child<QPushButton>(w, "cmdBack");
    auto *cmdFinish = test::child<QPushButton>(w, "cmdFinish");
    auto *chkCont = test::child<QCheckBox>(w, "chkCont");
    // Page counts match the rows: the catalogue rows go up to page 3 and the category rows up to
    // page 2.
    const int pages = wizard == QLatin1String("catalogue") ? 4 : 3;
    // Besides the title and buttons, exactly one of frameWizard0 to frameWizard(pages-1) may be
    // visible: the one with the index given.
    const auto check = [&](int shown) {
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(cmdBack->isEnabled(), back);
        QCOMPARE(cmdNext->isEnabled(), next);
        QCOMPARE(cmdFinish->isEnabled(), finish);
        QCOMPARE(chkCont->isVisible(), cont);
        for (int i = 0; i < pages; ++i)
            QCOMPARE(test::child<QWidget>(w, qPrintable(QStringLiteral("frameWizard%1").arg(i)))->isVisible(), i == shown);
    };
    // Reaches the page by pressing Next from page 0, for example three times for "catalogue 3".
    for (int i = 0; i < page; ++i)
        cmdNext->click();
    check(page);
    // A failed QCOMPARE inside the lambda returns only from the lambda, so the failure is checked
    // here to stop the test.
    if (QTest::currentTestFailed())
        return;
    // Coming back to the page from the one after it gives the same states.
    if (page + 1 < pages) {
        cmdNext->click();
        cmdBack->click();
        check(page);
    }
    // Moving between pages with a catalogue selected must not show any message box.
    QVERIFY(m_ui->messages.isEmpty());
}

// The CompanyDefault row supplies the company page, because a newly created catalogue has no
// company fields of its own.
void TestCatalogueWizards::catalogueWizardFromNewToFinish()
{
    QVERIFY(m_db->db().execute(QStringLiteral("INSERT INTO CompanyDefault (Name, email, internet) "
                                              "VALUES ('Acme', 'o@x', 'acme.example')")));
    QDialog *w = openWizard(QStringLiteral("catalogue"));
    auto *list = test::child<QComboBox>(w, "cmbSelectCatalog");
    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    QCOMPARE(list->count(), 0);

    // Nothing to pick yet.
    cmdNext->click();
    // Next with an empty list shows one critical message with an empty title and stays on page 0.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please Select Catalogue"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, QString());
    QVERIFY(test::child<QWidget>(w, "frameWizard0")->isVisible());

    // New Catalogue: a duplicate first, then a fresh name.
    test::addCatalog(m_db->db(), QStringLiteral("Winter"));
    // The callback runs when frmWNewCatalog opens from the click below. "WINTER" clashes with the
    // existing "Winter" despite the different case, so the dialog stays open. The second name is
    // then accepted.
    test::whenModal(QStringLiteral("frmWNewCatalog"), [](QWidget *d) {
        auto *name = test::child<QLineEdit>(d, "txtCatalogName");
        QCOMPARE(name->text(), QStringLiteral("Untitled"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("WINTER"));
        test::child<QPushButton>(d, "cmdCreate")->click();
        QVERIFY(d->isVisible());
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Spring\"")); // the quote key is ignored
        QCOMPARE(name->text(), QStringLiteral("Spring"));
        test::child<QPushButton>(d, "cmdCreate")->click();
    });
    test::child<QPushButton>(w, "cmdNewCatalog")->click();
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages[1].text, QStringLiteral("Catalogue Name is Duplicate..."));
    QCOMPARE(m_ui->messages[1].title, QStringLiteral("New Catalogue"));
    // The list now holds Winter and the new Spring, and the new entry is selected.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("Spring"));
    // Exactly one explorer refresh, with the flags true and false, follows the creation.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{true, false}}));
    const int code = list->currentData().toInt();
    // Creating a catalogue also writes OrderLabel rows for its code.
    QVERIFY(m_db->count(QStringLiteral("SELECT COUNT(*) FROM OrderLabel WHERE CatalogCode = ?"), {code}) > 0);

    cmdNext->click();
    // Page 1 loads the selected catalogue, which has no banner image yet.
    QCOMPARE(test::child<QLineEdit>(w, "txtCatalogName")->text(), QStringLiteral("Spring"));
    QCOMPARE(test::child<QLineEdit>(w, "txtBannerImage")->text(), QString());
    cmdNext->click();
    auto *company = test::child<QLineEdit>(w, "txtCompanyName");
    // Page 2 is filled from CompanyDefault, and the edited name below is what Finish stores.
    QCOMPARE(company->text(), QStringLiteral("Acme"));
    QCOMPARE(test::child<QLineEdit>(w, "txtInternetAddress")->text(), QStringLiteral("acme.example"));
    company->setText(QStringLiteral("Acme Ltd"));
    cmdNext->click();
    QTest::keyClicks(test::child<QLineEdit>(w, "txtHTMLPageTitle"), QStringLiteral("Spring sale"));
    // Leading and trailing spaces are kept as typed, as the record check further down confirms.
    test::child<QPlainTextEdit>(w, "txtHTMLPageDesc")->setPlainText(QStringLiteral(" All of spring "));
    auto *chkCont = test::child<QCheckBox>(w, "chkCont");
    // chkCont starts checked. It is cleared so that Finish does not ask to continue with the
    // category wizard.
    QVERIFY(chkCont->isChecked());
    chkCont->setChecked(false);
    test::child<QPushButton>(w, "cmdFinish")->click();

    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!static_cast<frmCatalogWizard *>(w)->continueWithCategoryWizard());
    // Finishing makes the created catalogue the current selection.
    QCOMPARE(m_db->state.selection.gCatalogCode, code);
    auto record = catalogue::ReadCatalogueWizardRecord(m_db->db(), code).value();
    QVERIFY(record);
    QCOMPARE(record->name, QStringLiteral("Spring"));
    QCOMPARE(record->company.name, QStringLiteral("Acme Ltd"));
    // The e-mail was never edited, so the value stored is the one taken from CompanyDefault.
    QCOMPARE(record->company.email, QStringLiteral("o@x"));
    QCOMPARE(record->htmlTitle, QStringLiteral("Spring sale"));
    QCOMPARE(record->htmlDesc, QStringLiteral(" All of spring "));
    // Closing refreshes the explorer keeping its selection.
    QCOMPARE(m_explorer->refreshes.last(), (QPair<bool, bool>{true, false}));
    // Finishing with valid input shows no further message.
    QCOMPARE(m_ui->messages.size(), 2);
}

// With A, B and C listed and B selected at index 1, deleting B must also remove its category and
// leave index 1 pointing at C.
void TestCatalogueWizards::catalogueWizardDeleteKeepsPosition()
{
    const int a = test::addCatalog(m_db->db(), QStringLiteral("A"));
    const int b = test::addCatalog(m_db->db(), QStringLiteral("B"));
    test::addCatalog(m_db->db(), QStringLiteral("C"));
    test::addCategory(m_db->db(), b, QStringLiteral("in B"));
    QDialog *w = openWizard(QStringLiteral("catalogue"));
    auto *list = test::child<QComboBox>(w, "cmbSelectCatalog");
    auto *cmdDelete = test::child<QPushButton>(w, "cmdDeleteCatalog");
    list->setCurrentIndex(1);

    // A No answer to the confirmation leaves all three catalogues in place.
    m_ui->answer(Answer::No, QStringLiteral("Are You Sure You Want to Delete Catalogue?"));
    cmdDelete->click();
    QCOMPARE(list->count(), 3);

    m_ui->answer(Answer::Yes);
    cmdDelete->click();
    // The confirmation carries the title "Delete Catalogue", and its text warns about categories
    // and items before asking the question.
    QCOMPARE(m_ui->messages.last().title, QStringLiteral("Delete Catalogue"));
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("All Categories & Items In this Catalogue Will be deleted\n\n"
                                                        "Are You Sure You Want to Delete Catalogue?"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("C")); // the entry that moved into its place
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 0);
    // Only the confirmed delete refreshed the explorer. The refused one left no entry.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{true, false}}));

    // Deletes C, now the last entry, after which the selection falls back to index 0, catalogue A.
    m_ui->answer(Answer::Yes);
    cmdDelete->click();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentData().toInt(), a); // the last one gone: the first is selected
    // Every queued answer was consumed, so each click asked exactly once.
    QVERIFY(!m_ui->unanswered());
}

void TestCatalogueWizards::catalogueWizardFinishRefusesDuplicate()
{
    test::addCatalog(m_db->db(), QStringLiteral("Alpha"));
    test::addCatalog(m_db->db(), QStringLiteral("Beta"));
    QDialog *w = openWizard(QStringLiteral("catalogue"));
    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    // Page 1 shows the first listed catalogue, Alpha, because nothing else was picked.
    cmdNext->click();
    auto *name = test::child<QLineEdit>(w, "txtCatalogName");
    QCOMPARE(name->text(), QStringLiteral("Alpha"));
    // "BETA" clashes with the existing "Beta" regardless of case, which Finish refuses under the
    // wizard's own title.
    name->setText(QStringLiteral("BETA"));
    cmdNext->click();
    cmdNext->click();
    auto *finish = test::child<QPushButton>(w, "cmdFinish");
    finish->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Catalogue Name is Duplicate..."));
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Catalogue Wizard"));
    QVERIFY(w->isVisible());

    // Back to page 1 keeps the edit; an empty name is refused as well.
    test::child<QPushButton>(w, "cmdBack")->click();
    // Two Back clicks go from page 3 to page 1.
    test::child<QPushButton>(w, "cmdBack")->click();
    QCOMPARE(name->text(), QStringLiteral("BETA"));
    name->clear();
    cmdNext->click();
    cmdNext->click();
    finish->click();
    // An empty name is refused at Finish with its own message.
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("Please Enter Name of Catalogue"));
    QVERIFY(w->isVisible());
    // Neither refused Finish changed the stored name of the first catalogue.
    QCOMPARE(m_db->db().scalar(QStringLiteral("SELECT catalogname FROM CatalogMaster ORDER BY Code"))->toString(),
             QStringLiteral("Alpha"));
}

void TestCatalogueWizards::catalogueWizardCompanyPage()
{
    const int a = test::addCatalog(m_db->db(), QStringLiteral("Alpha"));
    QVERIFY(m_db->db().execute(QStringLiteral("INSERT INTO CompanyDefault (Name, fax) VALUES ('Default Co', '99')")));
    QDialog *w = openWizard(QStringLiteral("catalogue"));
    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    auto *cmdBack = test::child<QPushButton>(w, "cmdBack");
    cmdNext->click();
    cmdNext->click();
    auto *company = test::child<QLineEdit>(w, "txtCompanyName");
    // All six company fields empty: the defaults are offered.
    QCOMPARE(company->text(), QStringLiteral("Default Co"));
    QCOMPARE(test::child<QLineEdit>(w, "txtFax")->text(), QStringLiteral("99"));
    // This edit is discarded by the Next and Back that follow.
    company->setText(QStringLiteral("Edited"));
    cmdNext->click();
    cmdBack->click();
    QCOMPARE(company->text(), QStringLiteral("Default Co")); // page 2 reloads every time
    // Once the catalogue has a company name of its own, page 2 uses the catalogue's fields and no
    // longer the defaults.
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CatalogMaster SET compname = 'Own' WHERE Code = ?"), {a}));
    cmdBack->click();
    cmdNext->click();
    QCOMPARE(company->text(), QStringLiteral("Own"));
    // The catalogue's own fax is empty and is not filled from CompanyDefault.
    QCOMPARE(test::child<QLineEdit>(w, "txtFax")->text(), QString());
}

void TestCatalogueWizards::categoryWizard()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("A"));
    const int other = test::addCatalog(m_db->db(), QStringLiteral("B"));
    const int old = test::addCategory(m_db->db(), catalog, QStringLiteral("Old"));
    test::addCategory(m_db->db(), other, QStringLiteral("Elsewhere"));
    m_db->state.selection.gCatalogCode = catalog;
    QDialog *w = openWizard(QStringLiteral("category"));
    auto *list = test::child<QComboBox>(w, "cmbSelectCategory");
    // Only categories of the selected catalogue are listed, so "Elsewhere" from catalogue B is
    // missing.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentData().toInt(), old);
    auto *chkCont = test::child<QCheckBox>(w, "chkCont");
    // Unlike on the catalogue wizard's first page, chkCont is already enabled and checked here.
    QVERIFY(chkCont->isEnabled() && chkCont->isChecked());

    int created = 0;
    // "oLD" is refused as a case-insensitive clash with "Old" in the same catalogue. "Elsewhere"
    // is accepted, because the category of that name belongs to another catalogue.
    test::whenModal(QStringLiteral("frmWNewCategory"), [&](QWidget *d) {
        auto *name = test::child<QLineEdit>(d, "txtCategoryName");
        name->clear();
        QTest::keyClicks(name, QStringLiteral("oLD"));
        test::child<QPushButton>(d, "cmdCreate")->click();
        QVERIFY(d->isVisible());
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Elsewhere'")); // the apostrophe key is ignored
        QCOMPARE(name->text(), QStringLiteral("Elsewhere"));
        test::child<QPushButton>(d, "cmdCreate")->click();
    });
    test::child<QPushButton>(w, "cmdNewCategory")->click();
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Category Name is Duplicate..."));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentText(), QStringLiteral("Elsewhere"));
    created = list->currentData().toInt();
    // The new category gets a code higher than the existing one.
    QVERIFY(created > old);
    // The empty company table got the factory row, the category its settings.
    QCOMPARE(m_db->count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
    QVERIFY(catalogue::ReadCategorySettings(m_db->db(), created).value() == catalogue::FactoryCategorySettings());
    // Creating a category refreshes the explorer with the flags false and true, and clicks it
    // once.
    QCOMPARE(m_explorer->refreshes, (QList<QPair<bool, bool>>{{false, true}}));
    QCOMPARE(m_explorer->clicks, 1);

    // Cancelling the dialog still selects the last entry.
    list->setCurrentIndex(0);
    test::whenModal(QStringLiteral("frmWNewCategory"),
                    [](QWidget *d) { test::child<QPushButton>(d, "cmdCancel")->click(); });
    test::child<QPushButton>(w, "cmdNewCategory")->click();
    // Index 1 is the last entry, reselected even though no category was created.
    QCOMPARE(list->currentIndex(), 1);

    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    cmdNext->click();
    // Page 1 loads the selected category, the one just created.
    QCOMPARE(test::child<QLineEdit>(w, "txtCategoryName")->text(), QStringLiteral("Elsewhere"));
    test::child<QPlainTextEdit>(w, "txtCategoryDetails")->setPlainText(QStringLiteral("Details"));
    cmdNext->click();
    test::child<QLineEdit>(w, "txtHTMLPageKeywords")->setText(QStringLiteral("k1, k2"));
    test::child<QPushButton>(w, "cmdFinish")->click();
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Finishing makes the chosen category the current selection.
    QCOMPARE(m_db->state.selection.gCategoryCode, created);
    const auto record = catalogue::ReadCategoryWizardRecord(m_db->db(), created).value();
    QCOMPARE(record->details, QStringLiteral("Details"));
    QCOMPARE(record->htmlKeywords, QStringLiteral("k1, k2"));
    // chkCont was left checked, so the wizard reports that the item wizard should follow.
    QVERIFY(static_cast<frmCategoryWizard *>(w)->continueWithItemWizard());
}

void TestCatalogueWizards::catalogueWizardContinuesWithCategoryWizard()
{
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("A"));
    test::addCatalog(m_db->db(), QStringLiteral("B"));
    test::addCategory(m_db->db(), catalog, QStringLiteral("Tools"));
    bool categoryWizardSeen = false;
    // Drives the modal catalogue wizard that mnuCatalogWizard opens. Three Next clicks reach the
    // last page, where chkCont is checked by default.
    test::whenModal(QStringLiteral("frmCatalogWizard"), [&](QWidget *w) {
        auto *next = test::child<QPushButton>(w, "cmdNext");
        next->click();
        next->click();
        next->click();
        QVERIFY(test::child<QCheckBox>(w, "chkCont")->isChecked());
        // Registered before Finish, so it catches the category wizard opened once the checked
        // catalogue wizard finishes. That wizard lists only catalogue A's category, Tools.
        test::whenModal(QStringLiteral("frmCategoryWizard"), [&](QWidget *c) {
            categoryWizardSeen = true;
            auto *list = test::child<QComboBox>(c, "cmbSelectCategory");
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->currentText(), QStringLiteral("Tools"));
            QCOMPARE(c->windowTitle(), QStringLiteral("Category Wizard"));
            test::child<QPushButton>(c, "cmdCancel")->click();
        });
        test::child<QPushButton>(w, "cmdFinish")->click();
    });
    // The selection is cleared so that the last check proves the wizard set it to catalogue A, the
    // first one listed.
    m_db->state.selection.gCatalogCode = 0;
    mnuCatalogWizard(nullptr, m_db->state);
    QVERIFY(categoryWizardSeen);
    QCOMPARE(m_db->state.selection.gCatalogCode, catalog);
}


void TestCatalogueWizards::wizardKeepsItsSize_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("catalogue wizard") << QStringLiteral("catalogue");
    QTest::newRow("category wizard") << QStringLiteral("category");
}

// Navigating through every page and back again must not change the window size or move the Next
// and Back buttons, measured from the window's origin.
void TestCatalogueWizards::wizardKeepsItsSize()
{
    QFETCH(QString, which);
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("A"));
    const int category = test::addCategory(m_db->db(), catalog, QStringLiteral("K"));
    m_db->state.selection.gCatalogCode = catalog;
    // A picture far bigger than its box, shown on the details page.
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    const QString picture = m_db->dir.filePath(QStringLiteral("big.png"));
    QVERIFY(big.save(picture));
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CatalogMaster SET bannerimage = ?, LogoImage = ? WHERE Code = ?"),
                               {picture, picture, catalog}));
    QVERIFY(m_db->db().execute(QStringLiteral("UPDATE CategoryMaster SET LogoImage = ? WHERE Code = ?"),
                               {picture, category}));
    QDialog *w = openWizard(which);
    // Waits until the window is shown so that the size and positions recorded next are the
    // laid-out ones.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *cmdNext = test::child<QPushButton>(w, "cmdNext");
    auto *cmdBack = test::child<QPushButton>(w, "cmdBack");
    const QSize size = w->size();
    const QPoint next = cmdNext->mapTo(w, QPoint());
    const QPoint back = cmdBack->mapTo(w, QPoint());
    // What moved, if anything, since the wizard first showed.
    const auto moved = [&] {
        QCoreApplication::processEvents();
        QStringList what;
        if (w->size() != size)
            what << QStringLiteral("window size");
        if (cmdNext->mapTo(w, QPoint()) != next)
            what << QStringLiteral("Next");
        if (cmdBack->mapTo(w, QPoint()) != back)
            what << QStringLiteral("Back");
        return what.join(QStringLiteral(", "));
    };
    // Counts pages visited, starting at 1 for page 0. The loop stops when Next is disabled on the
    // last page.
    int pages = 1;
    while (cmdNext->isEnabled()) {
        cmdNext->click();
        ++pages;
        // moved() is called again only to build the failure text.
        QVERIFY2(moved().isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(pages - 1).arg(moved())));
    }
    QCOMPARE(pages, which == QLatin1String("catalogue") ? 4 : 3);
    // Walks back to page 0 with the same check after each step.
    while (cmdBack->isEnabled()) {
        cmdBack->click();
        QVERIFY2(moved().isEmpty(), qPrintable(QStringLiteral("back: %1").arg(moved())));
    }
}

// Uses the same two rows as wizardKeepsItsSize.
void TestCatalogueWizards::firstPageShowsItsPicture_data()
{
    wizardKeepsItsSize_data();
}

void TestCatalogueWizards::firstPageShowsItsPicture()
{
    QFETCH(QString, which);
    const int catalog = test::addCatalog(m_db->db(), QStringLiteral("A"));
    test::addCategory(m_db->db(), catalog, QStringLiteral("K"));
    m_db->state.selection.gCatalogCode = catalog;
    QDialog *w = openWizard(which);
    auto *picture = test::child<QLabel>(w, "picWizard");
    QVERIFY(picture);
    QVERIFY(picture->isVisible());
    const QImage drawn = picture->pixmap().toImage();
    // The pixmap on the first page must be at least 100 pixels wide and 200 high.
    QVERIFY(drawn.width() >= 100 && drawn.height() >= 200);
    // Painted, not a blank: its pixels differ from one another.
    QVERIFY(drawn.pixel(drawn.width() / 2, drawn.height() / 3) != drawn.pixel(2, 2));
    // It stands beside the page's list, and goes with its page.
    auto *list = w->findChild<QComboBox *>();
    // The picture's right edge must not pass the left edge of the first combo box found in the
    // wizard.
    QVERIFY(picture->mapTo(w, QPoint()).x() + picture->width() <= list->mapTo(w, QPoint()).x());
    test::child<QPushButton>(w, "cmdNext")->click();
    // Leaving page 0 hides the picture together with its page.
    QVERIFY(!picture->isVisible());
}

// Creates the application object and runs each private slot as a test, with data rows where a
// _data slot exists.
QTEST_MAIN(TestCatalogueWizards)
#include "tst_cataloguewizards.moc"
