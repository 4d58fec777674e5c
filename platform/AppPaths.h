#pragma once

#include "platform/Result.h"

#include <QString>

namespace kv {

// The one place that knows where things live. Shipped resources (icons, help,
// web templates, the template database) are read beside the program. Writable
// files go beside the program too when that folder is writable (a portable
// install, the build tree); otherwise to a per-user folder that is seeded from
// the shipped template database on first use.
class AppPaths
{
public:
    // The program's own folder, for shipped resources.
    static QString programFolder();
    // The folder for the database, its backups and the fixed-name work files.
    static QString dataFolder();
    // The per-user folder dataFolder() is when the program's folder cannot be
    // written. It is the suite's, not the program's: every program of the
    // suite, whatever its application name, reads and writes the same
    // database there.
    static QString perUserFolder();
    // The folder whose "main.mdb" the viewer opens first. Beside the program
    // as a rule (a portable install, a catalogue's own folder); but a viewer
    // in a folder it cannot write that holds the builder too is the one a
    // system install ships, and the template beside it is not what the user
    // works on: it opens the data folder's database once one is there. A
    // catalogue installed where its user cannot write has no builder beside
    // it and keeps its own.
    static QString catalogueFolder();
    static QString resourcePath(const QString &relative);
    static QString dataPath(const QString &relative);
    // A private folder (mode 0700) for this process's temporary files, made
    // on first use in the system's folder for temporary files and removed at
    // exit. When it cannot be made the error names the folder and the cause;
    // the caller refuses what it was about to do, and never writes the file
    // anywhere else (the working folder least of all).
    static Result<QString> tempFolder();
    // Removes the private folders that programs of the suite killed before
    // they could remove theirs left (an order with card data, a build's copy
    // of the catalogue), never one a running program holds. The programs
    // call it at start; tempFolder() calls it before making its own.
    static QStringList removeAbandonedTempFolders();
    // The page that shows a help topic.
    static QString helpTopicPath(int topic);

    // Copies the shipped template database into the data folder when the two
    // folders differ and the data folder has none yet, through the
    // whole-file writer, readable and writable by the user alone (0600) from
    // the start. Fails when the template is missing or cannot be copied; the
    // error names the file and the cause, and no catalogue is left.
    static Result<void> seedDataFolder();

    // For tests and for programs started with an explicit folder.
    static void setProgramFolder(const QString &folder);
    static void setDataFolder(const QString &folder);
};

} // namespace kv
