/*
 * Tests the builder's main window, frmMain, against a small database made fresh for each test with
 * one catalogue, one category under it and one item under that. Each test builds a window on the
 * shared BuilderState, calls MDIForm_Load, and then checks menu actions, toolbar buttons, explorer
 * selection and the messages that ScriptedUi records. A command is enabled only when the window's
 * command registry holds a handler for it and its selection or clipboard condition is met, so
 * tests change handlers and then read the enabled state back. Each test that needs keyboard
 * shortcuts or real widgets first shows the window and waits until it is active.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/workspace/main/CommandRegistry.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ScriptedUi.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/main/frmMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// How much of a picture shows: the sum of its pixels' opacity.
qint64 opacity(const QPixmap &pixmap)
{
    // Converting to ARGB32 gives every pixel a real alpha channel, so qAlpha reads its opacity
    // whatever format the icon was drawn in.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Each pixel adds up to 255, so a 64 by 64 picture can reach 1,044,480; a 64-bit sum cannot
    // overflow on larger pictures.
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

// Registered as the handler for file URLs, so a help page is recorded here instead of being opened
// in a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name "open", so the name and the const QUrl&
    // argument must stay as they are.
    void open(const QUrl &url) { urls << url; }
};

// Walks depth first and appends object names in menu order; a hidden action is skipped together
// with its whole submenu.
void collectVisible(const QList<QAction *> &actions, QStringList *names)
{
    for (QAction *a : actions) {
        if (!a->isVisible())
            continue;
        names->append(a->objectName());
        if (a->menu())
            collectVisible(a->menu()->actions(), names);
    }
}

} // namespace

// One instance runs every test: init and cleanup wrap each test, while m_dir lives for the whole
// run.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Created once for the object, so files from an earlier test stay in it unless removed.
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<kv::test::ScriptedUi> m_ui;
    // Codes of the fixture catalogue and category, used to build explorer tree keys such as
    // 'Cat-1' for code 1.
    int m_catalog = 0;
    int m_category = 0;

private slots:
    void init()
    {
        m_ui = std::make_unique<kv::test::ScriptedUi>();
        m_ui->setApplicationTitle(QStringLiteral("Kestovar Builder"));
        m_state = std::make_unique<kv::BuilderState>();
        kv::test::useFolder(m_dir.path());
        // The folder is shared across tests, so a main.mdb left by an earlier test is removed
        // before the template is made.
        QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
        const QString path = kv::test::makeTemplate(m_dir.path());
        auto db = kv::test::openKeyed(path);
        // A failed check here ends the test before any fixture rows or builder state are set up.
        QVERIFY(db);
        m_catalog = kv::test::addCatalog(*db, QStringLiteral("Garden"));
        m_category = kv::test::addCategory(*db, m_catalog, QStringLiteral("Tools"));
        QVERIFY(kv::test::addItem(*db, m_category, QStringLiteral("Spade")) > 0);
        kv::mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
    }
    void cleanup()
    {
        // The builder state is released before the scripted UI, the reverse of the order in which
        // init created them.
        m_state.reset();
        m_ui.reset();
    }

    void startsOnTemplateCopy()
    {
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestovar Builder"));
        QVERIFY(m_ui->messages.isEmpty());
        // Loading fills the image type names; thirty is the count this fixture yields.
        QCOMPARE(m_state->images.gImageTypeNames.size(), 30);

        // Paste stays off with an empty clipboard, handler or not.
        auto &registry = window.commands();
        // A handler alone is not enough: the clipboard is empty, so every paste entry must stay
        // off.
        registry.set(QStringLiteral("mnuEdit_Paste"), [] {});
        QVERIFY(!window.menuItem(QStringLiteral("mnuEdit_Paste"))->isEnabled());
        QVERIFY(!window.menuItem(QStringLiteral("mnuPopPaste"))->isEnabled());
        QVERIFY(!window.toolButton(QStringLiteral("Paste"))->isEnabled());

        // The hidden items are nowhere to be seen.
        QStringList visible;
        collectVisible(window.menuBar()->actions(), &visible);
        QVERIFY(visible.contains(QStringLiteral("mnuFile_Build_CDROM")));
        for (const char *hidden : {"mnuFile_Build_Diskette", "mnuEdit_PastWindows", "mnuBuildCatalogWizard"})
            QVERIFY2(!visible.contains(QString::fromLatin1(hidden)), hidden);
        // The pop-up menu's actions are not meant to be reachable from the menu bar.
        QVERIFY(!visible.contains(QStringLiteral("mnuPopUp")));

        // The explorer selected the catalogue and listed its category.
        frmExplorer *explorer = window.explorerWindow();
        // The tree key wraps the code in single quotes, so catalogue code 3 gives 'Cat-3'.
        QCOMPARE(explorer->selectedTreeKey(), QStringLiteral("'Cat-%1'").arg(m_catalog));
        QCOMPARE(explorer->listEntryCount(), 1);
        QCOMPARE(explorer->listEntryText(0), QStringLiteral("Tools"));
        QCOMPARE(m_state->selection.gCatalogCode, m_catalog);
    }

    void failedUpgradeIsReported()
    {
        {
            auto db = kv::test::openKeyed(m_dir.filePath(QStringLiteral("main.mdb")));
            // Renaming the first label makes the upgrade try to write LabelMaster, and the trigger
            // below aborts any such update.
            QVERIFY(db->execute(QStringLiteral("UPDATE LabelMaster SET LabelName = 'Part Number' WHERE rowid = "
                                               "(SELECT min(rowid) FROM LabelMaster)")));
            QVERIFY(db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON LabelMaster "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
        // The inner block closed the test's connection before the window opens the same file.
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("could not be upgraded")));
        QCOMPARE(m_ui->messages[0].icon, kv::ui::Icon::Critical);
        // A failed upgrade is reported once as critical, yet the database stays open and the
        // explorer still works.
        QVERIFY(m_state->catalogue.gDB);
        QCOMPARE(window.explorerWindow()->selectedTreeKey(), QStringLiteral("'Cat-%1'").arg(m_catalog));
    }

    void commandsFollowRegistryAndSelection()
    {
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        auto &registry = window.commands();
        // Commands whose windows are still to come: no handler, so off. Find
        // has its window; without its handler it stands for one that has none.
        registry.set(QStringLiteral("mnuEdit_Find"), {});
        // The order form has its window too: its handler is taken away alike.
        registry.set(QStringLiteral("mnuEdit_CatalogOrderForm"), {});
        QAction *orderForm = window.menuItem(QStringLiteral("mnuEdit_CatalogOrderForm"));
        QAction *categorySettings = window.menuItem(QStringLiteral("mnuEdit_CategorySettings"));
        QAction *find = window.menuItem(QStringLiteral("mnuEdit_Find"));
        QVERIFY(!orderForm->isEnabled());
        QVERIFY(!find->isEnabled());
        QVERIFY(window.menuItem(QStringLiteral("mnuHelp_About"))->isEnabled());
        QVERIFY(window.menuItem(QStringLiteral("mnuFile_Exit"))->isEnabled());

        int runs = 0;
        registry.set(QStringLiteral("mnuEdit_CatalogOrderForm"), [&runs] { ++runs; });
        registry.set(QStringLiteral("mnuEdit_CategorySettings"), [&runs] { ++runs; });
        registry.set(QStringLiteral("mnuEdit_Find"), [&runs] { ++runs; });
        // With handlers in place the order form needs only a selected catalogue, which loading
        // already made.
        QVERIFY(orderForm->isEnabled()); // a catalogue is selected
        QVERIFY(window.toolButton(QStringLiteral("ECatForm"))->isEnabled());
        QVERIFY(!categorySettings->isEnabled()); // no category selected
        QVERIFY(find->isEnabled());

        // Selecting the category in the tree lists its item and turns the category group on.
        frmExplorer *explorer = window.explorerWindow();
        QVERIFY(explorer->SelectTreeNode(QStringLiteral("'Ctg-%1'").arg(m_category)));
        // SelectTreeNode only moves the selection; the click handler is what relists entries and
        // updates the shared selection.
        explorer->Tree1_Click();
        QCOMPARE(explorer->listEntryCount(), 1);
        QCOMPARE(explorer->listEntryText(0), QStringLiteral("Spade"));
        QVERIFY(categorySettings->isEnabled());
        QCOMPARE(m_state->selection.gCategoryCode, m_category);

        // The toolbar buttons run the same handlers as the menu items, one run each, giving 2.
        window.toolButton(QStringLiteral("ECatForm"))->trigger();
        window.toolButton(QStringLiteral("ECtgSet"))->trigger();
        QCOMPARE(runs, 2);
    }

    void commandWithoutWindowIsOffEverywhere()
    {
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        window.show();
        QApplication::setActiveWindow(&window);
        // Shortcuts and widget enabled states are checked on a shown and active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("tool"));
        QAction *menuFind = window.menuItem(QStringLiteral("mnuEdit_Find"));
        QAction *toolFind = window.toolButton(QStringLiteral("Find"));
        // The QToolButton widget is checked separately from its action, since the widget is what
        // the user clicks.
        QWidget *findButton = bar->widgetForAction(toolFind);
        QVERIFY(findButton);
        // Find has its window; without its handler it stands for a command without one.
        window.commands().set(QStringLiteral("mnuEdit_Find"), {});

        // No find window yet: off in the menu and on the toolbar, and it looks off.
        QVERIFY(!menuFind->isEnabled());
        QVERIFY(!toolFind->isEnabled());
        QVERIFY(!findButton->isEnabled());
        const QSize side = bar->iconSize();
        // The disabled icon must keep under half the opacity of the normal one, so the button
        // visibly looks off.
        QVERIFY(opacity(toolFind->icon().pixmap(side, QIcon::Disabled))
                < opacity(toolFind->icon().pixmap(side, QIcon::Normal)) / 2);

        // Once the command has its window, both turn on and run it, F3 too.
        int runs = 0;
        window.commands().set(QStringLiteral("mnuEdit_Find"), [&runs] { ++runs; });
        QVERIFY(menuFind->isEnabled());
        QVERIFY(toolFind->isEnabled());
        QVERIFY(findButton->isEnabled());
        QTest::mouseClick(findButton, Qt::LeftButton);
        // The click and the F3 shortcut each run the handler once.
        QTest::keyClick(&window, Qt::Key_F3);
        QCOMPARE(runs, 2);

        // Without it again, neither the button nor the shortcut runs anything.
        window.commands().set(QStringLiteral("mnuEdit_Find"), {});
        QVERIFY(!findButton->isEnabled());
        QTest::mouseClick(findButton, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_F3);
        // A disabled button ignores the click and the shortcut stays inert, so the count stays at
        // 2.
        QCOMPARE(runs, 2);
    }

    // Each window has its own handlers: one plugged into a window that is
    // gone neither enables nor runs anything in the next.
    void handlersBelongToTheirWindow()
    {
        // A command without a handler of the builder's (the hidden Build
        // Catalogue Wizard, shown for the test), its group on.
        const QString unwired = QStringLiteral("mnuBuildCatalogWizard");
        // The catalogue group is switched on, so only the missing handler can keep the wizard off.
        SetCatCommands(m_state->explorerLink, m_state->clipboard, true);
        int runs = 0;
        {
            frmMain first(*m_state);
            QVERIFY(first.MDIForm_Load());
            first.menuItem(unwired)->setVisible(true);
            QVERIFY(!first.menuItem(unwired)->isEnabled());
            first.commands().set(unwired, [&runs] { ++runs; });
            QVERIFY(first.menuItem(unwired)->isEnabled());
        }
        frmMain second(*m_state);
        QVERIFY(second.MDIForm_Load());
        second.menuItem(unwired)->setVisible(true);
        QVERIFY(!second.commands().has(unwired));
        QVERIFY(!second.menuItem(unwired)->isEnabled());
        // Triggering a disabled action does nothing, so the handler from the first window never
        // runs.
        second.menuItem(unwired)->trigger();
        QCOMPARE(runs, 0);
        // The builder's own commands are the second window's as well.
        QVERIFY(second.commands().has(QStringLiteral("mnuFile_Exit")));
    }

    // Ctrl+N runs the new-catalogue command, while Ctrl+D belongs to the hidden diskette item and
    // must not fire.
    void shortcutsOfHiddenItemsDoNothing()
    {
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        auto &registry = window.commands();
        bool diskette = false;
        bool newCatalogue = false;
        registry.set(QStringLiteral("mnuFile_Build_Diskette"), [&diskette] { diskette = true; });
        registry.set(QStringLiteral("mnuFile_NewCatalog"), [&newCatalogue] { newCatalogue = true; });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(newCatalogue);
        QVERIFY(!diskette);
    }

    void helpOpensTopic1000()
    {
        // The help page is looked up as topic 1000 inside a KESTOVAR.HLP folder in the working
        // folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("KESTOVAR.HLP"));
        QFile page(m_dir.filePath(QStringLiteral("KESTOVAR.HLP/1000.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        UrlRecorder recorder;
        // The handler is set before the window exists, so every file URL opened during the test
        // reaches the recorder.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        window.menuItem(QStringLiteral("mnuHelp_KVO"))->trigger();
        window.toolButton(QStringLiteral("Help"))->trigger();
        // Removed before the checks, because a failed QCOMPARE returns at once and would leave the
        // handler installed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // F1, the help menu item and the help toolbar button each open the same page, giving three
        // URLs.
        QCOMPARE(recorder.urls.size(), 3);
        for (const QUrl &url : recorder.urls)
            QCOMPARE(url, QUrl::fromLocalFile(page.fileName()));
    }

    void helpThatCannotOpenSaysWhere()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("KESTOVAR.HLP"));
        QFile page(m_dir.filePath(QStringLiteral("KESTOVAR.HLP/1000.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        // No program on the search path can open a page.
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        // With PATH pointing at an empty folder and BROWSER unset, no program can be found to open
        // the page.
        qputenv("PATH", QFile::encodeName(emptyBin.path()));
        qunsetenv("BROWSER");
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        window.menuItem(QStringLiteral("mnuHelp_KVO"))->trigger();
        // The environment is restored before the checks so a failing compare does not leave it
        // changed; BROWSER is set again only if it had a value.
        qputenv("PATH", path);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        QCOMPARE(m_ui->messages.size(), 1);
        // The message must name the page path in the platform's native separator form.
        QVERIFY2(m_ui->messages[0].text.contains(QDir::toNativeSeparators(page.fileName())),
                 qPrintable(m_ui->messages[0].text));
        QCOMPARE(m_ui->messages[0].icon, kv::ui::Icon::Critical);
    }

    void toolbarHoverShowsTag()
    {
        frmMain window(*m_state);
        QVERIFY(window.MDIForm_Load());
        window.showButtonTip(window.toolButton(QStringLiteral("ECtgSet")));
        // The expected status text includes a trailing space.
        QCOMPARE(window.statusText(), QStringLiteral("Change Category Setting "));
        // A null button clears the status text.
        window.showButtonTip(nullptr);
        QCOMPARE(window.statusText(), QString());
    }
};

// QTEST_MAIN creates the application object that windows and shortcuts need; the moc include
// supplies the meta-object code for the Q_OBJECT classes declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
