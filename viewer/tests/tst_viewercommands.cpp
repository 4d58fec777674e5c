// Every button of the viewer's main window and order form, walked in each
// state the customer meets (the catalogue list, a catalogue open, a
// category's cards, a category without items, an order with a line and one
// cleared): which are shown and enabled, and the window each one opens, with
// the windows wired as the program wires them; and that those windows show
// the catalogue's texts as they are typed, however they look or however long.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/ShownTexts.h"
#include "platform/text/ShownText.h"
#include "platform/testsupport/WindowChains.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/frmMain.h"
#include "viewer/item/frmItemViewer.h"
#include "viewer/logic/StartUp.h"
#include "viewer/order/frmOrderForm.h"
#include "viewer/testsupport/ShownViewer.h"
#include "windows/media/testsupport/FakePlayerWidget.h"
#include "windows/orderform/OrderFormView.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <initializer_list>
#include <utility>

using namespace kv;
using namespace kv::viewer;

namespace {

// When a button is shown and enabled: always; only in the catalogue list
// (the catalogues' buttons); only while a catalogue is open (its
// categories and the way back); shown always but enabled only while a
// category's cards are shown; on the cards of a category that takes orders;
// never shown (the side bar's templates).
enum Rule { Always, CatalogueList, CatalogueOpen, WithCards, OnCards, Never };

// Every button, by object name; the side bar's numbered buttons by the name
// with "_n" for their number.
const QHash<QString, Rule> &buttonRules()
{
    // Names with the "form:" prefix are the order form's buttons, because compareButtons adds that
    // prefix for the form. Every button found in either window must have a row here. Every row
    // must also be met in everyButtonFollowsItsState. So a new button needs a row, and a removed
    // one needs its row dropped.
    static const std::pair<const char *, Rule> table[] = {
        // The main window.
        {"cmdSB_0", Never}, {"cmdSB_n", CatalogueList}, {"cmdCtg_0", CatalogueOpen}, {"cmdCtg_n", CatalogueOpen},
        {"optImg_0", Always}, {"optImg_1", Always}, {"cmdPrint", WithCards}, {"cmdFind", WithCards},
        {"cmdSlideShow", WithCards}, {"cmdExit", Always}, {"cmdOrder", OnCards},
        // The order form, with lines or without.
        {"form:cmdCompanyInfo", Always}, {"form:cmdTerms", Always}, {"form:cmdPrint", Always},
        {"form:cmdEmail", Always}, {"form:cmdCancel", Always}, {"form:cmdBack", Always}, {"form:cmdClear", Always},
    };
    // The hash is built once, on the first call, and later calls return the same object. Since
    // insert overwrites, a repeated name in the table would keep only its last rule.
    static const QHash<QString, Rule> rules = [] {
        QHash<QString, Rule> r;
        for (const auto &[name, rule] : table)
            r.insert(QString::fromLatin1(name), rule);
        return r;
    }();
    return rules;
}

// Folds the numbered side-bar and category buttons onto one table row. For example, "cmdSB_3" and
// "cmdCtg_12" become "cmdSB_n" and "cmdCtg_n". "cmdSB_0" stays as it is, because the number must
// start with 1 to 9. "cmdSB_01" also stays as it is, so it would be reported as unclassified.
QString ruleName(QString name)
{
    static const QRegularExpression numbered(QStringLiteral("^(cmdSB|cmdCtg)_[1-9][0-9]*$"));
    // The part before the first underscore is kept and "_n" is added to it, so "cmdCtg_12" gives
    // "cmdCtg" + "_n".
    if (numbered.match(name).hasMatch())
        name = name.left(name.indexOf(QLatin1Char('_'))) + QStringLiteral("_n");
    return name;
}

} // namespace

// init gives every test function a fresh catalogue database and a shown viewer, and cleanup tears
// both down. So no state carries from one test to the next.
class TestViewerCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyButtonFollowsItsState();
    // These rows are shared with everyWindowShowsCatalogueTextsAsTyped_data, which simply calls
    // this function.
    void everyWindowOpensFromItsCommand_data();
    void everyWindowOpensFromItsCommand();
    void emailStartsTheMailProgramOnThePath();
    void everyWindowShowsCatalogueTextsAsTyped_data();
    void everyWindowShowsCatalogueTextsAsTyped();
    void hugeTextsShowClipped_data();
    void hugeTextsShowClipped();

private:
    // "" (the catalogue list), "cat", "ctg" (its cards) or "empty" (a
    // category without items).
    void reach(const QString &state);
    // An opener starting with "card:" calls the named method on the first shown card. Any other
    // opener is taken as a button's object name in the main window, and that button must be
    // enabled and visible before it is clicked.
    void open(const QString &opener);
    // Opens `chain` from `state`, each window prepared as the program's user
    // would fill it, and `check` sees every window that opens.
    void walk(const QString &state, const QStringList &chain, QStringList *opened,
              const std::function<void(QWidget *)> &check = {});
    // The buttons of `window` (not of the windows it holds) against the table.
    void compareButtons(QWidget *window, const QString &prefix, const QString &state, const QSet<Rule> &shown,
                        const QSet<Rule> &enabled, QSet<QString> *seen);

    // Holds the database, its temporary folder and any files a test writes. It is reset last in
    // cleanup, after the viewer that uses them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds scripted answers and records the messages shown. cleanup fails a test that leaves a
    // scripted answer unused.
    std::unique_ptr<test::ScriptedUi> m_ui;
    ShownViewer m_viewer;
};

void TestViewerCommands::initTestCase()
{
    // The card and player libraries are loaded from the program's folder.
    AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
}

void TestViewerCommands::init()
{
    // A new folder for each test function, so that edits to the database in one test never reach
    // another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QString path = test::makeTemplate(m_dir->path());
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    {
        // The inner block closes this connection before showViewer opens the same file.
        auto db = test::openKeyed(path);
        QVERIFY(db);
        // Garden is added first and Tools before Seeds. reach relies on that order: side-bar
        // button 1 is Garden, category 1 is Tools and category 2 is Seeds, which gets no items.
        const int garden = test::addCatalog(*db, QStringLiteral("Garden"));
        test::addCatalog(*db, QStringLiteral("Kitchen"));
        const int tools = test::addCategory(*db, garden, QStringLiteral("Tools"));
        test::addCategory(*db, garden, QStringLiteral("Seeds"));
        const int spade = test::addItem(*db, tools, QStringLiteral("Spade"), 12.5, QStringLiteral("S-1"));
        test::addItem(*db, tools, QStringLiteral("Rake"), 8, QStringLiteral("R-1"));
        // Every item gets a thumbnail, so each card in Tools has a picture.
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ?"), {test::jpegOf({256, 128}, Qt::darkRed)}));
        // Only the Spade row gets a database image and a video. The "RIFF" bytes are enough,
        // because walk replaces the real player with the fake widget.
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = '[Database Image]', "
                                           "Image = ?, mmvideofilename = '[Database Video]', mmvideotype = 'AVI', "
                                           "Video = ?, mmvideoshowplayer = -1 WHERE Code = ?"),
                            {test::jpegOf({320, 200}, Qt::darkGreen), QByteArray("RIFF"), spade}));
        // Only Tools gets this [Order] value. It is the category whose "ctg" state expects
        // cmdOrder to be shown and enabled, and whose cards take "card:Order".
        QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET [Order] = -1 WHERE Code = ?"), {tools}));
        // Gives every catalogue a mail address. The Email test expects that address as the mail
        // program's last argument.
        QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = 'orders@example.com'")));
        // The marked-up texts are added only for the test function that checks them. The other
        // tests see the plain names.
        if (QLatin1StringView(QTest::currentTestFunction()) == QLatin1StringView("everyWindowShowsCatalogueTextsAsTyped")) {
            // Every text markup, and every kind of text there: order labels,
            // choices, an option set and a discount scheme too.
            QVERIFY(test::addOrderLabels(*db, garden));
            QVERIFY(test::addOrderChoices(*db, garden, spade));
            QVERIFY(test::markUpTexts(*db, QString::fromLatin1(test::kMarkup)));
        }
    }
    // Created before showViewer runs.
    m_ui = std::make_unique<test::ScriptedUi>();
    const auto shown = showViewer(m_viewer, path, temp, QSize(1000, 700));
    QVERIFY2(shown, qPrintable(shown.error().description));
}

void TestViewerCommands::cleanup()
{
    if (m_viewer.main)
        m_viewer.main->close();
    m_viewer.reset();
    // A test that scripts an answer fails here if the viewer never asked the question.
    QVERIFY(!m_ui->unanswered());
    m_ui.reset();
    m_dir.reset();
}

// Always starts from the catalogue list, so callers must be there first.
// everyButtonFollowsItsState returns there after each state. Side-bar index 0 is the hidden
// template, so Garden is index 1.
void TestViewerCommands::reach(const QString &state)
{
    if (state.isEmpty())
        return;
    m_viewer.main->cmdSB_Click(1); // Garden
    if (state == QLatin1String("cat"))
        return;
    if (state == QLatin1String("empty")) {
        m_viewer.main->cmdCtg_Click(2); // Seeds
        return;
    }
    m_viewer.main->cmdCtg_Click(1); // Tools
}

void TestViewerCommands::open(const QString &opener)
{
    // "card:ImageClick" calls ImageClick on the first card; mid(5) drops the "card:" prefix.
    // value(0) gives null when no card is shown, and the QVERIFY2 below catches that.
    if (opener.startsWith(QLatin1String("card:"))) {
        QWidget *card = m_viewer.main->cards().shownCards().value(0);
        QVERIFY2(card, "no card shown");
        QVERIFY(QMetaObject::invokeMethod(card, opener.mid(5).toLatin1().constData()));
    } else {
        auto *button = m_viewer.main->findChild<QAbstractButton *>(opener);
        QVERIFY2(button && button->isEnabled() && button->isVisible(), qPrintable(opener));
        button->click();
    }
}

void TestViewerCommands::walk(const QString &state, const QStringList &chain, QStringList *opened,
                              const std::function<void(QWidget *)> &check)
{
    // The chain alternates an opener and the name of the window it should open.
    reach(state);
    test::openChain(
        chain, [this](const QString &opener) { open(opener); }, opened,
        [&check](const QString &name, QWidget *window) {
            // A quantity of 2 is filled in so that OK in the add-to-order dialog has a line to
            // add.
            if (name == QLatin1String("frmOrder"))
                test::child<QLineEdit>(window, "txtQty")->setText(QStringLiteral("2"));
            // The player is the recording stand-in, not the media library.
            if (name == QLatin1String("frmItemViewer")) {
                // Returns the fake widget upcast to QObject, which is what the factory's Result
                // type holds.
                static_cast<frmItemViewer *>(window)->setPlayerFactory([]() -> Result<std::unique_ptr<QObject>> {
                    return std::unique_ptr<QObject>(std::make_unique<test::FakePlayerWidget>());
                });
            }
            // check runs after the preparing steps, so it sees the window as it was filled in.
            if (check)
                check(window);
        });
}

void TestViewerCommands::compareButtons(QWidget *window, const QString &prefix, const QString &state,
                                        const QSet<Rule> &shown, const QSet<Rule> &enabled, QSet<QString> *seen)
{
    // findChildren searches the whole tree, so buttons of windows held inside this one are found
    // too. The next line skips those.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->window() != window)
            continue; // a window it holds hidden, such as an order form
        // For example, "cmdSB_2" in the main window gives "cmdSB_n", and "cmdEmail" on the form
        // gives "form:cmdEmail".
        const QString name = prefix + ruleName(button->objectName());
        QVERIFY2(buttonRules().contains(name), qPrintable(QStringLiteral("unclassified button ") + name));
        seen->insert(name);
        const Rule rule = buttonRules().value(name);
        const QString where = QStringLiteral("%1 in state '%2'").arg(name, state);
        // isVisibleTo judges the button against its window, so the result does not depend on
        // whether the window itself is on screen yet.
        const bool isShown = button->isVisibleTo(window);
        QVERIFY2(isShown == shown.contains(rule),
                 qPrintable(where + (isShown ? QStringLiteral(" is shown") : QStringLiteral(" is hidden"))));
        // Enabled state is checked only for shown buttons, so a hidden button may be either on or
        // off.
        if (isShown)
            QVERIFY2(button->isEnabled() == enabled.contains(rule),
                     qPrintable(where + (button->isEnabled() ? QStringLiteral(" is on") : QStringLiteral(" is off"))));
    }
}

void TestViewerCommands::everyButtonFollowsItsState()
{
    struct State {
        QString name;
        QSet<Rule> shown;
        QSet<Rule> enabled;
    };
    // Each row lists which rules are shown and which are enabled. For example, in "cat" the
    // WithCards buttons (print, find and slide show) are shown but off, the OnCards order button
    // is hidden, and the side-bar catalogue buttons are hidden.
    const QList<State> states = {
        {QString(), {Always, CatalogueList, WithCards}, {Always, CatalogueList}},
        {QStringLiteral("cat"), {Always, CatalogueOpen, WithCards}, {Always, CatalogueOpen}},
        {QStringLiteral("empty"), {Always, CatalogueOpen, WithCards}, {Always, CatalogueOpen}},
        {QStringLiteral("ctg"), {Always, CatalogueOpen, WithCards, OnCards}, {Always, CatalogueOpen, WithCards, OnCards}},
    };
    // Collects names across all states and both windows. The loop at the end uses it to prove that
    // every table row was met.
    QSet<QString> seen;
    for (const State &state : states) {
        reach(state.name);
        compareButtons(m_viewer.main.get(), QString(), state.name, state.shown, state.enabled, &seen);
        // The order form can only be reached from a category's cards.
        if (state.name == QLatin1String("ctg")) {
            // The order form, shown by the add-to-order dialog's OK, with a
            // line and after Clear All.
            test::whenModal(QStringLiteral("frmOrder"), [&](QWidget *dialog) {
                test::child<QLineEdit>(dialog, "txtQty")->setText(QStringLiteral("2"));
                test::whenModal(QStringLiteral("frmOrderForm"), [&](QWidget *w) {
                    auto *form = static_cast<frmOrderForm *>(w);
                    // The quantity of 2 plus OK gives exactly one line, and Clear All must leave
                    // none.
                    QCOMPARE(test::child<QTreeWidget>(form, "Items")->topLevelItemCount(), 1);
                    compareButtons(form, QStringLiteral("form:"), QStringLiteral("order"), {Always}, {Always}, &seen);
                    form->cmdClear_Click();
                    QCOMPARE(test::child<QTreeWidget>(form, "Items")->topLevelItemCount(), 0);
                    compareButtons(form, QStringLiteral("form:"), QStringLiteral("cleared"), {Always}, {Always}, &seen);
                    // Rejecting the form ends its exec, so control returns to the add-to-order
                    // dialog's OK and then to the test.
                    form->reject();
                });
                test::child<QPushButton>(dialog, "cmdOK")->click();
            });
            open(QStringLiteral("card:Order"));
        }
        // Category index 0 is the way back, so the next state's reach starts from the list.
        m_viewer.main->cmdCtg_Click(0); // back to the catalogue list
    }
    // "cmdSB_0" passes even though it is never shown, because compareButtons records hidden
    // buttons too.
    for (auto it = buttonRules().begin(); it != buttonRules().end(); ++it)
        QVERIFY2(seen.contains(it.key()), qPrintable(QStringLiteral("no button ") + it.key()));
}

void TestViewerCommands::everyWindowOpensFromItsCommand_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("chain");
    // Openers sit at even positions and window names at odd ones. A window's own button, such as
    // frmPrint's cmdPrint, follows that window's name.
    const auto row = [](const char *name, const char *state, std::initializer_list<const char *> steps) {
        QStringList chain;
        for (const char *step : steps)
            chain << QString::fromLatin1(step);
        QTest::newRow(name) << QString::fromLatin1(state) << chain;
    };
    row("find item", "ctg", {"cmdFind", "frmFindItem"});
    row("print", "ctg", {"cmdPrint", "frmPrint"});
    row("print preview", "ctg", {"cmdPrint", "frmPrint", "cmdPrint", "frmPrintOrder"});
    row("slide show", "ctg", {"cmdSlideShow", "frmSlideShow"});
    row("slide show settings", "ctg", {"cmdSlideShow", "frmSlideShow", "cmdConfig", "frmSlideShowConfig"});
    row("item viewer", "ctg", {"card:ImageClick", "frmItemViewer"});
    row("full picture", "ctg", {"card:ImageClick", "frmItemViewer", "Imagx", "frmItemImage"});
    row("item's page", "ctg", {"card:ImageClick", "frmItemViewer", "cmdPrint", "frmPrintOrder"});
    row("order from item", "ctg", {"card:ImageClick", "frmItemViewer", "cmdOrder", "frmOrder"});
    row("video player", "ctg", {"card:ImageClick", "frmItemViewer", "cmdVideo", "frmVideoPlayer"});
    row("add to order", "ctg", {"card:Order", "frmOrder"});
    row("order form", "ctg", {"card:Order", "frmOrder", "cmdOK", "frmOrderForm"});
    row("company details", "ctg",
        {"card:Order", "frmOrder", "cmdOK", "frmOrderForm", "cmdCompanyInfo", "frmCompanyDetails"});
    row("terms", "ctg", {"card:Order", "frmOrder", "cmdOK", "frmOrderForm", "cmdTerms", "frmTermsOrderForm"});
    row("order print", "ctg", {"card:Order", "frmOrder", "cmdOK", "frmOrderForm", "cmdPrint", "frmPrintOrder"});
    row("change quantity", "ctg", {"card:Order", "frmOrder", "cmdOK", "frmOrderForm", "Items", "frmOrderQty"});
}

void TestViewerCommands::everyWindowOpensFromItsCommand()
{
    QFETCH(QString, state);
    QFETCH(QStringList, chain);
    QStringList opened;
    walk(state, chain, &opened);
    QStringList expected;
    // Picks the odd positions. For example, {"card:Order", "frmOrder", "cmdOK", "frmOrderForm"}
    // gives {"frmOrder", "frmOrderForm"}.
    for (int i = 1; i < chain.size(); i += 2)
        expected << chain[i];
    QCOMPARE(opened, expected);
    // No window in the chain may have shown a critical message, even if it opened.
    for (const auto &shown : m_ui->messages)
        QVERIFY2(shown.icon != ui::Icon::Critical, qPrintable(shown.text));
}

void TestViewerCommands::emailStartsTheMailProgramOnThePath()
{
    // The mail program: a recording stand-in found first on the PATH.
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const QString record = m_dir->filePath(QStringLiteral("mail-arguments"));
    QFile script(bin + QStringLiteral("/xdg-email"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    // Restores PATH when the function returns, including an early return from a failed QVERIFY.
    const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });

    reach(QStringLiteral("ctg"));
    // Scripts the No answer to the question asked after Email; cleanup fails if the question never
    // comes.
    m_ui->answer(ui::Answer::No, QStringLiteral("Did you send it?"));
    QStringList opened;
    test::openChain(
        {QStringLiteral("card:Order"), QStringLiteral("frmOrder"), QStringLiteral("cmdOK"), QStringLiteral("frmOrderForm")},
        [this](const QString &opener) { open(opener); }, &opened,
        [](const QString &name, QWidget *window) {
            // Email is clicked from inside the form's handler, while the form is still open.
            if (name == QLatin1String("frmOrderForm"))
                test::child<QPushButton>(window, "cmdEmail")->click();
        });
    // Email must not have opened any further window.
    QCOMPARE(opened, (QStringList{QStringLiteral("frmOrder"), QStringLiteral("frmOrderForm")}));
    QFile recorded(record);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty part after the final newline.
    const QStringList arguments = QString::fromUtf8(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // value returns an empty string when nothing was recorded, so the comparison fails rather than
    // reading out of range.
    QCOMPARE(arguments.value(arguments.size() - 1), QStringLiteral("orders@example.com"));
}

void TestViewerCommands::everyWindowShowsCatalogueTextsAsTyped_data()
{
    everyWindowOpensFromItsCommand_data();
}

void TestViewerCommands::everyWindowShowsCatalogueTextsAsTyped()
{
    QFETCH(QString, state);
    QFETCH(QStringList, chain);
    QStringList opened;
    // The visit callback from markupWalkFailures is passed to walk as check, so it sees every
    // window the chain opens.
    const QString failures = test::markupWalkFailures(m_viewer.main.get(), [&](const auto &visit) {
        walk(state, chain, &opened, visit);
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
    // One window per opener. For example, a chain of 4 entries must open 2 windows.
    QCOMPARE(opened.size(), chain.size() / 2);
    // The texts were there to be shown: the headers hold the catalogue's
    // and the category's names as typed.
    const QString markup = QString::fromLatin1(test::kMarkup);
    // startsWith allows the header to add text after the name.
    QVERIFY(test::child<QLabel>(m_viewer.main.get(), "lblHeader")->text().startsWith(markup));
    QVERIFY(test::child<QLabel>(m_viewer.main.get(), "lblHeader1")->text().startsWith(markup));
}

void TestViewerCommands::hugeTextsShowClipped_data()
{
    // The table and field holding ten megabytes of text.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("company title") << "CompanyDefault" << "Title1";
    QTest::newRow("program's item name") << "CompanyDefault" << "pgitemname";
    QTest::newRow("catalogue name") << "CatalogMaster" << "catalogname";
    QTest::newRow("category name") << "CategoryMaster" << "CategoryName";
    QTest::newRow("item name") << "ItemMaster" << "ItemName";
}

void TestViewerCommands::hugeTextsShowClipped()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    // The path is read before reset, which releases the state holding the database.
    const QString path = m_viewer.state->gDB->path();
    // The viewer is closed before the database is rewritten, then shown again so that it reads the
    // huge text.
    m_viewer.main->close();
    m_viewer.reset();
    {
        auto db = test::openKeyed(path);
        QVERIFY(db);
        // The template has no company row of its own.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO CompanyDefault (Name) SELECT 'Acme' "
                                           "WHERE NOT EXISTS (SELECT * FROM CompanyDefault)")));
        // Table and field are placed in the statement as identifiers, while the text is bound. 10
        // << 20 is 10485760 characters of "W".
        QVERIFY(db->execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, field),
                            {QString(10 << 20, QLatin1Char('W'))}));
        // Fails the row if the table had no row for the update to change.
        QVERIFY(db->changes() > 0);
    }
    // Reopened with the same folder for temporary files that init made.
    const auto shown = showViewer(m_viewer, path, m_dir->filePath(QStringLiteral("tmp")), QSize(1000, 700));
    QVERIFY2(shown, qPrintable(shown.error().description));
    QStringList overlong;
    QStringList opened;
    walk(QStringLiteral("ctg"), {QStringLiteral("card:ImageClick"), QStringLiteral("frmItemViewer")}, &opened,
         [&](QWidget *window) { overlong << test::overlongTexts(window, text::kShownLineLength); });
    QCOMPARE(opened, QStringList{QStringLiteral("frmItemViewer")});
    overlong << test::overlongTexts(m_viewer.main.get(), text::kShownLineLength);
    QVERIFY2(overlong.isEmpty(), qPrintable(overlong.join(QLatin1Char('\n'))));
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot in
// turn.
QTEST_MAIN(TestViewerCommands)
#include "tst_viewercommands.moc"
