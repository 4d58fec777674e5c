#include "builder/distribution/BuildRun.h"

#include "builder/distribution/CabinetDirectives.h"
#include "builder/distribution/OwnershipTexts.h"
#include "builder/distribution/BuildSaverSettings.h"
#include "platform/AppPaths.h"
#include "platform/ChildProcess.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/PrivateFolder.h"
#include "platform/install/SetupList.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace kv::build {

namespace {

Error stopped()
{
    return stoppedError(QStringLiteral("The build was stopped."));
}

Error stepFailed(const QString &what, const Error &cause)
{
    Error error = cause;
    error.description = what + QLatin1Char('\n') + cause.description;
    return error;
}

// The names the setup lists take from the ownership texts.
std::optional<install::OwnershipTexts> setupNamesOf(const std::optional<OwnershipTexts> &owner)
{
    if (!owner)
        return std::nullopt;
    install::OwnershipTexts names;
    names.setupCompany = owner->setupCompany;
    names.programGroup = owner->pgName;
    names.programItem = owner->pgItemName;
    names.installFolder = owner->installFolder;
    return names;
}

// The last lines the cabinet maker wrote, which name what it could not do.
QString lastLines(const QByteArray &output, int count)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

// The cabinet maker's run. Its words go to a file in the working folder, so
// it never waits on a full pipe while the run does other work; a run still
// going when this ends (a failure elsewhere) is stopped, and one whose
// builder is killed outright ends with it.
class CabinetRun
{
public:
    CabinetRun() = default;
    CabinetRun(const CabinetRun &) = delete;
    CabinetRun &operator=(const CabinetRun &) = delete;
    ~CabinetRun()
    {
        if (m_maker.state() != QProcess::NotRunning) {
            m_maker.kill();
            m_maker.waitForFinished(-1);
        }
    }

    Result<void> start(const QString &binFolder, const QString &workFolder, const QString &directiveFile)
    {
        m_report = QDir(workFolder).filePath(QStringLiteral("makecab.out"));
        m_maker.setWorkingDirectory(workFolder);
        m_maker.setProcessChannelMode(QProcess::MergedChannels);
        m_maker.setStandardOutputFile(m_report);
        platform::endWithThisProgram(m_maker);
        m_maker.start(cabinetMakerPath(binFolder), cabinetMakerArguments(directiveFile));
        if (!m_maker.waitForStarted(-1))
            return Error{kErrCabinetMaker,
                         QStringLiteral("The cabinet maker \"%1\" could not be started: %2")
                             .arg(QDir::toNativeSeparators(cabinetMakerPath(binFolder)), m_maker.errorString())};
        return {};
    }

    Result<void> finish(StepProgress &progress)
    {
        while (!m_maker.waitForFinished(kCabinetPollMs)) {
            if (m_maker.state() == QProcess::NotRunning)
                break;
            if (progress.isCancelled()) {
                m_maker.kill();
                m_maker.waitForFinished(-1);
                return stopped();
            }
        }
        if (m_maker.exitStatus() != QProcess::NormalExit)
            return Error{kErrCabinetMaker, QStringLiteral("The cabinet maker stopped unexpectedly.")};
        if (m_maker.exitCode() != 0) {
            QString text = QStringLiteral("The cabinet maker ended with exit code %1.").arg(m_maker.exitCode());
            QFile report(m_report);
            const QByteArray output = report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
            if (const QString said = lastLines(output, 3); !said.isEmpty())
                text += QLatin1Char('\n') + said;
            return Error{kErrCabinetMaker, text};
        }
        return {};
    }

private:
    QProcess m_maker;
    QString m_report;
};

// The saver's settings copy and the directive file in the working folder,
// then the cabinet maker started on them. A CD-ROM's cabinet goes to a
// folder of the working folder ("cd/setup"), moved into the build folder
// once the whole set is made: the cabinet maker then runs while the working
// database is made (the cabinet does not hold it), and a build that fails
// leaves the build folder's last set as it was.
Result<void> startCabinets(const BuildRequest &request, const QString &workFolder, const QString &workingDatabase,
                           CabinetRun &run)
{
    auto settings = CustomizePanoscreen(request.binFolder, workFolder, request.owner);
    if (!settings)
        return stepFailed(QStringLiteral("The screen saver's settings could not be prepared."), settings.error());
    const bool diskette = request.target == BuildTarget::Diskette;
    DirectiveInputs directives;
    directives.target = diskette ? CabinetTarget::Diskette : CabinetTarget::CdRom;
    directives.binFolder = request.binFolder;
    directives.buildFolder = diskette ? request.buildFolder : QDir(workFolder).filePath(QStringLiteral("cd"));
    directives.packedFiles = packListPaths(request.binFolder, settings.value());
    directives.workingDatabase = workingDatabase;
    const QString directiveFile = QDir(workFolder).filePath(QString(kDirectiveFileName));
    if (auto written = writeDirectiveFile(directiveFile, directives); !written)
        return stepFailed(QStringLiteral("The cabinet directive file could not be written."), written.error());
    if (!diskette) {
        if (auto made = CreateFolderWhole(QDir(directives.buildFolder).filePath(QStringLiteral("setup"))); !made)
            return stepFailed(QStringLiteral("The CD-ROM's setup folders could not be made."), made.error());
    }
    return run.start(request.binFolder, workFolder, directiveFile);
}

// The CD-ROM's setup folders made afresh in the build folder, the cabinet
// maker's files moved into "setup" (copied where the working folder is on
// another disk).
Result<void> placeCdCabinets(const QString &workFolder, const QString &buildFolder)
{
    if (auto prepared = PrepareCdFolders(buildFolder); !prepared)
        return stepFailed(QStringLiteral("The CD-ROM's setup folders could not be made."), prepared.error());
    const QDir staged(QDir(workFolder).filePath(QStringLiteral("cd/setup")));
    const QString setup = QDir(buildFolder).filePath(QStringLiteral("setup"));
    for (const QFileInfo &file : staged.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString target = QDir(setup).filePath(file.fileName());
        if (platform::replaceFile(file.filePath(), target, platform::Permissions::KeepSource))
            continue;
        if (auto copied = platform::copyFileAtomically(file.filePath(), target); !copied)
            return stepFailed(QStringLiteral("The CD-ROM could not be laid out."), copied.error());
    }
    return {};
}

// A build folder that was not there: laid out inside a hidden work folder
// of its own beside its place (".CD0001-XXXXXX", a PrivateFolder), it takes
// its name only once the build has succeeded. A build that fails or is
// stopped removes it with all it holds, all of it this run's, and the
// folders above it that the run made, each only when empty; nothing is left
// where the folder would have been. A build killed outright leaves its work
// folder, which nobody then holds: the next build for that place removes it.
class NewBuildFolder
{
public:
    static Result<std::unique_ptr<NewBuildFolder>> make(const QString &buildFolder)
    {
        std::unique_ptr<NewBuildFolder> made(new NewBuildFolder(buildFolder));
        const QFileInfo place(buildFolder);
        // The folders above it that are missing, the deepest first.
        for (QString above = place.absolutePath(); !QFileInfo::exists(above) && !QDir(above).isRoot();
             above = QFileInfo(above).absolutePath())
            made->m_parentsMade << above;
        if (auto parents = CreateFolderWhole(place.absolutePath()); !parents)
            return parents.error();
        const QString prefix = QStringLiteral(".%1-").arg(place.fileName());
        removeAbandonedFolders(place.absolutePath(), prefix);
        auto work = PrivateFolder::make(place.absolutePath(), prefix);
        if (!work)
            return work.error();
        made->m_work = std::move(work).value();
        // The folder itself is made as any other folder of the user's, with
        // the modes the user's umask gives; only its work folder is private.
        const QString staged = QDir(made->m_work->path()).filePath(place.fileName());
        if (::mkdir(QFile::encodeName(staged).constData(), 0777) != 0)
            return fileError(staged, errno, FileAccess::Write);
        made->m_staged = staged;
        return made;
    }

    ~NewBuildFolder()
    {
        m_work.reset(); // with the unplaced build in it
        if (m_placed)
            return;
        for (const QString &folder : std::as_const(m_parentsMade))
            QDir().rmdir(folder);
    }
    NewBuildFolder(const NewBuildFolder &) = delete;
    NewBuildFolder &operator=(const NewBuildFolder &) = delete;

    // Where the build is laid out until it is put in place.
    const QString &path() const { return m_staged; }

    // Gives the finished build its name; never over a folder or file that
    // appeared there meanwhile.
    Result<void> putInPlace()
    {
        const QByteArray from = QFile::encodeName(m_staged);
        const QByteArray to = QFile::encodeName(m_place);
        int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot refuse an existing name in the rename:
            // an empty folder of the run's own is made there first, which
            // fails when anything is there, and the build renamed over it.
            renamed = ::mkdir(to.constData(), 0700);
            if (renamed == 0) {
                renamed = ::rename(from.constData(), to.constData());
                const int cause = errno;
                if (renamed != 0)
                    ::rmdir(to.constData());
                errno = cause;
            }
        }
        if (renamed != 0) {
            if (errno == EEXIST || errno == ENOTEMPTY)
                return Error{ErrFileAccess,
                             QStringLiteral("The build folder \"%1\" was made by another program while the catalogue "
                                            "was built; nothing was put in its place.")
                                 .arg(QDir::toNativeSeparators(m_place))};
            return fileError(m_place, errno, FileAccess::Write);
        }
        m_placed = true;
        static_cast<void>(platform::syncFolderOf(m_place));
        return {};
    }

private:
    explicit NewBuildFolder(QString place) : m_place(std::move(place)) {}
    const QString m_place;
    std::unique_ptr<PrivateFolder> m_work;
    QString m_staged;
    QStringList m_parentsMade;
    bool m_placed = false;
};

// The new folder put in place, when the build made one.
Result<void> placeNewFolder(NewBuildFolder *folder)
{
    if (!folder)
        return {};
    if (auto placed = folder->putInPlace(); !placed)
        return stepFailed(QStringLiteral("The build folder could not be put in place."), placed.error());
    return {};
}

} // namespace

QStringList missingPackedFiles(const QString &binFolder)
{
    // The saver's settings file is the template here (the built-in one when
    // the builder's folder has none): the build packs its customised copy.
    QStringList needed = packListPaths(binFolder, saverSettingsTemplate(binFolder));
    needed << QDir(binFolder).filePath(QString(install::kSetupListTemplate))
           << QDir(binFolder).filePath(QString(install::kAutorunListTemplate))
           << QDir(binFolder).filePath(QString(programs::SetupWindowLibrary)) << cabinetMakerPath(binFolder);
    QStringList missing;
    for (const QString &path : needed) {
        if (!QFileInfo(path).isFile() && !missing.contains(path))
            missing << path;
    }
    return missing;
}

namespace {

// The build never reports success for a set its own setup would refuse:
// each setup list it laid out is read back as setup reads it.
Result<void> checkSetupLists(const QStringList &lists)
{
    for (const QString &path : lists) {
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly))
            return fileError(path, file, errno, FileAccess::Read);
        if (auto list = install::parseSetupList(QString::fromUtf8(file.readAll())); !list)
            return Error{list.error().number, QStringLiteral("The setup list \"%1\" would be refused by setup: %2")
                                                  .arg(QDir::toNativeSeparators(path), list.error().description)};
    }
    return {};
}

} // namespace

Result<void> CheckBuild(const BuildRequest &request)
{
    // The names that reach the setup lists are checked here too, whoever
    // read them: a line break or a bracket would damage the list.
    if (request.owner) {
        if (auto plain = CheckOwnershipNames(*request.owner); !plain)
            return plain.error();
    }
    const bool packed = request.target != BuildTarget::MyComputer;
    if (packed) {
        if (const QStringList missing = missingPackedFiles(request.binFolder); !missing.isEmpty()) {
            QStringList names;
            for (const QString &path : missing)
                names << QDir::toNativeSeparators(path);
            return Error{Error::kUnnumbered,
                         QStringLiteral("The setup cannot be made: these files are missing from the builder's "
                                        "folder:\n")
                             + names.join(QLatin1Char('\n'))};
        }
    }
    // The viewer and the two libraries it loads from its own folder.
    for (const QLatin1StringView name : {programs::Viewer, programs::ItemViewLibrary, programs::MediaPlayerLibrary}) {
        const QString path = QDir(request.binFolder).filePath(QString(name));
        if (!packed && !QFileInfo(path).isFile())
            return Error{Error::kUnnumbered,
                         QStringLiteral("The catalogue cannot be built: the viewer program or a library it loads is "
                                        "missing from the builder's folder:\n%1")
                             .arg(QDir::toNativeSeparators(path))};
    }
    return {};
}

Result<BuildOutcome> RunBuild(const BuildRequest &request, StepProgress &progress)
{
    if (auto checked = CheckBuild(request); !checked)
        return checked.error();
    // The working folder (a private one inside the program's, so the copy of
    // the catalogue in it goes with a killed builder's at the next start)
    // comes before the build folder: a build refused for want of it leaves
    // nothing behind.
    auto held = []() -> Result<std::unique_ptr<PrivateFolder>> {
        const auto temp = AppPaths::tempFolder();
        if (!temp)
            return temp.error();
        return PrivateFolder::make(temp.value(), QStringLiteral("build-"));
    }();
    if (!held)
        return stepFailed(QStringLiteral("The build's working folder could not be made."), held.error());
    const PrivateFolder &work = *held.value();
    const bool packed = request.target != BuildTarget::MyComputer;
    // The run lays out `build`: the request's folder when it was there, else
    // a new one that takes its place once the build has succeeded.
    BuildRequest build = request;
    std::unique_ptr<NewBuildFolder> newFolder;
    if (!QFileInfo(request.buildFolder).isDir()) {
        // A file or a link where the folder goes is never built over.
        auto made = platform::entryExists(request.buildFolder)
                        ? Result<std::unique_ptr<NewBuildFolder>>(
                              fileError(request.buildFolder, EEXIST, FileAccess::Write))
                        : NewBuildFolder::make(request.buildFolder);
        if (!made)
            return stepFailed(QStringLiteral("The build folder could not be made."), made.error());
        newFolder = std::move(made).value();
        build.buildFolder = newFolder->path();
    } else if (request.target == BuildTarget::Diskette) {
        if (auto prepared = PrepareDisketteFolder(request.buildFolder); !prepared)
            return stepFailed(QStringLiteral("The build folder could not be emptied."), prepared.error());
    }

    BuildOutcome outcome;
    CabinetRun cabinets;
    const QString workingPath = QDir(work.path()).filePath(QString::fromLatin1(kWorkingDatabaseName));
    if (build.target == BuildTarget::CdRom) {
        if (progress.isCancelled())
            return stopped();
        if (auto started = startCabinets(build, work.path(), workingPath, cabinets); !started)
            return started.error();
    }
    auto working = MakeWorkingDatabase({build.builderDatabase, work.path(), build.catalogCode}, progress);
    if (!working)
        return working.error();
    outcome.skipped = working->skipped;
    const LayoutInputs layout{build.buildFolder, build.binFolder, working->path, setupNamesOf(build.owner),
                              [&progress] { return progress.isCancelled(); }};

    if (!packed) {
        if (auto laidOut = LayOutMyComputer(layout); !laidOut)
            return stepFailed(QStringLiteral("The catalogue could not be copied into the build folder."),
                              laidOut.error());
        if (auto placed = placeNewFolder(newFolder.get()); !placed)
            return placed.error();
        return outcome;
    }
    if (progress.isCancelled())
        return stopped();

    progress.setLabel(cabinetPhaseLabel());
    if (build.target == BuildTarget::Diskette) {
        if (auto started = startCabinets(build, work.path(), working->path, cabinets); !started)
            return started.error();
    }
    if (auto made = cabinets.finish(progress); !made)
        return made.error();
    if (progress.isCancelled())
        return stopped();
    if (build.target == BuildTarget::CdRom) {
        if (auto placed = placeCdCabinets(work.path(), build.buildFolder); !placed)
            return placed.error();
    }

    if (build.target == BuildTarget::Diskette) {
        auto disks = LayOutDiskettes(layout);
        if (!disks)
            return stepFailed(QStringLiteral("The diskettes could not be laid out."), disks.error());
        outcome.cabinets = disks.value();
        if (auto checked = checkSetupLists({QDir(build.buildFolder).filePath(QStringLiteral("Disk1/setup.lst"))});
            !checked)
            return checked.error();
        if (auto placed = placeNewFolder(newFolder.get()); !placed)
            return placed.error();
        return outcome;
    }
    if (auto laidOut = LayOutCdRom(layout, AutorunText()); !laidOut)
        return stepFailed(QStringLiteral("The CD-ROM could not be laid out."), laidOut.error());
    if (auto checked = checkSetupLists({QDir(build.buildFolder).filePath(QStringLiteral("setup/setup.lst")),
                                        QDir(build.buildFolder).filePath(QStringLiteral("autorun/setup.lst"))});
        !checked)
        return checked.error();
    if (auto placed = placeNewFolder(newFolder.get()); !placed)
        return placed.error();
    outcome.cabinets = 1;
    return outcome;
}

QString cabinetPhaseLabel()
{
    return QStringLiteral("Please wait while Kestovar Builder creates setup files. This process may take some time");
}

} // namespace kv::build
