#pragma once

// Compaction, backup and restore of the builder's catalogue database. Each
// closes the database and its shared recordsets first and opens them again
// afterwards, also on failure. The live file is never rewritten in place: a
// new file is made beside it, checked, and renamed over it in one step.

#include <QString>

namespace kv::transfer {

// Work files, beside the database they replace.
inline constexpr char kCompactFileName[] = "maincompact.mdb";
inline constexpr char kRestoreWorkFileName[] = "mainrestore.mdb";
inline constexpr char kBackupFileName[] = "mainback.mdb";

// The File menu's compaction. True when the database was compacted.
bool CompactMainDatabase();

// The backup dialog's Backup button for `folder`. Returns true when the
// dialog closes (done, or a failure that was reported), false when it stays
// (invalid folder, overwrite refused).
bool BackupMainDatabase(const QString &folder);
// The backup file's path for a folder.
QString backupFilePath(const QString &folder);

// The File menu's restore: asks for "mainback.mdb", checks that it is a
// catalogue database, upgrades a copy and only then puts it in place of
// "main.mdb" in the data folder. True when the restore took place.
bool RestoreMainDatabase();

// Whether the file opens (with or without the key) as a catalogue database.
bool isCatalogueDatabase(const QString &path, QString *reason = nullptr);

} // namespace kv::transfer
