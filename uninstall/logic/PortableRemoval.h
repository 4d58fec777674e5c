#pragma once

// Removing a portable copy of the suite: a folder the build or the setup
// program filled, where no package tool knows which files are ours. So only
// files the suite names are taken: its programs and libraries
// (programs::suiteProgramsAndLibraries) lying directly in the folder or in
// one of its own subfolders ("bin", "Data", and the help folder
// "KESTOVAR.HLP", whose topic pages "<number>.html" go too). Everything else
// stays: the catalogue database, the user's own files, links of any name
// (never followed, so nothing outside the folder is reached) and any folder
// that is, or lies inside, the suite's per-user data folder. A subfolder,
// and the folder itself, go only when nothing else is left in them.

#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::uninstall {

struct PortableRemoval {
    struct FilesIn {
        QString name;      // "" for the folder itself, else the subfolder's name as found
        QStringList files; // file names inside it, in order
        bool operator==(const FilesIn &) const = default;
    };
    QString folder;         // the program's folder, absolute and clean
    QList<FilesIn> folders; // the folder itself first when it holds files of the suite, then subfolders
    bool empty() const;
    // "bin/makecab", "KestovarViewer", ..., relative to `folder`.
    QStringList relativePaths() const;
};

// The files of the suite found in `programFolder`, looked at without
// following any link. Subfolders are matched without regard to case ("data"
// is "Data"). `perUserFolder` and what lies inside it are never taken.
PortableRemoval PlanPortableRemoval(const QString &programFolder, const QString &perUserFolder);

// The Yes/No question that names the folder and what goes from it; help
// pages are counted rather than listed.
QString PortableQuestion(const PortableRemoval &plan);

// Removes the planned files. Each folder is opened without following a link
// and each file is removed only while it still is a plain file there, so a
// link put in the place of a file or folder since the plan is left alone.
// Subfolders left empty are removed; the uninstaller's own program goes
// last of all, so a removal stopped anywhere leaves it there to finish the
// job; then the folder itself, when it is left empty. Stops at the first
// file that cannot be removed, with the file error (platform/FileErrors)
// naming it.
Result<void> ApplyPortableRemoval(const PortableRemoval &plan);

} // namespace kv::uninstall
