#include "builder/distribution/BuildLayouts.h"

#include "catalogue-db/FileHelpers.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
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

// How the layouts write into the staged build folder, which is flushed
// whole before it takes its place: without a flush of each file.
constexpr platform::WriteOptions kStaged{.sync = false};

Result<void> writeStagedText(const QString &path, const QString &text)
{
    return platform::writeWholeFile(path, text.toUtf8(), kStaged);
}

// Copies over an existing file; a missing source is named as such.
Result<void> copyOver(const QString &source, const QString &target, const StopCheck &stop)
{
    if (!QFileInfo::exists(source))
        return fileError(source, ENOENT, FileAccess::Read);
    return platform::copyFileAtomically(source, target, {}, stop, kStaged);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Error notCreated(const QString &folder)
{
    return buildError(QStringLiteral("The folder \"%1\" could not be created.").arg(native(folder)));
}

// The folder at `path`, opened, with every missing folder above it made
// first (as mkpath makes them, the umask applied), each through the folder
// calls; a link on the way to a folder is followed, as by any path.
Result<platform::Folder> openOrMakeFolder(const QString &path)
{
    const QString whole = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The deepest folder that is there already, and the names below it.
    QString there = whole;
    QStringList missing;
    while (!QFileInfo(there).isDir()) {
        const QFileInfo at(there);
        // Something of another kind in the way (a file, a link that leads
        // nowhere) is not made a folder.
        if (platform::entryExists(there) || at.isRoot())
            return notCreated(path);
        missing.prepend(at.fileName());
        there = at.path();
    }
    platform::Folder folder(there);
    for (const QString &name : std::as_const(missing)) {
        if (!folder.isOpen())
            break;
        const QByteArray encoded = QFile::encodeName(name);
        // Made meanwhile by another is as good as made.
        if (const platform::Done made = folder.makeFolder(encoded.constData(), 0777); !made && made.cause() != EEXIST)
            return notCreated(path);
        folder = platform::Folder(folder, encoded.constData());
    }
    if (!folder.isOpen())
        return notCreated(path);
    return folder;
}

// Moves the file `name` of `from` into `to` as `toName`, both on the same
// disk; a name already taken there (by anything) refuses the move, and
// nothing is replaced.
Result<void> moveInto(const platform::Folder &from, const QString &name, const platform::Folder &to,
                      const QString &toName)
{
    const QString source = from.pathOf(name), target = to.pathOf(toName);
    const platform::Done moved = from.renameWithoutReplacing(QFile::encodeName(name).constData(), to,
                                                             QFile::encodeName(toName).constData());
    if (moved.cause() == EEXIST || moved.cause() == ENOTEMPTY)
        return buildError(QStringLiteral("The file \"%1\" could not be moved to \"%2\": a file of that name is there already.")
                              .arg(native(source), native(target)));
    if (!moved)
        return buildError(QStringLiteral("The file \"%1\" could not be moved to \"%2\". %3")
                              .arg(native(source), native(target), moved.error(target).description));
    return {};
}

// Removes the file at `path`, when there is one.
Result<void> removeFile(const QString &path)
{
    const QFileInfo info(path);
    const platform::Folder folder(info.absolutePath());
    if (!folder.isOpen())
        return folder.error(FileAccess::Write);
    if (const platform::Done removed = folder.remove(QFile::encodeName(info.fileName()).constData());
        !removed && removed.cause() != ENOENT)
        return removed.error(path);
    return {};
}

// Removes `name` of `parent` with all in it; a link or a file of that name
// goes itself, what a link points to is never touched.
Result<void> removeFolderWhole(const platform::Folder &parent, const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    const mode_t kind = parent.kindOf(encoded.constData());
    if (kind == 0 && errno == ENOENT)
        return {};
    const bool removed = kind == S_IFDIR ? parent.removeTree(encoded.constData()).ok()
                                         : (kind != 0 && parent.remove(encoded.constData()).ok());
    if (!removed)
        return buildError(QStringLiteral("The folder \"%1\" could not be deleted with its contents.")
                              .arg(native(parent.pathOf(name))));
    return {};
}

// Removes the files (and links and all else but folders) directly in the
// folder `name` of `parent`; false when there is no such folder.
Result<bool> clearFolder(const platform::Folder &parent, const QString &name)
{
    const platform::Folder folder(parent, name);
    if (!folder.isOpen()) {
        if (folder.openError() == ENOENT || folder.openError() == ENOTDIR)
            return false;
        return folder.error(FileAccess::Write);
    }
    if (auto cleared = folder.removeContents(platform::Folder::Subfolders::Keep); !cleared)
        return cleared.error();
    return true;
}

// Copies the files directly in `from` into `to`, overwriting, each with its
// permissions: the setup program stays a program.
Result<void> copyFolderFiles(const QString &from, const QString &to, const StopCheck &stop)
{
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString target = inFolder(to, file.fileName());
        if (auto copied = platform::copyFileAtomically(file.filePath(), target, {}, stop, kStaged); !copied)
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
    if (auto written = writeStagedText(target, change(text.value())); !written)
        return written.error();
    // The cabinet maker's spelling ("Setup.Lst") goes, so one list is left.
    if (QFileInfo(source).absoluteDir() == QDir(targetFolder) && QFileInfo(source).fileName() != kSetupListName)
        if (auto gone = removeFile(source); !gone)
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
    if (auto opened = openOrMakeFolder(folder); !opened)
        return opened.error();
    return {};
}

Result<void> PrepareDisketteFolder(const QString &buildFolder)
{
    const platform::Folder build(buildFolder);
    if (!build.isOpen())
        return build.openError() == ENOENT || build.openError() == ENOTDIR ? Result<void>()
                                                                           : Result<void>(build.error(FileAccess::Write));
    if (auto cleared = build.removeContents(platform::Folder::Subfolders::Keep); !cleared)
        return cleared.error();
    for (int n = 1;; ++n) {
        auto cleared = clearFolder(build, QStringLiteral("Disk%1").arg(n));
        if (!cleared)
            return cleared.error();
        if (!cleared.value())
            return {};
    }
}

Result<void> PrepareCdFolders(const QString &buildFolder)
{
    auto build = openOrMakeFolder(buildFolder);
    if (!build)
        return build.error();
    for (const QString &name : {QStringLiteral("setup"), QStringLiteral("autorun")}) {
        if (auto removed = removeFolderWhole(build.value(), name); !removed)
            return removed.error();
        if (const platform::Done made = build.value().makeFolder(QFile::encodeName(name).constData(), 0777); !made)
            return notCreated(build.value().pathOf(name));
    }
    return {};
}

Result<void> LayOutMyComputer(const LayoutInputs &in)
{
    // The working copy is the build's own and goes with its working folder:
    // moved into place when the build folder is on the same disk (no second
    // write of a catalogue's pictures), copied otherwise.
    const QString database = inFolder(in.buildFolder, kDatabaseName);
    if (!platform::replaceFileUnsynced(in.workingDatabase, database, platform::Permissions::KeepSource)) {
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
    const platform::Folder build(in.buildFolder);
    if (!build.isOpen())
        return build.error(FileAccess::Write);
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
    std::optional<platform::Folder> firstFolder;
    for (const auto &file : firstDisk) {
        if (file.found.isEmpty())
            continue;
        if (!firstFolder) {
            auto made = openOrMakeFolder(disk1);
            if (!made)
                return made.error();
            firstFolder = std::move(made).value();
        }
        if (auto moved = moveInto(build, QFileInfo(file.found).fileName(), *firstFolder, file.name); !moved)
            return moved.error();
    }
    int n = 2;
    for (;; ++n) {
        const QString name = QStringLiteral("KestovarViewer%1.cab").arg(n);
        const QString found = fileInFolderNoCase(in.buildFolder, name);
        if (found.isEmpty())
            break;
        auto disk = openOrMakeFolder(inFolder(in.buildFolder, QStringLiteral("Disk%1").arg(n)));
        if (!disk)
            return disk.error();
        if (auto moved = moveInto(build, QFileInfo(found).fileName(), disk.value(), name); !moved)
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
    if (auto written = writeStagedText(inFolder(in.buildFolder, kAutorunFile), autorunText); !written)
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
        if (auto gone = removeFile(copied); !gone)
            return gone.error();
    }
    return writeStagedText(inFolder(autorun, kSetupListName),
                           install::customizeSetupList(templateText.value(), in.owner, BuildTarget::CdRom, stamp));
}

} // namespace kv::build
