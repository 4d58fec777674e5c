#pragma once

// How the builder's windows and commands reach the explorer: after changing
// catalogue or category rows they rebuild its tree, after changing only what
// its list shows they refill the list. The explorer window installs itself in
// the link while it exists; until then (and in tests that install nothing)
// the calls do nothing. The link also keeps the command states the
// explorer's selection sets.

#include "builder/state/CommandStates.h"
#include "catalogue-db/NodeKeys.h"

#include <QString>

namespace kv {

class ExplorerView
{
public:
    virtual ~ExplorerView() = default;
    // Rebuilds the tree; withPrevVal keeps the selected node, newCatOrCtg
    // selects the last catalogue or category.
    virtual void RefreshExplorer(bool withPrevVal, bool newCatOrCtg) = 0;
    // Refills the list for the tree's selected node.
    virtual void Tree1_Click() = 0;
    // Selects the tree node with this key; false when there is none.
    virtual bool SelectTreeNode(const QString &key) = 0;

    // What the main window's commands read to find their target. Keys are
    // empty when nothing is selected; the active control is "Tree1" or
    // "ListView1", the one that has or last had the keyboard focus.
    virtual QString selectedTreeKey() const { return {}; }
    virtual QString selectedTreeParentKey() const { return {}; }
    virtual QString selectedListKey() const { return {}; }
    virtual QString activeControl() const { return {}; }
    virtual int treeNodeCount() const { return 0; }
    virtual int listEntryCount() const { return 0; }
};

struct ExplorerLink {
    // The explorer window while it exists; null before it is made and in
    // tests that make none.
    ExplorerView *explorer = nullptr;

    // Which command groups the explorer's selection enables, and the main
    // window that applies them. Mutable: they follow what the user selects,
    // not what the catalogue holds, and the commands that only read the
    // builder's state set them whenever they read a code from a key.
    mutable CurrentCommands commandStates;
};

// Convenience calls that do nothing while no explorer is installed.
void RefreshExplorer(ExplorerLink &link, bool withPrevVal, bool newCatOrCtg);
void Tree1_Click(ExplorerLink &link);

} // namespace kv
