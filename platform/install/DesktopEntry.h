#pragma once

// The menu entry an installed catalogue gets: a Desktop Entry file in the
// user's applications folder that starts the installed viewer.

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace kv::install {

struct DesktopEntry {
    QString name;           // the menu entry's name
    QString comment;        // a line shown as its description; may be empty
    QString program;        // the installed program, a full path
    QString workingFolder;  // where it starts; may be empty
    QString icon;           // a full path or a theme name; may be empty
};

// One argument of an Exec line, quoted when it holds a reserved character,
// with the quoting and then the file's own escapes of the Desktop Entry rules.
QString desktopExecArgument(const QString &argument);
// A string value with the file's escapes (\\, \n, \t, \r).
QString desktopStringValue(const QString &value);

// The whole file, CR-free as the Desktop Entry rules want.
QString desktopEntryText(const DesktopEntry &entry);

// The file's name for an entry: "kestovar-" and its name reduced to letters,
// digits and "-", ending ".desktop".
QString desktopEntryFileName(const QString &name);

// Writes the entry into `applicationsFolder` (made when missing) whole;
// returns the file's path.
Result<QString> writeDesktopEntry(const QString &applicationsFolder, const DesktopEntry &entry);

} // namespace kv::install
