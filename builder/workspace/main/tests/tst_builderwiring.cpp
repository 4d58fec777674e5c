// The real main window on a template copy, driven through its menu commands
// by object name, with the real dialogs answered as they open.

#include "builder/workspace/main/BuilderCommands.h"
#include "catalogue-db/Schema.h"
#include "platform/testsupport/Results.h"
#include "builder/state/BuilderState.h"
#include "builder/catalogue/CatalogueDialogs.h"
#include "builder/catalogue/CategoryDialogs.h"
#include "builder/items/frmEditItem.h"
#include "builder/items/frmFindItem.h"
#include "builder/items/frmItemDiscounts.h"
#include "builder/items/frmImageEditor.h"
#include "builder/items/ItemRecords.h"
#include "platform/AppPaths.h"
#include "builder/items/frmItemWizard.h"
#include "builder/items/ItemWindows.h"
#include "builder/settings/frmCategorySettings.h"
#include "builder/settings/frmColorSettings.h"
#include "builder/settings/frmCatalogOrderForm.h"
#include "catalogue-db/CategoryPassword.h"
#include "builder/workspace/main/CommandRegistry.h"
#include "builder/state/CommandStates.h"
#include "builder/state/ExplorerLink.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/catalogue/tests/UiTestSupport.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/main/frmMain.h"
#include "windows/slideshow/frmSlideShow.h"
#include "windows/slideshow/SlidePicture.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

// The new category dialog's "Continue to Add Items" opens the item editor;
// this closes it without adding an item.
void cancelItemEditor()
{
    // Like every whenModal in these tests, it is queued before the click that opens the dialog, so
    // the handler is waiting when the editor appears.
    test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *editor) {
        // The title confirms the editor opened to insert a new item rather than to edit one.
        QCOMPARE(editor->windowTitle(), QStringLiteral("Insert Item"));
        test::child<QPushButton>(editor, "cmdCancel")->click();
    });
}

} // namespace

// Each test function gets a fresh database and window from init, and cleanup destroys both, so no
// records carry over between tests. garden, kitchen, tools, pans, spade and rake hold the codes
// init gave the fixture's records.
class TestBuilderWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyCommandHasItsWindow();
    void htmlWizardFromTheMenusAndToolbar();
    void newCatalogueAndCategoryThroughDialogs();
    void dialogsOpenInTheCommandsMode();
    void categoryWizardAddsCategory();
    void copyAndPasteCategoryIntoAnotherCatalogue();
    void cutAndPasteItem();
    void deleteItemAfterYes();
    // Each _data function feeds the test of the same name one row per run, and init and cleanup
    // run around every row.
    void dropListItemOnTreeCategory_data();
    void dropListItemOnTreeCategory();
    void dropItemOnCatalogueIsRefused();
    void dropTreeCategoryOnCatalogueWithCtrl();
    void exportThenImportIntoProtectedCategory();
    void slideShowOfTheSelectedCategorysCatalogue();
    void itemCommandsAreOnWithTheirWindows();
    void editItemWritesAndRenewsTheList_data();
    void editItemWritesAndRenewsTheList();
    void insertItemFromTheToolbar();
    void editImageStoresTheEditInTheItem_data();
    void editImageStoresTheEditInTheItem();
    void newCategoryContinuesToAddItems();
    void itemWizardFromTheMenu();
    void categoryWizardContinuesWithItemWizard();
    void findOpensTheMatchInTheEditor();
    void itemDiscountsFromTheSettingsMenu();
    void presentationSettingsFromTheMenus();
    void catalogueOrderFormOfTheSelectedNode();

private:
    // The database is the one the window opened, so these queries see the window's writes at once.
    db::Database &db() { return *m_state->catalogue.gDB; }
    int count(const QString &sql, const QVariantList &params = {})
    {
        // A scalar with no value reads as -1, which matches none of the counts or codes compared
        // here.
        return db().scalar(sql, params).value_or(-1).toInt();
    }
    // Null when no menu or pop-up item has that object name.
    QAction *command(const char *name) { return m_window->menuItem(QString::fromLatin1(name)); }
    // Runs a menu command, which must be enabled.
    void run(const char *name);
    void selectTreeNode(const QString &key);
    void selectListEntry(const QString &key);
    QStringList childrenOf(const QString &catalogueName) const;
    QStringList listTexts() const;

    // One folder serves all test functions, because the test object outlives them. init therefore
    // removes the previous main.mdb before making a template there.
    QTemporaryDir m_dir;

    // Held by unique_ptr so cleanup can destroy the window before the state it holds a reference
    // to.
    std::unique_ptr<kv::BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<frmMain> m_window;
    frmExplorer *m_explorer = nullptr;
    QString m_picture;
    int garden = 0, kitchen = 0, tools = 0, pans = 0, spade = 0, rake = 0;
};

void TestBuilderWiring::init()
{
    // A fresh scripted interface for each test. cleanup checks that every answer queued on it was
    // used.
    m_ui = std::make_unique<test::ScriptedUi>();
    m_state = std::make_unique<kv::BuilderState>();
    kv::test::useFolder(m_dir.path());
    // Removes the database left by the previous test before the template is made in the same
    // folder.
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    const QString path = test::makeTemplate(m_dir.path());
    {
        auto fixture = test::openKeyed(path);
        QVERIFY(fixture);
        garden = test::addCatalog(*fixture, QStringLiteral("Garden"));
        kitchen = test::addCatalog(*fixture, QStringLiteral("Kitchen"));
        tools = test::addCategory(*fixture, garden, QStringLiteral("Tools"));
        pans = test::addCategory(*fixture, kitchen, QStringLiteral("Pans"));
        // Spade is priced 12.5 and Rake 8. The editor test expects the price text "12.5".
        spade = test::addItem(*fixture, tools, QStringLiteral("Spade"), 12.5, QStringLiteral("S-1"));
        rake = test::addItem(*fixture, tools, QStringLiteral("Rake"), 8, QStringLiteral("R-1"));
        QVERIFY(spade && rake && pans);
        m_picture = m_dir.filePath(QStringLiteral("spade.jpg"));
        // A 320 by 200 picture. The slide show expects that size, and the image tests expect 200
        // by 320 after a quarter turn.
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(m_picture));
        // imgoption 0 with a file path makes Spade point at the picture file on disk, which is the
        // image test's "picture file" row.
        QVERIFY(fixture->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"),
                                 {m_picture, spade}));
    }
    mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
    m_window = std::make_unique<frmMain>(*m_state);
    // A failed load fails the test here, and m_explorer is then not set.
    QVERIFY(m_window->MDIForm_Load());
    m_window->resize(900, 600);
    m_window->show();
    // Waits until the window is exposed, so clicks, hovers and visibility checks act on a shown
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_explorer = m_window->explorerWindow();
}

void TestBuilderWiring::cleanup()
{
    // The window goes first; its destructor unloads and closes the database held in the state.
    m_window.reset();
    m_state.reset();
    // An answer queued with m_ui->answer that was never used means a question the test expected
    // was not asked.
    QVERIFY2(!m_ui->unanswered(), "a scripted answer was not asked for");
    m_ui.reset();
}

void TestBuilderWiring::run(const char *name)
{
    QAction *action = command(name);
    // A missing or disabled item fails with the command name as message, instead of trigger
    // silently doing nothing.
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
}

void TestBuilderWiring::selectTreeNode(const QString &key)
{
    QVERIFY(m_explorer->SelectTreeNode(key));
    // The tree click is raised from code, because SelectTreeNode alone moves the selection without
    // the click's handling.
    m_explorer->Tree1_Click();
    m_explorer->focusTree();
}

void TestBuilderWiring::selectListEntry(const QString &key)
{
    QListView *list = m_explorer->list();
    for (int row = 0; row < m_explorer->listEntryCount(); ++row) {
        if (m_explorer->listEntryKey(row) == key) {
            // The row is found by key, so the test does not depend on the list's order.
            list->setCurrentIndex(list->model()->index(row, 0));
            m_explorer->focusList();
            GetCodeFromKey(m_state->explorerLink, m_state->clipboard, key, true); // what the click on the entry does
            return;
        }
    }
    // Reached only when no row has the key.
    QFAIL(qPrintable(QStringLiteral("no list entry ") + key));
}

QStringList TestBuilderWiring::childrenOf(const QString &catalogueName) const
{
    QStringList names;
    const QTreeWidget *tree = m_explorer->tree();
    // Collects the children of every top-level node with that text, in tree order.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = tree->topLevelItem(i);
        if (node->text(0) != catalogueName)
            continue;
        for (int c = 0; c < node->childCount(); ++c)
            names << node->child(c)->text(0);
    }
    return names;
}

QStringList TestBuilderWiring::listTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_explorer->listEntryCount(); ++row)
        texts << m_explorer->listEntryText(row);
    return texts;
}

void TestBuilderWiring::everyCommandHasItsWindow()
{
    // An item selected: every group is on, so only a missing window disables.
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, spade));
    // The web catalogue wizard is on from both menus and the toolbar.
    for (const char *name :
         {"mnuFile_Build_HTML",
          "mnuInternetHTMLWizard"})
        QVERIFY2(command(name)->isEnabled(), name);
    // Toolbar buttons are looked up by their key, not by command name.
    QVERIFY(m_window->toolButton(QStringLiteral("HTML"))->isEnabled());
    // The build is on from the menu and the toolbar.
    for (const char *name : {"mnuFile_Build_CDROM", "mnuFile_Build_Computer"})
        QVERIFY2(command(name)->isEnabled(), name);
    QVERIFY(m_window->toolButton(QStringLiteral("CatDis"))->isEnabled());
    // The presentation settings are on from the menus and the toolbar.
    for (const char *name : {"mnuEdit_CategorySettings", "mnuView_CategoryPref", "mnuView_ColorSettings"})
        QVERIFY2(command(name)->isEnabled(), name);
    QVERIFY(m_window->toolButton(QStringLiteral("ECtgSet"))->isEnabled());
    // The order-form settings are on from the menu and the toolbar.
    QVERIFY(command("mnuEdit_CatalogOrderForm")->isEnabled());
    QVERIFY(m_window->toolButton(QStringLiteral("ECatForm"))->isEnabled());
    // The image editor is on from the menu, the pop-up and the toolbar.
    for (const char *name : {"mnuEdit_Image", "mnuPopEditImage"})
        QVERIFY2(command(name)->isEnabled(), name);
    QVERIFY(m_window->toolButton(QStringLiteral("EImg"))->isEnabled());
    // Those with windows are on; Paste waits for something on the clipboard.
    // The diskette build stays hidden, and a hidden action reports itself disabled.
    for (const QString &name : mainwindow::builderCommandNames()) {
        // Only the diskette build's invisibility is asserted, so it is kept out of the enable
        // check below.
        if (name == QLatin1String("mnuFile_Build_Diskette")) {
            QVERIFY(!command("mnuFile_Build_Diskette")->isVisible());
            continue;
        }
        // Each other builder command must be enabled, and Paste alone disabled, because the
        // clipboard has been empty since load.
        QVERIFY2(command(name.toLatin1().constData())->isEnabled() == (name != QLatin1String("mnuEdit_Paste")),
                 qPrintable(name));
    }
}

void TestBuilderWiring::htmlWizardFromTheMenusAndToolbar()
{
    // Each way in opens the wizard on the database's catalogues.
    const auto cancelWizard = [] {
        test::whenModal(QStringLiteral("frmHTMLWizard"), [](QWidget *wizard) {
            auto *list = test::child<QComboBox>(wizard, "cmbSelectCatalog");
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->itemText(0), QStringLiteral("Garden"));
            QCOMPARE(list->itemText(1), QStringLiteral("Kitchen"));
            QCOMPARE(wizard->windowTitle(), QStringLiteral("Internet HTML Wizard"));
            test::child<QPushButton>(wizard, "cmdCancel")->click();
        });
    };
    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    // The shortcut comes from the menu table's shortcut text.
    QCOMPARE(command("mnuFile_Build_HTML")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    for (const char *name : {"mnuFile_Build_HTML", "mnuInternetHTMLWizard"}) {
        // A handler is queued anew before each way in, so every opening is answered and cancelled.
        cancelWizard();
        run(name);
    }
    cancelWizard();
    m_window->toolButton(QStringLiteral("HTML"))->trigger();
    // No messages means every opening went straight to the wizard.
    QVERIFY(m_ui->messages.isEmpty());

    // The toolbar's button and the wizard's menu command stay on while the
    // catalogue commands are off.
    SetCatCommands(m_state->explorerLink, m_state->clipboard, false);
    QVERIFY(!command("mnuFile_Build_HTML")->isEnabled());
    QVERIFY(command("mnuInternetHTMLWizard")->isEnabled());
    QVERIFY(m_window->toolButton(QStringLiteral("HTML"))->isEnabled());

    // No catalogue: the build command does nothing, the wizard's says so.
    QVERIFY(db().execute(QStringLiteral("DELETE FROM CatalogMaster")));
    m_window->toolButton(QStringLiteral("HTML"))->trigger();
    // run returns true because a handler exists, even though the build shows nothing.
    QVERIFY(m_window->commands().run(QStringLiteral("mnuFile_Build_HTML")));
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(m_window->commands().run(QStringLiteral("mnuInternetHTMLWizard")));
    // The wizard's command reports the empty database with exactly one Critical message.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("There are no catalogue created..."));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    // The user's way in, the menu item, is on and says the same.
    command("mnuInternetHTMLWizard")->trigger();
    QCOMPARE(m_ui->messages.size(), 2);
    QCOMPARE(m_ui->messages[1].text, QStringLiteral("There are no catalogue created..."));
}

void TestBuilderWiring::newCatalogueAndCategoryThroughDialogs()
{
    // Names the catalogue Autumn and creates it. The continue box then opens the category dialog
    // answered next.
    test::whenModal(QStringLiteral("frmNewCatalog"), [](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "txtCatalogName")->setText(QStringLiteral("Autumn"));
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    // Its continue box opens the new category dialog for the new catalogue.
    test::whenModal(QStringLiteral("frmNewCategory"), [](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "txtCategoryName")->setText(QStringLiteral("Boots"));
        cancelItemEditor(); // its own continue box is ticked
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    run("mnuFile_NewCatalog");

    // The join checks that Boots belongs to Autumn, not merely that both names exist somewhere.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster c JOIN CatalogMaster m ON m.Code = c.CatalogCode "
                                  "WHERE m.CatalogName = 'Autumn' AND c.CategoryName = 'Boots'")),
             1);
    QCOMPARE(childrenOf(QStringLiteral("Autumn")), QStringList{QStringLiteral("Boots")});
    // The new category ends selected in the tree.
    QCOMPARE(m_explorer->tree()->currentItem()->text(0), QStringLiteral("Boots"));

    // New Category from a category node goes into that node's catalogue.
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    test::whenModal(QStringLiteral("frmNewCategory"), [](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "txtCategoryName")->setText(QStringLiteral("Seeds"));
        cancelItemEditor();
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    run("mnuFile_NewCategory");
    // Seeds is appended after Tools under Garden.
    QCOMPARE(childrenOf(QStringLiteral("Garden")), (QStringList{QStringLiteral("Tools"), QStringLiteral("Seeds")}));
}

void TestBuilderWiring::dialogsOpenInTheCommandsMode()
{
    // What each dialog shows while it is open: its mode and the record it is on.
    struct Case {
        const char *command;
        QString treeKey;
        QString dialog;
        std::function<QString(QWidget *)> describe;
        QString expected;
    };
    // Reads the text of a named line edit in the dialog.
    const auto name = [](QWidget *dialog, const char *box) { return test::child<QLineEdit>(dialog, box)->text(); };
    const QList<Case> cases = {
        {"mnuFile_NewCatalog", MakeKey(NodeKind::Catalog, garden), QStringLiteral("frmNewCatalog"),
         [](QWidget *d) {
             // The booleans come out as 1 or 0, as the expected texts show.
             return QStringLiteral("details %1, continue %2")
                 .arg(test::child<QPushButton>(d, "cmdSetDetails")->isVisible())
                 .arg(test::child<QCheckBox>(d, "chkContinue")->isVisible());
         },
         QStringLiteral("details 1, continue 1")},
        {"mnuEdit_Catalog", MakeKey(NodeKind::Category, tools), QStringLiteral("frmEditCatalog"),
         [name](QWidget *d) {
             // Editing the catalogue from the Tools category node opens Garden, the catalogue that
             // holds it, as an existing record.
             return QStringLiteral("new %1: %2")
                 .arg(static_cast<frmEditCatalog *>(d)->isNew)
                 .arg(name(d, "txtCatalogName"));
         },
         QStringLiteral("new 0: Garden")},
        {"mnuEdit_Category", MakeKey(NodeKind::Category, pans), QStringLiteral("frmEditCategory"),
         [name](QWidget *d) {
             return QStringLiteral("new %1: %2")
                 .arg(static_cast<frmEditCategory *>(d)->isNew)
                 .arg(name(d, "txtCategoryName"));
         },
         QStringLiteral("new 0: Pans")},
        {"mnuView_CompanyDefault", MakeKey(NodeKind::Catalog, kitchen), QStringLiteral("frmCompanyDetails"),
         [](QWidget *d) { return QStringLiteral("default %1").arg(static_cast<frmCompanyDetails *>(d)->isDefault); },
         QStringLiteral("default 1")},
        {"mnuView_ItemSets", MakeKey(NodeKind::Catalog, kitchen), QStringLiteral("frmItemSets"),
         [](QWidget *d) {
             // Opened from the View menu, item sets hide Add Set and label the cancel button
             // &Close.
             return QStringLiteral("add set %1, %2")
                 .arg(test::child<QPushButton>(d, "cmdAddSet")->isVisible())
                 .arg(test::child<QPushButton>(d, "cmdCancel")->text());
         },
         QStringLiteral("add set 0, &Close")},
        {"mnuView_PrivateLabel", MakeKey(NodeKind::Catalog, kitchen), QStringLiteral("frmPrivateLabelText"),
         [name](QWidget *d) { return name(d, "txtSetupCompany"); }, QStringLiteral("Setup Company")},
    };
    // Each case selects its node, queues a reject, runs the command, and compares what was seen
    // while the dialog was open.
    for (const Case &c : cases) {
        selectTreeNode(c.treeKey);
        QString seen;
        test::whenModal(c.dialog, [&seen, &c](QWidget *dialog) {
            seen = c.describe(dialog);
            // Rejecting writes nothing, which the catalogue count below confirms for New
            // Catalogue.
            static_cast<QDialog *>(dialog)->reject();
        });
        run(c.command);
        QCOMPARE(seen, c.expected);
    }
    // Still the fixture's two catalogues: the rejected new-catalogue dialog added none.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")), 2);
}

void TestBuilderWiring::categoryWizardAddsCategory()
{
    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    test::whenModal(QStringLiteral("frmCategoryWizard"), [](QWidget *wizard) {
        // This nested handler answers the dialog that cmdNewCategory opens inside the wizard.
        test::whenModal(QStringLiteral("frmWNewCategory"), [](QWidget *dialog) {
            test::child<QLineEdit>(dialog, "txtCategoryName")->setText(QStringLiteral("Cups"));
            test::child<QPushButton>(dialog, "cmdCreate")->click();
        });
        test::child<QPushButton>(wizard, "cmdNewCategory")->click();
        auto *next = test::child<QPushButton>(wizard, "cmdNext");
        next->click();
        // After the first Next, the wizard's page shows the name just created.
        QCOMPARE(test::child<QLineEdit>(wizard, "txtCategoryName")->text(), QStringLiteral("Cups"));
        next->click();
        // Unticking chkCont ends the wizard at Finish. The continuing test below shows that with
        // the box ticked, the item wizard opens next.
        test::child<QCheckBox>(wizard, "chkCont")->setChecked(false);
        test::child<QPushButton>(wizard, "cmdFinish")->click();
    });
    run("mnuCategoryWizard");
    // Exactly one Cups, in Kitchen.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Cups'"),
                   {kitchen}),
             1);
    QVERIFY(childrenOf(QStringLiteral("Kitchen")).contains(QStringLiteral("Cups")));
}

void TestBuilderWiring::copyAndPasteCategoryIntoAnotherCatalogue()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    // Paste is off before anything has been copied.
    QVERIFY(!command("mnuEdit_Paste")->isEnabled());
    run("mnuEdit_Copy");
    // gClipOp names the kind of operation waiting, here a category copy.
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyCtg"));

    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    // With a category copied and a catalogue selected, the toolbar's Paste is on.
    QVERIFY(m_window->toolButton(QStringLiteral("Paste"))->isEnabled());
    run("mnuEdit_Paste");

    const int copy = count(QStringLiteral("SELECT Code FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Tools'"),
                           {kitchen});
    // A new category code, not the original.
    QVERIFY(copy > 0 && copy != tools);
    // Both items went into the copy, and the original still has both.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {copy}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {tools}), 2);
    // The tree follows: the copy stands under Kitchen, selected, its items listed.
    QCOMPARE(childrenOf(QStringLiteral("Kitchen")), (QStringList{QStringLiteral("Pans"), QStringLiteral("Tools")}));
    QCOMPARE(m_explorer->selectedTreeKey(), MakeKey(NodeKind::Category, copy));
    QCOMPARE(listTexts(), (QStringList{QStringLiteral("Spade"), QStringLiteral("Rake")}));

    // Into its own catalogue a copy is refused.
    selectTreeNode(MakeKey(NodeKind::Catalog, garden));
    run("mnuEdit_Paste");
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("You can't Copy and Paste Category in Same Catalogue"));
    QCOMPARE(childrenOf(QStringLiteral("Garden")), QStringList{QStringLiteral("Tools")});
}

void TestBuilderWiring::cutAndPasteItem()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, spade));
    // A cut through the pop-up only marks the entry: it is ghosted, and the database keeps it in
    // Tools until the paste.
    run("mnuPopCut");
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CutItm"));
    QVERIFY(m_explorer->isGhosted(MakeKey(NodeKind::Item, spade)));
    QVERIFY(!m_explorer->isGhosted(MakeKey(NodeKind::Item, rake)));
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {spade}), tools);

    selectTreeNode(MakeKey(NodeKind::Category, pans));
    run("mnuEdit_Paste");
    // The paste moves the same record, whose code is unchanged, into Pans.
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {spade}), pans);
    QCOMPARE(listTexts(), QStringList{QStringLiteral("Spade")});
    QVERIFY(!m_explorer->isGhosted(MakeKey(NodeKind::Item, spade))); // the refill drops the look
    QCOMPARE(m_state->clipboard.gClipOp, QStringLiteral("CopyItm")); // a second paste adds a copy
}

void TestBuilderWiring::deleteItemAfterYes()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, rake));
    // The delete question answered No leaves Rake in place.
    m_ui->answer(ui::Answer::No, QStringLiteral("Delete Item"));
    run("mnuEdit_Delete");
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ?"), {rake}), 1);

    m_ui->answer(ui::Answer::Yes, QStringLiteral("Are You Sure You Want to Delete Item?"));
    // The toolbar's Delete runs the same command, and this time the question is answered Yes.
    m_window->toolButton(QStringLiteral("Delete"))->trigger();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ?"), {rake}), 0);
    QCOMPARE(listTexts(), QStringList{QStringLiteral("Spade")});
    // After the delete the list stays the active control, with the remaining Spade selected.
    QCOMPARE(m_explorer->activeControl(), QStringLiteral("ListView1"));
    QCOMPARE(m_explorer->selectedListKey(), MakeKey(NodeKind::Item, spade));

    // The last catalogue gone: nothing is listed and the record commands go off.
    for (int catalogue : {garden, kitchen}) {
        selectTreeNode(MakeKey(NodeKind::Catalog, catalogue));
        m_ui->answer(ui::Answer::Yes, QStringLiteral("Delete Catalogue"));
        run("mnuEdit_Delete");
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 0);
    QCOMPARE(m_explorer->treeNodeCount(), 0);
    // With no tree nodes, the catalogue, category, export and image-info commands are off.
    QVERIFY(!command("mnuEdit_Catalog")->isEnabled());
    QVERIFY(!command("mnuEdit_Category")->isEnabled());
    QVERIFY(!command("mnuFileExport")->isEnabled());
    QVERIFY(!command("mnuView_ImageInfo")->isEnabled());
}

void TestBuilderWiring::dropListItemOnTreeCategory_data()
{
    QTest::addColumn<bool>("ctrl");
    // Without Ctrl the drop moves the item; with Ctrl it copies it.
    QTest::newRow("move") << false;
    QTest::newRow("copy with Ctrl") << true;
}

void TestBuilderWiring::dropListItemOnTreeCategory()
{
    QFETCH(bool, ctrl);
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    // The press on the entry records it as the drag source.
    QListView *list = m_explorer->list();
    const QRect entry = list->visualRect(list->model()->index(0, 0));
    // The press records the source entry. No real drag runs, and the drop handler is called
    // directly below.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, entry.center());
    QCOMPARE(m_explorer->dragItemKey(), MakeKey(NodeKind::Item, spade));

    // The target key and the Ctrl flag go straight to the drop handler, which returns the effect
    // it applied.
    const Qt::DropAction effect = m_explorer->Tree1_OLEDragDrop(MakeKey(NodeKind::Category, pans), ctrl);
    QCOMPARE(effect, ctrl ? Qt::CopyAction : Qt::MoveAction);
    // The drop forgets its source afterwards.
    QVERIFY(m_explorer->dragItemKey().isEmpty());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ? AND ItemName = 'Spade'"),
                   {pans}),
             1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ?"), {spade}), 1);
    // With Ctrl, Spade stays in Tools and a new Spade lands in Pans; without, Spade itself moves.
    // Either way Pans holds exactly one Spade.
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {spade}), ctrl ? tools : pans);
    // The target is selected and lists the dropped item.
    QCOMPARE(m_explorer->selectedTreeKey(), MakeKey(NodeKind::Category, pans));
    QCOMPARE(listTexts(), QStringList{QStringLiteral("Spade")});
    // A drop leaves gDragPaste false.
    QVERIFY(!m_state->clipboard.gDragPaste);
}

void TestBuilderWiring::dropItemOnCatalogueIsRefused()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    QListView *list = m_explorer->list();
    // Row 1 is Rake, since the list shows Spade then Rake.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QCOMPARE(m_explorer->dragItemKey(), MakeKey(NodeKind::Item, rake));
    // Dropping an item on a catalogue is refused with a message, and Rake stays in Tools.
    QCOMPARE(m_explorer->Tree1_OLEDragDrop(MakeKey(NodeKind::Catalog, kitchen), false), Qt::IgnoreAction);
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("Cannot Drop an Item on Catalogue"));
    QCOMPARE(count(QStringLiteral("SELECT CategoryCode FROM ItemMaster WHERE Code = ?"), {rake}), tools);

    // A release without a drag forgets the source: a later drop pastes nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QVERIFY(m_explorer->dragItemKey().isEmpty());
    m_explorer->Tree1_OLEDragDrop(MakeKey(NodeKind::Category, pans), false);
    // A drop with no source adds nothing to Pans.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {pans}), 0);
}

void TestBuilderWiring::dropTreeCategoryOnCatalogueWithCtrl()
{
    QTreeWidget *tree = m_explorer->tree();
    // Expanded, so category nodes have visible rectangles to press on.
    tree->expandAll();
    const auto nodeRect = [tree](const QString &text) {
        // Searches the whole tree for an exact text; value(0) gives null when nothing matches.
        return tree->visualItemRect(tree->findItems(text, Qt::MatchRecursive | Qt::MatchExactly).value(0));
    };
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, nodeRect(QStringLiteral("Tools")).center());
    QCOMPARE(m_explorer->dragNodeKey(), MakeKey(NodeKind::Category, tools));

    // The events the tree receives at the end of a drag, Ctrl held.
    QMimeData data;
    const QPointF at(nodeRect(QStringLiteral("Kitchen")).center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    // The enter must be accepted, or the view would not take the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ControlModifier, QEvent::Drop);
    QApplication::sendEvent(tree->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    // Ctrl held turns the offered move-or-copy into a copy.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);

    const int copy = count(QStringLiteral("SELECT Code FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Tools'"),
                           {kitchen});
    QVERIFY(copy > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {copy}), 2);
    // Garden still has Tools, so the category was copied, not moved.
    QCOMPARE(childrenOf(QStringLiteral("Garden")), QStringList{QStringLiteral("Tools")});
    QCOMPARE(m_explorer->selectedTreeKey(), MakeKey(NodeKind::Category, copy));
    // A drop's paste leaves nothing on the clipboard.
    QVERIFY(m_state->clipboard.gClipOp.isEmpty());
    // The drop also forgets the dragged node.
    QVERIFY(m_explorer->dragNodeKey().isEmpty());
}

void TestBuilderWiring::exportThenImportIntoProtectedCategory()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    // The export dialog proposes a file named after the category in the test folder. It is removed
    // first, so its existence afterwards proves the export wrote it.
    const QString file = m_dir.filePath(QStringLiteral("Tools.txt"));
    QFile::remove(file);
    test::whenModal(QStringLiteral("frmExport"), [file](QWidget *dialog) {
        // The dialog's path field shows that proposal.
        QCOMPARE(test::child<QLineEdit>(dialog, "lblExpPath")->text(), file);
        test::child<QPushButton>(dialog, "cmdExport")->click();
    });
    run("mnuFileExport");
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("Export Complete"));

    // Pans is protected: the import asks for its password first.
    QVERIFY(db().execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = ? WHERE Code = ?"),
                         {catalogue::HashPassword(QStringLiteral("secret")), pans}));
    // The change was made directly in the database, so the window's category recordset is
    // requeried to see Pans as protected.
    m_state->catalogue.rsCategory->requery();
    selectTreeNode(MakeKey(NodeKind::Category, pans));
    test::whenModal(QStringLiteral("frmImport"), [file](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "txtImportFile")->setText(file);
        // The password handler is queued before Import is clicked, because the import asks for the
        // password first.
        test::whenModal(QStringLiteral("frmPassword"), [](QWidget *password) {
            test::child<QLineEdit>(password, "txtPassword")->setText(QStringLiteral("secret"));
            test::child<QPushButton>(password, "cmdOK")->click();
        });
        test::child<QPushButton>(dialog, "cmdImport")->click();
        // Cancel closes the import dialog only if it is still open after the import.
        if (dialog->isVisible())
            test::child<QPushButton>(dialog, "cmdCancel")->click();
    });
    run("mnuFile_Import");
    // Both exported items, Spade and Rake, came back in.
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("Total 2 Items imported. "));
    QCOMPARE(listTexts(), (QStringList{QStringLiteral("Spade"), QStringLiteral("Rake")}));
    // The picture file of the imported Spade got its thumbnail.
    const auto thumb = db().scalar(QStringLiteral("SELECT Thumb FROM ItemMaster WHERE CategoryCode = ? AND ItemName = "
                                                  "'Spade'"),
                                   {pans});
    QVERIFY(thumb && !thumb->toByteArray().isEmpty());
    // The thumbnail made from the 320-pixel-wide picture is 256 pixels wide.
    QVERIFY(QImage::fromData(thumb->toByteArray()).width() == 256);
}

void TestBuilderWiring::slideShowOfTheSelectedCategorysCatalogue()
{
    // Without items in the selected category the show does not open.
    selectTreeNode(MakeKey(NodeKind::Category, pans));
    // The Slide button is on even for an empty category; the command itself reports that there is
    // nothing to show.
    QVERIFY(m_window->toolButton(QStringLiteral("Slide"))->isEnabled());
    const int before = int(m_ui->messages.size());
    run("mnuView_SlideShow");
    // Exactly one message, the empty-category one, is added.
    QCOMPARE(m_ui->messages.size(), before + 1);
    QCOMPARE(m_ui->messages.last().text, QStringLiteral("No Items in this Category..."));

    // Spade has a picture; Rake, without one, is passed over.
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    QString shown;
    QSize size;
    test::whenModal(QStringLiteral("frmSlideShow"), [&](QWidget *w) {
        auto *show = static_cast<frmSlideShow *>(w);
        shown = test::child<QLabel>(show, "lblFileTitle")->text();
        // The picture area is 320 by 200, the size of Spade's picture.
        size = show->pictureArea().size();
        test::child<QPushButton>(show, "cmdClose")->click();
    });
    m_window->toolButton(QStringLiteral("Slide"))->trigger();
    QCOMPARE(shown, QStringLiteral("Spade"));
    QCOMPARE(size, QSize(320, 200));
    // The show leaves the selected category code on Tools.
    QCOMPARE(m_state->selection.gCategoryCode, tools);
    // The show added no further message.
    QCOMPARE(m_ui->messages.size(), before + 1);
}


void TestBuilderWiring::itemCommandsAreOnWithTheirWindows()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, spade));
    for (const char *name : {"mnuEdit_Insert", "mnuEdit_Item", "mnuEdit_Find", "mnuPopEditItem", "mnuItemWizard"})
        QVERIFY2(command(name)->isEnabled(), name);
    for (const char *key : {"NItm", "EItm", "Find"})
        QVERIFY2(m_window->toolButton(QString::fromLatin1(key))->isEnabled(), key);
    // Find needs no selection at all.
    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    // On a catalogue node the item commands are off.
    QVERIFY(!command("mnuEdit_Item")->isEnabled());
    QVERIFY(!command("mnuEdit_Insert")->isEnabled());
    QVERIFY(command("mnuEdit_Find")->isEnabled());
}

void TestBuilderWiring::editItemWritesAndRenewsTheList_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("menu") << QStringLiteral("mnuEdit_Item");
    QTest::newRow("pop-up") << QStringLiteral("mnuPopEditItem");
    QTest::newRow("toolbar") << QStringLiteral("EItm");
    // The empty row opens the editor by double-clicking the list entry instead of through a
    // command.
    QTest::newRow("double-click") << QString();
}

void TestBuilderWiring::editItemWritesAndRenewsTheList()
{
    QFETCH(QString, how);
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, spade));
    // Cleared, so the check afterwards shows that opening the editor set it to Spade.
    m_state->selection.gItemCode = 0;
    test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *dialog) {
        auto *editor = static_cast<frmEditItem *>(dialog);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Item"));
        QCOMPARE(test::child<QLineEdit>(editor, "txtName")->text(), QStringLiteral("Spade"));
        QCOMPARE(test::child<QLineEdit>(editor, "txtPrice")->text(), QStringLiteral("12.5"));
        // lblSearch stays hidden here; the Find test shows it when the editor is opened from a
        // search.
        QVERIFY(!test::child<QLabel>(editor, "lblSearch")->isVisible());
        test::child<QLineEdit>(editor, "txtName")->setText(QStringLiteral("Border Spade"));
        test::child<QPushButton>(editor, "cmdOK")->click();
    });
    if (how.isEmpty()) {
        QListView *list = m_explorer->list();
        const QModelIndex entry = list->currentIndex();
        // Double-clicks the current entry, which selectListEntry set to Spade.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    } else if (how == QLatin1String("EItm")) {
        m_window->toolButton(how)->trigger();
    } else {
        run(how.toLatin1().constData());
    }
    QCOMPARE(m_state->selection.gItemCode, spade);
    // Saving renamed Spade and left a thumbnail on its record.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ? AND ItemName = 'Border Spade' "
                                  "AND Thumb IS NOT NULL"),
                   {spade}),
             1);
    // Rake's record is untouched.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ? AND ItemName = 'Rake'"), {rake}), 1);
    QVERIFY(listTexts().contains(QStringLiteral("Border Spade")));
}

void TestBuilderWiring::editImageStoresTheEditInTheItem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stored");
    // The menu row edits Spade's picture file on disk; the pop-up and toolbar rows edit a picture
    // stored in the database.
    QTest::newRow("menu, picture file") << QStringLiteral("mnuEdit_Image") << false;
    QTest::newRow("pop-up, stored picture") << QStringLiteral("mnuPopEditImage") << true;
    QTest::newRow("toolbar, stored picture") << QStringLiteral("EImg") << true;
}

void TestBuilderWiring::editImageStoresTheEditInTheItem()
{
    QFETCH(QString, how);
    QFETCH(bool, stored);
    if (stored) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPEG"));
        // imgoption 1 with the stored-picture marker as imagefile makes Spade carry its picture as
        // JPEG bytes in Image.
        QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ? WHERE Code = ?"),
                             {catalogue::kStoredPictureMarker, jpeg, spade}));
    }
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    selectListEntry(MakeKey(NodeKind::Item, spade));
    // For a stored picture the editor works on this temporary copy, not on a file of the item's
    // own.
    const QString copy = QDir(kv::test::need(AppPaths::tempFolder())).filePath(QStringLiteral("itmtempimage.jpg"));
    test::whenModal(QStringLiteral("frmViewer"), [&](QWidget *dialog) {
        auto *editor = static_cast<frmImageEditor *>(dialog);
        // The title shows the marker for a stored picture, or the file path otherwise.
        QCOMPARE(editor->windowTitle(), stored ? catalogue::kStoredPictureMarker : m_picture);
        QCOMPARE(editor->ImageName, stored ? copy : m_picture);
        editor->ButtonClick(QStringLiteral("Rotate90"));
        // The Yes is queued just before Save asks whether to save the changes.
        m_ui->answer(ui::Answer::Yes, QStringLiteral("save the changes"));
        editor->ButtonClick(QStringLiteral("Save"));
        // Closes the viewer once the turned picture has been saved.
        editor->reject();
    });
    if (how == QLatin1String("EImg"))
        m_window->toolButton(how)->trigger();
    else
        run(how.toLatin1().constData());

    // The item's picture and its thumbnail both show the turned picture.
    const auto pictureOf = [this](const char *field) {
        QImage picture;
        picture.loadFromData(db().scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?")
                                             .arg(QLatin1StringView(field)),
                                         {spade})
                                 .value_or(QVariant())
                                 .toByteArray());
        return picture;
    };
    const QImage thumbnail = pictureOf("Thumb");
    QVERIFY(!thumbnail.isNull());
    // Taller than wide, so the thumbnail was made from the turned picture.
    QVERIFY(thumbnail.height() > thumbnail.width());
    if (stored) {
        // The stored 320 by 200 picture is now 200 by 320, and its temporary copy is gone.
        QCOMPARE(pictureOf("Image").size(), QSize(200, 320));
        QVERIFY2(!QFile::exists(copy), "the stored picture's copy is removed");
    } else {
        // For the file form, the file on disk itself was turned.
        QCOMPARE(QImage(m_picture).size(), QSize(200, 320));
    }
}

void TestBuilderWiring::insertItemFromTheToolbar()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *dialog) {
        auto *editor = static_cast<frmEditItem *>(dialog);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Insert Item"));
        test::child<QLineEdit>(editor, "txtName")->setText(QStringLiteral("Hoe"));
        // The first OK leaves the editor open with its button renamed &Finish, and the second
        // closes it.
        test::child<QPushButton>(editor, "cmdOK")->click();
        QCOMPARE(test::child<QPushButton>(editor, "cmdOK")->text(), QStringLiteral("&Finish"));
        test::child<QPushButton>(editor, "cmdOK")->click();
    });
    m_window->toolButton(QStringLiteral("NItm"))->trigger();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ? AND ItemName = 'Hoe'"),
                   {tools}),
             1);
    QVERIFY(listTexts().contains(QStringLiteral("Hoe")));
}

void TestBuilderWiring::newCategoryContinuesToAddItems()
{
    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    test::whenModal(QStringLiteral("frmNewCategory"), [](QWidget *dialog) {
        test::child<QLineEdit>(dialog, "txtCategoryName")->setText(QStringLiteral("Knives"));
        auto *more = test::child<QCheckBox>(dialog, "chkContinue");
        QVERIFY(more->isEnabled());
        // Both enabled and ticked for a new category under a catalogue node.
        QVERIFY(more->isChecked());
        // Queued before Create, so it answers the editor that the ticked continue box opens.
        test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *editorDialog) {
            auto *editor = static_cast<frmEditItem *>(editorDialog);
            QCOMPARE(editor->windowTitle(), QStringLiteral("Insert Item"));
            test::child<QLineEdit>(editor, "txtName")->setText(QStringLiteral("Bread Knife"));
            test::child<QPushButton>(editor, "cmdOK")->click();
            // Two clicks, as in the toolbar insert test: OK, then Finish.
            test::child<QPushButton>(editor, "cmdOK")->click();
        });
        test::child<QPushButton>(dialog, "cmdCreate")->click();
    });
    run("mnuFile_NewCategory");
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster i JOIN CategoryMaster c ON c.Code = i.CategoryCode "
                                  "WHERE c.CategoryName = 'Knives' AND c.CatalogCode = ? AND i.ItemName = 'Bread Knife'"),
                   {kitchen}),
             1);
}

void TestBuilderWiring::itemWizardFromTheMenu()
{
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    test::whenModal(QStringLiteral("frmItemWizard"), [](QWidget *dialog) {
        auto *items = test::child<QComboBox>(dialog, "cmbSelectItem");
        auto *next = test::child<QPushButton>(dialog, "cmdNext");
        // Tools' two items, Spade and Rake.
        QCOMPARE(items->count(), 2);
        items->setCurrentIndex(items->findText(QStringLiteral("Rake")));
        next->click();
        test::child<QLineEdit>(dialog, "txtPrice")->setText(QStringLiteral("9.5"));
        // Next is clicked until it turns off, that is, until the last page, however many pages
        // there are.
        while (next->isEnabled())
            next->click();
        test::child<QPushButton>(dialog, "cmdFinish")->click();
    });
    run("mnuItemWizard");
    QCOMPARE(m_state->selection.gCategoryCode, tools);
    QCOMPARE(m_state->selection.gItemCode, rake);
    // The wizard stored the new price 9.5 on Rake and left the selection on Tools and Rake.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE Code = ? AND Price = 9.5"), {rake}), 1);
}

void TestBuilderWiring::categoryWizardContinuesWithItemWizard()
{
    selectTreeNode(MakeKey(NodeKind::Catalog, kitchen));
    int wizardCategory = 0;
    test::whenModal(QStringLiteral("frmCategoryWizard"), [&](QWidget *wizard) {
        // The box is ticked from the start.
        auto *more = test::child<QCheckBox>(wizard, "chkCont");
        QVERIFY(more->isEnabled());
        QVERIFY(more->isChecked());
        test::whenModal(QStringLiteral("frmWNewCategory"), [](QWidget *dialog) {
            test::child<QLineEdit>(dialog, "txtCategoryName")->setText(QStringLiteral("Bowls"));
            test::child<QPushButton>(dialog, "cmdCreate")->click();
        });
        test::child<QPushButton>(wizard, "cmdNewCategory")->click();
        auto *next = test::child<QPushButton>(wizard, "cmdNext");
        next->click();
        next->click();
        // Queued after the two Next clicks and before Finish, which with the box ticked goes on to
        // the item wizard.
        test::whenModal(QStringLiteral("frmItemWizard"), [&](QWidget *dialog) {
            // Read while the item wizard is open: the selected category is then the new one.
            wizardCategory = m_state->selection.gCategoryCode;
            // The new category has no items to choose from.
            QCOMPARE(test::child<QComboBox>(dialog, "cmbSelectItem")->count(), 0);
            test::child<QPushButton>(dialog, "cmdCancel")->click();
        });
        test::child<QPushButton>(wizard, "cmdFinish")->click();
    });
    run("mnuCategoryWizard");
    // The category the item wizard opened on is Bowls in Kitchen.
    QCOMPARE(wizardCategory,
             count(QStringLiteral("SELECT Code FROM CategoryMaster WHERE CatalogCode = ? AND CategoryName = 'Bowls'"),
                   {kitchen}));
    QVERIFY(wizardCategory > 0);
}

void TestBuilderWiring::findOpensTheMatchInTheEditor()
{
    test::whenModal(QStringLiteral("frmFindItem"), [](QWidget *dialog) {
        auto *find = static_cast<frmFindItem *>(dialog);
        // Searching for RAKE in capitals finds Rake.
        test::child<QLineEdit>(find, "txtFind")->setText(QStringLiteral("RAKE"));
        test::whenModal(QStringLiteral("frmEditItem"), [](QWidget *editorDialog) {
            auto *editor = static_cast<frmEditItem *>(editorDialog);
            QCOMPARE(test::child<QLineEdit>(editor, "txtName")->text(), QStringLiteral("Rake"));
            // The editor opened from Find shows where the match stands among the results, here 1
            // of 1.
            QCOMPARE(test::child<QLabel>(editor, "lblSearch")->text(), QStringLiteral("Item  1   of   1"));
            test::child<QPushButton>(editor, "cmdCancel")->click();
        });
        test::child<QPushButton>(find, "cmdSearch")->click();
    });
    // F3 pressed on the window starts the search; no menu item is triggered directly.
    QTest::keyClick(m_window.get(), Qt::Key_F3);
    QCOMPARE(m_state->selection.gItemCode, rake);
    // Kept hidden for the next Find, with its text.
    auto *find = m_window->findChild<frmFindItem *>(QStringLiteral("frmFindItem"));
    QVERIFY(find);
    QVERIFY(!find->isVisible());
    QCOMPARE(test::child<QLineEdit>(find, "txtFind")->text(), QStringLiteral("RAKE"));
}

void TestBuilderWiring::itemDiscountsFromTheSettingsMenu()
{
    test::whenModal(QStringLiteral("frmItemDiscounts"), [](QWidget *dialog) {
        auto *schemes = static_cast<frmItemDiscounts *>(dialog);
        test::whenModal(QStringLiteral("frmNewDiscount"), [](QWidget *name) {
            test::child<QLineEdit>(name, "txtName")->setText(QStringLiteral("Bulk"));
            test::child<QLineEdit>(name, "txtLabel")->setText(QStringLiteral("Buy more"));
            test::child<QPushButton>(name, "cmdCreate")->click();
        });
        // The handler for the name dialog is queued before New opens it.
        test::child<QPushButton>(schemes, "cmdNew")->click();
        test::child<QLineEdit>(schemes, "txtDiscount0")->setText(QStringLiteral("5"));
        test::child<QPushButton>(schemes, "cmdOK")->click();
    });
    run("mnuView_ItemDisc");
    // The new scheme Bulk stored a 5 in its first discount, with To0 set to '+'.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DiscountMaster WHERE DiscountName = 'Bulk' AND To0 = '+' "
                                  "AND Disc0 = 5")),
             1);
}

void TestBuilderWiring::presentationSettingsFromTheMenus()
{
    // Active Category Settings on the category selected in the tree: stored by
    // OK, and the explorer's list shows the new order at once.
    selectTreeNode(MakeKey(NodeKind::Category, tools));
    QCOMPARE(listTexts(), (QStringList{QStringLiteral("Spade"), QStringLiteral("Rake")}));
    test::whenModal(QStringLiteral("frmCategorySettings"), [](QWidget *w) {
        auto *settings = static_cast<frmCategorySettings *>(w);
        // The scope guard clicks OK on leaving the handler, even after a failed check, so the
        // modal dialog always closes.
        const auto close = qScopeGuard([settings] { test::child<QPushButton>(settings, "cmdOK")->click(); });
        QVERIFY(!settings->isDefault);
        QCOMPARE(settings->windowTitle(), QStringLiteral("Category Settings"));
        test::child<QComboBox>(settings, "cmbSortby")->setCurrentIndex(1); // Item Name
    });
    run("mnuEdit_CategorySettings");
    // OK stored sort order 1 on Tools.
    QCOMPARE(count(QStringLiteral("SELECT sortby FROM CategoryMaster WHERE Code = ?"), {tools}), 1);
    // The list now shows Rake before Spade.
    QCOMPARE(listTexts(), (QStringList{QStringLiteral("Rake"), QStringLiteral("Spade")}));

    // The toolbar button runs the same command.
    test::whenModal(QStringLiteral("frmCategorySettings"), [](QWidget *w) {
        // Cancel closes this opening without changing anything.
        const auto close = qScopeGuard([w] { test::child<QPushButton>(w, "cmdCancel")->click(); });
        QVERIFY(!static_cast<frmCategorySettings *>(w)->isDefault);
    });
    m_window->toolButton(QStringLiteral("ECtgSet"))->trigger();

    // Default Category Settings: the company defaults.
    test::whenModal(QStringLiteral("frmCategorySettings"), [](QWidget *w) {
        auto *settings = static_cast<frmCategorySettings *>(w);
        const auto close = qScopeGuard([settings] { test::child<QPushButton>(settings, "cmdCancel")->click(); });
        QVERIFY(settings->isDefault);
        QCOMPARE(settings->windowTitle(), QStringLiteral("Default Category Settings"));
    });
    run("mnuView_CategoryPref");

    // Kestovar Viewer Colors.
    test::whenModal(QStringLiteral("frmColorSettings"), [](QWidget *w) {
        // The dialog exposes cmdCancel as a member, so no lookup by name is needed.
        const auto close = qScopeGuard([w] { static_cast<frmColorSettings *>(w)->cmdCancel->click(); });
        QCOMPARE(w->windowTitle(), QStringLiteral("Kestovar Viewer's Color Settings"));
    });
    run("mnuView_ColorSettings");
    // None of the settings dialogs showed a message.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestBuilderWiring::catalogueOrderFormOfTheSelectedNode()
{
    // From a category node the command takes its catalogue, from the menu
    // and from the toolbar's ECatForm alike.
    QVERIFY(db().execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = 'Garden form' WHERE Code = ?"), {garden}));
    // Set to Kitchen before each pass, so the check afterwards shows that the command replaced it
    // with the selected node's catalogue.
    m_state->selection.gCatalogCode = kitchen;
    for (const bool fromToolbar : {false, true}) {
        selectTreeNode(MakeKey(NodeKind::Category, tools));
        QString shown;
        int code = 0;
        test::whenModal(QStringLiteral("frmCatalogOrderForm"), [&shown, &code, fromToolbar](QWidget *w) {
            auto *dialog = static_cast<frmCatalogOrderForm *>(w);
            shown = test::child<QLineEdit>(dialog, "txtTitle")->text();
            code = dialog->catalogCode();
            // Each pass writes a different rate, so the stored value shows which path's OK wrote
            // it.
            test::child<QLineEdit>(dialog, "txtOtherRate")->setText(fromToolbar ? QStringLiteral("2") : QStringLiteral("1"));
            test::child<QPushButton>(dialog, "cmdOK")->click();
        });
        if (fromToolbar)
            m_window->toolButton(QStringLiteral("ECatForm"))->trigger();
        else
            run("mnuEdit_CatalogOrderForm");
        QCOMPARE(shown, QStringLiteral("Garden form"));
        QCOMPARE(code, garden);
        QCOMPARE(m_state->selection.gCatalogCode, garden);
        // The window's catalogue recordset is left on Garden as well.
        QCOMPARE(m_state->catalogue.rsCatalog->value(QStringLiteral("Code")).toInt(), garden);
        QCOMPARE(count(QStringLiteral("SELECT OFotherrate FROM CatalogMaster WHERE Code = ?"), {garden}),
                 fromToolbar ? 2 : 1);
        // Reset for the next pass.
        m_state->selection.gCatalogCode = kitchen;
    }
    // Kitchen's rate is still 0: both writes went to Garden.
    QCOMPARE(count(QStringLiteral("SELECT OFotherrate FROM CatalogMaster WHERE Code = ?"), {kitchen}), 0);
}

// Creates the application and runs every private slot, with init and cleanup around each test
// function.
QTEST_MAIN(TestBuilderWiring)

#include "tst_builderwiring.moc"
