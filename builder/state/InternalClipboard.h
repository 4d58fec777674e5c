#pragma once

// The builder's own clipboard of catalogue records: what was cut or copied
// (a category or an item) and whether a drop, not the Paste command, is
// pasting it.

#include <QString>

namespace kv {

struct InternalClipboard {
    QString gClipOp; // "CopyCtg", "CutCtg", "CopyItm", "CutItm", "CopyClip" or empty
    int gClipCode = 0;
    bool gDragPaste = false;
};

} // namespace kv
