#include "builder/distribution/BuildRun.h"

#include "builder/distribution/CabinetDirectives.h"
#include "builder/distribution/OwnershipTexts.h"
#include "builder/distribution/BuildSaverSettings.h"
#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/PrivateFolder.h"
#include "platform/install/SetupList.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace kv::build {

namespace {

Error stopped()
{
    return Error{Error::kUnnumbered, QStringLiteral("The build was stopped.")};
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

Result<void> runCabinetMaker(const QString &binFolder, const QString &workFolder, const QString &directiveFile,
                             StepProgress &progress)
{
    QProcess maker;
    maker.setWorkingDirectory(workFolder);
    maker.setProcessChannelMode(QProcess::MergedChannels);
    maker.start(cabinetMakerPath(binFolder), cabinetMakerArguments(directiveFile));
    if (!maker.waitForStarted(-1))
        return Error{kErrCabinetMaker,
                     QStringLiteral("The cabinet maker \"%1\" could not be started: %2")
                         .arg(QDir::toNativeSeparators(cabinetMakerPath(binFolder)), maker.errorString())};
    QByteArray output;
    while (!maker.waitForFinished(kCabinetPollMs)) {
        output += maker.readAll();
        if (maker.state() == QProcess::NotRunning)
            break;
        if (progress.isCancelled()) {
            maker.kill();
            maker.waitForFinished(-1);
            return stopped();
        }
    }
    output += maker.readAll();
    if (maker.exitStatus() != QProcess::NormalExit)
        return Error{kErrCabinetMaker, QStringLiteral("The cabinet maker stopped unexpectedly.")};
    if (maker.exitCode() != 0) {
        QString text = QStringLiteral("The cabinet maker ended with exit code %1.").arg(maker.exitCode());
        if (const QString said = lastLines(output, 3); !said.isEmpty())
            text += QLatin1Char('\n') + said;
        return Error{kErrCabinetMaker, text};
    }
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
    if (!QFileInfo(request.buildFolder).isDir()) {
        if (auto made = CreateFolderWhole(request.buildFolder); !made)
            return stepFailed(QStringLiteral("The build folder could not be made."), made.error());
    }
    if (request.target == BuildTarget::Diskette) {
        if (auto prepared = PrepareDisketteFolder(request.buildFolder); !prepared)
            return stepFailed(QStringLiteral("The build folder could not be emptied."), prepared.error());
    }

    BuildOutcome outcome;
    auto working = MakeWorkingDatabase({request.builderDatabase, work.path(), request.catalogCode}, progress);
    if (!working)
        return working.error();
    outcome.skipped = working->skipped;
    const LayoutInputs layout{request.buildFolder, request.binFolder, working->path, setupNamesOf(request.owner)};

    if (!packed) {
        if (auto laidOut = LayOutMyComputer(layout); !laidOut)
            return stepFailed(QStringLiteral("The catalogue could not be copied into the build folder."),
                              laidOut.error());
        return outcome;
    }
    if (progress.isCancelled())
        return stopped();

    progress.setLabel(cabinetPhaseLabel());
    auto settings = CustomizePanoscreen(request.binFolder, work.path(), request.owner);
    if (!settings)
        return stepFailed(QStringLiteral("The screen saver's settings could not be prepared."), settings.error());
    DirectiveInputs directives;
    directives.target = request.target == BuildTarget::Diskette ? CabinetTarget::Diskette : CabinetTarget::CdRom;
    directives.binFolder = request.binFolder;
    directives.buildFolder = request.buildFolder;
    directives.packedFiles = packListPaths(request.binFolder, settings.value());
    directives.workingDatabase = working->path;
    const QString directiveFile = QDir(work.path()).filePath(QString(kDirectiveFileName));
    if (auto written = writeDirectiveFile(directiveFile, directives); !written)
        return stepFailed(QStringLiteral("The cabinet directive file could not be written."), written.error());
    if (request.target == BuildTarget::CdRom) {
        if (auto prepared = PrepareCdFolders(request.buildFolder); !prepared)
            return stepFailed(QStringLiteral("The CD-ROM's setup folders could not be made."), prepared.error());
    }
    if (auto made = runCabinetMaker(request.binFolder, work.path(), directiveFile, progress); !made)
        return made.error();
    if (progress.isCancelled())
        return stopped();

    if (request.target == BuildTarget::Diskette) {
        auto disks = LayOutDiskettes(layout);
        if (!disks)
            return stepFailed(QStringLiteral("The diskettes could not be laid out."), disks.error());
        outcome.cabinets = disks.value();
        if (auto checked = checkSetupLists({QDir(request.buildFolder).filePath(QStringLiteral("Disk1/setup.lst"))});
            !checked)
            return checked.error();
        return outcome;
    }
    if (auto laidOut = LayOutCdRom(layout, AutorunText()); !laidOut)
        return stepFailed(QStringLiteral("The CD-ROM could not be laid out."), laidOut.error());
    if (auto checked = checkSetupLists({QDir(request.buildFolder).filePath(QStringLiteral("setup/setup.lst")),
                                        QDir(request.buildFolder).filePath(QStringLiteral("autorun/setup.lst"))});
        !checked)
        return checked.error();
    outcome.cabinets = 1;
    return outcome;
}

QString cabinetPhaseLabel()
{
    return QStringLiteral("Please wait while Kestovar Builder creates setup files. This process may take some time");
}

} // namespace kv::build
