#pragma once

// What the setup program does, without its window: find and read the setup
// list beside the first cabinet, take every file out of the cabinet set into
// a work folder inside the install folder, check that the viewer's libraries
// resolve, then move the files into place and write the menu entry. A
// failure at any step leaves nothing installed; the menu entry, the sign of
// a finished install, is written last.

#include "platform/Result.h"
#include "platform/cabinet/CabinetReader.h"
#include "platform/install/SetupList.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace kv::setup {

enum InstallErrorNumber : int {
    ErrMissingLibraries = 1201,
    ErrCabinetCountDiffers = 1202,
    ErrFileNotInCabinets = 1203,
    ErrNoInstallFolder = 1204
};

struct LoadedSetup {
    install::SetupList list;
    QString listPath;
    QString firstCabinet; // full path; it may be missing
};

// Reads the setup list of `sourceFolder` ("setup.lst" in any letter case)
// and names its first cabinet there (found in any letter case).
Result<LoadedSetup> loadSetup(const QString &sourceFolder);

// The folder "$(ProgramFiles)" stands for: the user's own data folder, since
// setup installs for the user who runs it.
QString programFilesFolder();
// Where the user's menu entries go.
QString applicationsFolder();

// The Debian packages that provide `libraries`, in their order, each once;
// a library we know no package of is left out.
QStringList debianPackagesFor(const QStringList &libraries);
// The libraries `program` needs, directly or through the libraries it
// loads, that do not resolve on this computer; none for a file that is not a
// dynamically linked program of this computer.
Result<QStringList> unresolvedLibraries(const QString &program);
// The message for libraries that do not resolve.
QString missingLibrariesText(const QString &program, const QStringList &libraries);

struct InstallRequest {
    QString targetFolder;
    QString applicationsFolder; // empty: no menu entry
};

struct InstallOutcome {
    QStringList files;     // installed, relative to the target folder
    QString program;       // the viewer, full path
    QString desktopEntry;  // the menu entry's file, or empty
    // The menu entry that opens the installed screen saver's settings, or
    // empty (no menu entries, or no screen saver in the set).
    QString saverEntry;
};

// Installs the set whole or not at all. Before anything is touched it
// refuses a set with two files that land on one name (compared without regard
// to case), a file that would go through a symbolic link inside the install
// folder or where a folder is; a link where a file goes is replaced, never
// written through. The files are taken out into a work folder inside the
// install folder, then moved into place; the files they replace are moved
// aside and put back when any later step fails, so a failed install leaves
// the folder as it was (and removes it when setup made it). Work folders
// that killed runs left in the install folder are undone and removed first.
Result<InstallOutcome> installSet(const LoadedSetup &setup, const InstallRequest &request,
                                  const cabinet::ExtractProgress &progress = {},
                                  const std::atomic<bool> *cancel = nullptr);

// For tests: called before each file is moved into place, with its path
// below the install folder.
void setBeforeMoveHook(std::function<void(const QString &relative)> hook);

} // namespace kv::setup
