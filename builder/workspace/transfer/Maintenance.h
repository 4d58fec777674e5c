#pragma once

// Compaction, backup and restore of the builder's catalogue database. Each
// closes the database and its shared recordsets first and opens them again
// afterwards, also on failure. The live file is never rewritten in place: a
// new file is made beside it, checked, and renamed over it in one step.

#include "builder/state/ExplorerLink.h"
#include "builder/state/OpenCatalogue.h"

#include "platform/Folders.h"
#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QString>

#include <functional>

namespace kv::transfer {

// Work files, beside the database they replace. A backup is first written
// beside "mainback.mdb" under a hidden name of its own (".mainback.mdb.",
// 32 hexadecimal digits, ".tmp"). A restore keeps the database it replaces
// beside it as "main-rescue-" followed by the date and time, ".mdb".
inline constexpr char kCompactFileName[] = "maincompact.mdb";
inline constexpr char kRestoreWorkFileName[] = "mainrestore.mdb";
inline constexpr char kBackupFileName[] = "mainback.mdb";

// Marks a folder as holding work files in use for as long as it lives, so a
// builder starting meanwhile leaves them alone. Several may hold one folder.
class WorkFolderHold
{
public:
    explicit WorkFolderHold(const QString &folder);
    WorkFolderHold(const WorkFolderHold &) = delete;
    WorkFolderHold &operator=(const WorkFolderHold &) = delete;

private:
    platform::Folder m_folder; // open while it holds its lock
};

// Start-up, before the database opens: removes the work files that a
// compaction, backup or restore cut short by a crash left in `folder` (the
// data folder), with their journals. Leaves them while another builder holds
// the folder for such work; false then, or when the folder cannot be read.
bool RemoveStaleWorkFiles(const QString &folder);

// The File menu's compaction. True when the database was compacted. When the
// database's name is a link, the file it points to is compacted in its own
// folder and the link stays. Stopped (the program is ending), it ends at
// its next cancel point with the database as it was, no work file left and
// nothing said; so do the backup and the restore.
bool CompactMainDatabase(OpenCatalogue &s);

// For tests: called with the live file's path once a compaction's checked
// copy is made, before the live file is held again to be replaced. An empty
// function removes it.
void setCompactedCopyMadeHook(std::function<void(const QString &live)> hook);

// The backup dialog's Backup button for `folder`: a consistent copy of the
// database, even while another program writes to it, checked before it
// replaces an older backup. Returns true when the
// dialog closes (done, or a failure that was reported), false when it stays
// (invalid folder, overwrite refused). Work files a backup cut short left in
// `folder` are removed first, unless a WorkFolderHold holds the folder.
bool BackupMainDatabase(OpenCatalogue &s, const QString &folder);
// The backup file's path for a folder.
QString backupFilePath(const QString &folder);

// The File menu's restore: asks for "mainback.mdb", checks that it is a
// sound catalogue database, upgrades a copy and only then puts it in place of
// "main.mdb" in the data folder, keeping the database it replaces as a rescue
// copy. Refused while another program has "main.mdb" open: a builder, or any
// SQLite client reading or writing it. When "main.mdb" is a link, the file it
// points to is replaced in its own folder and the link stays. True when the
// restore took place.
bool RestoreMainDatabase(OpenCatalogue &s, ExplorerLink &explorer);

// Whether the file opens (with or without the key) as a catalogue database
// that passes the engine's integrity check; the error says why not. The
// check of a large file stops, with ErrStopped, once `stop` says so.
Result<void> isCatalogueDatabase(const QString &path, const StopCheck &stop = {});

} // namespace kv::transfer
