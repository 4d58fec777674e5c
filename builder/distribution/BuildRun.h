#pragma once

// The distributable build from the build folder on: the working database,
// then for a CD-ROM or diskettes the saver settings copy, the directive
// file, the cabinet maker's run and the layout; for My Computer the layout
// at once. A CD-ROM's cabinet does not hold the working database, so its
// cabinet maker starts first and runs while the database is made, writing
// into the working folder; its files reach the build folder only once both
// are done. The cabinet maker ends with the builder, killed or not.
// Window-free, so it runs on a worker thread (the task runner) and
// in tests; the questions about the folders come before it, on the window's
// thread.
//
// The checks come first (CheckBuild) and the build folder is made only
// once they pass, so a build refused by them leaves no folder behind. The
// build is laid out under a hidden name beside its place and put there only
// once it has succeeded: a first build's folder takes its name, a rebuild's
// takes the earlier folder's place in one exchange, with what the earlier
// one holds of the user's carried over, so the place holds the whole
// earlier set or the whole new one, a killed build included. A build that
// fails or is stopped removes what it laid out, so nothing is left where it
// would have been, and the folders above it that the run made go when
// empty. Success is reported only for a set whose cabinets are all there,
// whole and of one set.
// Every step that fails stops the run with an error naming the step and
// its cause, and no later step runs on its half result. The builder's
// database is only read, so it stays open and unchanged whatever happens.
// The working files (the working copy, the settings copy, the directive
// file and the cabinet maker's reports) live in a private folder that is
// removed when the run ends.

#include "builder/distribution/BuildLayouts.h"
#include "builder/distribution/OwnershipTexts.h"
#include "builder/distribution/WorkingDatabase.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::build {


struct BuildRequest {
    BuildTarget target = BuildTarget::MyComputer;
    int catalogCode = 0;
    QString buildFolder;     // an existing one confirmed by the caller; made by the run
    QString binFolder;       // the builder's folder: viewer, setup kit, templates, makecab
    QString builderDatabase; // the builder's database file
    // The first CompanyDefault row, already checked (ReadOwnershipTextsForBuild).
    std::optional<OwnershipTexts> owner;
};

struct BuildOutcome {
    std::vector<SkippedFile> skipped; // pictures and media left as paths
    int cabinets = 0;                 // diskettes: the number of disks
    // Where entries of the user's wait in a work folder (a killed run's, or
    // one whose place the user removed), a line each: said until they are
    // back. A failed run says the same in its error.
    QStringList waiting;
};

// The error number of a cabinet maker that failed: the window says
// "Error Creating Setup" for it, with the cabinet maker's own words.
inline constexpr int kErrCabinetMaker = 9201;

// How long the run waits for the cabinet maker between two looks at the
// cancel flag.
inline constexpr int kCabinetPollMs = 100;

// The label the run reports when the cabinet phase begins: the window then
// shows its wait notice in place of the picture progress.
QString cabinetPhaseLabel();

// What a build checks before it makes anything: the names that reach the
// setup lists are plain names, and the builder's folder holds what the
// target packs (CD-ROM, diskettes) or copies (My Computer: the viewer). The
// window runs it before its questions about the folders.
Result<void> CheckBuild(const BuildRequest &request);

// Runs the build. A cancel (progress.isCancelled()) is heard between steps,
// between two rows of the picture passes, at the cancel points of the
// working database's copy, key, reduction and compaction and of every file
// copy, and while the cabinet maker runs (which is then stopped); the run
// then fails with ErrStopped.
Result<BuildOutcome> RunBuild(const BuildRequest &request, StepProgress &progress);

// The files a CD-ROM or diskette set packs, from the builder's folder, that
// are missing there: each is named before the cabinet maker would fail on it.
QStringList missingPackedFiles(const QString &binFolder);

} // namespace kv::build
