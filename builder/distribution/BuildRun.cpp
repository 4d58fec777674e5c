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
#include "platform/StagedPlacement.h"
#include "platform/cabinet/CabinetReader.h"
#include "platform/install/SetupList.h"
#include "platform/ProgramNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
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
// another disk), none flushed on its own: the build folder is flushed whole
// before it takes its place.
Result<void> placeCdCabinets(const QString &workFolder, const QString &buildFolder)
{
    if (auto prepared = PrepareCdFolders(buildFolder); !prepared)
        return stepFailed(QStringLiteral("The CD-ROM's setup folders could not be made."), prepared.error());
    const QDir staged(QDir(workFolder).filePath(QStringLiteral("cd/setup")));
    const QString setup = QDir(buildFolder).filePath(QStringLiteral("setup"));
    for (const QFileInfo &file : staged.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString target = QDir(setup).filePath(file.fileName());
        if (platform::replaceFileUnsynced(file.filePath(), target, platform::Permissions::KeepSource))
            continue;
        if (auto copied = platform::copyFileAtomically(file.filePath(), target, {}, {}, {.sync = false}); !copied)
            return stepFailed(QStringLiteral("The CD-ROM could not be laid out."), copied.error());
    }
    return {};
}

// How many diskette folders (Disk1, Disk2...) an earlier build folder has.
int diskettesIn(const platform::Folder &folder)
{
    int disks = 0;
    while (folder.kindOf(QByteArray("Disk" + QByteArray::number(disks + 1)).constData(), platform::Links::Follow)
           == S_IFDIR)
        ++disks;
    return disks;
}

// Whether the entry `name` of an earlier build folder belongs to its set,
// which the new set replaces whole: what the new set has (`inNewSet`), and
// for diskettes what their clearing deletes (the loose files, a hidden one
// excepted) and the disk folders from Disk1 on. Anything else there is the
// user's. Names are the bytes the file system holds: one that is no UTF-8
// is never one of the set's, and is kept.
bool earlierSetHas(BuildTarget target, const QByteArray &name, mode_t kind, bool inNewSet, int earlierDisks)
{
    if (inNewSet)
        return true;
    if (target != BuildTarget::Diskette)
        return false;
    if (S_ISREG(kind) && !name.startsWith('.'))
        return true;
    bool numbered = false;
    const int disk = name.startsWith("Disk") ? name.mid(4).toInt(&numbered) : 0;
    return numbered && disk >= 1 && disk <= earlierDisks && name == "Disk" + QByteArray::number(disk);
}

// The build's rule of which entries of an earlier build folder are the
// user's, for the staged placement: those not of its set, the set being
// what the folder that takes its place (`coming`) has and what the
// target's clearing deletes.
platform::UsersEntries usersEntriesOf(BuildTarget target)
{
    platform::UsersEntries rule;
    rule.isUsers = [target](const platform::Folder &earlier, const char *name, mode_t kind,
                            const platform::Folder &coming) {
        const bool inNewSet = coming.isOpen() && coming.kindOf(name) != 0;
        return !earlierSetHas(target, QByteArray(name), kind, inNewSet, diskettesIn(earlier));
    };
    return rule;
}

// The place of an entry of a new set among the renames that put it in a
// build folder entry by entry: what others refer to goes first, so that
// the folder stays usable as long as it can. The cabinets of the later
// diskettes before Disk1, whose setup list counts them; the catalogue and
// the viewer's libraries before the viewer; the CD-ROM's setup folder
// (cabinet and list together) before the autorun copy of it, and the
// autorun.inf that starts that copy last.
int placingRank(const QByteArray &name)
{
    if (name == "autorun.inf")
        return 4;
    if (name == "Disk1" || name == "autorun")
        return 3;
    if (name == "setup")
        return 2;
    if (name == QByteArray(programs::Viewer.data(), programs::Viewer.size()))
        return 1;
    return 0;
}

// Copies the folder `from` with all in it into `to` (an empty folder), file
// by file: a build's set, files and folders only.
Result<void> copyInto(const platform::Folder &from, const platform::Folder &to)
{
    return from.forEachEntry([&](const char *name, mode_t kind) -> Result<bool> {
        if (kind == S_IFDIR) {
            if (const auto made = to.makeFolder(name, 0777); !made && made.cause() != EEXIST)
                return made.error(to.pathOf(name));
            const platform::Folder inner(from, name, platform::Links::DoNotFollow);
            if (!inner.isOpen())
                return inner.error(FileAccess::Read);
            const platform::Folder innerTarget(to, name, platform::Links::DoNotFollow);
            if (!innerTarget.isOpen())
                return innerTarget.error(FileAccess::Write);
            if (auto copied = copyInto(inner, innerTarget); !copied)
                return copied.error();
            return false;
        }
        if (to.kindOf(name) != 0)
            return false; // copied already: the walk may show an entry twice
        if (auto copied = from.copyFile(name, to, name); !copied)
            return copied.error();
        return false;
    });
}

// The build's folder, laid out in a hidden work folder of its own beside its
// place (".CD0001-XXXXXX") and put there once the build has succeeded, by
// the staged placement (platform/StagedPlacement.h): a first build's folder
// takes its name, never over anything that appeared there meanwhile; a
// rebuild's takes the earlier folder's place in one exchange, or, on a file
// system without one, with the earlier folder set aside into the work folder
// for the moment of the rename, with what the earlier folder holds that is
// not its set's (the user's) carried into the new one. The build keeps what
// is its own: which entries are the set's, and the order of the way entry by
// entry for a build folder that is the root of a mount of its own (a stick,
// a share), laid out in the work folder inside it (entryByEntry). One found
// to be so only when the exchange is refused has its set copied into such a
// folder first.
//
// A build that fails or is stopped removes its work folder with all it
// holds, giving back first what it carried, and the folders above it that
// the run made, each only when empty. A build killed outright leaves its
// work folder, which nobody then holds: the next build for that place gives
// back what it holds of the place's and removes it.
class StagedBuildFolder
{
public:
    static Result<std::unique_ptr<StagedBuildFolder>> make(const QString &buildFolder, BuildTarget target)
    {
        // A rebuild through a link goes beside the folder the link leads to.
        const QString canonical = QFileInfo(buildFolder).canonicalFilePath();
        const QString placePath = canonical.isEmpty() ? QFileInfo(buildFolder).absoluteFilePath() : canonical;
        const QFileInfo place(placePath);
        // The folders above it that are missing, the deepest first.
        QStringList parentsMade;
        for (QString above = place.absolutePath(); !QFileInfo::exists(above) && !QDir(above).isRoot();
             above = QFileInfo(above).absolutePath())
            parentsMade << above;
        if (auto parents = CreateFolderWhole(place.absolutePath()); !parents)
            return parents.error();
        // The folder itself is made as any other folder of the user's, with
        // the modes the user's umask gives; only its work folder is private.
        platform::StagedPlacement::Place where;
        where.path = placePath;
        where.prefix = QStringLiteral(".%1-").arg(place.fileName());
        where.stagedName = place.fileName();
        where.mayBeMissing = true;
        where.users = usersEntriesOf(target);
        auto placement = platform::StagedPlacement::prepare(where, 0777);
        if (!placement)
            return placement.error();
        std::unique_ptr<StagedBuildFolder> made(new StagedBuildFolder(placePath, target));
        made->m_placement = std::move(placement).value();
        made->m_parentsMade = parentsMade;
        return made;
    }

    ~StagedBuildFolder()
    {
        m_insideWork.reset();
        m_placement.reset(); // gives back what it carried, with the unplaced build or the earlier one in it
        if (m_placed)
            return;
        for (const QString &folder : std::as_const(m_parentsMade)) {
            const platform::Folder above(QFileInfo(folder).absolutePath());
            static_cast<void>(above.removeFolder(QFile::encodeName(QFileInfo(folder).fileName()).constData()));
        }
    }
    StagedBuildFolder(const StagedBuildFolder &) = delete;
    StagedBuildFolder &operator=(const StagedBuildFolder &) = delete;

    // Where the build is laid out until it is put in place.
    const QString &path() const { return m_placement->stagedPath(); }

    // Where entries of the user's wait in a work folder, this run's (once
    // what it carried was tried back) or a killed run's.
    QStringList waiting()
    {
        if (!m_placement)
            return {};
        static_cast<void>(m_placement->giveBack());
        return m_placement->waiting();
    }

    Result<void> putInPlace()
    {
        using platform::PlacementWay;
        // The set's files were written without a flush each: one flush of
        // the staged folder's file system puts them all on the disk before
        // the folder takes its place, whichever way it goes.
        {
            const platform::Folder set(path(), platform::Links::DoNotFollow);
            if (!set.isOpen())
                return set.error(FileAccess::Write);
            if (const platform::Done synced = set.sync(); !synced)
                return synced.error(path());
        }
        const bool inside = m_placement->workInside();
        auto way = m_placement->putInPlace();
        if (!way) {
            if (way.error().number != platform::ErrTakenMeanwhile)
                return way.error();
            return Error{ErrFileAccess, QStringLiteral("The build folder \"%1\" was made by another program while the "
                                                       "catalogue was built; nothing was put in its place.")
                                            .arg(QDir::toNativeSeparators(m_place))};
        }
        if (way.value() == PlacementWay::EntryByEntry) {
            // A first build's folder on another mount than its work folder
            // has no folder to go into entry by entry.
            if (!m_placement->placeThere())
                return fileError(m_place, EXDEV, FileAccess::Write);
            auto placed = inside ? entryByEntry(path()) : copiedInsideEntryByEntry();
            if (!placed)
                return placed;
        }
        m_placed = true;
        // A work folder inside the build folder would be published with the
        // set (a hidden folder holding the earlier set's leftovers): it goes
        // now, and a run that cannot remove it does not say it succeeded.
        // The next build removes it.
        if (inside || m_insideWork) {
            QString left;
            bool cleared = true;
            if (m_insideWork) {
                left = m_insideWork->path();
                m_insideWork.reset();
                cleared = !platform::entryExists(left);
            } else {
                left = m_placement->workPath();
                cleared = m_placement->clear();
            }
            if (!cleared)
                return Error{ErrFileAccess,
                             QStringLiteral("The new set is in the build folder \"%1\", but the build's work folder "
                                            "\"%2\" in it could not be removed; build again to remove it.")
                                 .arg(QDir::toNativeSeparators(m_place), QDir::toNativeSeparators(left))};
        }
        static_cast<void>(platform::syncFolderOf(m_place));
        return {};
    }

private:
    StagedBuildFolder(QString place, BuildTarget target) : m_place(std::move(place)), m_target(target) {}

    // The rebuild found beside a build folder that is the root of a mount
    // (what was carried is back): the set is copied into a work folder
    // inside the build folder and goes in from there, entry by entry.
    Result<void> copiedInsideEntryByEntry()
    {
        auto inside = PrivateFolder::make(m_place, QStringLiteral(".%1-").arg(QFileInfo(m_place).fileName()));
        if (!inside)
            return inside.error();
        m_insideWork = std::move(inside).value();
        const QByteArray name = QFile::encodeName(QFileInfo(m_place).fileName());
        const platform::Folder held(m_insideWork->path());
        if (!held.isOpen())
            return held.error(FileAccess::Write);
        if (auto made = held.makeFolder(name.constData(), 0777); !made)
            return made.error(held.pathOf(name.constData()));
        const platform::Folder from(path(), platform::Links::DoNotFollow);
        if (!from.isOpen())
            return from.error(FileAccess::Read);
        const platform::Folder to(held, name.constData(), platform::Links::DoNotFollow);
        if (!to.isOpen())
            return to.error(FileAccess::Write);
        if (auto copied = copyInto(from, to); !copied)
            return copied;
        return entryByEntry(to.path());
    }

    // The new set in `from` (a folder inside the build folder) put in the
    // build folder entry by entry, in the order of placingRank: each file
    // renamed over its namesake, each folder exchanged with its namesake (or
    // renamed in, when new); then what of the earlier set the new one does
    // not have is removed, and what is the user's stays. Where the file
    // system cannot exchange, or the earlier entry is not of the new one's
    // kind, the earlier entry is first set aside into the work folder. A
    // failure before the first rename changes nothing. One after it leaves a
    // mix of the two sets, each entry whole, and says so: only a build
    // that is done again makes the set whole.
    Result<void> entryByEntry(const QString &fromPath)
    {
        const platform::Folder from(fromPath, platform::Links::DoNotFollow);
        if (!from.isOpen())
            return from.error(FileAccess::Read);
        const platform::Folder place(m_place);
        if (!place.isOpen())
            return place.error(FileAccess::Write);
        const platform::Folder aside(QFileInfo(fromPath).absolutePath(), platform::Links::DoNotFollow);
        if (!aside.isOpen())
            return aside.error(FileAccess::Write);
        // The set's names and the earlier folder's as the bytes the file
        // system holds: a name that is no UTF-8 is kept as it is.
        std::vector<QByteArray> names;
        if (auto listed = from.forEachEntry([&](const char *name, mode_t) -> Result<bool> {
                names.emplace_back(name);
                return false;
            });
            !listed)
            return listed;
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        const std::vector<QByteArray> sorted = names;
        std::stable_sort(names.begin(), names.end(),
                         [](const QByteArray &a, const QByteArray &b) { return placingRank(a) < placingRank(b); });
        const int earlierDisks = diskettesIn(place);
        // The set's files were written without a flush each; one flush of the
        // file system before any of them replaces an earlier one: the staged
        // folder's came before its placing, a copy of it made inside the
        // build folder since is flushed here.
        if (fromPath != path())
            if (auto synced = from.sync(); !synced)
                return synced.error(fromPath);

        bool renamedAny = false;
        platform::PlacementFacts facts;
        const auto failed = [&](const QByteArray &name, const platform::Done &done) -> Error {
            Error error = done.error(place.pathOf(name.constData()));
            if (renamedAny)
                error.description += QStringLiteral("\nThe build folder now holds part of the new set and part of "
                                                    "the earlier one; build it again to make the set whole.");
            return error;
        };
        for (const QByteArray &name : std::as_const(names)) {
            const QByteArray asideName = "earlier-" + name;
            const mode_t kind = from.kindOf(name.constData());
            const mode_t there = place.kindOf(name.constData());
            platform::Done done;
            bool setAside = false;
            if (kind != S_IFDIR && there != S_IFDIR) {
                done = from.rename(name.constData(), place, name.constData());
            } else {
                if (kind == S_IFDIR && there == S_IFDIR && !facts.noExchange) {
                    done = from.exchange(name.constData(), place, name.constData());
                    if (done) {
                        renamedAny = true;
                        continue;
                    }
                    // Without an exchange, the earlier entry is set aside.
                    if (!platform::learnFromRefusal(platform::MoveKind::Exchange, done.cause(), &facts)
                        || !facts.noExchange)
                        return failed(name, done);
                }
                if (there != 0) {
                    if (done = place.renameWithoutReplacing(name.constData(), aside, asideName.constData()); !done)
                        return failed(name, done);
                    setAside = true;
                }
                done = from.renameWithoutReplacing(name.constData(), place, name.constData());
                if (!done && setAside)
                    static_cast<void>(aside.renameWithoutReplacing(asideName.constData(), place, name.constData()));
            }
            if (!done)
                return failed(name, done);
            renamedAny = true;
        }
        // What of the earlier set the new one does not have (diskettes of a
        // larger set, loose files) goes.
        const QByteArray work = QFile::encodeName(QFileInfo(QFileInfo(fromPath).absolutePath()).fileName());
        std::vector<QByteArray> leftovers;
        if (auto listed = place.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
                const QByteArray name(entry);
                if (name != work && !std::binary_search(sorted.begin(), sorted.end(), name)
                    && earlierSetHas(m_target, name, kind, false, earlierDisks))
                    leftovers.push_back(name);
                return false;
            });
            !listed)
            return listed;
        for (const QByteArray &name : leftovers) {
            if (place.kindOf(name.constData()) == S_IFDIR) {
                if (auto removed = place.removeTree(name.constData()); !removed)
                    return removed.error();
            } else if (const platform::Done removed = place.remove(name.constData()); !removed) {
                return removed.error(place.pathOf(name.constData()));
            }
        }
        return {};
    }

    const QString m_place;
    const BuildTarget m_target;
    std::unique_ptr<platform::StagedPlacement> m_placement;
    std::unique_ptr<PrivateFolder> m_insideWork; // the set copied inside, when the exchange was refused
    QStringList m_parentsMade;
    bool m_placed = false;
};

// The build folder put in place.
Result<void> placeBuildFolder(StagedBuildFolder &folder)
{
    if (auto placed = folder.putInPlace(); !placed)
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

// The build never reports success for a set whose cabinets are not all
// written and closed, whatever the cabinet maker's exit code said: the set
// from the first cabinet in `folder` is read as setup reads it (each
// cabinet there, of the set, in its place and as long as its header says),
// and holds the `count` cabinets laid out.
Result<void> checkCabinets(const QString &folder, int count)
{
    const QString first = fileInFolderNoCase(folder, QStringLiteral("KestovarViewer1.cab"));
    const auto notWhole = [](const QString &said) {
        return Error{kErrCabinetMaker, QStringLiteral("The cabinet maker did not leave a whole set.\n") + said};
    };
    if (first.isEmpty())
        return notWhole(QStringLiteral("The cabinet \"%1\" was not found.")
                            .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("KestovarViewer1.cab")))));
    cabinet::CabinetReader set;
    if (auto opened = set.open(first); !opened)
        return notWhole(opened.error().description);
    if (set.info().cabinets.size() != count)
        return notWhole(QStringLiteral("The set that begins with \"%1\" has %2 cabinets, and %3 were laid out.")
                            .arg(QDir::toNativeSeparators(first))
                            .arg(set.info().cabinets.size())
                            .arg(count));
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

namespace {

Result<BuildOutcome> runBuild(const BuildRequest &request, StepProgress &progress,
                              std::unique_ptr<StagedBuildFolder> *stagedFolder)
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
    // The run lays out `build` in a folder of its own that takes the
    // request's place once the build has succeeded.
    BuildRequest build = request;
    // A file or a link to one where the folder goes is never built over.
    auto made = platform::entryExists(request.buildFolder) && !QFileInfo(request.buildFolder).isDir()
                    ? Result<std::unique_ptr<StagedBuildFolder>>(
                          fileError(request.buildFolder, EEXIST, FileAccess::Write))
                    : StagedBuildFolder::make(request.buildFolder, request.target);
    if (!made)
        return stepFailed(QStringLiteral("The build folder could not be made."), made.error());
    *stagedFolder = std::move(made).value();
    StagedBuildFolder &staged = **stagedFolder;
    build.buildFolder = staged.path();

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
        if (auto placed = placeBuildFolder(staged); !placed)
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
        if (auto whole = checkCabinets(QDir(build.buildFolder).filePath(QStringLiteral("setup")), 1); !whole)
            return whole.error();
    }

    if (build.target == BuildTarget::Diskette) {
        auto disks = LayOutDiskettes(layout);
        if (!disks)
            return stepFailed(QStringLiteral("The diskettes could not be laid out."), disks.error());
        outcome.cabinets = disks.value();
        if (auto whole = checkCabinets(QDir(build.buildFolder).filePath(QStringLiteral("Disk1")), outcome.cabinets);
            !whole)
            return whole.error();
        if (auto checked = checkSetupLists({QDir(build.buildFolder).filePath(QStringLiteral("Disk1/setup.lst"))});
            !checked)
            return checked.error();
        if (auto placed = placeBuildFolder(staged); !placed)
            return placed.error();
        return outcome;
    }
    if (auto laidOut = LayOutCdRom(layout, AutorunText()); !laidOut)
        return stepFailed(QStringLiteral("The CD-ROM could not be laid out."), laidOut.error());
    if (auto checked = checkSetupLists({QDir(build.buildFolder).filePath(QStringLiteral("setup/setup.lst")),
                                        QDir(build.buildFolder).filePath(QStringLiteral("autorun/setup.lst"))});
        !checked)
        return checked.error();
    if (auto placed = placeBuildFolder(staged); !placed)
        return placed.error();
    outcome.cabinets = 1;
    return outcome;
}

} // namespace

Result<BuildOutcome> RunBuild(const BuildRequest &request, StepProgress &progress)
{
    // The staged folder outlives the run's other work: what it carried is
    // tried back first, and whatever of the user's still waits in a work
    // folder is said, in the error or in the outcome.
    std::unique_ptr<StagedBuildFolder> staged;
    auto outcome = runBuild(request, progress, &staged);
    const QStringList waiting = staged ? staged->waiting() : QStringList();
    if (waiting.isEmpty())
        return outcome;
    if (!outcome) {
        Error error = outcome.error();
        error.description += QLatin1Char('\n') + waiting.join(QLatin1Char('\n'));
        return error;
    }
    outcome->waiting = waiting;
    return outcome;
}

QString cabinetPhaseLabel()
{
    return QStringLiteral("Please wait while Kestovar Builder creates setup files. This process may take some time");
}

} // namespace kv::build
