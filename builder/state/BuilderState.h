#pragma once

// The state the builder's windows share, in parts: the open catalogue, the
// selection, the internal clipboard, the image settings, the last item
// search, what is remembered between openings, and the link to the explorer
// with the command states. The program owns one object for the whole run
// and hands it to its windows and commands by reference; a window or
// command that needs only some parts takes those, and a BuilderState passes
// for each of them.

#include "builder/state/ExplorerLink.h"
#include "builder/state/ImageSettings.h"
#include "builder/state/InternalClipboard.h"
#include "builder/state/LastItemSearch.h"
#include "builder/state/OpenCatalogue.h"
#include "builder/state/Remembered.h"
#include "builder/state/Selection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

struct BuilderState : OpenCatalogue,
                      Selection,
                      InternalClipboard,
                      ImageSettings,
                      LastItemSearch,
                      Remembered,
                      ExplorerLink {
    BuilderState() = default;
    BuilderState(const BuilderState &) = delete;
    BuilderState &operator=(const BuilderState &) = delete;
};

} // namespace kv
