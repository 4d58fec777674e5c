#pragma once

// Which of the main window's commands the explorer's selection enables. The
// commands fall into five groups (catalogue, category, item, cut and copy,
// paste); every other command is always enabled. The pure functions compute
// the states; the builder's state keeps the current ones (CurrentCommands)
// and passes every change to its listener (the main window).

#include <QString>

#include <functional>

namespace kv {

struct ExplorerLink;
struct InternalClipboard;

enum class CommandGroup { Always, Catalog, Category, Item, CutCopy, Paste };

struct CommandStates {
    bool catalog = false;
    bool category = false;
    bool item = false;
    bool cutCopy = false;
    bool paste = false;

    bool isOn(CommandGroup group) const;
    bool operator==(const CommandStates &) const = default;
};

namespace commands {

// Each sets its own group to `enabled`; the catalogue one turns cut and copy
// off, the other two set cut and copy to `enabled`. Paste follows the clipboard.
CommandStates setCat(CommandStates states, bool enabled, bool clipboardFull);
CommandStates setCtg(CommandStates states, bool enabled, bool clipboardFull);
CommandStates setItm(CommandStates states, bool enabled, bool clipboardFull);
// The states after the user selected the record named by `key`.
CommandStates forKey(CommandStates states, const QString &key, bool clipboardFull);

// The group of a menu item, pop-up item (object names) or toolbar button (its key).
CommandGroup groupOf(const QString &name);
// Whether a command is enabled: it needs a handler, and its group must be on.
bool isEnabled(const CommandStates &states, const QString &name, bool hasHandler);

} // namespace commands

// The builder's current states, started all off, and who hears of a change.
// The explorer link owns one (ExplorerLink::commandStates).
class CurrentCommands
{
public:
    using Listener = std::function<void(const CommandStates &)>;

    const CommandStates &states() const { return m_states; }
    // Called after every change; the main window applies the states to its controls.
    void setListener(Listener listener) { m_listener = std::move(listener); }
    void apply(const CommandStates &states);

private:
    CommandStates m_states;
    Listener m_listener;
};

// As above, on the link's command states, with paste following `clipboard`.
void SetCatCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled);
void SetCtgCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled);
void SetItmCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled);
// The code of an explorer key; with setCommands it first sets the link's
// command states for the key's kind (paste following `clipboard`).
int GetCodeFromKey(const ExplorerLink &link, const InternalClipboard &clipboard, const QString &key, bool setCommands);

} // namespace kv
