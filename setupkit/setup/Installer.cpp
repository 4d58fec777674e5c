#include "setupkit/setup/Installer.h"

#include "platform/FileErrors.h"
#include "platform/Folders.h"
#include "platform/ProgramNames.h"
#include "platform/install/DesktopEntry.h"
#include "setupkit/setup/InstallWork.h"
#include "setupkit/setup/SharedLibraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

namespace kv::setup {

Result<LoadedSetup> loadSetup(const QString &sourceFolder)
{
    const QString listPath = cabinet::findFileIgnoringCase(sourceFolder, QString(install::kSetupListName));
    if (listPath.isEmpty())
        return Error{cabinet::ErrCabinetMissing,
                     QStringLiteral("The setup list \"%1\" was not found in \"%2\".")
                         .arg(QString(install::kSetupListName), QDir::toNativeSeparators(sourceFolder))};
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(listPath, file, errno, FileAccess::Read);
    auto list = install::parseSetupList(QString::fromUtf8(file.readAll()));
    if (!list)
        return Error{list.error().number,
                     QStringLiteral("%1 (%2)").arg(list.error().description, QDir::toNativeSeparators(listPath))};
    LoadedSetup setup{std::move(list).value(), listPath, {}};
    // A missing first cabinet is reported when installing, so the window
    // still opens and names what is missing.
    setup.firstCabinet = cabinet::findFileIgnoringCase(sourceFolder, setup.list.firstCabinet);
    if (setup.firstCabinet.isEmpty())
        setup.firstCabinet = QDir(sourceFolder).absoluteFilePath(setup.list.firstCabinet);
    return setup;
}

QString programFilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QStringList debianPackagesFor(const QStringList &libraries)
{
    // The shared objects our programs link (Debian 12 package names).
    static const QHash<QString, QString> packages{
        {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libqt6core6")},
        {QStringLiteral("libQt6Gui.so.6"), QStringLiteral("libqt6gui6")},
        {QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("libqt6widgets6")},
        {QStringLiteral("libQt6PrintSupport.so.6"), QStringLiteral("libqt6printsupport6")},
        {QStringLiteral("libQt6Concurrent.so.6"), QStringLiteral("libqt6concurrent6")},
        {QStringLiteral("libQt6DBus.so.6"), QStringLiteral("libqt6dbus6")},
        {QStringLiteral("libQt6Network.so.6"), QStringLiteral("libqt6network6")},
        {QStringLiteral("libQt6OpenGL.so.6"), QStringLiteral("libqt6opengl6")},
        {QStringLiteral("libQt6Multimedia.so.6"), QStringLiteral("libqt6multimedia6")},
        {QStringLiteral("libQt6MultimediaWidgets.so.6"), QStringLiteral("libqt6multimediawidgets6")},
        {QStringLiteral("libsqlcipher.so.0"), QStringLiteral("libsqlcipher0")},
        {QStringLiteral("libgif.so.7"), QStringLiteral("libgif7")},
        {QStringLiteral("libsane.so.1"), QStringLiteral("libsane1")},
        {QStringLiteral("libmspack.so.0"), QStringLiteral("libmspack0")},
        {QStringLiteral("libz.so.1"), QStringLiteral("zlib1g")},
    };
    QStringList names;
    for (const QString &library : libraries) {
        const QString package = packages.value(library);
        if (!package.isEmpty() && !names.contains(package))
            names << package;
    }
    return names;
}

Result<QStringList> unresolvedLibraries(const QString &program)
{
    // Read from the program's header and the loader's cache, as the loader
    // would find them; no process is started for it.
    return unresolvedSharedLibraries(program);
}

QString missingLibrariesText(const QString &program, const QStringList &libraries)
{
    const QStringList packages = debianPackagesFor(libraries);
    QString text = QStringLiteral("\"%1\" needs libraries that are not installed on this computer:\n%2")
                       .arg(QFileInfo(program).fileName(), libraries.join(QLatin1Char('\n')));
    if (!packages.isEmpty())
        text += QStringLiteral("\n\nInstall them with:\nsudo apt install %1").arg(packages.join(QLatin1Char(' ')));
    text += QStringLiteral("\n\nThen run setup again. Nothing was installed.");
    return text;
}

namespace {

std::function<void(const QString &)> &beforeMoveHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The folders of `target` that do not exist yet, the highest first.
QStringList missingFolders(const QString &target)
{
    QStringList missing;
    QString folder = target;
    while (!folder.isEmpty() && !platform::entryExists(folder)) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return missing;
}

// Checks, before anything is touched, that the set's files can land where
// they go: no two on one name, none on the name of setup's own work folder,
// none through a link inside the install folder, none where a folder is.
Result<void> checkDestinations(const QString &target, const QString &setName, const QStringList &relatives)
{
    if (const auto clash = cabinet::clashingNames(relatives))
        return Error{cabinet::ErrCabinetNameClash, cabinet::nameClashText(setName, *clash)
                                                       + QStringLiteral(" Nothing was installed.")};
    for (const QString &relative : relatives) {
        if (hasWorkFolderPrefix(relative.section(QLatin1Char('/'), 0, 0)))
            return Error{cabinet::ErrCabinetNameClash,
                         QStringLiteral("The set that starts with \"%1\" holds \"%2\", a name setup keeps for its "
                                        "own work. Nothing was installed.")
                             .arg(QDir::toNativeSeparators(setName), relative)};
        QString path = target;
        const QStringList parts = relative.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path = QDir(path).filePath(parts[i]);
            const QFileInfo info(path);
            const bool last = i + 1 == parts.size();
            if (info.isSymLink()) {
                // A link where a file goes is replaced itself; one on the way
                // would take the file elsewhere.
                if (last)
                    break;
                return Error{ErrFileAccess, QStringLiteral("'%1' in the install folder is a symbolic link; setup does "
                                                           "not write through it. Remove the link, or choose another "
                                                           "folder. Nothing was installed.")
                                                .arg(QDir::toNativeSeparators(path))};
            }
            if (!info.exists())
                break;
            if (last && info.isDir())
                return Error{ErrFileAccess, QStringLiteral("'%1' is a folder, where setup must put a file of the same "
                                                           "name. Move the folder away, or choose another install "
                                                           "folder. Nothing was installed.")
                                                .arg(QDir::toNativeSeparators(path))};
            if (!last && !info.isDir())
                return Error{ErrFileAccess, QStringLiteral("'%1' is a file, where setup must make a folder of the same "
                                                           "name. Move the file away, or choose another install "
                                                           "folder. Nothing was installed.")
                                                .arg(QDir::toNativeSeparators(path))};
        }
    }
    return {};
}

} // namespace

void setBeforeMoveHook(std::function<void(const QString &relative)> hook)
{
    beforeMoveHook() = std::move(hook);
}

Result<InstallOutcome> installSet(const LoadedSetup &setup, const InstallRequest &request,
                                  const cabinet::ExtractProgress &progress, const std::atomic<bool> *cancel)
{
    const QString target = QDir::cleanPath(QDir(request.targetFolder).absolutePath());
    if (request.targetFolder.trimmed().isEmpty())
        return Error{ErrNoInstallFolder, QStringLiteral("Choose the folder to install into.")};

    cabinet::CabinetReader reader;
    if (auto opened = reader.open(setup.firstCabinet); !opened)
        return opened.error();
    const auto &info = reader.info();
    if (info.cabinets.size() != setup.list.cabinets)
        return Error{ErrCabinetCountDiffers,
                     QStringLiteral("The setup list names %1 cabinets, but the set that starts with \"%2\" has %3.")
                         .arg(setup.list.cabinets)
                         .arg(QDir::toNativeSeparators(setup.firstCabinet))
                         .arg(info.cabinets.size())};
    for (const install::SetupFile &file : setup.list.files) {
        const bool present = std::any_of(info.files.begin(), info.files.end(), [&](const cabinet::CabinetFile &entry) {
            return entry.name.compare(file.name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            return Error{ErrFileNotInCabinets, QStringLiteral("The file \"%1\" of the setup list is not in the cabinets "
                                                              "that start with \"%2\".")
                                                   .arg(file.name, QDir::toNativeSeparators(setup.firstCabinet))};
    }

    // Where each file goes, below the install folder: the list's folder, or
    // the install folder itself for a file of the cabinets the list does not
    // name.
    const auto destinationOf = [&](const QString &name) {
        const auto entry = setup.list.file(QFileInfo(name).fileName());
        const QString folder = entry && !name.contains(QLatin1Char('/')) ? entry->subFolder : QString();
        const QString file = entry ? entry->name : name;
        return folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
    };
    QStringList stored;
    QStringList relatives;
    for (const cabinet::CabinetFile &file : info.files) {
        stored << file.name;
        relatives << destinationOf(file.name);
    }
    // Both the names taken out of the cabinets and the names they land on
    // must each have a place of their own, compared without regard to case.
    if (const auto clash = cabinet::clashingNames(stored))
        return Error{cabinet::ErrCabinetNameClash,
                     cabinet::nameClashText(setup.firstCabinet, *clash) + QStringLiteral(" Nothing was installed.")};
    if (auto fits = checkDestinations(target, setup.firstCabinet, relatives); !fits)
        return fits.error();

    // The folders setup makes itself it also removes when the install fails.
    const QStringList made = missingFolders(target);
    if (!QDir().mkpath(target))
        return fileError(target, errno ? errno : EACCES, FileAccess::Write);
    const auto removeMadeFolders = [&] {
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            QDir().rmdir(*it);
    };
    if (made.isEmpty())
        removeStaleWork(target);

    // The work folder lies inside the target, on the same file system, so
    // the files move into place by renaming.
    auto created = InstallWork::create(target);
    if (!created) {
        removeMadeFolders();
        return created.error();
    }
    std::unique_ptr<InstallWork> work = std::move(created).value();
    const auto fail = [&](const Error &error) -> Error {
        // What cannot be put back now stays in the work folder, for the
        // next run to put back.
        static_cast<void>(work->undo());
        work.reset();
        removeMadeFolders();
        return error;
    };
    auto extracted = reader.extractAll(work->newFolder(), progress, cancel);
    if (!extracted)
        return fail(extracted.error());

    const QString program = QDir(target).filePath(destinationOf(setup.list.program));
    for (const QString &name : extracted.value()) {
        const auto entry = setup.list.file(QFileInfo(name).fileName());
        const bool isProgram = (entry && entry->program) || name.compare(setup.list.program, Qt::CaseInsensitive) == 0;
        if (isProgram) {
            const QString staged = QDir(work->newFolder()).filePath(name);
            QFile::setPermissions(staged, QFile::permissions(staged) | QFile::ExeOwner | QFile::ExeGroup
                                              | QFile::ExeOther);
        }
    }
    const QString stagedProgram = QDir(work->newFolder()).filePath(
        *std::find_if(extracted.value().begin(), extracted.value().end(), [&](const QString &name) {
            return name.compare(setup.list.program, Qt::CaseInsensitive) == 0;
        }));
    auto unresolved = unresolvedLibraries(stagedProgram);
    if (!unresolved)
        return fail(unresolved.error());
    if (!unresolved.value().isEmpty())
        return fail(Error{ErrMissingLibraries, missingLibrariesText(program, unresolved.value())});

    // The files taken out of the cabinets were written without a flush each:
    // renamed over the installed programs before they are on the disk, a
    // power cut could leave empty programs where whole ones were. One flush
    // of the file system the work folder is on (the install folder's, since
    // the files move by renaming) before the first replacement; one that
    // fails stops the install with nothing replaced.
    {
        const platform::Folder staged(work->newFolder());
        const platform::Done synced = staged.isOpen() ? staged.sync() : platform::Done::failed(staged.openError());
        if (!synced) {
            Error error = synced.error(work->newFolder());
            error.description += QStringLiteral("\nThe install folder was left as it was.");
            return fail(error);
        }
    }

    // All or nothing: a move that fails puts back every file moved before it.
    InstallOutcome outcome;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (const auto &hook = beforeMoveHook())
            hook(relatives[i]);
        if (auto moved = work->moveIntoPlace(stored[i], relatives[i]); !moved) {
            Error error = moved.error();
            error.description += QStringLiteral("\nThe install folder was left as it was.");
            return fail(error);
        }
        outcome.files << relatives[i];
    }
    outcome.program = program;

    if (!request.applicationsFolder.isEmpty()) {
        install::DesktopEntry entry{setup.list.itemTitle, setup.list.group, program, QFileInfo(program).absolutePath(), {}};
        auto written = install::writeDesktopEntry(request.applicationsFolder, entry);
        if (!written)
            return fail(written.error());
        outcome.desktopEntry = written.value();
        // The screen saver's settings get an entry of their own; the show
        // itself is started by the desktop's screen saver (see the README).
        if (outcome.files.contains(QString(programs::ScreenSaver))) {
            const QString saver = QFileInfo(program).dir().filePath(QString(programs::ScreenSaver));
            install::DesktopEntry saverEntry{setup.list.itemTitle + QStringLiteral(" Screen Saver"),
                                             QStringLiteral("Settings of the catalogue's slide-show screen saver"),
                                             saver, QFileInfo(saver).absolutePath(), {},
                                             {QStringLiteral("--configure")}};
            auto saverWritten = install::writeDesktopEntry(request.applicationsFolder, saverEntry);
            if (!saverWritten)
                return fail(saverWritten.error());
            outcome.saverEntry = saverWritten.value();
        }
    }
    // Done: the moves are kept, and the files replaced go with the work
    // folder. Until the journal is gone a killed run would be undone.
    if (auto finished = work->finish(); !finished)
        return fail(finished.error());
    work.reset();
    return outcome;
}

} // namespace kv::setup
