#include "catalogue-db/SaverSettings.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Numbers.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <limits>

namespace kv::saver {

QString saverTemplateDatabasePath()
{
    return QStringLiteral("C:\\Program Files\\RovezorIdoraz\\main.mdb");
}

QString CustomizeSaverSettings(const QString &templateText, const std::optional<QString> &installFolder)
{
    QString text = templateText;
    if (!installFolder || installFolder->isEmpty())
        return text;
    const QString replacement =
        QStringLiteral("C:\\Program Files\\") + installFolder->trimmed() + QStringLiteral("\\main.mdb");
    // Every occurrence is replaced, whatever its letter case, so a template that spells the path
    // in other case still matches.
    return text.replace(saverTemplateDatabasePath(), replacement, Qt::CaseInsensitive);
}

namespace {

// A template on disk is read as every text file is; one built into the
// program (a Qt resource, ":/...") only through QFile, which alone sees it.
Result<QString> readTemplate(const QString &path)
{
    // Anything that is not a resource path goes through the shared text-file reader.
    if (!path.startsWith(QLatin1StringView(":/")))
        return ReadTextFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{Error::kUnnumbered,
                     QStringLiteral("The built-in file \"%1\" could not be read: %2").arg(path, file.errorString())};
    // A resource is decoded as UTF-8 only, with no code page fallback.
    return QString::fromUtf8(file.readAll());
}

} // namespace

Result<QString> WriteCustomizedSaverSettings(const QString &templateFile, const QString &copyFolder,
                                                 const std::optional<QString> &installFolder)
{
    const QString source = templateFile;
    const QString target = QDir(copyFolder).filePath(QLatin1StringView(kSaverSettingsFileName));
    // Comparing absolute paths stops the copy from being written over the template when copyFolder
    // is the template's own folder and the template already has the settings file's name.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return Error{Error::kUnnumbered,
                     QStringLiteral("The screen saver's settings must be customised in a folder of their own, not in %1.")
                         .arg(QDir::toNativeSeparators(QFileInfo(source).absolutePath()))};
    auto text = readTemplate(source);
    if (!text)
        return text.error();
    // Written in one piece but not synced: the copy is a working file, packed and then removed
    // with its folder.
    if (auto written = platform::writeWholeFile(target, CustomizeSaverSettings(text.value(), installFolder).toUtf8(),
                                                {.sync = false});
        !written)
        return written.error();
    return target;
}

namespace {

// Line numbers start at 1, as they appear in damaged's messages.
constexpr int kLines = 11;
constexpr int kPathLine = 2;
constexpr int kCodeLine = 5;
constexpr int kIntervalLine = 8;
constexpr int kLabelLine = 11;

// `path` names the file in the message, when there is one.
Error damaged(const QString &path, int line, const QString &why)
{
    const QString what = path.isEmpty() ? QStringLiteral("The screen saver's settings are")
                                        : QStringLiteral("The screen saver's settings file %1 is")
                                              .arg(QDir::toNativeSeparators(path));
    return Error{Error::kUnnumbered, QStringLiteral("%1 damaged: line %2 %3.").arg(what).arg(line).arg(why)};
}

// A decimal number with "." as the point, blanks around it allowed, as whole
// units (halves to even) within [low, high]; nothing otherwise.
std::optional<qint64> wholeNumber(const QString &text, qint64 low, qint64 high)
{
    const QString trimmed = text.trimmed();
    // toDouble would also take an exponent, "inf" and "nan": only digits, one
    // point and a leading sign are a number here.
    bool digit = false;
    bool point = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // Only ASCII digits count; other Unicode digits are refused.
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!digit || !ok || !std::isfinite(value))
        return std::nullopt;
    // The range is checked on the rounded value, so 32767.4 fits the 16-bit range and 32767.6 does
    // not.
    const double rounded = std::nearbyint(value);
    if (rounded < double(low) || rounded > double(high))
        return std::nullopt;
    return RoundHalfEven(value);
}

Result<SaverSettings> parse(const QString &text, const QString &path)
{
    // The text is split on LF only; the CR of a CR LF ending is removed afterwards, so both kinds
    // of file read alike.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The text after the last line end is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < kLines)
        return damaged(path, lines.size() + 1, QStringLiteral("is missing (the file needs %1 lines)").arg(kLines));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Takes a 1-based line number, so line(2) is lines.at(1).
    const auto line = [&lines](int number) { return lines.at(number - 1); };

    SaverSettings settings;
    settings.databasePath = line(kPathLine);
    const auto code = wholeNumber(line(kCodeLine), std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max());
    if (!code)
        return damaged(path, kCodeLine, QStringLiteral("is not a catalogue code"));
    settings.catalogCode = qint32(*code);
    // Whole seconds of a 16-bit count, as the saver's interval field holds.
    const auto seconds = wholeNumber(line(kIntervalLine), std::numeric_limits<qint16>::min(),
                                     std::numeric_limits<qint16>::max());
    if (!seconds)
        return damaged(path, kIntervalLine, QStringLiteral("is not a number of seconds"));
    settings.intervalSeconds = int(*seconds);
    const QString label = line(kLabelLine).trimmed();
    // "true", "TRUE" and " True " are all accepted, because the text is trimmed and compared
    // case-insensitively.
    if (label.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        settings.showItemLabel = true;
    else if (label.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        settings.showItemLabel = false;
    else
        return damaged(path, kLabelLine, QStringLiteral("is neither True nor False"));
    return settings;
}

} // namespace

Result<SaverSettings> ParseSaverSettings(const QString &text)
{
    return parse(text, QString());
}

Result<SaverSettings> ReadSaverSettings(const QString &path)
{
    // The size limit is applied before the content is read.
    const auto bytes = platform::readWholeFile(path, kMaxSaverSettingsBytes);
    if (!bytes)
        return bytes.error();
    return parse(QString::fromUtf8(bytes.value()), path);
}

QString FormatSaverSettings(const QString &databasePath, qint32 catalogCode, const QString &intervalText,
                            bool showItemLabel)
{
    const QStringList lines{
        QStringLiteral("[Database Path]"),
        databasePath,
        QString(),
        QStringLiteral("[Catalog Code]"),
        QString::number(catalogCode),
        QString(),
        QStringLiteral("[Time Interval]"),
        intervalText.trimmed(),
        QString(),
        QStringLiteral("[Show Item Label]"),
        showItemLabel ? QStringLiteral("True") : QStringLiteral("False"),
    };
    // The last line also gets its CR LF, which parse drops again as an empty final piece.
    return lines.join(QLatin1StringView("\r\n")) + QLatin1StringView("\r\n");
}

Result<void> WriteSaverSettings(const QString &path, const QString &databasePath, qint32 catalogCode,
                                const QString &intervalText, bool showItemLabel)
{
    // WriteTextFile writes a new file beside the old one and renames it over
    // the old one once it is complete and on the disk.
    return WriteTextFile(path, FormatSaverSettings(databasePath, catalogCode, intervalText, showItemLabel));
}

Result<SaverSettings> DefaultSaverSettings()
{
    auto text = readTemplate(QString::fromLatin1(kBuiltInSaverSettings));
    if (!text)
        return text.error();
    // The resource path is passed on so that a damaged built-in template is named in the error.
    return parse(text.value(), QString::fromLatin1(kBuiltInSaverSettings));
}

QString SaverDatabaseFile(const QString &settingsPath, const SaverSettings &settings)
{
    // An empty or absolute path is returned unchanged. "main.mdb" beside settings in a folder D
    // gives D/main.mdb, and cleanPath folds any ".." in the path.
    if (settings.databasePath.isEmpty() || QDir::isAbsolutePath(settings.databasePath))
        return settings.databasePath;
    return QDir::cleanPath(QFileInfo(settingsPath).absoluteDir().filePath(settings.databasePath));
}

} // namespace kv::saver
