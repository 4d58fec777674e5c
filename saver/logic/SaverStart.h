#pragma once

// The screen saver Panoscreen without any window: what its command line asks
// for, where its settings file is read and written, the settings it falls
// back on, the show's interval, which database file it shows and how that
// file is opened, and the one instance a user runs at a time.

#include "catalogue-db/SaverSettings.h"
#include "platform/Drives.h"
#include "platform/Folders.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kv::saver {

// ---- The command line -------------------------------------------------------

enum class SaverMode { Nothing, Show, Configure };

// What the arguments (without the program's name) ask for. Each argument is
// compared whole and with its letter case: "/s" or "--show" runs the show;
// "/c", "/c:" followed by anything (a window handle the saver does not use)
// or "--configure" opens the settings; the show wins when both are given.
// Anything else, "/S", "/p 1234" (a preview) and no argument at all ask for
// nothing, so a path that merely contains "/s" never starts the show.
SaverMode SaverModeFromArguments(const QStringList &arguments);

// ---- The settings file ------------------------------------------------------

// Where the settings are read and written: the file beside the program while
// its folder can be written (then `own` and `beside` are the same file), else
// the suite's per-user folder, so a saver installed where its user cannot
// write still keeps settings; it reads that own file when there is one, else
// the copy beside the program.
struct SaverSettingsFiles {
    QString own;    // written by the settings dialog, read first
    QString beside; // installed with the program, read when there is no own file
};
SaverSettingsFiles LocateSaverSettings(const QString &programFolder, const QString &perUserFolder);

struct LoadedSaverSettings {
    SaverSettings settings;
    // The folder a relative database path is read from: the read file's, or
    // the program's when the defaults are in use.
    QString folder;
    // Set when no file could be used and the built-in defaults stand in: why,
    // in words for the user.
    std::optional<QString> problem;
};

// The settings of the first file of `files` that exists; when it is missing
// in both places, or the one found is short or damaged, the built-in
// template's entries with the reason in `problem`, read from
// `catalogueFolder` (AppPaths::catalogueFolder: the program's folder, or the
// per-user folder of an installed builder's database).
LoadedSaverSettings LoadSaverSettings(const SaverSettingsFiles &files, const QString &catalogueFolder);

// The database path to show in the settings dialog and write back: line 2 as
// read, or, when it is relative and the file read is not the one that will
// be written, taken from the folder it was read from, so it still names the
// same file.
QString DatabasePathToWrite(const LoadedSaverSettings &loaded, const QString &ownFile);

// The seconds a picture stays: line 8's whole seconds, never below one (an
// interval of 0.4 would otherwise round to 0 and freeze the show).
int ShowIntervalSeconds(const SaverSettings &settings);
int ShowIntervalMilliseconds(const SaverSettings &settings);

// What the start-up does: the show, the settings dialog, or nothing. The show
// never waits for an answer (an idle hook starts it, and nobody may be
// there): settings that could not be used (`problem`) give the show on the
// defaults. Their message, and the settings dialog on the defaults, are for
// the settings.
enum class SaverStep { Nothing, Show, Settings };
struct SaverStartPlan {
    SaverStep step = SaverStep::Nothing;
    // Said in a message before the settings dialog opens: why the settings
    // start from their defaults. Never with the show.
    std::optional<QString> message;
};
SaverStartPlan NextSaverStep(SaverMode mode, const LoadedSaverSettings &loaded);

// ---- The database -----------------------------------------------------------

// The database file the show opens: the one the settings name when it
// exists, else where the viewer looks without asking: "main.mdb" in
// `catalogueFolder` (see LoadSaverSettings), then on the first CD-ROM drive
// that holds one (a catalogue installed from a disc stays on it); else none
// (the banner is shown).
std::optional<QString> ChooseSaverDatabase(const LoadedSaverSettings &loaded, const QString &catalogueFolder,
                                           const Drives &drives);

// Opens the file for reading only, with the key when the file needs it: the
// saver never writes to a catalogue. A file without the tables the show
// reads is refused as no catalogue. The error says why in the viewer's
// words (CatalogueOpenFailureText).
Result<std::unique_ptr<db::Database>> OpenSaverDatabase(const QString &path);

// ---- One instance -----------------------------------------------------------

// Holds the saver's lock in `folder` (the user's runtime folder) while it
// lives: a lock the system keeps on the file "Panoscreen.lock" for this
// process and lets go however it ends, so one left by an instance that died,
// killed or not, holds nothing. Taking it writes nothing into the file, so a
// full disk or a file-size limit does not pass for another instance. The
// file goes with the instance. Made and taken through platform::Folder.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;
    // This run holds the lock: it is the user's one instance.
    bool acquired() const { return m_lock.isHeld(); }
    // Another instance, alive, holds the lock.
    bool anotherRuns() const { return m_anotherRuns; }
    // Why the lock could not be taken when no other instance holds it (its
    // folder cannot be made or opened, the file cannot be made, the file
    // system cannot lock): the lock file and the cause.
    const Error &failure() const { return m_failure; }

private:
    QString m_folder;
    QString m_path;
    platform::HeldLock m_lock;
    bool m_anotherRuns = false;
    Error m_failure;
};

// What a start does that does not hold the lock: with another instance
// running it ends with 0 without a word; else it ends with 1 and says why,
// naming the lock file: in a message for the settings, on the error output
// for the show, which nobody may be there to answer. Nothing while it holds
// the lock and goes on.
std::optional<int> EndUnlessOneInstance(const SingleInstance &instance, SaverMode mode);

// The folder SingleInstance locks in: the user's runtime folder, else the
// per-user folder.
QString SaverLockFolder(const QString &perUserFolder);

} // namespace kv::saver
