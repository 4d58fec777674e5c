#include "setupkit/makecab/Makecab.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/cabinet/CabinetReader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace kv::makecab {

namespace {

// The variables a directive file may set; anything else is refused, so a
// misspelt name cannot go unnoticed.
enum class Variable {
    Cabinet,
    Compress,
    MaxDiskSize,
    ReservePerCabinetSize,
    DiskDirectoryTemplate,
    CompressionType,
    CompressionLevel,
    CompressionMemory,
    CabinetNameTemplate,
    DestinationDir
};

std::optional<Variable> variableNamed(const QString &name)
{
    // Keys are lowercase and the name is lowered before the lookup, so ".Set MaxDiskSize" and
    // ".set maxdisksize" find the same variable.
    static const QHash<QString, Variable> known = {
        {QStringLiteral("cabinet"), Variable::Cabinet},
        {QStringLiteral("compress"), Variable::Compress},
        {QStringLiteral("maxdisksize"), Variable::MaxDiskSize},
        {QStringLiteral("reservepercabinetsize"), Variable::ReservePerCabinetSize},
        {QStringLiteral("diskdirectorytemplate"), Variable::DiskDirectoryTemplate},
        {QStringLiteral("compressiontype"), Variable::CompressionType},
        {QStringLiteral("compressionlevel"), Variable::CompressionLevel},
        {QStringLiteral("compressionmemory"), Variable::CompressionMemory},
        {QStringLiteral("cabinetnametemplate"), Variable::CabinetNameTemplate},
        {QStringLiteral("destinationdir"), Variable::DestinationDir},
    };
    const auto it = known.find(name.toLower());
    if (it == known.end())
        return std::nullopt;
    return *it;
}

// A quoted text ("" stands for one quote) or a bare word at the start of
// `text`; what follows it in *rest. Nothing when a quote is not closed.
std::optional<QString> takeValue(const QString &text, QString *rest)
{
    // A bare value is the whole remaining text, spaces included, so "on off" comes back as one
    // value and is then refused by the variable's own check.
    if (!text.startsWith(QLatin1Char('"'))) {
        *rest = QString();
        return text;
    }
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('"')) {
            value.append(text[i]);
            continue;
        }
        // A doubled quote inside quotes adds one quote and skips the second: "a""b" x gives the
        // value a"b, with x left in *rest.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
            value.append(QLatin1Char('"'));
            ++i;
            continue;
        }
        *rest = text.mid(i + 1).trimmed();
        return value;
    }
    return std::nullopt;
}

std::optional<bool> onOff(const QString &value)
{
    if (value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// The text is read as a base-10 integer and the range is inclusive at both ends, so "0x10", an
// empty text and out-of-range numbers all give nothing.
std::optional<qint64> number(const QString &value, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// A relative path is taken from the working folder and an absolute one is kept; cleanPath folds
// "." and ".." parts.
QString absoluteIn(const QString &workingFolder, const QString &path)
{
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

// What the cabinet maker writes is put on the disk by its caller (see
// Makecab.h): each file is still written whole and renamed into place.
Result<void> writeText(const QString &path, const QString &text)
{
    return platform::writeWholeFile(path, text.toUtf8(), {.sync = false});
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

Result<Directives> readDirectives(const QString &text, const QString &fileName, const QString &workingFolder,
                                  const QSet<qsizetype> &latin1Lines)
{
    // Cabinet and Compress start on and MS-ZIP is the only type. packedCompressed stays unset
    // until the first packed file, and destination prefixes only the files listed after it is set.
    Directives d;
    bool cabinet = true;
    bool compress = true;
    bool msZip = true;
    std::optional<bool> packedCompressed;
    QString destination;
    QStringList storedNames;

    // runDirectiveFile joins its decoded lines with '\n', so an index here matches the indexes in
    // latin1Lines; a trailing '\r' from CRLF input goes with trimmed().
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        const auto failure = [&](const QString &problem) {
            return Error{ErrFileAccess, QStringLiteral("%1, line %2: %3").arg(shown(fileName)).arg(index + 1).arg(problem)};
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;

        if (line.startsWith(QLatin1Char('.'))) {
            // Only a space ends the directive word; ".Set\tX=1" is read as one unknown directive.
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            const QString directive = line.left(blank < 0 ? line.size() : blank);
            const QString rest = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
            if (directive.compare(QLatin1String(".Option"), Qt::CaseInsensitive) == 0) {
                // Explicit is how every variable is read here anyway.
                if (rest.compare(QLatin1String("EXPLICIT"), Qt::CaseInsensitive) != 0)
                    return failure(QStringLiteral("unknown option \"%1\".").arg(rest));
                continue;
            }
            if (directive.compare(QLatin1String(".Set"), Qt::CaseInsensitive) != 0)
                return failure(QStringLiteral("unknown directive \"%1\".").arg(directive));
            // The name ends at the first '=', so a name cannot hold '=', while a quoted value can.
            const qsizetype equals = rest.indexOf(QLatin1Char('='));
            if (equals < 0)
                return failure(QStringLiteral("cannot read \"%1\".").arg(line));
            const QString name = rest.left(equals).trimmed();
            QString after;
            const std::optional<QString> value = takeValue(rest.mid(equals + 1).trimmed(), &after);
            if (!value || !after.isEmpty())
                return failure(QStringLiteral("cannot read \"%1\".").arg(line));
            const std::optional<Variable> variable = variableNamed(name);
            if (!variable)
                return failure(QStringLiteral("unknown variable \"%1\".").arg(name));
            const auto badValue = [&] {
                return failure(QStringLiteral("\"%1\" is not a value for %2.").arg(*value, name));
            };
            switch (*variable) {
            case Variable::Cabinet:
            case Variable::Compress: {
                const std::optional<bool> on = onOff(*value);
                if (!on)
                    return badValue();
                (*variable == Variable::Cabinet ? cabinet : compress) = *on;
                break;
            }
            case Variable::MaxDiskSize:
                // A CD-ROM takes one cabinet of any size.
                if (value->compare(QLatin1String("CDROM"), Qt::CaseInsensitive) == 0) {
                    // "CDROM" stores the same value as an explicit "0".
                    d.maxDiskSize = 0;
                } else if (const auto n = number(*value, 0, qint64(0xFFFFFFFF))) {
                    d.maxDiskSize = *n;
                } else {
                    return badValue();
                }
                break;
            case Variable::ReservePerCabinetSize:
                if (const auto n = number(*value, 0, 60000))
                    d.reservePerCabinet = int(*n);
                else
                    return badValue();
                break;
            case Variable::DiskDirectoryTemplate:
                if (value->isEmpty())
                    return badValue();
                d.diskDirectoryTemplate = *value;
                break;
            case Variable::CompressionType:
                if (value->compare(QLatin1String("MSZIP"), Qt::CaseInsensitive) != 0)
                    return failure(QStringLiteral("the compression type \"%1\" is not supported; use MSZIP.").arg(*value));
                msZip = true;
                break;
            // The two settings of other compression types; MS-ZIP has none.
            case Variable::CompressionLevel:
                if (!number(*value, 1, 7))
                    return badValue();
                break;
            case Variable::CompressionMemory:
                if (!number(*value, 15, 21))
                    return badValue();
                break;
            case Variable::CabinetNameTemplate:
                // A name without '/' keeps each cabinet inside its disk folder; a '*' in it is
                // replaced by the cabinet number in cabinetPath.
                if (value->isEmpty() || value->contains(QLatin1Char('/')))
                    return badValue();
                d.cabinetNameTemplate = *value;
                break;
            case Variable::DestinationDir:
                // An empty value clears the prefix for the files that follow.
                destination = *value;
                break;
            }
            continue;
        }

        // A file line: one path, nothing after it.
        QString after;
        // A bare path with spaces is one path, since takeValue takes the whole line; quotes are
        // needed only for a path that starts with a quote.
        const std::optional<QString> path = takeValue(line, &after);
        if (!path || path->isEmpty() || !after.isEmpty())
            return failure(QStringLiteral("cannot read \"%1\".").arg(line));
        const QString source = absoluteIn(workingFolder, *path);
        // A name read as Latin-1 is found on the disk by its own bytes and
        // named in messages and in the cabinet as Latin-1 reads it.
        QByteArray native;
        // For a Latin-1 line the original bytes are used for stat and kept in the entry; a
        // relative one is joined to the working folder without cleanPath.
        if (latin1Lines.contains(index)) {
            native = path->toLatin1();
            if (!native.startsWith('/'))
                native = QFile::encodeName(QDir(workingFolder).absolutePath()) + '/' + native;
        }
        struct stat info {};
        // errno is cleared so the code read afterwards comes from this stat. ENOTDIR, for a path
        // that runs through a file, is reported as a missing file.
        errno = 0;
        if (::stat(native.isEmpty() ? QFile::encodeName(source).constData() : native.constData(), &info) != 0)
            return failure(fileError(source, errno == ENOTDIR ? ENOENT : errno, FileAccess::Read).description);
        // Folders, devices and other non-regular files are refused before they reach the copy or
        // cabinet lists.
        if (!S_ISREG(info.st_mode))
            return failure(notRegularFileText(source));
        // With Cabinet off a file is copied to the first disk folder as it is, and only when
        // Compress is off too.
        if (!cabinet) {
            if (compress)
                return failure(QStringLiteral("a file compressed outside a cabinet is not supported; set Cabinet=on."));
            d.copies.append(source);
            continue;
        }
        // The first packed file fixes whether the whole set is compressed, and each later file
        // must match it. Switching Compress between file lines is therefore refused.
        const bool compressed = compress && msZip;
        if (packedCompressed && *packedCompressed != compressed)
            return failure(QStringLiteral("the files of one cabinet set cannot mix compressed and stored files."));
        packedCompressed = compressed;
        const QString stored = QFileInfo(source).fileName();
        // The name in the cabinet is the file name alone, with the destination in front joined by
        // a backslash: destination "bin" and source /w/src/x.dll give "bin\x.dll".
        d.packed.push_back({source, destination.isEmpty() ? stored : destination + QLatin1Char('\\') + stored, native});
        // Two files that would land on one name would leave one of them
        // uninstalled, or the set refused by setup: one name from two
        // folders, names that differ only in letter case, a name and its
        // part name.
        storedNames << QString(d.packed.back().name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (const auto clash = cabinet::clashingNames(storedNames)) {
            // The position of the first clashing name in storedNames is also the position of its
            // entry in d.packed, which gives the source path for the message.
            const QString earlier = d.packed[size_t(storedNames.indexOf(clash->first))].sourcePath;
            return failure(QStringLiteral("\"%1\" and \"%2\" would land on one name in the cabinets (\"%3\" and "
                                          "\"%4\"); pack files whose names differ.")
                               .arg(shown(earlier), shown(source), clash->first, clash->second));
        }
    }
    // A file that packs nothing still gets MS-ZIP as its compression.
    d.compression = packedCompressed.value_or(true) ? cabinet::Compression::MsZip : cabinet::Compression::None;
    return d;
}

QString diskFolder(const Directives &d, const QString &workingFolder, int disk)
{
    QString folder = d.diskDirectoryTemplate;
    // Every '*' becomes the disk number: template "disk*" and disk 2 give "<working
    // folder>/disk2".
    folder.replace(QLatin1Char('*'), QString::number(disk));
    return absoluteIn(workingFolder, folder);
}

QString cabinetPath(const Directives &d, const QString &workingFolder, int cabinet)
{
    // Without a '*' in the name template only cabinet 1 has a path, and an empty path is returned
    // for the others. Cabinet n is always placed in the folder of disk n.
    if (cabinet > 1 && !d.cabinetNameTemplate.contains(QLatin1Char('*')))
        return {};
    QString name = d.cabinetNameTemplate;
    name.replace(QLatin1Char('*'), QString::number(cabinet));
    return diskFolder(d, workingFolder, cabinet) + QLatin1Char('/') + name;
}

Result<RunSummary> runDirectiveFile(const QString &directivePath, const QString &workingFolder)
{
    QElapsedTimer timer;
    timer.start();
    // The absolute path is the one named in readDirectives' messages.
    const QString path = absoluteIn(workingFolder, directivePath);
    const Result<QByteArray> bytes = platform::readWholeFile(path);
    if (!bytes)
        return bytes.error();
    // A line is UTF-8 text; one that is not is taken as Latin-1, the
    // bytes of its file name kept as they are (see readDirectives).
    const QList<QByteArray> rawLines = bytes.value().split('\n');
    QStringList lines;
    QSet<qsizetype> latin1Lines;
    for (qsizetype index = 0; index < rawLines.size(); ++index) {
        // A new stateless decoder for each line keeps a bad line from affecting the next one, and
        // hasError then speaks for this line alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = utf8(rawLines[index]);
        if (utf8.hasError()) {
            line = QString::fromLatin1(rawLines[index]);
            latin1Lines.insert(index);
        }
        lines << line;
    }
    Result<Directives> read = readDirectives(lines.join(QLatin1Char('\n')), path, workingFolder, latin1Lines);
    if (!read)
        return read.error();
    const Directives &d = read.value();

    RunSummary summary;
    const QString firstDisk = diskFolder(d, workingFolder, 1);
    // The first disk folder is created even when nothing is copied into it, since cabinet 1 is
    // placed there as well.
    if (!QDir().mkpath(firstDisk))
        return fileError(firstDisk, errno, FileAccess::Write);
    for (const QString &source : d.copies) {
        const QString target = firstDisk + QLatin1Char('/') + QFileInfo(source).fileName();
        // A copy keeps its file name and goes to the first disk folder only, whatever destination
        // was set.
        if (auto copied = platform::copyFileAtomically(source, target, {}, {}, {.sync = false}); !copied)
            return copied.error();
        // The setup program must stay a program.
        QFile::setPermissions(target, QFileInfo(source).permissions());
        summary.copied.append(target);
    }

    cabinet::CabinetSetLayout layout;
    // The lambda keeps references to d and workingFolder, which outlive the writeCabinets call
    // below.
    layout.cabinetPath = [&d, &workingFolder](int n) { return cabinetPath(d, workingFolder, n); };
    layout.diskName = [](int n) { return QStringLiteral("Disk%1").arg(n); };
    layout.maxCabinetBytes = d.maxDiskSize;
    layout.reservedHeaderBytes = d.reservePerCabinet;
    layout.compression = d.compression;
    layout.sync = false;
    Result<std::vector<cabinet::WrittenCabinet>> cabinets = cabinet::writeCabinets(d.packed, layout);
    if (!cabinets)
        return cabinets.error();
    summary.cabinets = std::move(cabinets).value();

    // The report files: which disk holds which cabinet and file, and the figures.
    const QString crlf = QStringLiteral("\r\n");
    QString inf = QStringLiteral("[disks]") + crlf;
    QString files = QStringLiteral("[files]") + crlf;
    qint64 before = 0;
    qint64 after = 0;
    for (size_t i = 0; i < summary.cabinets.size(); ++i) {
        const cabinet::WrittenCabinet &c = summary.cabinets[i];
        const QString name = QFileInfo(c.path).fileName();
        // Each cabinet gives one [disks] line such as 1,"Disk1",data.cab, its number counted from
        // 1 in the order writeCabinets returned.
        inf += QStringLiteral("%1,\"Disk%1\",%2").arg(i + 1).arg(name) + crlf;
        for (const QString &f : c.names)
            files += name + QLatin1Char(',') + f + crlf;
        after += c.bytes;
    }
    for (const cabinet::CabinetEntry &e : d.packed)
        before += QFileInfo(e.sourcePath).size();
    inf += files;
    const QString report =
        QStringLiteral("Cabinet maker report: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate)) + crlf
        + QStringLiteral("Files copied:      %1").arg(d.copies.size()) + crlf
        + QStringLiteral("Files packed:      %1").arg(d.packed.size()) + crlf
        + QStringLiteral("Cabinets:          %1").arg(summary.cabinets.size()) + crlf
        + QStringLiteral("Bytes before:      %1").arg(before) + crlf
        + QStringLiteral("Bytes after:       %1").arg(after) + crlf
        + QStringLiteral("Seconds:           %1").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 2) + crlf;
    // Both text files go to the working folder, not to a disk folder, and the layout file is
    // written before the report.
    if (auto r = writeText(absoluteIn(workingFolder, kInfFileName), inf); !r)
        return r.error();
    if (auto r = writeText(absoluteIn(workingFolder, kReportFileName), report); !r)
        return r.error();
    return summary;
}

QString usageText()
{
    return QStringLiteral("Usage: makecab /f <directive file>\n"
                          "Writes the cabinets and copies that the directive file lists.\n");
}

int runCommandLine(const QStringList &arguments, const QString &workingFolder, QTextStream &out, QTextStream &err)
{
    const QString usage = usageText();
    // Help is shown only when the help flag is the sole argument, and it returns 0; a malformed
    // command line prints the usage to err and returns 2.
    if (arguments.size() == 1
        && (arguments[0] == QLatin1String("--help") || arguments[0] == QLatin1String("-h")
            || arguments[0] == QLatin1String("/?"))) {
        out << usage;
        return 0;
    }
    // "/f" matches in any letter case and must be followed by exactly one path.
    if (arguments.size() != 2 || arguments[0].compare(QLatin1String("/f"), Qt::CaseInsensitive) != 0) {
        err << usage;
        return 2;
    }
    const Result<RunSummary> run = runDirectiveFile(arguments[1], workingFolder);
    if (!run) {
        // A failed run prints its description after a "makecab: " prefix and returns 1.
        err << "makecab: " << run.error().description << '\n';
        return 1;
    }
    // Copies are listed before cabinets, each path in native separators.
    for (const QString &copy : run->copied)
        out << "Copied " << shown(copy) << '\n';
    for (const cabinet::WrittenCabinet &c : run->cabinets)
        out << "Wrote " << shown(c.path) << " (" << c.bytes << " bytes, " << c.names.size() << " files)\n";
    return 0;
}

} // namespace kv::makecab
