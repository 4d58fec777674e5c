#pragma once

// The builder's main window: menus, pop-up menu, toolbar, status bar and the
// explorer. Its commands run through the command registry; which of them are
// enabled follows the explorer's selection and the registry.

#include "builder/state/BuilderState.h"
#include "builder/workspace/main/CommandRegistry.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class frmExplorer;

class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(kv::BuilderState &state);
    ~frmMain() override;

    // Opens the database, upgrades it when needed, sets the commands and
    // fills the explorer. False when the database could not be opened.
    bool MDIForm_Load();
    void MDIForm_Unload();

    // Menu and pop-up items by object name; toolbar buttons by key.
    QAction *menuItem(const QString &name) const { return m_menuItems.value(name); }
    QAction *toolButton(const QString &key) const { return m_toolButtons.value(key); }
    QMenu *popupMenu() const { return mnuPopUp; }
    frmExplorer *explorerWindow() const { return m_explorer; }
    kv::BuilderState &state() const { return m_state; }
    // The handlers behind the menu items, pop-up items and toolbar buttons.
    kv::CommandRegistry &commands() { return m_commands; }
    QString statusText() const;

    void showButtonTip(QAction *button);
    void applyCommandStates();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void registerOwnCommands();
    void tool_ButtonClick(QAction *button);
    void tool_MouseMove(const QPoint &pos);
    void StatusBar1_MouseMove();
    void updateClock();

    kv::BuilderState &m_state;
    kv::CommandRegistry m_commands;
    QHash<QString, QAction *> m_menuItems;
    QHash<QString, QAction *> m_toolButtons;
    QHash<QString, bool> m_hidden;
    QMenu *mnuPopUp = nullptr;
    QToolBar *tool = nullptr;
    QLabel *m_panels[6] = {};
    frmExplorer *m_explorer = nullptr;
    bool m_insertMode = true;
    bool m_capsLock = false;
    bool m_numLock = false;
    bool m_unloaded = false;
};
