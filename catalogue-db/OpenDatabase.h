#pragma once

// Opening a copy of a catalogue database the way every program of the suite
// does, with or without the key as the file needs.

#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

enum class Sharing { Shared, Exclusive };
// The viewer opens a file it may not write (a CD-ROM, a full disk, a
// read-only file) for reading only; everything else opens it writable.
enum class Access { ReadWrite, ReadOnly };

struct CatalogueOpening {
    Result<std::unique_ptr<db::Database>> database;
    // Whether the key was given to the last try: from the start, or because
    // the file needs it (it is not a plaintext file, or refused to open
    // without it). A caller that opens the same file again during the run
    // starts with the key then.
    bool keyUsed = false;
};

// Opens the catalogue database at `path`, writable unless told otherwise,
// without the key first (unless startWithKey, or the file is plainly keyed)
// and with the key once the file has refused that. A plaintext file still
// opens when the key is given.
// With `oneThreadAtATime`, the connection is never used by two threads at
// once (see db::OpenOptions).
CatalogueOpening OpenCatalogueDatabase(const QString &path, Sharing sharing, bool startWithKey,
                                       Access access = Access::ReadWrite, bool oneThreadAtATime = false);

// Opens the catalogue database at `path`, shared and writable, with the key
// when the file needs it.
Result<std::unique_ptr<db::Database>> OpenDatabaseWithPassword(const QString &path);

// Why the catalogue at `path` could not be opened for showing (the viewer's
// start-up, the screen saver's show), in words that name the file: held by
// another program or not writable, in the error's own words; not there; not
// readable by this user; else damaged or no catalogue at all. Never a wrong
// password nor the engine's words: the programs know their key, and a file
// of random bytes cannot be told from one keyed with another key.
QString CatalogueOpenFailureText(const Error &error, const QString &path);

// Fails unless the database holds every table of `tables` (letter case
// aside): a file without one is damaged or another program's, and is said to
// be no catalogue, naming the file and the table.
Result<void> CheckCatalogueTables(db::Database &db, const QStringList &tables);

} // namespace kv
