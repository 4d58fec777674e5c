#pragma once

// The cabinet directive file of a CD-ROM or diskette build and the cabinet
// maker's command: the text is a pure function of the target, the folders
// and the pack list, so the build writes exactly what the cabinet maker
// (setupkit/makecab) reads.

#include "platform/Result.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv::build {

enum class CabinetTarget { Diskette, CdRom };

// The directive file's name, in the build's private working folder; the
// build writes it and names it to the cabinet maker with this one spelling.
inline constexpr QLatin1StringView kDirectiveFileName{"KestovarViewer.ddf"};
// What a diskette holds, as the directive file says it.
inline constexpr qint64 kDisketteBytes = 1457664;

// One row of the pack list: the file the list names for Windows and the file
// of the builder's "bin" folder that stands for it here (empty: a Windows
// runtime file with nothing to pack on Linux, left out).
struct PackRow {
    QLatin1StringView windowsName;
    QString fileName;
};

// The 39 rows in their order.
const std::vector<PackRow> &packListRows();

// The files packed into the cabinets, in the pack list's order: each row's
// file in `binFolder`, but the screen saver's settings file from
// `saverSettingsPath`, where the build customised its copy.
QStringList packListPaths(const QString &binFolder, const QString &saverSettingsPath);

struct DirectiveInputs {
    CabinetTarget target = CabinetTarget::CdRom;
    // The builder's "bin" folder: the setup list template and the setup
    // program are taken from it.
    QString binFolder;
    // The build folder, where the cabinets go (CD-ROM: its "setup" folder).
    QString buildFolder;
    // The files to compress, in order (packListPaths).
    QStringList packedFiles;
    // The working copy of the database, packed last on diskettes.
    QString workingDatabase;
};

// The directive file's text: one line per directive or file, each ending
// with CR LF, the last one too.
QString directiveFileText(const DirectiveInputs &inputs);

// Writes the text whole (UTF-8) to `path`, replacing what was there. The
// file is the build's working file, read by the cabinet maker and gone with
// its folder: it is never flushed to the disk.
Result<void> writeDirectiveFile(const QString &path, const DirectiveInputs &inputs);

// The cabinet maker's path in `binFolder` and its arguments for the
// directive file at `directivePath` (an argument list: no shell, no quoting).
QString cabinetMakerPath(const QString &binFolder);
QStringList cabinetMakerArguments(const QString &directivePath);

} // namespace kv::build
