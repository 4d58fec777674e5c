#include "platform/install/DesktopEntry.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace kv::install {

QString desktopStringValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString desktopExecArgument(const QString &argument)
{
    // Reserved characters of an Exec argument; an argument holding one of
    // them (or nothing) is written in double quotes, inside which ", `, $
    // and \ take a backslash. "%" always doubles, being the field code sign.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote) {
        out += QLatin1Char('"');
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = argument;
    }
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The Exec value is a string too, so its backslashes are escaped once more.
    return desktopStringValue(out);
}

QString desktopExecValue(const DesktopEntry &entry)
{
    QStringList parts{desktopExecArgument(entry.program)};
    for (const QString &argument : entry.arguments)
        parts << desktopExecArgument(argument);
    return parts.join(QLatin1Char(' '));
}

QString desktopEntryText(const DesktopEntry &entry)
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.5\n");
    text += QStringLiteral("Name=%1\n").arg(desktopStringValue(entry.name));
    if (!entry.comment.isEmpty())
        text += QStringLiteral("Comment=%1\n").arg(desktopStringValue(entry.comment));
    text += QStringLiteral("Exec=%1\n").arg(desktopExecValue(entry));
    if (!entry.workingFolder.isEmpty())
        text += QStringLiteral("Path=%1\n").arg(desktopStringValue(entry.workingFolder));
    if (!entry.icon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(desktopStringValue(entry.icon));
    text += QStringLiteral("Terminal=false\n"
                           "Categories=Office;\n");
    return text;
}

QString desktopEntryFileName(const QString &name)
{
    QString reduced;
    for (const QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            reduced += c;
        else if (!reduced.endsWith(QLatin1Char('-')))
            reduced += QLatin1Char('-');
    }
    while (reduced.startsWith(QLatin1Char('-')))
        reduced.remove(0, 1);
    while (reduced.endsWith(QLatin1Char('-')))
        reduced.chop(1);
    if (reduced.isEmpty())
        reduced = QStringLiteral("viewer");
    return QStringLiteral("kestovar-%1.desktop").arg(reduced);
}

namespace {

// The Exec line of the entry file at `path`, or nothing when there is no
// readable file there.
std::optional<QString> execLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.read(1 << 20)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line;
    }
    return QString();
}

} // namespace

QString desktopEntryFileName(const QString &name, int number)
{
    QString file = desktopEntryFileName(name);
    if (number > 1)
        file.insert(file.size() - int(sizeof(".desktop") - 1), QStringLiteral("-%1").arg(number));
    return file;
}

Result<QString> writeDesktopEntry(const QString &applicationsFolder, const DesktopEntry &entry)
{
    if (!QDir().mkpath(applicationsFolder))
        return fileError(applicationsFolder, EACCES, FileAccess::Write);
    // Two catalogues whose names reduce alike each keep their own entry: a
    // file of the name that starts another program is left alone, and the
    // entry takes the next free number.
    const QString exec = QStringLiteral("Exec=%1").arg(desktopExecValue(entry));
    QString path;
    for (int number = 1;; ++number) {
        path = QDir(applicationsFolder).filePath(desktopEntryFileName(entry.name, number));
        if (!platform::entryExists(path))
            break;
        if (execLineOf(path) == exec)
            break;
    }
    if (auto written = platform::writeWholeFile(path, desktopEntryText(entry).toUtf8()); !written)
        return written.error();
    return path;
}

} // namespace kv::install
