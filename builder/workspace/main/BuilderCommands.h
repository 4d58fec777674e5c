#pragma once

// The main window's command handlers whose windows exist: catalogues and
// categories, the clipboard and deletion, the scanner and picture
// information, the slide show, the viewer, database maintenance, item
// transfer and the web catalogue wizard. Each handler reads the explorer's selection, lets the command
// logic pick the target, and shows the window. Commands of windows still to
// come get no handler here and so stay disabled.

#include <QStringList>

class frmMain;
struct ExplorerDrops;

namespace kv {
class CommandRegistry;
struct BuilderState;
}

namespace kv::mainwindow {

// The commands registered by RegisterBuilderCommands.
const QStringList &builderCommandNames();

// The clipboard's drop rules as the explorer window carries out its drops.
ExplorerDrops ClipboardDrops(BuilderState &s);

// Plugs the handlers into `registry`; they act on `window`.
void RegisterBuilderCommands(CommandRegistry &registry, frmMain *window);
void UnregisterBuilderCommands(CommandRegistry &registry);

} // namespace kv::mainwindow
