#pragma once

// The handlers behind the main window's commands, one per command name: the
// object name of its menu item ("mnuFile_NewCatalog", "mnuEdit_Cut", ...).
// The main window owns the registry and hands it to whoever registers
// commands; a window plugs its command in with one line:
//     registry.set(QStringLiteral("mnuEdit_Catalog"), [] { ... });
// A command without a handler stays disabled whatever is selected; the
// pop-up items and toolbar buttons run the menu command they stand for.

#include <QString>

#include <functional>
#include <map>

namespace kv {

class CommandRegistry
{
public:
    using Handler = std::function<void()>;

    // An empty handler removes the command's handler.
    void set(const QString &name, Handler handler);
    bool has(const QString &name) const;
    // Runs the handler; false when there is none.
    bool run(const QString &name) const;
    // Called after every change, so the main window can update its controls.
    void setChangedCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    void clear();

private:
    std::map<QString, Handler> m_handlers;
    std::function<void()> m_changed;
};

} // namespace kv
