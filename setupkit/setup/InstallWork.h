#pragma once

// The setup program's work folder inside the install folder, and the undo of
// a half-done move. The folder is a PrivateFolder named ".setup-<mark>": its
// name carries the mark from the moment it exists, so a folder of the user's
// named like it (".setup-1-photos") is never taken for one. It holds the
// files taken out of the cabinets ("new/"), the files they replace, moved
// aside ("old/"), a journal of every step of the move, and the lock the run
// holds while it works. A run that fails puts back what it moved; a run that
// was killed leaves its folder, which the next run into the same folder
// finds by its mark, undoes by its journal and removes, unless a live run
// still holds its lock. Every change to the folders goes through
// platform::Folder and its one fault seam.
//
// The journal is what an undo reads, so it is removed before anything else
// of the folder: once the moves are kept (finish) or undone, a run killed
// while the folder goes leaves nothing to put back. An undo moves a file it
// had moved in back into "new/" and stops at the first step that fails, so
// an undo made again after a failed or killed one passes over the steps
// already undone and never takes a file that was put back.

#include "platform/PrivateFolder.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv::setup {

// Whether a name in the install folder begins as setup's work folders do
// (".setup-", in any letter case): a file of the set may not take such a
// name, so that nothing installed could ever carry a work folder's mark.
bool hasWorkFolderPrefix(const QString &name);

class InstallWork
{
public:
    // Undoes the moves when neither finish() nor undo() was called. Then the
    // folder goes with what it holds, the journal first; one with moves that
    // could not be undone is left, marked, for the next run.
    ~InstallWork();
    InstallWork(const InstallWork &) = delete;
    InstallWork &operator=(const InstallWork &) = delete;

    // Makes the work folder in `target` and takes its lock.
    static Result<std::unique_ptr<InstallWork>> create(const QString &target);

    QString path() const;
    // Where the cabinets' files are taken out to.
    QString newFolder() const;

    // Moves the file `stored` (below newFolder()) to `relative` below the
    // target: the folders it needs are made, a file or link that has the
    // name is moved aside first, and the file is never written through a
    // link. Each step is in the journal before it is made.
    Result<void> moveIntoPlace(const QString &stored, const QString &relative);

    // Keeps the moves: the journal goes, so that nothing undoes them.
    Result<void> finish();

    // Puts back everything the moves changed, last first; false when a step
    // could not be undone, and the folder is then left for the next run.
    bool undo();

private:
    InstallWork(QString target, std::unique_ptr<PrivateFolder> folder);

    Result<void> note(char step, const QString &relative, const QString &stored = {});

    QString m_target;
    std::unique_ptr<PrivateFolder> m_folder;
    bool m_settled = false; // finished or undone
    bool m_leave = false;   // an undo failed: the folder stays, with its journal
};

// Removes the work folders that killed runs left in `target`, after putting
// back what they moved; a folder whose lock a live run holds stays, and so
// does one whose moves could not all be undone, and anything not marked as
// a work folder. Returns the folders removed.
QStringList removeStaleWork(const QString &target);

// Undoes the moves that the journal in the work folder `workFolder` records,
// last first: a file moved in goes back among the new files, a file moved
// aside is put back, a folder made is removed when empty. It stops at the
// first step that fails and returns false; true when all is undone (or there
// is no journal).
bool undoJournal(const QString &target, const QString &workFolder);

} // namespace kv::setup
