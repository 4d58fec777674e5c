#pragma once

// The state the builder's windows share, as seven parts held side by side:
// the open catalogue with its database (catalogue.gDB), the selection, the
// internal clipboard, the image settings, the last item search, what is
// remembered between openings, and the link to the explorer with the
// command states. The program owns one object for the whole run. A window
// or command takes the parts it reads or changes, each by reference, so its
// declaration says what it touches; only the program's owner and the few
// windows that reach nearly every part take the whole state.

#include "builder/state/ExplorerLink.h"
#include "builder/state/ImageSettings.h"
#include "builder/state/InternalClipboard.h"
#include "builder/state/LastItemSearch.h"
#include "builder/state/OpenCatalogue.h"
#include "builder/state/Remembered.h"
#include "builder/state/Selection.h"

namespace kv {

struct BuilderState {
    BuilderState() = default;
    BuilderState(const BuilderState &) = delete;
    BuilderState &operator=(const BuilderState &) = delete;

    OpenCatalogue catalogue;
    Selection selection;
    InternalClipboard clipboard;
    ImageSettings images;
    LastItemSearch lastSearch;
    Remembered remembered;
    ExplorerLink explorerLink;
};

} // namespace kv
