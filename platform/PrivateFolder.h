#pragma once

#include "platform/Folders.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {

// A private work folder (mode 0700) that says, for as long as the process
// that made it lives, that it is in use: the process holds a lock on a file
// inside it (".lock", hidden from listings of files), and the system lets go
// of that lock however the process ends, killed or not. A folder whose lock
// nobody holds was abandoned, and removeAbandonedFolders() takes it away; the
// same mechanism serves every kind of work folder, so their leftovers go alike.
//
// What tells a work folder from a folder of the user's is its name, which it
// has from the moment it exists: the prefix, then ten random characters and
// six that a fixed hash of those ten gives (lower-case letters and digits).
// A name the user chose passes that check once in some two billion, and the
// lock is never what marks a folder: a folder of the user's named like a work
// folder ("HTML0001.unfinished-old") is never touched, whatever it holds,
// and a run killed at any step, before its lock or while it removes its
// folder, leaves a folder the next run can tell for its own. Every step goes
// through the folder seam (platform/FolderCalls.h).
class PrivateFolder
{
public:
    // Makes "<parent>/<prefix><mark>" and takes its lock. The error names
    // the parent and the cause; nothing is made elsewhere in its place.
    static Result<std::unique_ptr<PrivateFolder>> make(const QString &parent, const QString &prefix);

    // Removes the folder and all in it, the lock last.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    const QString &path() const { return m_path; }
    // Lets go of the folder as it is: nothing is removed, and with its lock
    // gone the folder is abandoned, for removeAbandonedFolders() to find.
    void leave();

private:
    PrivateFolder(QString parent, QString name, platform::HeldLock lock);

    QString m_parent;
    QString m_name;
    QString m_path;
    platform::HeldLock m_lock;
};

// Whether `name` is "<prefix><mark>", the name of a work folder made with
// that prefix (the prefix told without regard to case).
bool isWorkFolderName(const QString &name, const QString &prefix);

// Removes the work folders "<parent>/<prefix><mark>" of this user whose lock
// no live process holds, with all in them, and returns their paths. A folder
// held by a running process stays; so does anything whose name does not
// carry the mark, and a link, whatever its name. A marked folder without a
// lock file is one a run was killed in before it took its lock (or after it
// removed it): it gets one, taken here, and goes too. `beforeRemoving`,
// when given, is called with each abandoned folder while it is held, before
// anything in it goes; a folder for which it answers false stays.
QStringList removeAbandonedFolders(const QString &parent, const QString &prefix,
                                   const std::function<bool(const QString &folder)> &beforeRemoving = {});

} // namespace kv
