#pragma once

// What the explorer shows and has selected when a command runs. The main
// window fills it from the installed explorer; the clipboard rules and the
// main window's command rules decide from it. A key is empty when nothing is
// selected.

#include <QString>

namespace kv {

enum class ActiveControl { Other, Tree, List };

struct ExplorerSelection {
    ActiveControl active = ActiveControl::Other;
    int treeNodeCount = 0;
    QString treeKey;       // the tree's selected node
    QString treeParentKey; // that node's parent; empty for a catalogue node
    int listEntryCount = 0;
    QString listKey;       // the list's selected entry
};

} // namespace kv
