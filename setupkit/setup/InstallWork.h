#pragma once

// The setup program's work folder inside the install folder, and the undo of
// a half-done move. The folder (".setup-<pid>-XXXXXX") holds the files taken
// out of the cabinets ("new/"), the files they replace, moved aside ("old/"),
// a journal of every step of the move, and a lock file that the run holds
// while it works. A run that fails puts back what it moved; a run that was
// killed leaves its folder, which the next run into the same folder finds,
// undoes by its journal and removes, unless a live run still holds it.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv::setup {

// Whether a name in the install folder is of the form setup's work folders
// have (".setup-" and anything, in any letter case): a file of the set may
// not take such a name.
bool isWorkFolderName(const QString &name);

class InstallWork
{
public:
    ~InstallWork(); // removes the folder with what it holds, and lets go of the lock
    InstallWork(const InstallWork &) = delete;
    InstallWork &operator=(const InstallWork &) = delete;

    // Makes the work folder in `target` and takes its lock.
    static Result<std::unique_ptr<InstallWork>> create(const QString &target);

    QString path() const { return m_path; }
    // Where the cabinets' files are taken out to.
    QString newFolder() const;

    // Moves the file `stored` (below newFolder()) to `relative` below the
    // target: the folders it needs are made, a file or link that has the
    // name is moved aside first, and the file is never written through a
    // link. Each step is in the journal before it is made.
    Result<void> moveIntoPlace(const QString &stored, const QString &relative);

    // Puts back everything the moves changed, last first.
    void undo();

private:
    InstallWork(QString target, QString path, int lockFd);

    Result<void> note(char step, const QString &relative, const QString &stored = {});

    QString m_target;
    QString m_path;
    int m_lockFd = -1;
};

// Removes the work folders that killed runs left in `target`, after putting
// back what they moved; a folder whose run is alive (its lock is held, or
// its process is running) stays. Returns the folders removed.
QStringList removeStaleWork(const QString &target);

// Undoes the moves that the journal in the work folder `workFolder` records,
// last first: a file moved in is removed, a file moved aside is put back, a
// folder made is removed when empty.
void undoJournal(const QString &target, const QString &workFolder);

} // namespace kv::setup
