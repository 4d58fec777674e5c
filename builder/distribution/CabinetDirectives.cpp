/*
 * Builds the cabinet maker's directive file and its command line. packListRows holds the fixed
 * pack list, and packListPaths turns the rows that have a file into paths in the bin folder,
 * swapping in the customised saver settings copy. directiveFileText sets out three parts in order:
 * the options, the setup files copied as they are, then the compressed pack list, with the working
 * database added at the end on diskettes. writeDirectiveFile saves that text, and cabinetMakerPath
 * and cabinetMakerArguments name the program and point it at the file.
 */
#include "builder/distribution/CabinetDirectives.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/ProgramNames.h"

#include <QDir>

#include <cerrno>

namespace kv::build {

namespace {

// A path as the directive file quotes it: native separators, a quote inside
// doubled (the cabinet maker's reading of a quoted text).
QString quoted(const QString &path)
{
    // On Windows the separators become backslashes, and an inner quote is doubled, so a path a"b
    // comes out as "a""b".
    QString text = QDir::toNativeSeparators(path);
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Strips every trailing slash but keeps a lone "/" so the root stays a folder; "out//" becomes
// "out".
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString inFolder(const QString &folder, const QString &name)
{
    // The separator is stripped first, so "bin/" and "x" give "bin/x" rather than "bin//x".
    return withoutTrailingSeparator(folder) + QLatin1Char('/') + name;
}

// The settings row is recognised by this file name, which lets packListPaths put the staged copy
// in place of the bin folder's file.
const QString kSaverSettings = QStringLiteral("RevOriro.ini");

} // namespace

// Built once, on the first call; the order of the rows is the order of packing.
const std::vector<PackRow> &packListRows()
{
    // The Windows runtime (OLE, the language runtime, Jet and DAO, the
    // C runtime, common controls and dialogs, imaging, printing, MAPI and
    // the side bar's button control) has no file here: the programs link Qt
    // and SQLCipher, which the setup program finds on the system.
    static const std::vector<PackRow> rows = {
        {QLatin1StringView("KestovarViewer.exe"), QString(kv::programs::Viewer)},
        {QLatin1StringView("(language runtime)"), {}},
        {QLatin1StringView("OLEAUT32.DLL"), {}},
        {QLatin1StringView("OLEPRO32.DLL"), {}},
        {QLatin1StringView("ASYCFILT.DLL"), {}},
        {QLatin1StringView("STDOLE2.TLB"), {}},
        {QLatin1StringView("COMCAT.DLL"), {}},
        {QLatin1StringView("ImagXpr5.dll"), {}},
        {QLatin1StringView("imagx5.dll"), {}},
        {QLatin1StringView("picn20.dll"), {}},
        {QLatin1StringView("imagr5.dll"), {}},
        {QLatin1StringView("VSVPort7.ocx"), {}},
        {QLatin1StringView("DAO360.DLL"), {}},
        {QLatin1StringView("MSJET40.DLL"), {}},
        {QLatin1StringView("MSJTER40.DLL"), {}},
        {QLatin1StringView("MSJINT40.DLL"), {}},
        {QLatin1StringView("(expression-service loader)"), {}},
        {QLatin1StringView("EXPSRV.DLL"), {}},
        {QLatin1StringView("mswstr10.dll"), {}},
        {QLatin1StringView("mswdat10.dll"), {}},
        {QLatin1StringView("MSRD2X40.DLL"), {}},
        {QLatin1StringView("msrd3x40.dll"), {}},
        {QLatin1StringView("MSREPL40.DLL"), {}},
        {QLatin1StringView("msjtes40.dll"), {}},
        {QLatin1StringView("(database-access support)"), {}},
        {QLatin1StringView("VSPRINT7.ocx"), {}},
        {QLatin1StringView("scrrun.dll"), {}},
        {QLatin1StringView("MSVCRT.DLL"), {}},
        {QLatin1StringView("MSCOMCTL.OCX"), {}},
        {QLatin1StringView("prjCust.ocx"), {}},
        {QLatin1StringView("KVOItem.ocx"), QString(kv::programs::ItemViewLibrary)},
        {QLatin1StringView("MSMAPI32.OCX"), {}},
        {QLatin1StringView("KVOPlay.ocx"), QString(kv::programs::MediaPlayerLibrary)},
        {QLatin1StringView("COMDLG32.OCX"), {}},
        // The setup program proper is our one setup program; its support
        // library and the setup kit's uninstaller have no file of their own.
        {QLatin1StringView("SETUP1.EXE"), QString(kv::programs::Setup)},
        {QLatin1StringView("(setup kit support)"), {}},
        {QLatin1StringView("ST6UNST.EXE"), {}},
        {QLatin1StringView("Panoscreen.scr"), QString(kv::programs::ScreenSaver)},
        {QLatin1StringView("RevOriro.ini"), kSaverSettings},
    };
    return rows;
}

QStringList packListPaths(const QString &binFolder, const QString &saverSettingsPath)
{
    QStringList paths;
    for (const PackRow &row : packListRows()) {
        // A row with no file of its own adds no path, so of the 39 rows only those naming a
        // program file and the settings file reach the list.
        if (row.fileName.isEmpty())
            continue;
        paths.append(row.fileName == kSaverSettings ? saverSettingsPath : inFolder(binFolder, row.fileName));
    }
    return paths;
}

QString directiveFileText(const DirectiveInputs &in)
{
    // The target changes four things: the disk size, the output folder, the cabinet name and
    // whether the working database is packed.
    const bool diskette = in.target == CabinetTarget::Diskette;
    const QString buildFolder = withoutTrailingSeparator(in.buildFolder);
    QStringList lines;
    // While Cabinet and Compress are off, the files listed are copied to the disk folder as they
    // are rather than put into a cabinet.
    lines << QStringLiteral(".Option EXPLICIT");
    lines << QStringLiteral(".Set Cabinet = off");
    lines << QStringLiteral(".Set Compress = off");
    lines << (diskette ? QStringLiteral(".Set MaxDiskSize = %1").arg(kDisketteBytes)
                       : QStringLiteral(".Set MaxDiskSize = CDROM"));
    lines << QStringLiteral(".Set ReservePerCabinetSize = 6144");
    // A diskette's cabinets land in the build folder itself, and a CD-ROM's in its "setup"
    // subfolder.
    lines << QStringLiteral(".Set DiskDirectoryTemplate = ")
                 + quoted(diskette ? buildFolder : inFolder(buildFolder, QStringLiteral("setup")));
    lines << QStringLiteral(".Set CompressionType = MSZIP");
    lines << QStringLiteral(".Set CompressionLevel = 7");
    lines << QStringLiteral(".Set CompressionMemory = 21");
    // On diskettes the "*" becomes each cabinet's number (KestovarViewer1.CAB, KestovarViewer2.CAB
    // and on); a CD-ROM has the one name.
    lines << QStringLiteral(".Set CabinetNameTemplate = ")
                 + quoted(diskette ? QStringLiteral("KestovarViewer*.CAB") : QStringLiteral("KestovarViewer1.CAB"));
    lines << quoted(inFolder(in.binFolder, QStringLiteral("Setup.Lst")));
    lines << quoted(inFolder(in.binFolder, QString(kv::programs::Setup)));
    // The setup program's window part goes beside it.
    lines << quoted(inFolder(in.binFolder, QString(kv::programs::SetupWindowLibrary)));
    // Every file from here on is compressed into the cabinets, in pack list order.
    lines << QStringLiteral(".Set Cabinet=on");
    lines << QStringLiteral(".Set Compress=on");
    for (const QString &file : in.packedFiles)
        lines << quoted(file);
    // Only a diskette set packs the working database, and it goes last.
    if (diskette)
        lines << quoted(in.workingDatabase);

    // Every line, the last one included, ends in CR LF.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

Result<void> writeDirectiveFile(const QString &path, const DirectiveInputs &inputs)
{
    return platform::writeWholeFile(path, directiveFileText(inputs).toUtf8(), {.sync = false});
}

QString cabinetMakerPath(const QString &binFolder)
{
    return inFolder(binFolder, QString(kv::programs::CabinetMaker));
}

// The directive path is passed as a single argument, so spaces in it need no quoting.
QStringList cabinetMakerArguments(const QString &directivePath)
{
    return {QStringLiteral("/f"), directivePath};
}

} // namespace kv::build
