/*
 * Builds the main window from the fixed tables: menu entries become actions named after their
 * commands, pop-up entries run Edit commands, and toolbar buttons carry a key, a status-bar tag
 * and a command name as properties. Every trigger goes through the command registry by name.
 * applyCommandStates enables each action from the explorer's command states and from whether the
 * registry has a handler, and it runs again whenever either changes. The status bar shows button
 * tags on hover, a clock, and lock-key panels fed by an application-wide event filter.
 * MDIForm_Load must follow construction to open the database and create the explorer;
 * MDIForm_Unload closes the database once.
 */
#include "builder/workspace/main/frmMain.h"

#include "builder/workspace/main/BuilderCommands.h"
#include "builder/state/BuilderState.h"
#include "builder/workspace/main/CommandRegistry.h"
#include "builder/state/CommandStates.h"
#include "builder/workspace/main/MainWindowTables.h"
#include "catalogue-db/Upgrade.h"
#include "builder/workspace/main/frmAbout.h"
#include "builder/workspace/explorer/frmExplorer.h"
#include "platform/ui/UserInterface.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/WidgetHelpers.h"

#include "platform/AppPaths.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// Dynamic property names stored on actions. kCommandProperty holds the registry name an action
// runs and is read back by applyCommandStates.
constexpr char kKeyProperty[] = "Key";
constexpr char kTagProperty[] = "Tag";
constexpr char kCommandProperty[] = "kvCommand";

// The commands the window registers itself in registerOwnCommands. The destructor resets exactly
// these names, and the builder's commands are removed separately.
const char *const kOwnCommands[] = {"mnuFile_Exit", "mnuHelp_KVO", "mnuHelp_About"};

// The style greys a disabled picture by its brightness, which leaves dark
// line pictures (most desktop themes draw their toolbar pictures so) looking
// just as they do enabled. A disabled button gets a faded, colourless copy
// instead, so a command that cannot run looks it on the toolbar as in the menu.
QIcon withFadedDisabledLook(const QIcon &icon)
{
    // A null icon is returned unchanged, so a button without a picture stays without one.
    if (icon.isNull())
        return icon;
    QIcon result;
    // Renders the icon at each common toolbar size. A size the icon cannot give is skipped, so the
    // result holds only the sizes that rendered.
    for (int side : {16, 22, 24, 32, 48}) {
        const QPixmap normal = icon.pixmap(QSize(side, side));
        if (normal.isNull())
            continue;
        QImage faded = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < faded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x) {
                // Brightness is halved and lifted into 96..223: black (0) becomes 96 and white
                // (255) becomes 96 + 127 = 223, so dark lines turn mid-grey. Alpha drops to 35%,
                // so 255 becomes 89.
                const int grey = 96 + qGray(line[x]) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 35 / 100);
            }
        }
        // The unchanged pixmap goes in as Normal beside the faded Disabled one, so the enabled
        // look stays exactly as the theme drew it.
        result.addPixmap(normal, QIcon::Normal);
        result.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    }
    return result;
}

QIcon toolIcon(const QString &key)
{
    // Each key names a theme icon and a style picture that stands in when the theme has no icon of
    // that name.
    static const QHash<QString, QPair<const char *, QStyle::StandardPixmap>> icons = {
        {QStringLiteral("NCat"), {"document-new", QStyle::SP_FileDialogNewFolder}},
        {QStringLiteral("NCtg"), {"folder-new", QStyle::SP_DirIcon}},
        {QStringLiteral("NItm"), {"list-add", QStyle::SP_FileIcon}},
        {QStringLiteral("Cut"), {"edit-cut", QStyle::SP_DialogDiscardButton}},
        {QStringLiteral("Copy"), {"edit-copy", QStyle::SP_FileLinkIcon}},
        {QStringLiteral("Paste"), {"edit-paste", QStyle::SP_DialogApplyButton}},
        {QStringLiteral("Delete"), {"edit-delete", QStyle::SP_TrashIcon}},
        {QStringLiteral("ECat"), {"document-properties", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("ECatForm"), {"x-office-document", QStyle::SP_FileDialogListView}},
        {QStringLiteral("ECtg"), {"folder-open", QStyle::SP_DirOpenIcon}},
        {QStringLiteral("ECtgSet"), {"preferences-system", QStyle::SP_FileDialogInfoView}},
        {QStringLiteral("EItm"), {"document-edit", QStyle::SP_FileIcon}},
        {QStringLiteral("EImg"), {"image-x-generic", QStyle::SP_DesktopIcon}},
        {QStringLiteral("AImg"), {"scanner", QStyle::SP_DriveFDIcon}},
        {QStringLiteral("CatDis"), {"media-optical", QStyle::SP_DriveCDIcon}},
        {QStringLiteral("HTML"), {"text-html", QStyle::SP_DriveNetIcon}},
        {QStringLiteral("Slide"), {"media-playback-start", QStyle::SP_MediaPlay}},
        {QStringLiteral("Viewer"), {"system-run", QStyle::SP_ComputerIcon}},
        {QStringLiteral("Find"), {"edit-find", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("Help"), {"help-contents", QStyle::SP_MessageBoxQuestion}},
    };
    // An unknown key gives a default pair with a null name pointer, so the button gets an empty
    // icon.
    const auto entry = icons.value(key);
    if (!entry.first)
        return {};
    return withFadedDisabledLook(
        QIcon::fromTheme(QString::fromLatin1(entry.first), QApplication::style()->standardIcon(entry.second)));
}

} // namespace

frmMain::frmMain(kv::BuilderState &state) : m_state(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kestovar Builder"));
    setWindowIcon(QIcon(kv::AppPaths::resourcePath(QStringLiteral("KestovarBuilder.png"))));
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // The window's own commands and the builder commands are both registered before the first
    // applyCommandStates below, so registry.has is true for them from the start.
    registerOwnCommands();
    kv::mainwindow::RegisterBuilderCommands(m_commands, this);
    // Both callbacks rerun the enabling pass. A registry change alters has(), and a change of the
    // explorer's selection alters the states.
    m_commands.setChangedCallback([this] { applyCommandStates(); });
    m_state.explorerLink.commandStates.setListener([this](const kv::CommandStates &) { applyCommandStates(); });
    applyCommandStates();
}

frmMain::~frmMain()
{
    // The listeners are cleared first, so resetting commands below cannot call back into a window
    // that is being destroyed.
    m_state.explorerLink.commandStates.setListener({});
    m_commands.setChangedCallback({});
    // Each own command name is given an empty handler, matching the three names set in
    // registerOwnCommands.
    for (const char *name : kOwnCommands)
        m_commands.set(QString::fromLatin1(name), {});
    kv::mainwindow::UnregisterBuilderCommands(m_commands);
    // Removes the application-wide filter installed by buildStatusBar.
    qApp->removeEventFilter(this);
    // MDIForm_Unload is guarded by m_unloaded, so after closeEvent has already run it, this call
    // does nothing.
    MDIForm_Unload();
}

void frmMain::registerOwnCommands()
{
    auto &registry = m_commands;
    // close() leads to closeEvent, which unloads the database and quits the application.
    registry.set(QStringLiteral("mnuFile_Exit"), [this] { close(); });
    registry.set(QStringLiteral("mnuHelp_KVO"), [] { kv::ShowHelpTopic(kv::mainwindow::kMainHelpTopic); });
    registry.set(QStringLiteral("mnuHelp_About"), [this] {
        // The About box lives on the stack and is modal. It is destroyed when exec returns.
        frmAbout about(this);
        about.exec();
    });
}

void frmMain::buildMenus()
{
    // Menus made so far, by object name. A menu must come before its entries in the table, because
    // an unknown or empty parent name finds no menu; for a menu entry that means the menu bar.
    QHash<QString, QMenu *> menus;
    for (const auto &entry : kv::mainwindow::menuEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        QMenu *parent = menus.value(QString::fromLatin1(entry.parent));
        if (entry.isMenu) {
            QMenu *menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(name);
            // The menu's own action takes the same object name as the menu.
            menu->menuAction()->setObjectName(name);
            menus.insert(name, menu);
            continue;
        }
        if (caption == QLatin1String("-")) {
            parent->addSeparator()->setObjectName(name);
            continue;
        }
        auto *action = new QAction(caption, parent);
        action->setObjectName(name);
        // For menu items the command name is the object name itself.
        action->setProperty(kCommandProperty, name);
        // A hidden entry keeps its shortcut text only as a property. No key sequence is set, so
        // its shortcut cannot fire.
        if (entry.hidden) {
            // Never shown, and without its shortcut nothing can reach it.
            action->setVisible(false);
            action->setProperty("kvShortcutText", QString::fromLatin1(entry.shortcut));
        } else if (*entry.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        }
        parent->addAction(action);
        m_hidden.insert(name, entry.hidden);
        // The name is captured by value and looked up in the registry when the item is triggered,
        // so a handler registered after buildMenus still runs.
        connect(action, &QAction::triggered, this, [this, name] { m_commands.run(name); });
        // Menu and pop-up items share this hash by object name. A repeated name would replace the
        // earlier action here and in applyCommandStates.
        m_menuItems.insert(name, action);
    }

    // The explorer's context menu; never on the menu bar.
    mnuPopUp = new QMenu(QStringLiteral("Popup"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    for (const auto &entry : kv::mainwindow::popupEntries()) {
        const QString name = QString::fromLatin1(entry.name);
        // A separator is recognised by its caption alone; its command field is not read.
        if (QString::fromLatin1(entry.caption) == QLatin1String("-")) {
            mnuPopUp->addSeparator()->setObjectName(name);
            continue;
        }
        const QString command = QString::fromLatin1(entry.command);
        auto *action = mnuPopUp->addAction(QString::fromLatin1(entry.caption));
        action->setObjectName(name);
        // Unlike a menu item, a pop-up item's command differs from its object name.
        // applyCommandStates therefore looks up its state by the pop-up name and its handler by
        // the Edit command.
        action->setProperty(kCommandProperty, command);
        connect(action, &QAction::triggered, this, [this, command] { m_commands.run(command); });
        m_menuItems.insert(name, action);
    }
}

void frmMain::buildToolbar()
{
    tool = addToolBar(QStringLiteral("tool"));
    tool->setObjectName(QStringLiteral("tool"));
    tool->setMovable(false);
    // 24 is one of the sizes withFadedDisabledLook renders, so the faded look is used at this size
    // without scaling.
    tool->setIconSize(QSize(24, 24));
    for (const auto &button : kv::mainwindow::toolButtons()) {
        const QString key = QString::fromLatin1(button.key);
        if (key.isEmpty()) {
            QAction *separator = tool->addSeparator();
            // A separator gets an empty tag, so hovering over one clears the status text.
            separator->setProperty(kTagProperty, QString());
            continue;
        }
        // The tag doubles as the action's text as well as the status-bar tip.
        auto *action = tool->addAction(toolIcon(key), QString::fromLatin1(button.tag));
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(button.toolTip));
        action->setProperty(kKeyProperty, key);
        action->setProperty(kTagProperty, QString::fromLatin1(button.tag));
        action->setProperty(kCommandProperty, QString::fromLatin1(button.command));
        m_toolButtons.insert(key, action);
    }
    // Clicks reach tool_ButtonClick, which maps the button's key back to its command. A separator
    // has no Key property, so its empty key matches no entry.
    connect(tool, &QToolBar::actionTriggered, this, &frmMain::tool_ButtonClick);

    tool->setMouseTracking(true);
    tool->installEventFilter(this);
    // The buttons' widgets exist only once the actions have been added, so this loop runs last.
    // Each child gets the filter so that moving inside a button reaches tool_MouseMove.
    for (QWidget *child : tool->findChildren<QWidget *>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    // Panel 0 is the stretching message panel, 1 to 3 are the Insert, Caps and Num indicators, and
    // 4 and 5 are time and date.
    const char *const names[6] = {"Panel1", "PanelInsert", "PanelCaps", "PanelNum", "PanelTime", "PanelDate"};
    for (int i = 0; i < 6; ++i) {
        auto *panel = kv::PlainLabel();
        panel->setObjectName(QString::fromLatin1(names[i]));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMouseTracking(true);
        panel->installEventFilter(this);
        m_panels[i] = panel;
        if (i == 0) {
            bar->addWidget(panel, 1);
        } else {
            panel->setAlignment(Qt::AlignCenter);
            // The time and date panels (4 and 5) get 80 pixels and the lock panels 44.
            panel->setMinimumWidth(i >= 4 ? 80 : 44);
            bar->addPermanentWidget(panel);
        }
    }
    m_panels[1]->setText(QStringLiteral("INS"));
    m_panels[2]->setText(QStringLiteral("CAPS"));
    m_panels[3]->setText(QStringLiteral("NUM"));
    // Linux gives no reliable query for the lock keys; the panels follow
    // the key presses seen while the builder runs.
    qApp->installEventFilter(this);
    updateClock();
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &frmMain::updateClock);
    // The one-second tick refreshes the time and date and greys or ungreys the lock panels.
    clock->start(1000);
}

void frmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Time and date use the default locale's short formats.
    m_panels[4]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    m_panels[5]->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    // A lock panel keeps its text and is greyed when its mode is off.
    m_panels[1]->setEnabled(m_insertMode);
    m_panels[2]->setEnabled(m_capsLock);
    m_panels[3]->setEnabled(m_numLock);
}

QString frmMain::statusText() const
{
    return m_panels[0]->text();
}

void frmMain::showButtonTip(QAction *button)
{
    // A null action, with the pointer over empty toolbar space, clears the message panel.
    kv::SetPlainText(m_panels[0], button ? button->property(kTagProperty).toString() : QString());
}

void frmMain::tool_MouseMove(const QPoint &pos)
{
    // actionAt takes toolbar coordinates; eventFilter has already mapped the global pointer
    // position into them.
    showButtonTip(tool->actionAt(pos));
}

void frmMain::StatusBar1_MouseMove()
{
    m_panels[0]->clear();
}

void frmMain::tool_ButtonClick(QAction *button)
{
    const QString key = button->property(kKeyProperty).toString();
    for (const auto &entry : kv::mainwindow::toolButtons()) {
        // The table is searched again by key rather than reading the action's command property.
        // Both come from the same entry, and the first match runs.
        if (*entry.key && key == QLatin1String(entry.key)) {
            m_commands.run(QString::fromLatin1(entry.command));
            return;
        }
    }
}

void frmMain::applyCommandStates()
{
    const auto &states = m_state.explorerLink.commandStates.states();
    const auto &registry = m_commands;
    for (auto it = m_menuItems.cbegin(); it != m_menuItems.cend(); ++it) {
        const QString command = it.value()->property(kCommandProperty).toString();
        // The state lookup uses the item's object name, and the handler check uses its command
        // name; the two differ only for pop-up items.
        it.value()->setEnabled(kv::commands::isEnabled(states, it.key(), registry.has(command)));
    }
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it) {
        const QString command = it.value()->property(kCommandProperty).toString();
        // Toolbar buttons are looked up in the states by their key, for example "HTML", and in the
        // registry by their menu command.
        it.value()->setEnabled(kv::commands::isEnabled(states, it.key(), registry.has(command)));
    }
}

bool frmMain::MDIForm_Load()
{
    auto &s = m_state;
    auto &ui = kv::ui::current();
    setWindowTitle(QStringLiteral("Kestovar Builder"));
    kv::SetHelpContext(this, kv::mainwindow::kMainHelpTopic);
    s.images.gOpenImageFilter = kv::mainwindow::openImageFilter();
    s.images.gSaveImageFilter = kv::mainwindow::saveImageFilter();
    // Thumbnails are 64 by 64.
    s.images.gThumbWidth = 64;
    s.images.gThumbHeight = 64;
    // The clipboard starts empty, with no operation and code 0, which is why Paste starts off.
    s.clipboard.gClipOp.clear();
    s.clipboard.gClipCode = 0;

    // When the open fails nothing else is set up, and the false return makes the caller exit.
    if (!kv::OpenMainDatabase(s.catalogue, false))
        return false;
    // A file whose state cannot be read is said so and used as it is.
    const kv::Result<bool> needsUpgrade = kv::catalogue::DatabaseNeedsUpgrade(*s.catalogue.gDB);
    // A failed check is shown and the upgrade is skipped; the database stays open and in use.
    if (!needsUpgrade)
        ui.message(QStringLiteral("Error:") + needsUpgrade.error().description, kv::ui::Icon::Critical);
    else if (needsUpgrade.value()) {
        const kv::Result<void> result = kv::UpgradeDatabase(s.catalogue);
        // The upgrade reopens the database. A null handle afterwards means the reopen failed, and
        // loading stops.
        if (!s.catalogue.gDB)
            return false; // reopening failed; the opening has told the user
        // An upgrade error with the database still open is reported, and loading goes on.
        if (!result)
            ui.message(QStringLiteral("The database could not be upgraded. It is used as it was; "
                                      "some labels of the order form may be missing."),
                       kv::ui::Icon::Critical);
    }

    // The catalogue, category and item command groups are each set with false before the explorer
    // exists.
    kv::SetCatCommands(s.explorerLink, s.clipboard, false);
    kv::SetCtgCommands(s.explorerLink, s.clipboard, false);
    kv::SetItmCommands(s.explorerLink, s.clipboard, false);

    // The explorer is made only here, so explorerWindow() returns null until a load succeeds.
    m_explorer = new frmExplorer(m_state);
    m_explorer->setPopupMenu(mnuPopUp);
    // Editing an item from the explorer runs the same registry command as the Edit menu item, so
    // both ways behave alike.
    m_explorer->setEditItemCommand([this] { m_commands.run(QStringLiteral("mnuEdit_Item")); });
    m_explorer->setDrops(kv::mainwindow::ClipboardDrops(m_state));
    setCentralWidget(m_explorer);
    // A tree click is raised from code, so the explorer handles its current node before commands
    // are applied again.
    m_explorer->Tree1_Click();
    applyCommandStates();
    return true;
}

void frmMain::MDIForm_Unload()
{
    // The guard lets both closeEvent and the destructor call this while the database is closed
    // once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The explorer link is cleared only if an explorer was made.
    if (m_explorer)
        m_state.explorerLink.explorer = nullptr;
    kv::CloseMainDatabase(m_state.catalogue);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    MDIForm_Unload();
    event->accept();
    // Closing the main window also ends the application's event loop.
    QCoreApplication::quit();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Counted once, at the first widget that receives it.
        const bool first = watched == QApplication::focusWidget() || (!QApplication::focusWidget() && watched == this);
        // Auto-repeats are ignored, so holding a key toggles it once.
        if (!key->isAutoRepeat() && first) {
            if (key->key() == Qt::Key_Insert)
                m_insertMode = !m_insertMode;
            else if (key->key() == Qt::Key_CapsLock)
                m_capsLock = !m_capsLock;
            else if (key->key() == Qt::Key_NumLock)
                m_numLock = !m_numLock;
        }
        // Returning false lets every key press go on to its widget.
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::Enter)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // An Enter event carries no position, so the current cursor position is used in its place.
    if (widget == tool || widget->parentWidget() == tool) {
        const QPoint global = type == QEvent::MouseMove ? static_cast<QMouseEvent *>(event)->globalPosition().toPoint()
                                                        : QCursor::pos();
        tool_MouseMove(tool->mapFromGlobal(global));
    } else if (widget == statusBar() || widget->parentWidget() == statusBar()) {
        // Moving over the status bar or its panels clears the message.
        StatusBar1_MouseMove();
    }
    // Mouse events are observed only and never consumed.
    return false;
}
