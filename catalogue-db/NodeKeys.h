#pragma once

// Keys that name a catalogue, category or item in the programs' trees and
// lists: "'Cat-", "'Ctg-" or "'Itm-", the record's code, and "'". The text is
// what the nodes carry; code that needs the parts reads them through
// ParseNodeKey, the one reader.

#include <QString>

#include <optional>

namespace kv {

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

} // namespace kv
