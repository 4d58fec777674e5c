#pragma once

// The menu entries an installed catalogue gets: Desktop Entry files in the
// user's applications folder that start the installed viewer and open the
// installed screen saver's settings.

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
    QStringList arguments;  // given to the program after its path
};

// The Exec line's value: the program and its arguments, each quoted and
// escaped as desktopExecArgument does.
QString desktopExecValue(const DesktopEntry &entry);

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

// The same with a number for the second and later entries of one name
// ("kestovar-acme-2.desktop"); number 1 is the name without one.
QString desktopEntryFileName(const QString &name, int number);

// Writes the entry into `applicationsFolder` (made when missing) whole;
// returns the file's path. It replaces the entry of the same name that
// starts the same program (the same install, again); an entry of the name
// that starts another program is kept, and this one takes the next number.
Result<QString> writeDesktopEntry(const QString &applicationsFolder, const DesktopEntry &entry);

} // namespace kv::install
