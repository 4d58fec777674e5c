#pragma once

// The screen saver's settings file "RevOriro.ini": the build customises a
// copy of the template for a catalogue's install folder, and the saver reads
// the copy it is given.
//
// The file is eleven lines read by position, each ended by CR LF; the
// bracketed headers and the empty lines between the entries are not checked:
//
//    1  [Database Path]       2  the database file's full path
//    4  [Catalog Code]        5  a catalogue code (read back, not shown)
//    7  [Time Interval]       8  the slide interval in seconds, as typed
//   10  [Show Item Label]    11  True or False: whether the item's name shows
//
// The database path on line 2 is read from the settings file's own folder
// when it is relative (SaverDatabaseFile): the template the builder ships
// names "main.mdb", the database installed beside the saver and its
// settings, wherever the setup program installs them. A template that
// names the database at "C:\Program Files\RovezorIdoraz\main.mdb" has
// that path replaced by one under the install folder in a build's copy.
// The template itself is never written: the build customises a copy in its
// own staging folder, so a build that fails or is stopped half way cannot
// leave the template changed.

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace kv::saver {

inline constexpr char kSaverSettingsFileName[] = "RevOriro.ini";

// The template every program of the suite ships inside itself: the builder
// customises a copy of it for a build, and the screen saver takes its
// entries as the defaults when it has no settings file of its own. Its
// database path is "main.mdb", read from the folder of the settings file.
inline constexpr char kBuiltInSaverSettings[] = ":/catalogue-db/RevOriro.ini";

// The database path the template holds, and the folder its replacement
// starts with: always "C:\Program Files\", whatever folder the setup program
// installs into.
QString saverTemplateDatabasePath(); // "C:\Program Files\RovezorIdoraz\main.mdb"

// The customised text: when `installFolder` is given and not empty, every
// occurrence of the template's path, letter case aside, becomes
// "C:\Program Files\" + the folder trimmed + "\main.mdb"; the rest of the
// text passes unchanged. A folder of blanks only is not empty and gives
// "C:\Program Files\\main.mdb".
QString CustomizeSaverSettings(const QString &templateText, const std::optional<QString> &installFolder);

// Reads the template file `templateFile` (any name, or a Qt resource) and
// writes the customised copy as "RevOriro.ini" into `copyFolder`, which must
// exist and not hold the template itself; returns the copy's path. A missing
// or unreadable template is an error that names it. The copy is a working
// file, packed and then gone with its folder: it is written whole, never
// flushed to the disk.
Result<QString> WriteCustomizedSaverSettings(const QString &templateFile, const QString &copyFolder,
                                             const std::optional<QString> &installFolder);

struct SaverSettings {
    QString databasePath;    // line 2, as it stands
    qint32 catalogCode = 0;  // line 5
    int intervalSeconds = 0; // line 8 as whole seconds, halves rounded to even (2.5 is 2)
    bool showItemLabel = false;
    bool operator==(const SaverSettings &) const = default;
};

// The settings in a file's text. Fewer than eleven lines, a line 5 or 8 that
// is no number (or too large for its field) or a line 11 that is neither True
// nor False (letter case aside) is an error naming the line. Lines may end in
// CR LF or LF; lines after the eleventh are ignored.
Result<SaverSettings> ParseSaverSettings(const QString &text);

// The most a settings file may hold: its eleven lines take a few hundred
// bytes, and a larger file is refused before it is read.
inline constexpr qint64 kMaxSaverSettingsBytes = qint64(1) << 20;

// The settings file at `path`: a missing or unreadable file, or one larger
// than kMaxSaverSettingsBytes, is an error that names it, a damaged one as
// ParseSaverSettings says, also naming the file.
Result<SaverSettings> ReadSaverSettings(const QString &path);

// The eleven lines of a settings file, each ended by CR LF: the four headers,
// the database path, the catalogue code in decimal, the interval as the user
// typed it (blanks around it removed) and True or False.
QString FormatSaverSettings(const QString &databasePath, qint32 catalogCode, const QString &intervalText,
                            bool showItemLabel);

// Writes FormatSaverSettings' text to `path` through a temporary file renamed
// into place, so a failed write leaves the old file whole. The error says
// why in words for the user.
Result<void> WriteSaverSettings(const QString &path, const QString &databasePath, qint32 catalogCode,
                                const QString &intervalText, bool showItemLabel);

// The entries of the built-in template (kBuiltInSaverSettings).
Result<SaverSettings> DefaultSaverSettings();

// The database file the saver opens for the settings read from
// `settingsPath`: line 2 as it stands when it is an absolute path, otherwise
// taken from the settings file's folder ("main.mdb" beside the file); empty
// when the line is.
QString SaverDatabaseFile(const QString &settingsPath, const SaverSettings &settings);

} // namespace kv::saver
