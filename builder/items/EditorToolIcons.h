#pragma once

// The pictures of the image editor's toolbar buttons, by button key: the
// desktop theme's where it has one (save, undo, flips, turns, help), drawn
// here for the adjustments no icon theme names. An unknown key has none.

#include <QIcon>
#include <QString>

namespace kv {

QIcon EditorToolIcon(const QString &key);

} // namespace kv
