#pragma once

// What the explorer hands to the rules that act on it: what it shows and has
// selected when a command runs (the main window fills it from the installed
// explorer), and what was dropped where. A key is empty when nothing is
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

// A tree node or list entry dropped on a tree node.
enum class DragFrom { Nothing, Tree, List };

struct TreeDrop {
    DragFrom from = DragFrom::Nothing;
    QString draggedKey;      // the recorded tree node or list entry
    QString targetKey;       // the tree node under the drop point; empty for none
    QString targetParentKey; // the catalogue above a category target
    bool ctrl = false;       // Ctrl held at the drop: copy instead of move
};

} // namespace kv
