#pragma once

// The viewer's start-up up to its main window: finding "main.mdb" (beside
// the program or in the data folder, see AppPaths::catalogueFolder, then at the root of each CD-ROM drive, then where the user
// says), deciding whether it may be written, opening it (upgrading a
// writable older file, with the key once the file refuses to open without
// it), opening the company row and setting the currency text. Every message
// and question goes through the user-interface seam; the drives and the
// start of the setup program are handed in, so tests choose them.

#include "platform/Result.h"
#include "platform/Drives.h"
#include "viewer/logic/ViewerState.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kv::viewer {

struct StartUpEnvironment {
    QString programFolder;  // the setup program's place
    QString databaseFolder; // where "main.mdb" is looked for first (AppPaths::catalogueFolder)
    // Private, mode 0700 (AppPaths::tempFolder); pictures, clips and the
    // order file go there, so without it the viewer does not start.
    Result<QString> tempFolder;
    const Drives &drives;
    // Starts a program without waiting for it: its path and arguments, no
    // shell. False when it could not be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
};

// The path of the catalogue database, or nothing once the search has told
// the user it found none (the viewer then ends). A cancelled choice of the
// file counts as none. `firstFolder` is searched first: the program's own
// folder, or the data folder of an installed builder's viewer.
std::optional<QString> FindDatabase(const QString &firstFolder, const Drives &drives);

// Why the file must be opened read-only; None when it may be written.
enum class ReadOnlyReason { None, CdRom, NoFreeSpace, ReadOnlyVolume, ReadOnlyFile };
ReadOnlyReason ReadOnlyReasonFor(const QString &path, const Drives &drives);
// The file carries no write permission for its owner, or this user may not
// write it.
bool FileIsReadOnly(const QString &path);

// The tables the viewer reads; a file without one of them is not a catalogue.
const QStringList &ViewerTables();
Result<void> CheckViewerTables(db::Database &db);

// Opens the file into s.gDB: read-only and exclusively when `readOnly`,
// else shared and writable, upgraded (exclusively, then reopened shared and
// read-only) when it needs it. A file that refuses to open without the key
// is opened with it, and every later open of the run uses it. A file
// without the viewer's tables is refused before anything is written to it.
Result<void> OpenViewerDatabase(ViewerState &s, const QString &path, bool readOnly);

// The catalogue at `path` opened for the main window, as the start-up opens
// the file it found: the database as above, then the company defaults, and
// the currency. Fails with the engine's error, leaving no database open.
Result<void> OpenViewerCatalogue(ViewerState &s, const QString &path, bool readOnly);

// How the start-up ended: ready for the main window, or with the process's
// exit code once the user has been told why.
struct StartUpEnd {
    bool ready = false;
    int exitCode = 0;
};
StartUpEnd StartViewer(ViewerState &s, const StartUpEnvironment &env);

// The setup program in the "setup" folder beside the viewer.
QString SetupProgramPath(const QString &programFolder);
// A database that could not be opened or read: the setup program beside the
// viewer, when there is one, is started (without a shell, without waiting)
// to install the catalogue again, and nothing is said; without one, or for a
// file another program merely holds, "Error Opening Database" with the
// reason. The viewer then ends.
void ReportStartUpFailure(const Error &error, const QString &databasePath, const StartUpEnvironment &env);

} // namespace kv::viewer
