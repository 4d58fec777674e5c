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

#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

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
Result<void> removeEarlierSite(const Folder &work, const StopCheck &stop);
Result<void> stage(Source &source, const Folder &target, const QString &prefix);
bool clearingKeeps(const Folder &folder, const char *name, mode_t kind);

// Whether a refused rename says the folders are on two mounts, as the
// staged placement learns it: the rest of a folder then goes from a
// staging folder on the file system it goes to.
bool anotherMount(const Done &refused)
{
    platform::PlacementFacts facts;
    return platform::learnFromRefusal(platform::MoveKind::Rename, refused.cause(), &facts) && !facts.oneMount;
}

// The site's rule of what is the user's in a site folder and its images
// folder: what the clearing of an earlier site does not see (hidden
// entries, folders, links to folders). The site's own files are the rest.
platform::UsersEntries usersEntriesOfASite()
{
    platform::UsersEntries rule;
    rule.nested = {QByteArray(kImages)};
    rule.isUsers = [](const Folder &earlier, const char *name, mode_t kind, const Folder &) {
        return clearingKeeps(earlier, name, kind);
    };
    return rule;
}

} // namespace

SiteMove::SiteMove(QString base, QString site, std::unique_ptr<platform::StagedPlacement> placement)
    : m_base(std::move(base)), m_site(std::move(site)), m_name(QFileInfo(m_site).fileName()),
      m_placement(std::move(placement)), m_newSite(m_placement->stagedPath())
{
}

SiteMove::~SiteMove()
{
    // Null while it holds something of the user's that could not be given
    // back: the placement then leaves it as it is, unlocked, and the next
    // run, in this program or another, gives it back.
    std::unique_ptr<PrivateFolder> released = m_placement->releaseWorkFolder();
    m_placement.reset();
    if (!released)
        return;
    // What is left in the work folder (the earlier site after an exchange,
    // as many files as the new one, or a new site that did not go in) goes
    // after the run, held all the while.
    platform::removeInBackground([work = std::shared_ptr<PrivateFolder>(std::move(released)),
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

QStringList SiteMove::waiting() const
{
    return m_placement->waiting();
}

Result<std::unique_ptr<SiteMove>> SiteMove::prepare(const QString &base, const QString &site)
{
    const QString name = QFileInfo(site).fileName();
    platform::StagedPlacement::Place place;
    place.path = site;
    place.prefix = name + QStringLiteral(".unfinished-");
    place.insidePrefix = QLatin1Char('.') + place.prefix;
    place.stagedName = QLatin1String(kSiteInWork);
    // The site folder is never missing for a moment: no setting aside.
    place.mayBeMissing = false;
    place.owner = true;
    place.users = usersEntriesOfASite();
    auto placement = platform::StagedPlacement::prepare(place, 0755);
    if (!placement)
        return placement.error();
    return std::unique_ptr<SiteMove>(new SiteMove(base, site, std::move(placement).value()));
}

Result<void> SiteMove::putInPlace(const std::function<void(const QString &)> &placed, QStringList *notes)
{
    const QByteArray name = QFile::encodeName(m_name);
    const auto tell = [&placed](const QString &path) {
        if (placed)
            placed(path);
    };
    const auto notAFolder = [&](const Folder &folder, const QString &what) -> Error {
        const mode_t kind = platform::entryKind(folder.path());
        if (kind == 0 || kind == S_IFDIR)
            return folder.error(FileAccess::Write);
        const QString now = kind == S_IFLNK
                                ? QStringLiteral("%1 is now a link; the site is written only into folders themselves.")
                                : QStringLiteral("%1 is now a file, not a folder.");
        return Error{kErrSiteFolderRefused, QStringLiteral("The web site cannot be written into the folder \"%1\": %2")
                                                .arg(QDir::toNativeSeparators(m_site), now.arg(what))};
    };
    // A folder or a link put in its place since the run began is not the
    // run's to replace.
    const auto madeMeanwhile = [this] {
        return Error{kErrSiteFolderRefused,
                     QStringLiteral("The web site cannot be written into the folder \"%1\": another program made it "
                                    "while the site was written, and it is left as it is. Write the site again to "
                                    "replace it.")
                         .arg(QDir::toNativeSeparators(m_site))};
    };

    const Folder base(m_base, Links::Follow);
    if (!base.isOpen())
        return base.error(FileAccess::Write);
    Folder from(m_newSite, Links::DoNotFollow);
    if (!from.isOpen())
        return from.error(FileAccess::Read);
    // The site folder and its images folder are folders themselves, never
    // links to others: nothing is written through a link.
    if (m_placement->placeThere()) {
        const Folder site = openAt(base, name.constData());
        if (!site.isOpen())
            return notAFolder(site, QStringLiteral("it"));
        if (const Folder images = openAt(site, kImages); !images.isOpen() && platform::entryExists(images.path()))
            return notAFolder(images, QStringLiteral("its images folder"));
    }

    // The way is the staged placement's: a new site by its rename, an
    // exchange with what is the user's carried over first and given back
    // when it came late, or, told by the facts it learned, the site's own
    // way file by file.
    auto way = m_placement->putInPlace();
    if (!way)
        return way.error().number == platform::ErrTakenMeanwhile ? madeMeanwhile() : way.error();
    if (way.value() == platform::PlacementWay::New) {
        tell(m_site);
        return {};
    }
    if (way.value() == platform::PlacementWay::Exchange) {
        m_earlierPutAside = true;
        tell(m_site);
        return {};
    }
    // No site folder, and the work folder on another mount than its base:
    // the site folder is made (never over one made meanwhile) for the files
    // to go in one by one.
    if (!m_placement->placeThere())
        if (const Done made = base.makeFolder(name.constData(), modeOf(from)); !made)
            return platform::entryExists(m_site) ? madeMeanwhile() : made.error(m_site);
    Folder site = openAt(base, name.constData());
    if (!site.isOpen())
        return notAFolder(site, QStringLiteral("it"));
    Folder siteImages = openAt(site, kImages);
    if (!siteImages.isOpen() && platform::entryExists(siteImages.path()))
        return notAFolder(siteImages, QStringLiteral("its images folder"));
    Folder fromImages = openAt(from, kImages);
    if (!fromImages.isOpen())
        return fromImages.error(FileAccess::Read);
    return fileByFile(site, std::move(siteImages), std::move(from), std::move(fromImages), placed, notes);
}

Result<void> SiteMove::fileByFile(const platform::Folder &site, platform::Folder siteImages, platform::Folder from,
                                  platform::Folder fromImages, const std::function<void(const QString &)> &placed,
                                  QStringList *notes)
{
    const QString stagingPrefix = QLatin1Char('.') + m_name + QStringLiteral(".unfinished-");
    if (!siteImages.isOpen()) {
        if (const Done made = site.makeFolder(kImages, modeOf(fromImages)); !made && site.kindOf(kImages) != S_IFDIR)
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

    // One file renamed over its namesake. Refused as another mount: a file
    // system that turned out to be another one, for which the rest of the
    // folder is staged.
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
                otherFileSystem = !moved && !source.staging && anotherMount(moved);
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
        if (!moved && !pages.staging && anotherMount(moved)) {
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
            if (const Done removed = folder->remove(entry); !removed && folder->kindOf(entry) != 0)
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

// What the clearing of a site folder does not see, and so leaves: a hidden
// entry, a folder, a link to a folder.
bool clearingKeeps(const Folder &folder, const char *name, mode_t kind)
{
    return name[0] == '.' || kind == S_IFDIR || (kind == S_IFLNK && folder.kindOf(name, Links::Follow) == S_IFDIR);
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
            return platform::entryExists(earlier.path()) ? earlier.error(FileAccess::Write) : Result<void>();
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
