#include "builder/distribution/BuildLayouts.h"

#include "catalogue-db/FileHelpers.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kv::build {

namespace {

const QString kDatabaseName = QStringLiteral("main.mdb");
const QString kSetupListName = QStringLiteral("setup.lst");
const QString kAutorunFile = QStringLiteral("autorun.inf");

QString inFolder(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

QString viewerName()
{
    return QString(programs::Viewer);
}

Error buildError(const QString &text)
{
    return Error{Error::kUnnumbered, text};
}

// Copies over an existing file; a missing source is named as such.
Result<void> copyOver(const QString &source, const QString &target, const StopCheck &stop)
{
    if (!QFileInfo::exists(source))
        return fileError(source, ENOENT, FileAccess::Read);
    return platform::copyFileAtomically(source, target, {}, stop);
}

// Moves a file into another folder of the same disk; fails when the target
// exists, as a rename that would replace a file is refused.
Result<void> moveInto(const QString &source, const QString &folder, const QString &name)
{
    const QString target = inFolder(folder, name);
    if (QFileInfo::exists(target))
        return buildError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": a file of that name is there already.")
                              .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
    if (!QFile::rename(source, target))
        return buildError(QStringLiteral("The file \"%1\" could not be moved to \"%2\".")
                              .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
    return {};
}

Result<void> ensureFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    return CreateFolderWhole(folder);
}

Result<void> removeFolderWhole(const QString &folder)
{
    if (!QFileInfo::exists(folder))
        return {};
    if (!QDir(folder).removeRecursively())
        return buildError(QStringLiteral("The folder \"%1\" could not be deleted with its contents.")
                              .arg(QDir::toNativeSeparators(folder)));
    return {};
}

// Copies the files directly in `from` into `to`, overwriting, each with its
// permissions: the setup program stays a program.
Result<void> copyFolderFiles(const QString &from, const QString &to, const StopCheck &stop)
{
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString target = inFolder(to, file.fileName());
        if (auto copied = platform::copyFileAtomically(file.filePath(), target, {}, stop); !copied)
            return copied.error();
    }
    return {};
}

install::WorkingCopyStamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.lastModified(), info.size()};
}

// Reads a setup list, applies `change`, and writes it back as "setup.lst" in
// place of the file read (whatever the case of its name).
template <typename Change>
Result<void> rewriteSetupList(const QString &source, const QString &targetFolder, Change change)
{
    auto text = ReadTextFile(source);
    if (!text)
        return text.error();
    const QString target = inFolder(targetFolder, kSetupListName);
    if (auto written = WriteTextFile(target, change(text.value())); !written)
        return written.error();
    // The cabinet maker's spelling ("Setup.Lst") goes, so one list is left.
    if (QFileInfo(source).absoluteDir() == QDir(targetFolder) && QFileInfo(source).fileName() != kSetupListName)
        if (auto gone = DeleteFileIfExists(source); !gone)
            return gone.error();
    return {};
}

Result<void> requireSetupList(const QString &folder, QString *path)
{
    *path = fileInFolderNoCase(folder, kSetupListName);
    if (path->isEmpty())
        return buildError(QStringLiteral("The cabinet maker left no setup list in \"%1\".")
                              .arg(QDir::toNativeSeparators(folder)));
    return {};
}

} // namespace

QString buildFolderName(BuildTarget target, int catalogCode)
{
    const char *prefix = target == BuildTarget::MyComputer ? "CAT" : target == BuildTarget::CdRom ? "CD" : "DSK";
    return QLatin1StringView(prefix) + QStringLiteral("%1").arg(catalogCode, 4, 10, QLatin1Char('0'));
}

QString buildFolderPath(const QString &baseFolder, BuildTarget target, int catalogCode)
{
    return WithTrailingSlash(baseFolder) + buildFolderName(target, catalogCode);
}

QString fileInFolderNoCase(const QString &folder, const QString &name)
{
    const QString exact = inFolder(folder, name);
    if (QFileInfo(exact).isFile())
        return exact;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return file.filePath();
    }
    return {};
}

Result<void> CreateFolderWhole(const QString &folder)
{
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return {};
    return buildError(QStringLiteral("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(folder)));
}

Result<void> PrepareDisketteFolder(const QString &buildFolder)
{
    if (auto cleared = ClearFolder(buildFolder); !cleared)
        return cleared.error();
    for (int n = 1;; ++n) {
        auto cleared = ClearFolder(inFolder(buildFolder, QStringLiteral("Disk%1").arg(n)));
        if (!cleared)
            return cleared.error();
        if (!cleared.value())
            return {};
    }
}

Result<void> PrepareCdFolders(const QString &buildFolder)
{
    for (const QString &name : {QStringLiteral("setup"), QStringLiteral("autorun")}) {
        const QString folder = inFolder(buildFolder, name);
        if (auto removed = removeFolderWhole(folder); !removed)
            return removed.error();
        if (auto made = CreateFolderWhole(folder); !made)
            return made.error();
    }
    return {};
}

Result<void> LayOutMyComputer(const LayoutInputs &in)
{
    // The working copy is the build's own and goes with its working folder:
    // moved into place when the build folder is on the same disk (no second
    // write of a catalogue's pictures), copied otherwise.
    const QString database = inFolder(in.buildFolder, kDatabaseName);
    if (!platform::replaceFile(in.workingDatabase, database, platform::Permissions::KeepSource)) {
        if (auto copied = copyOver(in.workingDatabase, database, in.stop); !copied)
            return copied.error();
    }
    // The viewer loads its item card and media player libraries from its
    // own folder only, so they go beside it.
    for (const QString &name :
         {viewerName(), QString(programs::ItemViewLibrary), QString(programs::MediaPlayerLibrary)}) {
        if (auto copied = copyOver(inFolder(in.binFolder, name), inFolder(in.buildFolder, name), in.stop); !copied)
            return copied.error();
    }
    return {};
}

Result<int> LayOutDiskettes(const LayoutInputs &in)
{
    const QString disk1 = inFolder(in.buildFolder, QStringLiteral("Disk1"));
    const struct {
        QString found;
        QString name;
    } firstDisk[] = {
        {fileInFolderNoCase(in.buildFolder, QString(programs::Setup)), QString(programs::Setup)},
        {fileInFolderNoCase(in.buildFolder, QString(programs::SetupWindowLibrary)),
         QString(programs::SetupWindowLibrary)},
        {fileInFolderNoCase(in.buildFolder, kSetupListName), kSetupListName},
        {fileInFolderNoCase(in.buildFolder, QStringLiteral("KestovarViewer1.cab")), QStringLiteral("KestovarViewer1.cab")},
    };
    for (const auto &file : firstDisk) {
        if (file.found.isEmpty())
            continue;
        if (auto made = ensureFolder(disk1); !made)
            return made.error();
        if (auto moved = moveInto(file.found, disk1, file.name); !moved)
            return moved.error();
    }
    int n = 2;
    for (;; ++n) {
        const QString name = QStringLiteral("KestovarViewer%1.cab").arg(n);
        const QString found = fileInFolderNoCase(in.buildFolder, name);
        if (found.isEmpty())
            break;
        const QString disk = inFolder(in.buildFolder, QStringLiteral("Disk%1").arg(n));
        if (auto made = ensureFolder(disk); !made)
            return made.error();
        if (auto moved = moveInto(found, disk, name); !moved)
            return moved.error();
    }
    const int cabinets = n - 1;
    QString list;
    if (auto found = requireSetupList(disk1, &list); !found)
        return found.error();
    const install::WorkingCopyStamp stamp = stampOf(in.workingDatabase);
    auto written = rewriteSetupList(list, disk1, [&](const QString &text) {
        return install::customizeSetupList(install::setCabinetCount(text, cabinets), in.owner, BuildTarget::Diskette,
                                           stamp);
    });
    if (!written)
        return written.error();
    return cabinets;
}

Result<void> LayOutCdRom(const LayoutInputs &in, const QString &autorunText)
{
    const QString setup = inFolder(in.buildFolder, QStringLiteral("setup"));
    const QString autorun = inFolder(in.buildFolder, QStringLiteral("autorun"));
    const install::WorkingCopyStamp stamp = stampOf(in.workingDatabase);
    if (auto copied = copyFolderFiles(setup, autorun, in.stop); !copied)
        return copied.error();
    if (auto copied = LayOutMyComputer(in); !copied)
        return copied.error();
    if (auto written = WriteTextFile(inFolder(in.buildFolder, kAutorunFile), autorunText); !written)
        return written.error();

    QString list;
    if (auto found = requireSetupList(setup, &list); !found)
        return found.error();
    auto setupList = rewriteSetupList(list, setup, [&](const QString &text) {
        return install::customizeSetupList(install::setCabinetCount(text, 1), in.owner, BuildTarget::CdRom, stamp);
    });
    if (!setupList)
        return setupList.error();

    // The autorun set's list comes from the builder's own template, with its
    // cabinet count as it stands, in place of the copy made above.
    const QString templatePath = fileInFolderNoCase(in.binFolder, QString(install::kAutorunListTemplate));
    if (templatePath.isEmpty())
        return fileError(inFolder(in.binFolder, QString(install::kAutorunListTemplate)), ENOENT, FileAccess::Read);
    auto templateText = ReadTextFile(templatePath);
    if (!templateText)
        return templateText.error();
    const QString copied = fileInFolderNoCase(autorun, kSetupListName);
    if (!copied.isEmpty()) {
        if (auto gone = DeleteFileIfExists(copied); !gone)
            return gone.error();
    }
    return WriteTextFile(inFolder(autorun, kSetupListName),
                         install::customizeSetupList(templateText.value(), in.owner, BuildTarget::CdRom, stamp));
}

} // namespace kv::build
