// Every command of the builder's main window, walked from its menus, pop-up
// menu and toolbar: which are enabled for each kind of selection, and the
// window each one opens, down through the buttons of those windows; and that
// those windows show the catalogue's texts as they are typed.

#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/main/MainCommands.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/main/frmMain.h"
#include "platform/scanner/Scanner.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/ShownTexts.h"
#include "platform/testsupport/WindowChains.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <functional>
#include <initializer_list>
#include <utility>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace kv;

namespace {

// What decides whether a command is enabled: nothing (always), the selected
// record's kind (catalogue, category or item group, cut and copy), the
// internal clipboard (paste), or never shown.
enum Group { Always, Cat, Ctg, Itm, CutCopy, Paste, Hidden };

// Every command of the menu bar, the pop-up menu and the toolbar (by key).
const QHash<QString, Group> &commandGroups()
{
    // Each command key appears once. Toolbar buttons carry the "tool:" prefix that collect() adds
    // for toolbars, so a button can't be confused with a menu item that has the same object name.
    static const std::pair<const char *, Group> table[] = {
        {"mnuFile_NewCatalog", Always}, {"mnuFile_NewCategory", Always}, {"mnuEdit_Insert", Ctg},
        {"mnuFile_Acquire", Always}, {"mnuFile_SelectSource", Always}, {"mnuFile_Backup", Always},
        {"mnuFile_Restore", Always}, {"mnuFile_Import", Ctg}, {"mnuFileExport", Ctg},
        {"mnuFileCompact", Always}, {"mnuFile_Build_CDROM", Cat}, {"mnuFile_Build_Diskette", Hidden},
        {"mnuFile_Build_HTML", Cat}, {"mnuFile_Build_Computer", Cat}, {"mnuFile_Exit", Always},
        {"mnuEdit_Cut", CutCopy}, {"mnuEdit_Copy", CutCopy}, {"mnuEdit_Paste", Paste},
        {"mnuEdit_PastWindows", Hidden}, {"mnuEdit_Delete", Always}, {"mnuEdit_Find", Always},
        {"mnuEdit_Catalog", Cat}, {"mnuEdit_CatalogOrderForm", Cat}, {"mnuEdit_Category", Ctg},
        {"mnuEdit_CategorySettings", Ctg}, {"mnuEdit_Item", Itm}, {"mnuEdit_Image", Itm},
        {"mnuView_ImageInfo", Itm}, {"mnuView_SlideShow", Ctg}, {"mnuView_Viewer", Always},
        {"mnuView_CompanyDefault", Always}, {"mnuView_CategoryPref", Always}, {"mnuView_ColorSettings", Always},
        {"mnuView_ItemDisc", Always}, {"mnuView_ItemSets", Always}, {"mnuView_PrivateLabel", Always},
        {"mnuCatalogWizard", Always}, {"mnuCategoryWizard", Cat}, {"mnuItemWizard", Ctg},
        {"mnuBuildCatalogWizard", Hidden}, {"mnuInternetHTMLWizard", Always}, {"mnuHelp_KVO", Always},
        {"mnuHelp_About", Always},
        // The pop-up menu.
        {"mnuPopCut", CutCopy}, {"mnuPopCopy", CutCopy}, {"mnuPopPaste", Paste}, {"mnuPopEditItem", Itm},
        {"mnuPopEditImage", Itm}, {"mnuPopEditCategory", Ctg}, {"mnuPopEditCatalog", Cat},
        // The toolbar: its build and web buttons stay on whatever is selected.
        {"tool:NCat", Always}, {"tool:NCtg", Always}, {"tool:NItm", Ctg}, {"tool:Cut", CutCopy},
        {"tool:Copy", CutCopy}, {"tool:Paste", Paste}, {"tool:Delete", Always}, {"tool:ECat", Cat},
        {"tool:ECatForm", Cat}, {"tool:ECtg", Ctg}, {"tool:ECtgSet", Ctg}, {"tool:EItm", Itm},
        {"tool:EImg", Itm}, {"tool:AImg", Always}, {"tool:CatDis", Always}, {"tool:HTML", Always},
        {"tool:Slide", Ctg}, {"tool:Viewer", Always}, {"tool:Find", Always}, {"tool:Help", Always},
    };
    // Built from the table on the first call and kept for the rest of the run. QHash::insert
    // replaces, so a key written twice in the table would keep only its later group.
    static const QHash<QString, Group> groups = [] {
        QHash<QString, Group> g;
        for (const auto &[name, group] : table)
            g.insert(QString::fromLatin1(name), group);
        return g;
    }();
    return groups;
}

// Flattens menu or toolbar actions into two parallel lists, so index i of out and index i of names
// always describe the same command. Separators are skipped. A submenu is walked recursively with
// the same prefix, so only its leaf actions are listed and never the submenu's own action. For
// example, the toolbar's NItm button becomes the name "tool:NItm".
void collect(const QList<QAction *> &actions, const QString &prefix, QList<QAction *> *out, QStringList *names)
{
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            collect(a->menu()->actions(), prefix, out, names);
            continue;
        }
        out->append(a);
        names->append(prefix + a->objectName());
    }
}

} // namespace

// Drives the real main window over a small fixture database. Each init builds catalogue Garden,
// holding category Tools, holding items Spade and Rake. select() puts the explorer into one of
// five states. walk() triggers a chain of commands and buttons through test::openChain, which
// records every window that opens. ScriptedUi gives the answers the windows ask for, and cleanup
// fails if a scripted answer was never asked for.
class TestCommandReach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyCommandIsEnabledByItsSelection();
    void everyWindowOpensFromItsCommand_data();
    void everyWindowOpensFromItsCommand();
    void programsAndHelpStartThroughTheirSeams();
    void restoreAndCompactWorkThroughTheirQuestions();
    void everyWindowShowsCatalogueTextsAsTyped_data();
    void everyWindowShowsCatalogueTextsAsTyped();

private:
    // Selects "" (nothing), "cat", "ctg", "itm" or "clip" (an item, a category copied).
    void select(const QString &what);
    // Selects `selection` and opens `chain` from its first command; `check`
    // sees every window that opens.
    void walk(const QString &selection, const QStringList &chain, bool asksForFile, QStringList *opened,
              const std::function<void(const QString &, QWidget *)> &check = {});

    // Lives as long as the test object, so each init deletes main.mdb from it before writing a new
    // template.
    QTemporaryDir m_dir;
    // A SANE configuration folder that lists only the test backend; initTestCase points
    // SANE_CONFIG_DIR at it.
    QTemporaryDir m_saneConfig;
    // Set once in initTestCase. When it is false, every row whose chain starts with
    // mnuFile_SelectSource is skipped instead of failed.
    bool m_hasTestScanner = false;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // The window is built over *m_state, so cleanup resets the window before the state.
    std::unique_ptr<frmMain> m_window;
    // Codes of the fixture's records, given again by each init and used to build explorer keys
    // with MakeKey.
    int garden = 0, tools = 0, spade = 0;
};

void TestCommandReach::initTestCase()
{
    // Scanners: SANE's test backend only, when it is installed.
    QVERIFY(m_saneConfig.isValid());
    // dll.conf names the backends SANE loads. Writing only "test" keeps every real scanner out of
    // the source list.
    QFile dll(m_saneConfig.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    // Set before scanner::sources() is called, so the listing below is made under this
    // configuration.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_saneConfig.path()));
    // A failed listing is treated as an empty list, so the flag stays false and the scanner rows
    // are skipped.
    const auto found = scanner::sources();
    for (const scanner::Source &source : found ? found.value() : QList<scanner::Source>())
        m_hasTestScanner = m_hasTestScanner || source.name.startsWith(QLatin1String("test:"));
}

void TestCommandReach::init()
{
    // A fresh ScriptedUi for every test, so no shown message or unused choice carries over into
    // the next test.
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<BuilderState>();
    test::useFolder(m_dir.path());
    // Removing the old database first means makeTemplate writes a new one, and earlier tests'
    // edits never leak in.
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    const QString path = test::makeTemplate(m_dir.path());
    {
        auto fixture = test::openKeyed(path);
        QVERIFY(fixture);
        garden = test::addCatalog(*fixture, QStringLiteral("Garden"));
        tools = test::addCategory(*fixture, garden, QStringLiteral("Tools"));
        spade = test::addItem(*fixture, tools, QStringLiteral("Spade"), 12.5, QStringLiteral("S-1"));
        QVERIFY(test::addItem(*fixture, tools, QStringLiteral("Rake"), 8, QStringLiteral("R-1")) > 0);
        const QString picture = m_dir.filePath(QStringLiteral("spade.jpg"));
        // A 160×100 solid picture saved beside the database. It is tied to Spade with imgoption 0
        // and its path, so the image commands in the chains have a file to open.
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));
        QVERIFY(fixture->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"),
                                 {picture, spade}));
        // Only the markup test needs order labels, order choices and marked-up texts. Every other
        // test keeps the smaller fixture. QTest::currentTestFunction already names the coming test
        // inside init.
        if (QLatin1StringView(QTest::currentTestFunction()) == QLatin1StringView("everyWindowShowsCatalogueTextsAsTyped")) {
            // Every text markup, and every kind of text there: order labels,
            // choices, an option set and a discount scheme too.
            QVERIFY(test::addOrderLabels(*fixture, garden));
            QVERIFY(test::addOrderChoices(*fixture, garden, spade));
            QVERIFY(test::markUpTexts(*fixture, QString::fromLatin1(test::kMarkup)));
        }
    }
    // The catalogue and image state is prepared before the window is built over it. MDIForm_Load
    // must report success.
    mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
    m_window = std::make_unique<frmMain>(*m_state);
    QVERIFY(m_window->MDIForm_Load());
    // The window is shown, and its exposure awaited, before any command is triggered.
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCommandReach::cleanup()
{
    m_window.reset();
    m_state.reset();
    // Checked after the window and state are gone. A leftover answer usually means a row set
    // asksForFile for a chain whose last window never asked for a file.
    QVERIFY2(!m_ui->unanswered(), "a scripted answer was not asked for");
    m_ui.reset();
}

void TestCommandReach::select(const QString &what)
{
    frmExplorer *explorer = m_window->explorerWindow();
    // An empty selection replays an entry click with an empty key, leaving no record of any kind
    // selected.
    if (what.isEmpty()) {
        // No record of any kind: what the load and the last catalogue's deletion leave.
        GetCodeFromKey(m_state->explorerLink, m_state->clipboard, QString(), true);
        return;
    }
    // "cat" selects the Garden node. Every other value selects the Tools node, so "ctg", "itm" and
    // "clip" all start from the category.
    QVERIFY(explorer->SelectTreeNode(MakeKey(what == QLatin1String("cat") ? NodeKind::Catalog : NodeKind::Category,
                                             what == QLatin1String("cat") ? garden : tools)));
    // The click handler is run directly and the tree is focused, so the commands see the tree as
    // the active control holding Tools.
    explorer->Tree1_Click();
    explorer->focusTree();
    // For "clip", Copy is triggered while Tools is still the focused tree selection, so the
    // clipboard holds the category. Spade is then selected below, which adds Paste to everything
    // "itm" enables.
    if (what == QLatin1String("clip"))
        m_window->menuItem(QStringLiteral("mnuEdit_Copy"))->trigger();
    if (what == QLatin1String("itm") || what == QLatin1String("clip")) {
        QListView *list = explorer->list();
        // Looks for Spade's key among the list entries. If Spade is not listed, nothing is
        // selected, and the enabled checks that follow fail.
        for (int row = 0; row < explorer->listEntryCount(); ++row) {
            if (explorer->listEntryKey(row) == MakeKey(NodeKind::Item, spade)) {
                list->setCurrentIndex(list->model()->index(row, 0));
                explorer->focusList();
                // Setting the current index does not run the entry's click handling, so the click
                // is replayed here with the entry's key.
                GetCodeFromKey(m_state->explorerLink, m_state->clipboard, explorer->listEntryKey(row),
                               true); // the entry's click
            }
        }
    }
}

void TestCommandReach::walk(const QString &selection, const QStringList &chain, bool asksForFile, QStringList *opened,
                            const std::function<void(const QString &, QWidget *)> &check)
{
    select(selection);
    // The empty choice is queued before the chain opens. It answers, as a cancel, the file
    // question asked by the chain's last window.
    if (asksForFile)
        m_ui->choose(QString());
    test::openChain(
        chain,
        [this](const QString &command) {
            // "tool:" commands are looked up by the button name after the five-character prefix,
            // so "tool:CatDis" asks for toolButton("CatDis"). Other commands are looked up by menu
            // object name.
            QAction *action = command.startsWith(QLatin1String("tool:")) ? m_window->toolButton(command.mid(5))
                                                                          : m_window->menuItem(command);
            // A missing or disabled action fails the row here, before anything is triggered.
            // QVERIFY2 returns only from this lambda, and openChain is left to notice the window
            // that never opened.
            QVERIFY2(action && action->isEnabled(), qPrintable(command + QStringLiteral(" is not enabled")));
            action->trigger();
        },
        opened, check);
}

void TestCommandReach::everyCommandIsEnabledByItsSelection()
{
    QList<QAction *> actions;
    QStringList names;
    // Gathers actions the same way the group table is keyed: first the menu bar, then the pop-up
    // menu, then every toolbar under the "tool:" prefix.
    collect(m_window->menuBar()->actions(), QString(), &actions, &names);
    collect(m_window->popupMenu()->actions(), QString(), &actions, &names);
    for (QToolBar *bar : m_window->findChildren<QToolBar *>())
        collect(bar->actions(), QStringLiteral("tool:"), &actions, &names);

    // Every command is classified, and every classified command is there.
    for (const QString &name : names)
        QVERIFY2(commandGroups().contains(name), qPrintable(QStringLiteral("unclassified command ") + name));
    // The check runs both ways, so adding a command to the window without classifying it fails,
    // and so does classifying a command the window no longer has.
    for (auto it = commandGroups().begin(); it != commandGroups().end(); ++it)
        QVERIFY2(names.contains(it.key()), qPrintable(QStringLiteral("missing command ") + it.key()));

    // A selection together with the groups that must be enabled under it. Every other group that
    // is not hidden must then be disabled.
    struct State {
        QString selection;
        QSet<Group> on;
    };
    // For example, under "ctg" the command mnuEdit_Category (Ctg) and mnuEdit_Cut (CutCopy) must
    // be on, while mnuEdit_Item (Itm) and mnuEdit_Paste (Paste) must be off. A catalogue alone
    // ("cat") still leaves Cut and Copy off.
    const QList<State> states = {
        {QString(), {Always}},
        {QStringLiteral("cat"), {Always, Cat}},
        {QStringLiteral("ctg"), {Always, Cat, Ctg, CutCopy}},
        {QStringLiteral("itm"), {Always, Cat, Ctg, Itm, CutCopy}},
        {QStringLiteral("clip"), {Always, Cat, Ctg, Itm, CutCopy, Paste}},
    };
    for (const State &state : states) {
        select(state.selection);
        for (int i = 0; i < actions.size(); ++i) {
            // Every name was checked as classified above, so value() never falls back to its
            // default here.
            const Group group = commandGroups().value(names[i]);
            const QString where = QStringLiteral("%1 with selection '%2'").arg(names[i], state.selection);
            // Hidden commands must stay invisible whatever is selected, and their enabled state is
            // not checked.
            if (group == Hidden) {
                QVERIFY2(!actions[i]->isVisible(), qPrintable(where));
                continue;
            }
            QVERIFY2(actions[i]->isVisible(), qPrintable(where));
            // The message says which way the action was wrong, for example "mnuEdit_Paste with
            // selection 'itm' is on".
            QVERIFY2(actions[i]->isEnabled() == state.on.contains(group),
                     qPrintable(where + (actions[i]->isEnabled() ? QStringLiteral(" is on") : QStringLiteral(" is off"))));
        }
    }
}

void TestCommandReach::everyWindowOpensFromItsCommand_data()
{
    // The selection, then the command and the window it opens, then in that
    // window a button (or a menu command) and the window it opens, and so on.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<bool>("asksForFile"); // the last window opens on a file choice, cancelled here
    // Even positions of steps are commands or buttons, and odd positions are the windows they
    // open. asksForFile defaults to false, and only the image browser row sets it.
    const auto row = [](const char *name, const char *selection, std::initializer_list<const char *> steps,
                        bool asksForFile = false) {
        QStringList chain;
        for (const char *step : steps)
            chain << QString::fromLatin1(step);
        QTest::newRow(name) << QString::fromLatin1(selection) << chain << asksForFile;
    };
    row("new catalogue", "", {"mnuFile_NewCatalog", "frmNewCatalog"});
    row("new category", "cat", {"mnuFile_NewCategory", "frmNewCategory"});
    row("insert item", "ctg", {"mnuEdit_Insert", "frmEditItem"});
    row("insert item from toolbar", "ctg", {"tool:NItm", "frmEditItem"});
    // Choosing a scanner opens a plain input dialog, not a builder window.
    row("select scanner", "", {"mnuFile_SelectSource", "QInputDialog"});
    row("backup", "", {"mnuFile_Backup", "frmBackup"});
    row("export", "ctg", {"mnuFileExport", "frmExport"});
    row("import", "ctg", {"mnuFile_Import", "frmImport"});
    // Building to CD-ROM, to this computer and from the toolbar all open the same build window.
    row("build to CD-ROM", "cat", {"mnuFile_Build_CDROM", "frmBuild2MyComputer"});
    row("build to this computer", "cat", {"mnuFile_Build_Computer", "frmBuild2MyComputer"});
    row("build from toolbar", "cat", {"tool:CatDis", "frmBuild2MyComputer"});
    // The HTML build and both web wizard commands open the same wizard.
    row("build to HTML", "cat", {"mnuFile_Build_HTML", "frmHTMLWizard"});
    row("find", "", {"mnuEdit_Find", "frmFindItem"});
    row("edit catalogue", "cat", {"mnuEdit_Catalog", "frmEditCatalog"});
    row("order form", "cat", {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm"});
    row("order form labels", "cat",
        {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdEditOrderFormLabelling", "frmCustomLabel"});
    row("web order labels", "cat",
        {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdWebOrderExtraLabelling", "frmCustomLabel"});
    row("payment choices", "cat",
        {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdPaymentMethodChoices", "frmShipPayment"});
    row("shipping choices", "cat",
        {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdShipViaChoices", "frmShipPayment"});
    row("order form preview", "cat",
        {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdTestOrderForm", "frmTestOrderForm"});
    row("order e-mail", "cat", {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdEmailOption", "frmEmailOrderForm"});
    row("order terms", "cat", {"mnuEdit_CatalogOrderForm", "frmCatalogOrderForm", "cmdTermsText", "frmTermsOrderForm"});
    row("edit category", "ctg", {"mnuEdit_Category", "frmEditCategory"});
    row("category settings", "ctg", {"mnuEdit_CategorySettings", "frmCategorySettings"});
    row("print options", "ctg", {"mnuEdit_CategorySettings", "frmCategorySettings", "cmdPrinting", "frmPrintOptions"});
    row("edit item", "itm", {"mnuEdit_Item", "frmEditItem"});
    row("item picture", "itm", {"mnuEdit_Item", "frmEditItem", "cmdImage", "frmImageDetails"});
    // The image file button opens the browser and asks for a file, which walk() cancels with its
    // queued empty choice.
    row("image browser", "itm",
        {"mnuEdit_Item", "frmEditItem", "cmdImage", "frmImageDetails", "cmdImageFile", "frmImageBrowser"}, true);
    row("item text", "itm", {"mnuEdit_Item", "frmEditItem", "cmdText", "frmImageText"});
    row("web search", "itm", {"mnuEdit_Item", "frmEditItem", "cmdHTMLSearchInfo", "frmHTMLSearchInfo"});
    row("order information", "itm", {"mnuEdit_Item", "frmEditItem", "cmdOrderInformation", "frmOrderInformation"});
    row("item's discounts", "itm",
        {"mnuEdit_Item", "frmEditItem", "cmdOrderInformation", "frmOrderInformation", "cmdDiscount", "frmItemDiscounts"});
    row("item's option sets", "itm",
        {"mnuEdit_Item", "frmEditItem", "cmdOrderInformation", "frmOrderInformation", "cmdAddSet", "frmItemSets"});
    row("multimedia", "itm", {"mnuEdit_Item", "frmEditItem", "cmdMultimediaData", "frmMultimediaData"});
    row("image editor from item", "itm", {"mnuEdit_Item", "frmEditItem", "cmdEditImage", "frmViewer"});
    row("image editor", "itm", {"mnuEdit_Image", "frmViewer"});
    row("brightness", "itm", {"mnuEdit_Image", "frmViewer", "mnuBrightness", "frmBrightness"});
    row("contrast", "itm", {"mnuEdit_Image", "frmViewer", "mnuContrast", "frmContrast"});
    row("colour levels", "itm", {"mnuEdit_Image", "frmViewer", "mnuRGB", "frmColorLevels"});
    row("gamma", "itm", {"mnuEdit_Image", "frmViewer", "mnuGamma", "frmGamma"});
    row("image information", "itm", {"mnuView_ImageInfo", "frmImageInfo"});
    row("slide show", "ctg", {"mnuView_SlideShow", "frmSlideShow"});
    row("slide show settings", "ctg", {"mnuView_SlideShow", "frmSlideShow", "cmdConfig", "frmSlideShowConfig"});
    row("company defaults", "", {"mnuView_CompanyDefault", "frmCompanyDetails"});
    // With nothing selected, category settings still open; the command tests expect them to open
    // as defaults.
    row("default category settings", "", {"mnuView_CategoryPref", "frmCategorySettings"});
    row("viewer colours", "", {"mnuView_ColorSettings", "frmColorSettings"});
    row("item discounts", "", {"mnuView_ItemDisc", "frmItemDiscounts"});
    row("new discount", "", {"mnuView_ItemDisc", "frmItemDiscounts", "cmdNew", "frmNewDiscount"});
    row("item sets", "", {"mnuView_ItemSets", "frmItemSets"});
    row("new item set", "", {"mnuView_ItemSets", "frmItemSets", "cmdNewSet", "frmNewItemSet"});
    row("ownership texts", "", {"mnuView_PrivateLabel", "frmPrivateLabelText"});
    row("catalogue wizard", "", {"mnuCatalogWizard", "frmCatalogWizard"});
    row("category wizard", "cat", {"mnuCategoryWizard", "frmCategoryWizard"});
    row("item wizard", "ctg", {"mnuItemWizard", "frmItemWizard"});
    row("web wizard", "", {"mnuInternetHTMLWizard", "frmHTMLWizard"});
    row("about", "", {"mnuHelp_About", "frmAbout"});
    // The pop-up menu and the toolbar open the same windows.
    row("pop-up edit catalogue", "cat", {"mnuPopEditCatalog", "frmEditCatalog"});
    row("pop-up edit category", "ctg", {"mnuPopEditCategory", "frmEditCategory"});
    row("pop-up edit item", "itm", {"mnuPopEditItem", "frmEditItem"});
    row("pop-up edit image", "itm", {"mnuPopEditImage", "frmViewer"});
    row("toolbar new catalogue", "", {"tool:NCat", "frmNewCatalog"});
    row("toolbar new category", "cat", {"tool:NCtg", "frmNewCategory"});
    row("toolbar edit catalogue", "cat", {"tool:ECat", "frmEditCatalog"});
    row("toolbar order form", "cat", {"tool:ECatForm", "frmCatalogOrderForm"});
    row("toolbar edit category", "ctg", {"tool:ECtg", "frmEditCategory"});
    row("toolbar category settings", "ctg", {"tool:ECtgSet", "frmCategorySettings"});
    row("toolbar edit item", "itm", {"tool:EItm", "frmEditItem"});
    row("toolbar edit image", "itm", {"tool:EImg", "frmViewer"});
    row("toolbar slide show", "ctg", {"tool:Slide", "frmSlideShow"});
    row("toolbar web wizard", "cat", {"tool:HTML", "frmHTMLWizard"});
    row("toolbar find", "", {"tool:Find", "frmFindItem"});
}

void TestCommandReach::everyWindowOpensFromItsCommand()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, chain);
    QFETCH(bool, asksForFile);
    // Only the scanner chain needs SANE's test backend.
    if (chain.first() == QLatin1String("mnuFile_SelectSource") && !m_hasTestScanner)
        QSKIP("SANE's test backend is not installed (package libsane1)");
    QStringList opened;
    walk(selection, chain, asksForFile, &opened);
    QStringList expected;
    // The windows sit at the odd indexes of the chain. For example, {"mnuEdit_Item",
    // "frmEditItem", "cmdImage", "frmImageDetails"} expects exactly {"frmEditItem",
    // "frmImageDetails"}, so an extra window or a missing one fails.
    for (int i = 1; i < chain.size(); i += 2)
        expected << chain[i];
    QCOMPARE(opened, expected);
    // Any critical message shown during the walk fails the row, and its text is the report.
    for (const auto &shown : m_ui->messages)
        QVERIFY2(shown.icon != ui::Icon::Critical, qPrintable(shown.text));
}

void TestCommandReach::programsAndHelpStartThroughTheirSeams()
{
    // The viewer: a recording stand-in beside the builder.
    const QString marker = m_dir.filePath(QStringLiteral("viewer-started"));
    // The viewer is started from viewerProgramPath. The script touches its marker in its own
    // working folder, so the marker appearing in m_dir shows the viewer was started there.
    QFile script(commands::viewerProgramPath());
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch viewer-started\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
    // Help: the page the browser would open.
    QDir(m_dir.path()).mkpath(QStringLiteral("KESTOVAR.HLP"));
    QFile page(m_dir.filePath(QStringLiteral("KESTOVAR.HLP/1000.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    test::UrlRecorder recorder;
    // The recorder takes every file URL in place of the desktop's handler, through its "open"
    // slot, so no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    for (QAction *action : {m_window->menuItem(QStringLiteral("mnuView_Viewer")),
                            m_window->toolButton(QStringLiteral("Help")),
                            m_window->menuItem(QStringLiteral("mnuHelp_KVO"))})
        action->trigger();
    // Unset before the recorder goes out of scope, so no handler is left pointing at a destroyed
    // object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The viewer runs as a separate process, so the test waits up to ten seconds for its marker.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    // The toolbar's Help button and mnuHelp_KVO each open the same page once, which gives two
    // equal URLs.
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl::fromLocalFile(page.fileName()), QUrl::fromLocalFile(page.fileName())}));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestCommandReach::restoreAndCompactWorkThroughTheirQuestions()
{
    // Restore asks for the backup file first; cancelled, the database stays open.
    m_ui->choose(QString());
    m_window->menuItem(QStringLiteral("mnuFile_Restore"))->trigger();
    // The choice was taken, so Restore really asked before giving up.
    QVERIFY(!m_ui->unanswered());
    QVERIFY(m_state->catalogue.gDB);
    // Compact runs at once and says so.
    m_window->menuItem(QStringLiteral("mnuFileCompact"))->trigger();
    // Compact asks nothing, and shows exactly one notice.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Database Compacted..."));
    QVERIFY(m_state->catalogue.gDB);
}

void TestCommandReach::everyWindowShowsCatalogueTextsAsTyped_data()
{
    // The same rows as the window walk, so every window reached there is also checked for texts.
    everyWindowOpensFromItsCommand_data();
}

void TestCommandReach::everyWindowShowsCatalogueTextsAsTyped()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, chain);
    QFETCH(bool, asksForFile);
    if (chain.first() == QLatin1String("mnuFile_SelectSource") && !m_hasTestScanner)
        QSKIP("SANE's test backend is not installed (package libsane1)");
    QStringList opened;
    // markupWalkFailures receives a function that runs the walk. Every window the walk opens is
    // handed to visit, and the returned text must be empty.
    const QString failures = test::markupWalkFailures(m_window.get(), [&](const auto &visit) {
        walk(selection, chain, asksForFile, &opened, [&](const QString &, QWidget *window) { visit(window); });
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
    // Half the chain's length is the number of windows. For example, a four-step chain must open
    // two, so a walk stopped early by a disabled command fails even with no text failures.
    QCOMPARE(opened.size(), chain.size() / 2);
}

QTEST_MAIN(TestCommandReach)

#include "tst_commandreach.moc"
