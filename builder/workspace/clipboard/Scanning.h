#pragma once

// The main window's scanner commands over the SANE layer: choosing the source
// and acquiring one picture to the system clipboard and a file.

#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kv {
struct Remembered;
}

namespace kv::scanning {

// Shows the labels and returns the index chosen, or -1 when cancelled.
using SourceChooser = std::function<int(const QStringList &labels, int current)>;

// mnuFile_SelectSource_Click: the chosen source becomes the one Acquire uses.
// Returns true when a source was chosen. Both commands do nothing while a
// scan of `s` is running.
bool SelectSourceCommand(Remembered &s, const SourceChooser &choose);

enum class AcquireOutcome { Cancelled, Failed, NotSaved, Saved };

// mnuFile_Acquire_Click: empties the system clipboard, takes one picture from
// the current source, puts it on the system clipboard and offers to save it
// with the save dialog's filter (gSaveImageFilter); the file's extension
// names its format. The file is written whole by the one writer: a save the
// disk refuses is said ("Error:" and the file's name and cause), returns
// Failed and leaves the earlier file as it was. `deviceOptions` are SANE
// options for the scan (tests use them).
AcquireOutcome AcquireCommand(Remembered &s, const QString &saveImageFilter,
                              const QVariantMap &deviceOptions = {});

} // namespace kv::scanning
