#pragma once

// The viewer's main window on a catalogue, opened for a test as the program
// opens it: the catalogue and its company defaults, the splash gone as soon
// as it shows, the window loaded, sized and shown.

#include "platform/Result.h"
#include "viewer/browse/frmMain.h"
#include "viewer/logic/ViewerState.h"

#include <QSize>
#include <QString>

#include <memory>

namespace kv::viewer {

// Ends in the right order, destroyed or reset: the main window, then the
// state it uses.
struct ShownViewer {
    std::unique_ptr<ViewerState> state;
    std::unique_ptr<frmMain> main;

    void reset()
    {
        main.reset();
        state.reset();
    }
};

// Fills `viewer` with the main window on `database` (opened writable, its
// private files in `tempFolder`), shown at `size` and exposed. Fails with
// what went wrong; a window that shows no catalogue is a failure too.
Result<void> showViewer(ShownViewer &viewer, const QString &database, const QString &tempFolder, QSize size);

} // namespace kv::viewer
