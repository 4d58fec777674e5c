#pragma once

// What each target of the distributable build leaves in its build folder,
// after the working database and (CD-ROM, diskettes) the cabinet maker:
//   My Computer  main.mdb and the viewer with the two control libraries it
//                loads from its own folder (libKVOItem.so, libKVOPlay.so);
//   CD-ROM       main.mdb, the viewer with its libraries and autorun.inf at
//                the top; "setup" with
//                the setup program, setup.lst and KestovarViewer1.CAB as the
//                cabinet maker wrote them; "autorun" with copies of the same
//                three files but a setup list of its own;
//   Diskette     "Disk1" with the setup program, setup.lst and
//                KestovarViewer1.cab, and "Disk<n>" with KestovarViewer<n>.cab
//                for each further cabinet.
// The cabinet maker writes the names as its directive file spells them
// ("Setup.Lst", "KestovarViewer1.CAB"); the layouts find files without
// regard to case, so they read what it wrote. Every step returns an error
// that names the file or folder, and a layout stops at its first failure.
// The build folder a layout writes into is the build's staged one, flushed
// to the disk whole (one syncfs) before it takes its place: each file is
// written whole and renamed into place there, but none is flushed on its
// own.

#include "platform/Result.h"
#include "platform/StopCheck.h"
#include "platform/install/SetupList.h"

#include <QString>

#include <optional>

namespace kv::build {

using install::BuildTarget;

// "CAT", "CD" or "DSK", then the catalogue's code with at least four digits:
// code 7 for a CD-ROM gives "CD0007", 12345 for My Computer "CAT12345".
QString buildFolderName(BuildTarget target, int catalogCode);
// The base folder with one closing separator, then buildFolderName.
QString buildFolderPath(const QString &baseFolder, BuildTarget target, int catalogCode);

// The file in `folder` whose name is `name` without regard to case (the
// exact spelling first); empty when there is none.
QString fileInFolderNoCase(const QString &folder, const QString &name);

// Creates the folder with every missing folder above it.
Result<void> CreateFolderWhole(const QString &folder);

// Diskettes, before the working database: the loose files of the build
// folder and the files of every Disk1, Disk2, ... up to the first that does
// not exist are deleted; the disk folders themselves stay.
Result<void> PrepareDisketteFolder(const QString &buildFolder);
// CD-ROM, just before the cabinet run: "setup" and "autorun" made anew, empty.
Result<void> PrepareCdFolders(const QString &buildFolder);

struct LayoutInputs {
    QString buildFolder;
    QString binFolder;        // the builder's folder: the viewer and autorun.lst
    QString workingDatabase;  // the build's main.mdb
    std::optional<install::OwnershipTexts> owner; // the first CompanyDefault row, if any
    // Asked between two blocks of every file copied (the working copy is as
    // large as the catalogue); a stopped copy fails with ErrStopped.
    StopCheck stop;
};

// My Computer: the working copy moved into the build folder as main.mdb
// (copied when the folder is on another disk) and the viewer and its two
// control libraries copied.
Result<void> LayOutMyComputer(const LayoutInputs &in);
// Diskettes: the cabinet maker's files moved into their disk folders and
// Disk1's setup list customised; the value is the number of cabinets.
Result<int> LayOutDiskettes(const LayoutInputs &in);
// CD-ROM: "setup" copied into "autorun", main.mdb (as for My Computer), the viewer and
// `autorunText` (autorun.inf) at the top, the two setup lists customised.
Result<void> LayOutCdRom(const LayoutInputs &in, const QString &autorunText);

} // namespace kv::build
