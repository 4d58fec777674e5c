#pragma once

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
class PrivateFolder
{
public:
    // Makes "<parent>/<prefix>XXXXXX" and takes its lock. The error names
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
    PrivateFolder(QString path, int lockFd);

    QString m_path;
    int m_lockFd = -1;
};

// Removes the folders "<parent>/<prefix>*" of this user whose lock no live
// process holds, with all in them, and returns their paths. A folder held
// by a running process stays, and so does one without a lock file (one an
// older program made, which nothing says is abandoned). `beforeRemoving`,
// when given, is called with each abandoned folder while it is held, before
// anything in it goes; a folder for which it answers false stays.
QStringList removeAbandonedFolders(const QString &parent, const QString &prefix,
                                   const std::function<bool(const QString &folder)> &beforeRemoving = {});

} // namespace kv
