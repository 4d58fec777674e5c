// The builder as a user sees it on the demo catalogue: the main window with
// the explorer on a category's items, the item editor on one item, the web
// wizard on a middle step and the build window, each opened the way the
// user opens it (the menu commands) and written as a screenshot.

#include "builder/distribution/frmBuild2MyComputer.h"
#include "builder/items/frmEditItem.h"
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"
#include "builder/website/frmHTMLWizard.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "builder/workspace/main/BuilderStartUp.h"
#include "builder/workspace/main/frmMain.h"
#include "catalogue-db/NodeKeys.h"
#include "catalogue-db/testsupport/DemoCatalogue.h"
#include "platform/AppPaths.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/Screenshots.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/WizardEngine.h"

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kv;

class TourBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As the program does: the toolbar's pictures from the icon theme.
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        QVERIFY(m_dir.isValid());
        m_ui = std::make_unique<test::ScriptedUi>();
        m_ui->setApplicationTitle(QStringLiteral("Kestovar Builder"));
        m_demo = test::makeDemoCatalogue(m_dir.path());
        QVERIFY(!m_demo.path.isEmpty());
        // The shipped icons, pictures and web templates beside the programs;
        // the demo catalogue as the builder's database.
        AppPaths::setProgramFolder(qEnvironmentVariable("KV_BIN_DIR"));
        AppPaths::setDataFolder(m_dir.path());
        m_state = std::make_unique<BuilderState>();
        mainwindow::PrepareBuilderState(m_state->catalogue, m_state->images);
        m_window = std::make_unique<frmMain>(*m_state);
        QVERIFY(m_window->MDIForm_Load());
        m_window->resize(1100, 720);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        selectToolsAndFirstItem();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        QVERIFY2(!m_ui->unanswered(), "a scripted answer was not asked for");
        QVERIFY2(m_ui->messages.isEmpty(), m_ui->messages.isEmpty() ? "" : qPrintable(m_ui->messages[0].text));
        m_ui.reset();
    }

    void mainWindowShowsTheCategorysItems()
    {
        frmExplorer *explorer = m_window->explorerWindow();
        QCOMPARE(explorer->listEntryCount(), int(m_demo.toolItems.size()));
        QCOMPARE(explorer->listEntryText(0), m_demo.toolItems[0].name);
        // Each entry shows the item's thumbnail, not the no-item picture.
        QListView *list = explorer->list();
        const QModelIndex first = list->model()->index(0, 0);
        const QIcon icon = first.data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!icon.isNull());
        test::shoot(m_window.get(), QStringLiteral("builder-main"), 400);
    }

    void itemEditorOnOneItem()
    {
        openAndLook<frmEditItem>(QStringLiteral("frmEditItem"), "mnuEdit_Item", [&](frmEditItem &editor) {
            QCOMPARE(test::child<QLineEdit>(&editor, "txtName")->text(), m_demo.toolItems[0].name);
            QVERIFY(test::child<PictureBox>(&editor, "imgItemImage")->hasPicture());
            test::shoot(&editor, QStringLiteral("builder-item-editor"), 400);
        });
    }

    void webWizardOnAMiddleStep()
    {
        openAndLook<frmHTMLWizard>(QStringLiteral("frmHTMLWizard"), "mnuFile_Build_HTML", [](frmHTMLWizard &wizard) {
            for (int i = 0; i < kWizardStep; ++i)
                test::child<QPushButton>(&wizard, "cmdNext")->click();
            QCOMPARE(wizard.engine()->step(), kWizardStep);
            test::shoot(&wizard, QStringLiteral("builder-web-wizard"), 200);
        });
    }

    void buildWindow()
    {
        openAndLook<frmBuild2MyComputer>(QStringLiteral("frmBuild2MyComputer"), "mnuFile_Build_Computer",
                                         [](frmBuild2MyComputer &build) {
                                             test::shoot(&build, QStringLiteral("builder-build"), 200);
                                         });
    }

private:
    // The step that shows the page colours and their preview.
    static constexpr int kWizardStep = 2;

    void run(const char *name)
    {
        QAction *action = m_window->menuItem(QString::fromLatin1(name));
        QVERIFY2(action && action->isEnabled(), name);
        action->trigger();
    }
    // Opens a window with a menu command, as the user does; `look` checks
    // and photographs it while it is up, and it is closed after.
    template <typename Window>
    void openAndLook(const QString &windowName, const char *command, const std::function<void(Window &)> &look)
    {
        bool shown = false;
        test::whenModal(windowName, [&](QWidget *dialog) {
            shown = true;
            const auto close = qScopeGuard([dialog] { static_cast<QDialog *>(dialog)->reject(); });
            auto *window = qobject_cast<Window *>(dialog);
            QVERIFY(window);
            look(*window);
        });
        run(command);
        QVERIFY(shown);
    }
    // What the user's clicks do: the category in the tree, then its first
    // item in the list.
    void selectToolsAndFirstItem()
    {
        frmExplorer *explorer = m_window->explorerWindow();
        QVERIFY(explorer->SelectTreeNode(MakeKey(NodeKind::Category, m_demo.tools)));
        explorer->Tree1_Click();
        QListView *list = explorer->list();
        QVERIFY(explorer->listEntryCount() > 0);
        list->setCurrentIndex(list->model()->index(0, 0));
        explorer->focusList();
        GetCodeFromKey(m_state->explorerLink, m_state->clipboard, explorer->listEntryKey(0), true);
    }

    QTemporaryDir m_dir;
    test::DemoCatalogue m_demo;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<frmMain> m_window;
};

QTEST_MAIN(TourBuilder)
#include "tour_builder.moc"
