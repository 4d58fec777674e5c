#pragma once

// How the builder's windows and commands reach the explorer: after changing
// catalogue or category rows they rebuild its tree, after changing only what
// its list shows they refill the list. The explorer window installs itself in
// the builder's state while it exists; until then (and in tests that install
// nothing) the calls do nothing.

#include "builder/state/BuilderState.h"

#include <QString>

#include <optional>

namespace kv {

// Explorer keys name a tree node or list entry as text: "'Cat-", "'Ctg-" or
// "'Itm-", the record's code, and "'". The text is what the nodes carry; code
// that needs the parts reads them through ParseNodeKey, the one reader.
enum class NodeKind { Catalog, Category, Item };
struct NodeKey {
    NodeKind kind;
    int code;
};
QString MakeKey(NodeKind kind, int code);
// The kind and code a key names; nothing when the text is none of the three forms.
std::optional<NodeKey> ParseNodeKey(const QString &key);
// The code of a key, 0 for a text that is no key.
int GetCodeFromKey(const QString &key);
// The kind a key names; false when the key is none of the three forms.
bool KindOfKey(const QString &key, NodeKind *kind);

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

// Convenience calls that do nothing while no explorer is installed.
void RefreshExplorer(BuilderState &s, bool withPrevVal, bool newCatOrCtg);
void Tree1_Click(BuilderState &s);

} // namespace kv
