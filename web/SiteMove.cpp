#include "web/SiteMove.h"

#include "platform/BackgroundRemovals.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NameSet.h"
#include "platform/StagedPlacement.h"
#include "platform/StopCheck.h"
#include "platform/TerminationSignals.h"
#include "web/SiteErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::web {

namespace {

using platform::Done;
using platform::Folder;
using platform::Links;
using platform::NameSet;

constexpr const char *kImages = "images";
constexpr const char *kSiteInWork = "site";
constexpr const char *kIndex = "index.html";
constexpr const char *kMenu = "menu.html";

// Where the files of one folder of the new site come from while they are
// renamed over the earlier ones: the new site's own folder, or a staging
// folder on the file system they go to.
struct Source {
    Folder folder;
    std::unique_ptr<PrivateFolder> staging;
};

// The helpers, below the class.
Folder openAt(const Folder &parent, const char *name);
mode_t modeOf(const Folder &folder);
Error writeError(const QString &path, int cause);
Result<void> giveBackEarlier(const Folder &from, const Folder &parent, const char *name);
Result<void> removeEarlierSite(const Folder &work, const StopCheck &stop);
Result<std::vector<QByteArray>> checkRoom(const Folder &earlier, const Folder &coming, bool top);
Result<void> stage(Source &source, const Folder &target, const QString &prefix);
bool clearingKeeps(const Folder &folder, const char *name, mode_t kind);

} // namespace

Way wayFor(const WayFacts &facts)
{
    // The component's choice; a site folder is never missing for a moment
    // (no setting aside), and its way entry by entry is the site's own, file
    // by file. Before a new site's rename, nothing tells of another mount.
    platform::PlacementFacts placement;
    placement.placeThere = facts.siteFolderThere;
    placement.workInside = facts.workInsideSite;
    placement.oneMount = facts.oneMount || !facts.siteFolderThere;
    placement.noExchange = facts.exchangeRefused;
    placement.mayBeMissing = false;
    switch (platform::placementWayFor(placement)) {
    case platform::PlacementWay::New:
        return Way::NewSite;
    case platform::PlacementWay::Exchange:
        return Way::Exchange;
    case platform::PlacementWay::SetAside:
    case platform::PlacementWay::EntryByEntry:
        break;
    }
    return Way::FileByFile;
}

SiteMove::SiteMove(QString base, QString site, std::unique_ptr<PrivateFolder> work, bool inside)
    : m_base(std::move(base)), m_site(std::move(site)), m_name(QFileInfo(m_site).fileName()), m_work(std::move(work)),
      m_inside(inside), m_newSite(m_work->path() + QLatin1Char('/') + QLatin1String(kSiteInWork))
{
}

SiteMove::~SiteMove()
{
    if (m_holdsUsersEntries) {
        // Left as it is, unlocked: a folder nobody holds is taken for
        // abandoned, and the next run, in this program or another, gives
        // back what it holds of the user's.
        m_work->leave();
        return;
    }
    // What is left in the work folder (the earlier site after an exchange,
    // as many files as the new one, or a new site that did not go in) goes
    // after the run, held all the while.
    platform::removeInBackground([work = std::shared_ptr<PrivateFolder>(std::move(m_work)),
                                  earlier = m_earlierPutAside]() mutable {
        {
            const Folder folder(work->path(), Links::DoNotFollow);
            // The site's files are written without a flush each, and the
            // exchange that put them in place is itself soon on the disk:
            // the earlier site goes only once the new one is on the disk
            // too, so that a power cut cannot leave the folder with neither.
            if (folder.isOpen() && earlier)
                static_cast<void>(folder.sync());
            // A termination signal stops it at the next entry: the program
            // ends at once, and the next run clears the folder, let go of
            // as it is (it carries its mark).
            if (folder.isOpen())
                if (const auto removed = removeEarlierSite(folder, terminationRequested);
                    !removed && removed.error().number == ErrStopped) {
                    work->leave();
                    return;
                }
        }
        work.reset(); // its lock, then the folder
    });
}

void SiteMove::waitForRemovals()
{
    platform::waitForBackgroundRemovals();
}

Result<std::unique_ptr<SiteMove>> SiteMove::prepare(const QString &base, const QString &site)
{
    const QString name = QFileInfo(site).fileName();
    const QByteArray encodedName = QFile::encodeName(name);
    const QString beside = name + QStringLiteral(".unfinished-");
    const QString inside = QLatin1Char('.') + beside;

    // A killed run's work folder beside the site folder may hold entries of
    // the user's, carried over for an exchange that never came: they go back
    // before the folder goes, and a folder from which they could not stays.
    // Only what it wrote down as carried is the user's: the rest of the new
    // site it was writing, hidden files being written among it, is its own.
    removeAbandonedFolders(base, beside, [&](const QString &work) {
        const Folder workFolder(work, Links::DoNotFollow);
        const Folder kept = openAt(workFolder, kSiteInWork);
        if (!kept.isOpen())
            return kept.openError() == ENOENT;
        const auto carried = platform::readCarriedList(workFolder);
        if (!carried)
            return false;
        if (!carried->has_value())
            return true;
        struct stat folder {};
        if (!kept.status(&folder))
            return false;
        const bool earlierSite = folder.st_dev != carried->value().device || folder.st_ino != carried->value().inode;
        const Folder baseFolder(base, Links::Follow);
        return (earlierSite ? giveBackEarlier(kept, baseFolder, encodedName.constData())
                            : platform::giveBackNamed(kept, baseFolder, encodedName.constData(), carried->value().names))
            .ok();
    });

    const Folder baseFolder(base, Links::Follow);
    if (!baseFolder.isOpen())
        return baseFolder.error(FileAccess::Write);
    bool insideSite = false;
    if (const Folder siteFolder = openAt(baseFolder, encodedName.constData()); siteFolder.isOpen()) {
        // Staging folders inside it that a killed run left, of the per-file way.
        removeAbandonedFolders(site, inside);
        if (siteFolder.kindOf(kImages) == S_IFDIR)
            removeAbandonedFolders(siteFolder.pathOf(kImages), inside);
        insideSite = !baseFolder.sameMount(siteFolder);
    }
    auto work = PrivateFolder::make(insideSite ? site : base, insideSite ? inside : beside);
    if (!work)
        return work.error();
    std::unique_ptr<SiteMove> move(new SiteMove(base, site, std::move(work).value(), insideSite));
    const Folder workFolder(move->m_work->path(), Links::DoNotFollow);
    if (!workFolder.isOpen())
        return workFolder.error(FileAccess::Write);
    if (const Done made = workFolder.makeFolder(kSiteInWork, 0755); !made)
        return made.error(move->m_newSite);
    return move;
}

Result<void> SiteMove::putInPlace(const std::function<void(const QString &)> &placed, QStringList *notes)
{
    const QByteArray name = QFile::encodeName(m_name);
    const auto tell = [&placed](const QString &path) {
        if (placed)
            placed(path);
    };
    const auto notAFolder = [&](const Folder &folder, const QString &what) -> Error {
        if (folder.openError() != ENOTDIR && folder.openError() != ELOOP)
            return folder.error(FileAccess::Write);
        const QString now = platform::entryKind(folder.path()) == S_IFLNK
                                ? QStringLiteral("%1 is now a link; the site is written only into folders themselves.")
                                : QStringLiteral("%1 is now a file, not a folder.");
        return Error{kErrSiteFolderRefused, QStringLiteral("The web site cannot be written into the folder \"%1\": %2")
                                                .arg(QDir::toNativeSeparators(m_site), now.arg(what))};
    };

    const Folder base(m_base, Links::Follow);
    if (!base.isOpen())
        return base.error(FileAccess::Write);
    const Folder work(m_work->path(), Links::DoNotFollow);
    if (!work.isOpen())
        return work.error(FileAccess::Write);
    Folder from = openAt(work, kSiteInWork);
    if (!from.isOpen())
        return from.error(FileAccess::Read);
    Folder site = openAt(base, name.constData());

    WayFacts facts;
    facts.siteFolderThere = site.isOpen() || site.openError() != ENOENT;
    facts.workInsideSite = m_inside;
    if (wayFor(facts) == Way::NewSite) {
        auto renamed = placeNewSite(base, work, from);
        if (!renamed)
            return renamed.error();
        if (renamed.value()) {
            tell(m_site);
            return {};
        }
        facts.siteFolderThere = true;
        facts.exchangeRefused = true;
        site = openAt(base, name.constData());
    }
    if (!site.isOpen())
        return notAFolder(site, QStringLiteral("it"));

    Folder siteImages = openAt(site, kImages);
    if (!siteImages.isOpen() && siteImages.openError() != ENOENT)
        return notAFolder(siteImages, QStringLiteral("its images folder"));
    Folder fromImages = openAt(from, kImages);
    if (!fromImages.isOpen())
        return fromImages.error(FileAccess::Read);

    // Nothing is touched before it is sure that every file has room.
    auto keptInSite = checkRoom(site, from, true);
    if (!keptInSite)
        return keptInSite.error();
    std::vector<QByteArray> keptInImages;
    if (siteImages.isOpen()) {
        auto kept = checkRoom(siteImages, fromImages, false);
        if (!kept)
            return kept.error();
        keptInImages = std::move(kept).value();
    }

    facts.oneMount = base.sameMount(site) && (!siteImages.isOpen() || site.sameMount(siteImages));
    if (wayFor(facts) == Way::Exchange) {
        // Named relative to the site folder, the images folder's first.
        std::vector<QByteArray> kept;
        for (const QByteArray &entry : keptInImages)
            kept.push_back(QByteArray(kImages) + '/' + entry);
        kept.insert(kept.end(), keptInSite.value().begin(), keptInSite.value().end());
        auto exchanged = exchange(base, work, site, from, kept);
        if (!exchanged)
            return exchanged.error();
        if (exchanged.value()) {
            m_earlierPutAside = true;
            tell(m_site);
            giveBackLateEntries(base, work, notes);
            return {};
        }
        facts.exchangeRefused = true;
    }
    return fileByFile(site, std::move(siteImages), std::move(from), std::move(fromImages), placed, notes);
}

Result<bool> SiteMove::placeNewSite(const platform::Folder &base, const platform::Folder &work,
                                    const platform::Folder &from)
{
    const QByteArray name = QFile::encodeName(m_name);
    // A folder or a link put in its place since the run began is not the
    // run's to replace.
    const auto madeMeanwhile = [this] {
        return Error{kErrSiteFolderRefused,
                     QStringLiteral("The web site cannot be written into the folder \"%1\": another program made it "
                                    "while the site was written, and it is left as it is. Write the site again to "
                                    "replace it.")
                         .arg(QDir::toNativeSeparators(m_site))};
    };
    const Done renamed = work.renameWithoutReplacing(kSiteInWork, base, name.constData());
    if (renamed)
        return true;
    if (renamed.cause() == EEXIST || renamed.cause() == ENOTEMPTY)
        return madeMeanwhile();
    platform::PlacementFacts learned;
    if (!platform::learnFromRefusal(platform::MoveKind::Rename, renamed.cause(), &learned) || learned.oneMount)
        return renamed.error(m_site);
    // The work folder is on another mount than the site folder's: the site
    // folder is made (which fails when one is there) for the files to go in
    // one by one.
    if (const Done made = base.makeFolder(name.constData(), modeOf(from)); !made)
        return made.cause() == EEXIST ? madeMeanwhile() : made.error(m_site);
    return false;
}

Result<bool> SiteMove::exchange(const platform::Folder &base, const platform::Folder &work,
                                const platform::Folder &site, const platform::Folder &from,
                                const std::vector<QByteArray> &kept)
{
    const QByteArray name = QFile::encodeName(m_name);
    const platform::StagedModes ownModes(from, {kImages});
    // What is carried is written down first, for the next run to give back
    // after a kill, with the new site's folder, so that it can tell that
    // folder from the earlier site once they were exchanged. The images
    // folder's entries go first: a user's folder there that cannot be moved
    // stops the run before anything else has moved.
    std::vector<QByteArray> carried;
    int cause = 0;
    Result<void> done = platform::carryEntries(site, work, from, kept, &carried, &cause);
    // A folder of the user's that may not change parent (read-only, or
    // another user's: its ".." is rewritten) stays where it is, and the site
    // goes in file by file around it.
    platform::PlacementFacts learned;
    const bool carryRefused = !done && platform::learnFromRefusal(platform::MoveKind::Carry, cause, &learned);
    // The folders keep the modes and, where the system lets this user give
    // them, the owners the user gave the earlier ones.
    if (done)
        done = ownModes.takeFrom(site, true, &cause);
    if (done) {
        const Done exchanged = work.exchange(kSiteInWork, base, name.constData());
        if (exchanged)
            return true;
        cause = exchanged.cause();
        done = exchanged.error(m_site);
    }
    // Back as it was: the new site's folders writable again, the user's
    // entries back in the earlier site.
    ownModes.restore();
    if (auto given = platform::giveBackNamed(from, base, name.constData(), kept); !given) {
        m_holdsUsersEntries = true;
        return Error{given.error().number,
                     QStringLiteral("%1 Some of the files and folders kept in the site folder could not be put back "
                                    "and are in \"%2\" until the next run puts them back: %3")
                         .arg(done.error().description, QDir::toNativeSeparators(m_newSite), given.error().description)};
    }
    // Another mount in the way (the site folder became one), a file system
    // without the exchange, or a folder that stays: file by file.
    if (carryRefused || platform::learnFromRefusal(platform::MoveKind::Exchange, cause, &learned))
        return false;
    return done.error();
}

void SiteMove::giveBackLateEntries(const platform::Folder &base, const platform::Folder &work, QStringList *notes)
{
    const QByteArray name = QFile::encodeName(m_name);
    // The earlier site is in the work folder now. Anything of the user's
    // that came into it after it was carried over goes back; the rest goes
    // with the work folder.
    const Folder earlier = openAt(work, kSiteInWork);
    const auto given = earlier.isOpen() ? giveBackEarlier(earlier, base, name.constData()) : earlier.error(FileAccess::Read);
    if (!given) {
        m_holdsUsersEntries = true;
        if (notes)
            *notes << QStringLiteral("Some files kept in the site folder could not be put back and are in \"%1\" until "
                                     "the next run puts them back: %2")
                          .arg(QDir::toNativeSeparators(m_newSite), given.error().description);
    }
}

Result<void> SiteMove::fileByFile(const platform::Folder &site, platform::Folder siteImages, platform::Folder from,
                                  platform::Folder fromImages, const std::function<void(const QString &)> &placed,
                                  QStringList *notes)
{
    const QString stagingPrefix = QLatin1Char('.') + m_name + QStringLiteral(".unfinished-");
    if (!siteImages.isOpen()) {
        if (const Done made = site.makeFolder(kImages, modeOf(fromImages)); !made && made.cause() != EEXIST)
            return made.error(site.pathOf(kImages));
        siteImages = openAt(site, kImages);
        if (!siteImages.isOpen())
            return siteImages.error(FileAccess::Write);
    }
    // Every folder the renames write into may be written, or none is made:
    // a run that stopped on the first page after the pictures went in would
    // leave old pages with new pictures. (A site folder the user may not
    // write with a folder of theirs in it comes here from the exchange,
    // which could not carry that folder out.)
    for (const Folder *target : std::initializer_list<const Folder *>{&site, &siteImages})
        if (const Done writable = target->mayChange(); !writable)
            return writable.error(target->path());
    Source images{std::move(fromImages), nullptr}, pages{std::move(from), nullptr};
    // Staged first, both, where the files are on another file system than
    // the folder they go to.
    for (const auto &[source, target] : {std::pair<Source *, const Folder *>{&images, &siteImages},
                                         std::pair<Source *, const Folder *>{&pages, &site}}) {
        if (!source->folder.sameMount(*target))
            if (auto staged = stage(*source, *target, stagingPrefix); !staged)
                return staged;
    }

    // One file renamed over its namesake. EXDEV: a file system that turned
    // out to be another one, for which the rest of the folder is staged.
    const auto moveOne = [&](Source &source, const Folder &target, const char *entry, NameSet &names) -> Done {
        const Done renamed = source.folder.rename(entry, target, entry);
        if (!renamed)
            return renamed;
        names.add(entry);
        if (placed)
            placed(target.pathOf(entry));
        return Done();
    };
    // The files of `source` that `takes` chooses, renamed over. One found
    // on another file system ends the walk; the rest go from the staging
    // folder then made, in a walk of their own.
    const auto moveAll = [&](Source &source, const Folder &target, NameSet &names,
                             const std::function<bool(const char *)> &takes) -> Result<void> {
        for (;;) {
            bool otherFileSystem = false;
            auto walked = source.folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
                if (otherFileSystem || kind == S_IFDIR || entry[0] == '.' || !takes(entry))
                    return false;
                const Done moved = moveOne(source, target, entry, names);
                otherFileSystem = !moved && moved.cause() == EXDEV && !source.staging;
                if (!moved && !otherFileSystem)
                    return moved.error(target.pathOf(entry));
                return moved.ok();
            });
            if (!walked || !otherFileSystem)
                return walked;
            if (auto staged = stage(source, target, stagingPrefix); !staged)
                return staged;
        }
    };
    const auto isPage = [](const char *entry) {
        const std::string_view name(entry);
        return name.size() > 5 && name.substr(name.size() - 5) == ".html";
    };
    const auto is = [](const char *wanted) {
        return [wanted](const char *entry) { return std::strcmp(entry, wanted) == 0; };
    };

    // What a page links goes in before the page: the pictures, the style
    // sheets and scripts, the item pages, the other pages, then the menu and
    // the index page last. Until the new index page comes, the old one leads
    // to old pages or to new ones that find everything they link.
    // The files are written without a flush each: renamed over the earlier
    // ones before they are on the disk, a power cut could leave empty files
    // where whole ones were. One flush of each file system they are on; one
    // that fails stops the run with nothing renamed yet.
    if (const Done synced = siteImages.sync(); !synced)
        return synced.error(siteImages.path());
    if (!siteImages.sameMount(site))
        if (const Done synced = site.sync(); !synced)
            return synced.error(site.path());
    NameSet imageNames, pageNames;
    if (auto moved = moveAll(images, siteImages, imageNames, [](const char *) { return true; }); !moved)
        return moved;
    const std::function<bool(const char *)> rounds[] = {
        [&](const char *entry) { return !isPage(entry); },
        [&](const char *entry) { return isPage(entry) && std::strncmp(entry, "itm", 3) == 0; },
        [&](const char *entry) { return isPage(entry) && !is(kMenu)(entry) && !is(kIndex)(entry); },
    };
    for (const auto &takes : rounds)
        if (auto moved = moveAll(pages, site, pageNames, takes); !moved)
            return moved;
    // By name: a walk of a folder of some 150,000 pages for each would cost
    // more than all their renames.
    for (const char *last : {kMenu, kIndex}) {
        if (pages.folder.kindOf(last) != S_IFREG)
            continue;
        Done moved = moveOne(pages, site, last, pageNames);
        if (!moved && moved.cause() == EXDEV && !pages.staging) {
            if (auto staged = stage(pages, site, stagingPrefix); !staged)
                return staged;
            moved = moveOne(pages, site, last, pageNames);
        }
        if (!moved)
            return moved.error(site.pathOf(last));
    }

    // The earlier site's files the new one does not have.
    imageNames.seal();
    pageNames.seal();
    for (const auto &[folder, names] : {std::pair<const Folder *, const NameSet *>{&siteImages, &imageNames},
                                        std::pair<const Folder *, const NameSet *>{&site, &pageNames}}) {
        auto cleared = folder->forEachEntry([folder = folder, names = names](const char *entry, mode_t kind) -> Result<bool> {
            if (clearingKeeps(*folder, entry, kind) || names->contains(entry))
                return false;
            if (const Done removed = folder->remove(entry); !removed && removed.cause() != ENOENT)
                return removed.error(folder->pathOf(entry));
            return true;
        });
        if (!cleared && notes)
            *notes << QStringLiteral("A file of the earlier site could not be removed: %1").arg(cleared.error().description);
    }
    return {};
}

namespace {

// An entry of an open folder, opened without following a link.
Folder openAt(const Folder &parent, const char *name)
{
    return Folder(parent, name, Links::DoNotFollow);
}

mode_t modeOf(const Folder &folder)
{
    struct stat info {};
    return folder.status(&info) ? (info.st_mode & 07777) : mode_t(0755);
}

Error writeError(const QString &path, int cause)
{
    return fileError(path, cause, FileAccess::Write);
}

bool isImages(const char *name)
{
    return std::strcmp(name, kImages) == 0;
}

// What the clearing of a site folder does not see, and so leaves: a hidden
// entry, a folder, a link to a folder.
bool clearingKeeps(const Folder &folder, const char *name, mode_t kind)
{
    return name[0] == '.' || kind == S_IFDIR || (kind == S_IFLNK && folder.kindOf(name, Links::Follow) == S_IFDIR);
}

// The entries of one folder of a site that its clearing does not see, the
// images folder aside: a few names, read in one pass.
Result<std::vector<QByteArray>> keptEntries(const Folder &folder, bool top)
{
    std::vector<QByteArray> kept;
    auto read = folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
        if (!(top && isImages(entry)) && clearingKeeps(folder, entry, kind))
            kept.emplace_back(entry);
        return false;
    });
    if (!read)
        return read.error();
    return kept;
}

// Gives back to the site folder `name` in `parent` all that the clearing
// does not see in `from`, an earlier site in a work folder (all of it the
// user's), and in its images folder, through the component: the images
// folder is made again when it is gone; the site folder never is (a folder
// with no index page is no site). An error when something could not go
// back; it is then still in `from`.
Result<void> giveBackEarlier(const Folder &from, const Folder &parent, const char *name)
{
    // The images folder's entries first, then the site folder's, each by
    // its name relative to the site folder.
    std::vector<QByteArray> names;
    if (const Folder fromImages = openAt(from, kImages); fromImages.isOpen()) {
        auto all = keptEntries(fromImages, false);
        if (!all)
            return all.error();
        for (const QByteArray &entry : all.value())
            names.push_back(QByteArray(kImages) + '/' + entry);
    } else if (fromImages.openError() != ENOENT) {
        return fromImages.error(FileAccess::Read);
    }
    auto all = keptEntries(from, true);
    if (!all)
        return all.error();
    names.insert(names.end(), all.value().begin(), all.value().end());
    return platform::giveBackNamed(from, parent, name, names);
}

// Removes the earlier site, the folder "site" in the work folder now. Its
// images folder goes on a thread of its own while the files beside it go:
// removals in one folder wait for each other, in two folders they need not,
// and the removal is most of what an earlier site adds to a run. A stopped
// removal leaves the rest.
Result<void> removeEarlierSite(const Folder &work, const StopCheck &stop)
{
    {
        const Folder earlier = openAt(work, kSiteInWork);
        if (!earlier.isOpen())
            return earlier.openError() == ENOENT ? Result<void>() : earlier.error(FileAccess::Write);
        // A folder the user made read-only (it came with the earlier site)
        // is ours to empty now.
        if (const mode_t mode = modeOf(earlier); (mode & S_IRWXU) != S_IRWXU)
            static_cast<void>(earlier.setMode(mode | S_IRWXU));
        Result<void> images;
        std::thread imagesThread([&earlier, &images, &stop] { images = earlier.removeTree(kImages, stop); });
        const auto files = earlier.removeContents(Folder::Subfolders::Keep, stop);
        imagesThread.join();
        if (!images)
            return images;
        if (!files)
            return files;
    }
    return work.removeTree(kSiteInWork, stop);
}

// What of the earlier site's folder stays, checked to leave room for the
// new site's: a folder kept where the new site has a file stops the run
// before anything is touched.
Result<std::vector<QByteArray>> checkRoom(const Folder &earlier, const Folder &coming, bool top)
{
    auto kept = keptEntries(earlier, top);
    if (!kept)
        return kept;
    for (const QByteArray &entry : kept.value())
        if (const mode_t kind = coming.kindOf(entry.constData()); kind != 0)
            return writeError(earlier.pathOf(entry.constData()),
                              earlier.kindOf(entry.constData()) == S_IFDIR ? EISDIR : EEXIST);
    return kept;
}

// Copies the files of `source` into a staging folder made inside `target`
// and takes that as the source. The copies are all made before any is
// renamed, so a file system too small for them leaves the site as it was.
Result<void> stage(Source &source, const Folder &target, const QString &prefix)
{
    auto staging = PrivateFolder::make(target.path(), prefix);
    if (!staging)
        return staging.error();
    Folder staged(staging.value()->path(), Links::DoNotFollow);
    if (!staged.isOpen())
        return staged.error(FileAccess::Write);
    // The site's pictures are often one file under many names (the default
    // picture of every item without one): linked again in the staging
    // folder, not copied again.
    std::unordered_map<ino_t, QByteArray> copied;
    auto walked = source.folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
        if (kind != S_IFREG || entry[0] == '.')
            return false;
        struct stat info {};
        if (source.folder.statusOf(entry, &info) && info.st_nlink > 1) {
            if (const auto found = copied.find(info.st_ino); found != copied.end()
                && staged.link(found->second.constData(), staged, entry))
                return false;
        }
        if (auto done = source.folder.copyFile(entry, staged, entry); !done)
            return done.error();
        if (info.st_nlink > 1)
            copied.emplace(info.st_ino, QByteArray(entry));
        return false;
    });
    if (!walked)
        return walked;
    source.folder = std::move(staged);
    source.staging = std::move(staging).value();
    return {};
}

} // namespace

} // namespace kv::web
