/*
 * Tests the main window's command functions on their own. Each command takes the explorer's
 * selection, link and clipboard, and answers with a window request (window, options and target
 * record) or with nothing, showing any message through ScriptedUi. The fixture's shown() copies
 * what the main window does with that answer: it stores the target in the selection and records
 * the request, so the tests can check both what opens and which catalogue, category and item codes
 * become current. init builds catalogue Spring, with categories Shoes and Hats and item Boot, in a
 * fresh database, and counts command-state notifications. The other tests cover the key rules,
 * image editing, slide shows, build preconditions, the external viewer and the first copy of the
 * template under injected write faults.
 */
#include "builder/state/BuilderState.h"
#include "platform/testsupport/Results.h"
#include "builder/workspace/clipboard/Clipboard.h"
#include "builder/state/CommandStates.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/main/MainCommands.h"
#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/testsupport/WriteFaults.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace kv;
using namespace kv::commands;
using clipboard::ActiveControl;

// Registered so these types can be carried in QTest data columns.
Q_DECLARE_METATYPE(ActiveControl)
Q_DECLARE_METATYPE(kv::commands::Window)
Q_DECLARE_METATYPE(kv::commands::WindowOptions)

namespace kv::commands {

// Names every option that differs from its default, for QCOMPARE's report.
char *toString(const WindowOptions &o)
{
    // QCOMPARE finds this overload in the type's namespace when two options differ. The flags are
    // named only when they differ from a default-built WindowOptions, while the four strings are
    // always printed, for example "isNew, imageName=, buildTo=, caption=, cancelCaption=". qstrdup
    // is used because QTest frees the text with delete[].
    QStringList parts;
    const WindowOptions plain;
    if (o.isNew != plain.isNew)
        parts << QStringLiteral("isNew");
    if (o.isSearch != plain.isSearch)
        parts << QStringLiteral("isSearch");
    if (o.isDefault != plain.isDefault)
        parts << QStringLiteral("isDefault");
    if (o.showSetDetails != plain.showSetDetails)
        parts << QStringLiteral("showSetDetails");
    if (o.showContinue != plain.showContinue)
        parts << QStringLiteral("showContinue");
    if (o.hideAddSet != plain.hideAddSet)
        parts << QStringLiteral("hideAddSet");
    parts << QStringLiteral("imageName=") + o.imageName << QStringLiteral("buildTo=") + o.buildTo
          << QStringLiteral("caption=") + o.caption << QStringLiteral("cancelCaption=") + o.cancelCaption;
    return qstrdup(parts.join(QStringLiteral(", ")).toUtf8().constData());
}

} // namespace kv::commands

namespace {

// The defaults of four tree nodes and two list entries describe a filled explorer. Rows pass zero
// counts only for an empty tree or list.
ExplorerSelection selection(ActiveControl active, const QString &treeKey, const QString &treeParent,
                            const QString &listKey, int nodes = 4, int entries = 2)
{
    ExplorerSelection sel;
    sel.active = active;
    sel.treeNodeCount = nodes;
    sel.treeKey = treeKey;
    sel.treeParentKey = treeParent;
    sel.listEntryCount = entries;
    sel.listKey = listKey;
    return sel;
}

} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void targetRules_data();
    void targetRules();
    void ruleBFallsBackToCurrentCategory();
    void dialogCommands_data();
    void dialogCommands();
    void newCategoryWithoutSelection();
    void commandsReturnTheirTarget();
    void editImage_data();
    void editImage();
    void slideShow();
    void buildNeedsCatalogues();
    void viewerStartsBesideBuilder();
    void viewerMissing();
    void aRefusedFirstCopySaysWhy_data();
    void aRefusedFirstCopySaysWhy();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // What the main window does with a command's answer: the window's target
    // becomes current, then the window opens (here: is recorded).
    void shown(const OpenWindow &window)
    {
        // A refused command returns an empty OpenWindow, which records nothing and leaves every
        // code as it was.
        if (!window)
            return;
        StoreTarget(m_state->selection, window->target);
        m_shown << *window;
    }

    QList<WindowRequest> m_shown;
    // Counts the command-state listener's calls. Tests expect zero where a command must not
    // recompute the command states.
    int m_stateChanges = 0;
    int spring = 0, shoes = 0, hats = 0, boot = 0;
};

void TestMainCommands::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<kv::BuilderState>();
    // Every test starts from a newly made main database, so the record codes come from this init
    // alone.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir.path()));
    auto &db = *m_state->catalogue.gDB;
    spring = test::addCatalog(db, QStringLiteral("Spring"));
    shoes = test::addCategory(db, spring, QStringLiteral("Shoes"));
    hats = test::addCategory(db, spring, QStringLiteral("Hats"));
    boot = test::addItem(db, shoes, QStringLiteral("Boot"));
    QVERIFY(boot);

    m_shown.clear();
    m_stateChanges = 0;
    // Registered after the fixture is built, so only the test's own commands are counted.
    m_state->explorerLink.commandStates.setListener([this](const CommandStates &) { ++m_stateChanges; });
}

void TestMainCommands::cleanup()
{
    QVERIFY(!m_ui->unanswered());
    // The listener captures this, so it is cleared before the database closes.
    m_state->explorerLink.commandStates.setListener({});
    CloseMainDatabase(m_state->catalogue);
    m_ui.reset();
}

void TestMainCommands::targetRules_data()
{
    QTest::addColumn<ExplorerSelection>("sel");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("d");

    // The keys are written out by hand, so the rules are tested without MakeKey.
    const QString cat = QStringLiteral("'Cat-1'");
    const QString ctg = QStringLiteral("'Ctg-2'");
    const QString ctg3 = QStringLiteral("'Ctg-3'");
    const QString itm = QStringLiteral("'Itm-9'");
    const auto T = ActiveControl::Tree;
    const auto L = ActiveControl::List;
    // clang-format off
    QTest::newRow("tree on catalogue")           << selection(T, cat, {}, ctg3)   << cat << ""   << ""   << "";
    QTest::newRow("tree on category")            << selection(T, ctg, cat, itm)   << cat << ctg  << ctg  << "";
    QTest::newRow("tree empty")                  << selection(T, {}, {}, {}, 0, 0) << ""  << ""   << ""   << "";
    QTest::newRow("list on category entry")      << selection(L, cat, {}, ctg3)   << cat << ctg3 << ctg3 << "";
    // With the list active on an item entry, ruleBKey gives nothing, ruleCKey gives the tree's
    // category and ruleDKey gives the item.
    QTest::newRow("list on item entry")          << selection(L, ctg, cat, itm)   << cat << ""   << ctg  << itm;
    QTest::newRow("list empty")                  << selection(L, ctg, cat, {}, 4, 0) << cat << "" << ""  << "";
    // When a control other than the tree or the list is active, only ruleAKey still answers, from
    // the tree's parent.
    QTest::newRow("other control, item listed")  << selection(ActiveControl::Other, ctg, cat, itm) << cat << "" << "" << "";
    // The same keys with lower-case kinds match none of the four rules.
    QTest::newRow("lower-case kinds")            << selection(L, QStringLiteral("'cat-1'"), {}, QStringLiteral("'itm-9'")) << "" << "" << "" << "";
    // clang-format on
}

void TestMainCommands::targetRules()
{
    QFETCH(ExplorerSelection, sel);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, d);
    QCOMPARE(ruleAKey(sel), a);
    QCOMPARE(ruleBKey(sel), b);
    QCOMPARE(ruleCKey(sel), c);
    QCOMPARE(ruleDKey(sel), d);
}

void TestMainCommands::ruleBFallsBackToCurrentCategory()
{
    // An item entry in the list: the current category, without new command states.
    const ExplorerSelection sel = selection(ActiveControl::List, MakeKey(NodeKind::Category, shoes), {},
                                            MakeKey(NodeKind::Item, boot));
    // An item entry gives no category key, so the command falls back to the current category code.
    // shown() stores the target, and the code stays Hats.
    m_state->selection.gCategoryCode = hats;
    shown(EditCategoryCommand(m_state->selection, m_state->explorerLink, m_state->clipboard, sel));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_state->selection.gCategoryCode, hats);
    QCOMPARE(m_stateChanges, 0);

    // With no current category, both commands refuse, and m_shown stays at one entry.
    m_state->selection.gCategoryCode = 0;
    shown(EditCategoryCommand(m_state->selection, m_state->explorerLink, m_state->clipboard, sel));
    shown(CategorySettingsCommand(m_state->selection, m_state->explorerLink, m_state->clipboard, sel));
    QCOMPARE(m_shown.size(), 1);
}

void TestMainCommands::dialogCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<Window>("window");
    QTest::addColumn<WindowOptions>("options");
    QTest::addColumn<QString>("codes"); // catalogue,category,item afterwards

    using W = Window;
    using O = WindowOptions;
    // Each row's index picks the lambda at the same position in commands[] in dialogCommands, so
    // rows and lambdas must stay in the same order.
    int i = 0;
    // clang-format off
    QTest::newRow("New Catalogue")        << i++ << W::frmNewCatalog << O{.showSetDetails = true, .showContinue = true} << "0,0,0";
    QTest::newRow("New Category")         << i++ << W::frmNewCategory << O{} << "C,0,0";
    QTest::newRow("Insert Item")          << i++ << W::frmEditItem << O{.isNew = true} << "0,0,0";
    QTest::newRow("Find")                 << i++ << W::frmFindItem << O{} << "0,0,0";
    QTest::newRow("Edit Catalogue")       << i++ << W::frmEditCatalog << O{.isNew = false} << "C,0,0";
    QTest::newRow("Order Form")           << i++ << W::frmCatalogOrderForm << O{} << "C,0,0";
    QTest::newRow("Edit Category")        << i++ << W::frmEditCategory << O{.isNew = false} << "0,S,0";
    QTest::newRow("Category Settings")    << i++ << W::frmCategorySettings << O{.isDefault = false} << "0,S,0";
    QTest::newRow("Edit Item")            << i++ << W::frmEditItem << O{.isNew = false, .isSearch = false} << "0,0,B";
    QTest::newRow("Build to CDROM")       << i++ << W::frmBuild2MyComputer << O{.buildTo = QStringLiteral("CDROM")} << "C,0,0";
    QTest::newRow("Build to My Computer") << i++ << W::frmBuild2MyComputer << O{.buildTo = QStringLiteral("My Computer")} << "C,0,0";
    QTest::newRow("Build HTML")           << i++ << W::frmHTMLWizard << O{} << "0,0,0";
    QTest::newRow("HTML Wizard")          << i++ << W::frmHTMLWizard << O{} << "0,0,0";
    QTest::newRow("Catalogue Wizard")     << i++ << W::frmCatalogWizard << O{} << "0,0,0";
    QTest::newRow("Category Wizard")      << i++ << W::frmCategoryWizard << O{} << "C,0,0";
    QTest::newRow("Item Wizard")          << i++ << W::frmItemWizard << O{} << "0,S,0";
    QTest::newRow("Company Default")      << i++ << W::frmCompanyDetails << O{.isDefault = true} << "0,0,0";
    QTest::newRow("Default Ctg Settings") << i++ << W::frmCategorySettings << O{.isDefault = true} << "0,0,0";
    QTest::newRow("Viewer Colors")        << i++ << W::frmColorSettings << O{} << "0,0,0";
    QTest::newRow("Item Discounts")       << i++ << W::frmItemDiscounts << O{} << "0,0,0";
    QTest::newRow("Item Sets")            << i++ << W::frmItemSets << O{.hideAddSet = true, .cancelCaption = QStringLiteral("&Close")} << "0,0,0";
    QTest::newRow("Ownership Text")       << i++ << W::frmPrivateLabelText << O{} << "0,0,0";
    // clang-format on
}

void TestMainCommands::dialogCommands()
{
    QFETCH(int, command);
    QFETCH(Window, window);
    QFETCH(WindowOptions, options);
    QFETCH(QString, codes);

    // The tree shows category Shoes under Spring; the list is active on item Boot,
    // except for the category commands, which find Shoes selected in the tree.
    const ExplorerSelection onItem = selection(ActiveControl::List, MakeKey(NodeKind::Category, shoes),
                                               MakeKey(NodeKind::Catalog, spring), MakeKey(NodeKind::Item, boot));
    ExplorerSelection onCategory = onItem;
    onCategory.active = ActiveControl::Tree;

    // Same order as the rows of dialogCommands_data: index 0 is New Catalogue and index 21 is
    // Ownership Text.
    const std::function<void()> commands[] = {
        [&] { shown(NewCatalogCommand()); },
        [&] { shown(NewCategoryCommand(m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] { shown(InsertItemCommand()); },
        [&] { shown(FindCommand()); },
        [&] { shown(EditCatalogCommand(m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] { shown(CatalogOrderFormCommand(m_state->catalogue, m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] { shown(EditCategoryCommand(m_state->selection, m_state->explorerLink, m_state->clipboard, onCategory)); },
        [&] {
            shown(CategorySettingsCommand(m_state->selection, m_state->explorerLink, m_state->clipboard, onCategory));
        },
        [&] { shown(EditItemCommand(m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] {
            shown(BuildCommand(m_state->catalogue, m_state->explorerLink, m_state->clipboard, onItem,
                               QStringLiteral("CDROM")));
        },
        [&] {
            shown(BuildCommand(m_state->catalogue, m_state->explorerLink, m_state->clipboard, onItem,
                               QStringLiteral("My Computer")));
        },
        [&] { shown(BuildHtmlCommand(m_state->catalogue)); },
        [&] { shown(HtmlWizardCommand()); },
        [&] { shown(CatalogWizardCommand()); },
        [&] { shown(CategoryWizardCommand(m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] { shown(ItemWizardCommand(m_state->explorerLink, m_state->clipboard, onItem)); },
        [&] { shown(CompanyDefaultCommand()); },
        [&] { shown(CategoryPrefCommand()); },
        [&] { shown(ColorSettingsCommand()); },
        [&] { shown(ItemDiscountsCommand()); },
        [&] { shown(ItemSetsCommand()); },
        [&] { shown(PrivateLabelCommand()); },
    };
    commands[command]();

    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].window, window);
    QCOMPARE(m_shown[0].options, options);
    const auto &s = *m_state;
    QString expected = codes;
    // The letters stand for the fixture's codes. If Shoes had code 2, "0,S,0" would become
    // "0,2,0".
    expected.replace(QLatin1Char('C'), QString::number(spring))
        .replace(QLatin1Char('S'), QString::number(shoes))
        .replace(QLatin1Char('B'), QString::number(boot));
    QCOMPARE(QStringLiteral("%1,%2,%3")
                 .arg(s.selection.gCatalogCode)
                 .arg(s.selection.gCategoryCode)
                 .arg(s.selection.gItemCode),
             expected);
    // The order form also needs rsCatalog moved to Spring's row.
    if (window == Window::frmCatalogOrderForm) // the dialog edits rsCatalog's current row
        QCOMPARE(m_state->catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), spring);
}

void TestMainCommands::commandsReturnTheirTarget()
{
    // The command names the record; only its caller makes it current.
    const ExplorerSelection onShoes = selection(ActiveControl::Tree, MakeKey(NodeKind::Category, shoes),
                                                MakeKey(NodeKind::Catalog, spring), {});
    auto &s = *m_state;
    // The three commands are called without shown(), so nothing stores their targets.
    const OpenWindow catalog = EditCatalogCommand(s.explorerLink, s.clipboard, onShoes);
    const OpenWindow category = EditCategoryCommand(s.selection, s.explorerLink, s.clipboard, onShoes);
    const OpenWindow wizard = CategoryWizardCommand(s.explorerLink, s.clipboard, onShoes);
    QVERIFY(catalog && category && wizard);
    QCOMPARE(catalog->target, (Target{TargetKind::Catalog, spring}));
    QCOMPARE(category->target, (Target{TargetKind::Category, shoes}));
    // The category wizard, started from a category node, targets that node's catalogue.
    QCOMPARE(wizard->target, (Target{TargetKind::Catalog, spring}));
    QCOMPARE(QStringLiteral("%1,%2,%3")
                 .arg(s.selection.gCatalogCode)
                 .arg(s.selection.gCategoryCode)
                 .arg(s.selection.gItemCode),
             QStringLiteral("0,0,0"));

    // StoreTarget sets the code of the target's kind. An empty Target leaves the codes as they
    // are.
    StoreTarget(s.selection, category->target);
    QCOMPARE(s.selection.gCategoryCode, shoes);
    StoreTarget(s.selection, Target{});
    QCOMPARE(s.selection.gCategoryCode, shoes);
}

void TestMainCommands::newCategoryWithoutSelection()
{
    // An empty tree refuses with an information message and opens nothing.
    shown(NewCategoryCommand(m_state->explorerLink, m_state->clipboard,
                             selection(ActiveControl::Tree, {}, {}, {}, 0, 0)));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Create/Select Catalogue before Creating New Category"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);

    // From a category node the new category goes to that node's catalogue.
    shown(NewCategoryCommand(
        m_state->explorerLink, m_state->clipboard,
        selection(ActiveControl::Tree, MakeKey(NodeKind::Category, hats), MakeKey(NodeKind::Catalog, spring), {})));
    // From the Hats node, the target is the parent catalogue Spring, and shown() makes it current.
    QCOMPARE(m_state->selection.gCatalogCode, spring);
    QCOMPARE(m_shown.size(), 1);
}

void TestMainCommands::editImage_data()
{
    // The imgoption value stored for Boot, and whether the viewer should open for it.
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<bool>("opens");
    QTest::newRow("stored picture") << QVariant(1) << true;
    QTest::newRow("picture file") << QVariant(0) << true;
    QTest::newRow("no picture") << QVariant(2) << false;
    QTest::newRow("no value") << QVariant() << false;
}

void TestMainCommands::editImage()
{
    QFETCH(QVariant, option);
    QFETCH(bool, opens);
    // The bytes stored in Boot's Image column. For a stored picture they must reappear unchanged
    // in the temporary file.
    const QByteArray bytes("\xff\xd8 stored picture", 17);
    const QString file = m_dir.filePath(QStringLiteral("boot.jpg"));
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
        {option, file, bytes, boot}));
    // The old temporary image is removed first, so the read below sees only what this run wrote.
    QFile::remove(QDir(kv::test::need(AppPaths::tempFolder())).filePath(QStringLiteral("itmtempimage.jpg")));

    // The tree is active: the command still reads the list, without command states.
    shown(EditImageCommand(
        m_state->catalogue, m_state->selection,
        selection(ActiveControl::Tree, MakeKey(NodeKind::Category, shoes), {}, MakeKey(NodeKind::Item, boot))));
    // The item code is set from the list key even when no picture opens, and the command states
    // are left alone.
    QCOMPARE(m_state->selection.gItemCode, boot);
    QCOMPARE(m_stateChanges, 0);
    if (!opens) {
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("There is no associated Image with this Item.\r\n"
                                                        "If you want to associate an image with this Item,\r\n"
                                                        "Please goto Edit Item and click on Image File button"));
        return;
    }
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].window, Window::frmViewer);
    // A stored picture is written to itmtempimage.jpg in the temporary folder and captioned as a
    // database image. Any other row that opens shows the image file, with its path as caption.
    if (option.toInt() == 1) {
        // In the private temporary folder, not beside the database.
        const QString temp = QDir(kv::test::need(AppPaths::tempFolder())).filePath(QStringLiteral("itmtempimage.jpg"));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("itmtempimage.jpg"))));
        QCOMPARE(m_shown[0].options, (WindowOptions{.imageName = temp, .caption = QStringLiteral("[Database Image]")}));
        QFile written(temp);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
    } else {
        QCOMPARE(m_shown[0].options, (WindowOptions{.imageName = file, .caption = file}));
    }
}

void TestMainCommands::slideShow()
{
    const QString catKey = MakeKey(NodeKind::Catalog, spring);
    // A catalogue node opens no slide show and shows no message.
    shown(SlideShowCommand(*m_state, selection(ActiveControl::Tree, catKey, {}, {})));
    QVERIFY(m_shown.isEmpty());
    QVERIFY(m_ui->messages.isEmpty());

    // Hats has no items, so the command refuses with a critical message.
    shown(SlideShowCommand(*m_state, selection(ActiveControl::Tree, MakeKey(NodeKind::Category, hats), catKey, {})));
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items in this Category..."));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);

    shown(SlideShowCommand(*m_state, selection(ActiveControl::Tree, MakeKey(NodeKind::Category, shoes), catKey, {})));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].window, Window::frmSlideShow);
    QCOMPARE(m_state->selection.gCategoryCode, shoes);
    // The slide show's record set holds Shoes' single item, Boot.
    QCOMPARE(m_state->catalogue.rsSpare->recordCount(), 1);
}

void TestMainCommands::buildNeedsCatalogues()
{
    // With every catalogue deleted, both build commands refuse, even though the selection still
    // names Spring's key.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("DELETE FROM CatalogMaster")));
    const ExplorerSelection sel = selection(ActiveControl::Tree, MakeKey(NodeKind::Catalog, spring), {}, {});
    shown(BuildCommand(m_state->catalogue, m_state->explorerLink, m_state->clipboard, sel, QStringLiteral("CDROM")));
    shown(BuildHtmlCommand(m_state->catalogue));
    QVERIFY(m_shown.isEmpty());
    // The wizard opens all the same and tells the user itself.
    shown(HtmlWizardCommand());
    QCOMPARE(m_shown.size(), 1);
}

void TestMainCommands::viewerStartsBesideBuilder()
{
    const QString marker = m_dir.filePath(QStringLiteral("viewer-started"));
    QFile::remove(marker);
    QFile script(viewerProgramPath());
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Records its argument count and working folder.
    script.write("#!/bin/sh\necho \"$#:$(pwd)\" > viewer-started.tmp && mv viewer-started.tmp viewer-started\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

    QVERIFY(ViewerCommand());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QFile result(marker);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // "0:" followed by m_dir's canonical path means the viewer got no arguments and ran in the
    // database folder.
    QCOMPARE(result.readAll().trimmed(), (QStringLiteral("0:") + QDir(m_dir.path()).canonicalPath()).toUtf8());
    QVERIFY(m_ui->messages.isEmpty());
    QFile::remove(viewerProgramPath());
}

void TestMainCommands::viewerMissing()
{
    QFile::remove(viewerProgramPath());
    // With no program at viewerProgramPath, the command returns false and shows one critical
    // message with an empty title.
    QVERIFY(!ViewerCommand());
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Viewer Not Found..."));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QCOMPARE(m_ui->messages[0].title, QString());
}

void TestMainCommands::aRefusedFirstCopySaysWhy_data()
{
    // The value is a writecalls Step cast to int, and cause is the errno that step reports.
    QTest::addColumn<int>("step"); // the writer's step refused (platform/WriteCalls.h); -1: none
    QTest::addColumn<int>("cause");
    using platform::writecalls::Step;
    QTest::newRow("copied") << -1 << 0;
    QTest::newRow("a full disk at its making") << int(Step::Open) << ENOSPC;
    QTest::newRow("a failing disk while it is written") << int(Step::Write) << EIO;
}

// The first start of a builder whose own folder it cannot write copies the
// template catalogue into its data folder. A refused copy is said, with the
// file and the cause, before the opening asks where the database is, and
// leaves no catalogue, whole or cut short.
void TestMainCommands::aRefusedFirstCopySaysWhy()
{
    QFETCH(int, step);
    QFETCH(int, cause);
    // Each row gets its own folder pair, so one row's copy or leftovers can't affect the next row.
    QTemporaryDir row(m_dir.filePath(QStringLiteral("first-start-XXXXXX")));
    QVERIFY(row.isValid());
    const QString program = row.filePath(QStringLiteral("program"));
    const QString data = row.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(data));
    QVERIFY(QFile::copy(QDir(m_dir.path()).filePath(QStringLiteral("main.mdb")),
                        QDir(program).filePath(QStringLiteral("main.mdb"))));
    const QString target = QDir(data).filePath(QStringLiteral("main.mdb"));
    AppPaths::setProgramFolder(program);
    AppPaths::setDataFolder(data);
    // The hook reports the chosen cause only at the chosen step and 0 at every other step. With
    // step -1 it never fails.
    platform::writecalls::setHook([step, cause](platform::writecalls::Step at, const QString &) {
        return int(at) == step ? cause : 0;
    });
    // Runs even when a QVERIFY returns early, so no later test sees the fault hook or the moved
    // folders.
    const auto restore = qScopeGuard([this] {
        platform::writecalls::setHook({});
        AppPaths::setProgramFolder(m_dir.path());
        AppPaths::setDataFolder(m_dir.path());
    });

    mainwindow::SeedDataFolder();

    // Hidden entries are listed too, so a leftover temporary file from a cut-short copy would show
    // up here.
    const QStringList left = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (step < 0) {
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(left, QStringList{QStringLiteral("main.mdb")});
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        // The mask 07777 keeps only the permission bits, so the copy must be readable and writable
        // by its owner only.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        return;
    }
    QCOMPARE(m_ui->messages.size(), 1);
    // The message is a fixed sentence followed by fileErrorText for the target and cause, such as
    // ENOSPC at Open or EIO at Write.
    QCOMPARE(m_ui->messages[0].text,
             QStringLiteral("The catalogue database could not be set up from the template. ")
                 + fileErrorText(target, cause, FileAccess::Write));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    // A refused copy leaves the data folder empty, with neither a whole catalogue nor a partial
    // one.
    QCOMPARE(left, QStringList());
}

QTEST_GUILESS_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
