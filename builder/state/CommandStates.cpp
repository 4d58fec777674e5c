/*
 * Turns the explorer's selection into on/off states for five command groups and decides from a
 * command's name whether it is enabled. setCat, setCtg and setItm each return a changed copy of
 * the states, and forKey chains all three according to the kind of the selected key. The
 * Set*Commands functions and GetCodeFromKey read the link's current states, derive new ones and
 * hand them to CurrentCommands::apply, which tells the listener. Paste is on exactly when the
 * internal clipboard's gClipOp is non-empty.
 */
#include "builder/state/CommandStates.h"

#include "builder/state/ExplorerLink.h"
#include "builder/state/InternalClipboard.h"

#include <QHash>

namespace kv {

bool CommandStates::isOn(CommandGroup group) const
{
    switch (group) {
    case CommandGroup::Always:
        return true;
    case CommandGroup::Catalog:
        return catalog;
    case CommandGroup::Category:
        return category;
    case CommandGroup::Item:
        return item;
    case CommandGroup::CutCopy:
        return cutCopy;
    case CommandGroup::Paste:
        return paste;
    }
    // Reached only by a value outside the six enumerators, which is then treated like Always.
    return true;
}

namespace commands {

CommandStates setCat(CommandStates states, bool enabled, bool clipboardFull)
{
    states.catalog = enabled;
    states.cutCopy = false;
    states.paste = clipboardFull;
    return states;
}

CommandStates setCtg(CommandStates states, bool enabled, bool clipboardFull)
{
    states.category = enabled;
    states.cutCopy = enabled;
    states.paste = clipboardFull;
    return states;
}

CommandStates setItm(CommandStates states, bool enabled, bool clipboardFull)
{
    states.item = enabled;
    states.cutCopy = enabled;
    states.paste = clipboardFull;
    return states;
}

CommandStates forKey(CommandStates s, const QString &key, bool clip)
{
    NodeKind kind;
    // A key of no known kind turns all three groups off; setItm runs last, so cut and copy end
    // off.
    if (!KindOfKey(key, &kind))
        return setItm(setCtg(setCat(s, false, clip), false, clip), false, clip);
    // The order matters: all three set cut and copy, and the last one wins.
    switch (kind) {
    case NodeKind::Catalog:
        // Catalogue key: catalog on, category and item off; setCat runs last, so cut and copy are
        // off.
        return setCat(setItm(setCtg(s, false, clip), false, clip), true, clip);
    case NodeKind::Category:
        // Category key: catalog and category on, item off; setCtg runs last, so cut and copy are
        // on.
        return setCtg(setItm(setCat(s, true, clip), false, clip), true, clip);
    case NodeKind::Item:
        // Item key: all three on; setCat turns cut and copy off, then setItm turns them back on.
        return setItm(setCat(setCtg(s, true, clip), true, clip), true, clip);
    }
    // Reached only for a kind outside the enum; the states come back unchanged, paste included.
    return s;
}

CommandGroup groupOf(const QString &name)
{
    // Built once, on the first call, from menu and pop-up object names and toolbar button keys.
    static const QHash<QString, CommandGroup> groups = [] {
        QHash<QString, CommandGroup> g;
        const auto add = [&g](CommandGroup group, std::initializer_list<const char *> names) {
            for (const char *n : names)
                g.insert(QString::fromLatin1(n), group);
        };
        // The web wizard's menu command stays on without a catalogue: the
        // wizard itself then says there is none.
        add(CommandGroup::Catalog, {"mnuEdit_Catalog", "mnuEdit_CatalogOrderForm", "mnuFile_Build_CDROM",
                                    "mnuFile_Build_Computer", "mnuFile_Build_Diskette", "mnuFile_Build_HTML",
                                    "mnuCategoryWizard", "mnuPopEditCatalog", "ECat",
                                    "ECatForm"});
        add(CommandGroup::Category, {"mnuFile_Import", "mnuFileExport", "mnuEdit_Category",
                                     "mnuEdit_CategorySettings", "mnuView_SlideShow", "mnuItemWizard",
                                     "mnuEdit_Insert", "mnuPopEditCategory", "ECtg", "ECtgSet", "Slide", "NItm"});
        add(CommandGroup::Item, {"mnuEdit_Item", "mnuEdit_Image", "mnuView_ImageInfo", "mnuPopEditItem",
                                 "mnuPopEditImage", "EItm", "EImg"});
        add(CommandGroup::CutCopy, {"mnuEdit_Cut", "mnuEdit_Copy", "mnuPopCut", "mnuPopCopy", "Cut", "Copy"});
        add(CommandGroup::Paste, {"mnuEdit_Paste", "mnuPopPaste", "Paste"});
        return g;
    }();
    // Any name not listed falls into Always, so such a command depends only on having a handler.
    return groups.value(name, CommandGroup::Always);
}

bool isEnabled(const CommandStates &states, const QString &name, bool hasHandler)
{
    // For example, "mnuEdit_Paste" with an empty clipboard is in the Paste group with paste off,
    // so it is disabled even though it has a handler.
    return hasHandler && states.isOn(groupOf(name));
}

} // namespace commands

void CurrentCommands::apply(const CommandStates &states)
{
    // The new states are stored before the listener runs, so a listener that reads states() sees
    // them.
    m_states = states;
    if (m_listener)
        m_listener(states);
}

void SetCatCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled)
{
    // The link is const, but commandStates is mutable, so apply can still change it.
    link.commandStates.apply(commands::setCat(link.commandStates.states(), enabled, !clipboard.gClipOp.isEmpty()));
}

void SetCtgCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled)
{
    link.commandStates.apply(commands::setCtg(link.commandStates.states(), enabled, !clipboard.gClipOp.isEmpty()));
}

void SetItmCommands(const ExplorerLink &link, const InternalClipboard &clipboard, bool enabled)
{
    link.commandStates.apply(commands::setItm(link.commandStates.states(), enabled, !clipboard.gClipOp.isEmpty()));
}

// The code comes from the one-argument GetCodeFromKey whether or not the command states were
// changed first.
int GetCodeFromKey(const ExplorerLink &link, const InternalClipboard &clipboard, const QString &key, bool setCommands)
{
    if (setCommands)
        link.commandStates.apply(commands::forKey(link.commandStates.states(), key, !clipboard.gClipOp.isEmpty()));
    return GetCodeFromKey(key);
}

} // namespace kv
