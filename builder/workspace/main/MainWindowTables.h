#pragma once

// The main window's fixed tables: its menu tree, pop-up menu and toolbar,
// and the image file filters. Data only, so tests
// and the window read the same texts.

#include <QString>
#include <QStringList>

#include <vector>

namespace kv::mainwindow {

struct MenuEntry {
    const char *name;     // object name; also the command name
    const char *caption;  // "-" for a separator
    const char *shortcut; // QKeySequence text, "" for none
    const char *parent;   // object name of the menu it belongs to; "" for the menu bar
    bool hidden = false;  // never shown, never reachable by its shortcut
    bool isMenu = false;  // a menu or submenu, not a command
};

struct PopupEntry {
    const char *name;
    const char *caption;
    const char *command; // the Edit command it runs; "" for a separator
};

struct ToolButton {
    const char *key;     // "" for a separator
    const char *toolTip;
    const char *tag;     // status-bar text while the pointer is over it
    const char *command; // the menu command it runs
};

const std::vector<MenuEntry> &menuEntries();
const std::vector<PopupEntry> &popupEntries();
const std::vector<ToolButton> &toolButtons();

QString openImageFilter();
QString saveImageFilter();

constexpr int kMainHelpTopic = 1000;

} // namespace kv::mainwindow
