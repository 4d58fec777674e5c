#include "web/SiteMove.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/StopCheck.h"
#include "platform/TerminationSignals.h"
#include "web/SiteErrors.h"
#include "web/SiteMoveCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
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

movecalls::Hook &theHook()
{
    static movecalls::Hook hook;
    return hook;
}

} // namespace

// Declared for the tests only, in web/testsupport/SiteMoveFaults.h.
namespace movecalls {
void setHook(Hook hook)
{
    theHook() = std::move(hook);
}
} // namespace movecalls

namespace {

using movecalls::Call;
using platform::Folder;
using platform::Links;

constexpr const char *kImages = "images";
constexpr const char *kSiteInWork = "site";
constexpr const char *kIndex = "index.html";
constexpr const char *kMenu = "menu.html";

bool isImages(const char *name)
{
    return std::strcmp(name, kImages) == 0;
}

// The hook is called by one thread at a time (an earlier site's removal
// has threads of its own).
std::mutex gOneCallAtATime;

// True when the hook refuses the call about to be made; errno then says why.
bool refused(Call call, const QString &path, const QString &to = {}, unsigned flags = 0)
{
    const movecalls::Hook &hook = theHook();
    if (!hook)
        return false;
    const std::lock_guard<std::mutex> held(gOneCallAtATime);
    const int answer = hook(movecalls::Attempt{call, path, to, flags});
    if (answer == 0)
        return false;
    errno = answer;
    return true;
}

// The calls of the move, each through the hook.

Folder openAt(const Folder &parent, const char *name)
{
    const QString path = parent.pathOf(name);
    if (refused(Call::Open, path))
        return Folder::failed(path, errno);
    return Folder(parent, QFile::decodeName(name), Links::DoNotFollow);
}

Folder openPath(const QString &path, Links links)
{
    if (refused(Call::Open, path))
        return Folder::failed(path, errno);
    return Folder(path, links);
}

int renameAt(const Folder &from, const char *name, const Folder &to, const char *toName, unsigned flags)
{
    if (refused((flags & RENAME_EXCHANGE) != 0 ? Call::Exchange : Call::Rename, from.pathOf(name), to.pathOf(toName),
                flags))
        return -1;
    return ::renameat2(from.fd(), name, to.fd(), toName, flags);
}

int removeAt(const Folder &folder, const char *name, int flags)
{
    if (refused(Call::Remove, folder.pathOf(name)))
        return -1;
    return ::unlinkat(folder.fd(), name, flags);
}

int makeFolderAt(const Folder &folder, const char *name, mode_t mode)
{
    if (refused(Call::MakeFolder, folder.pathOf(name)))
        return -1;
    return ::mkdirat(folder.fd(), name, mode);
}

int linkAt(const Folder &from, const char *name, const Folder &to, const char *toName)
{
    if (refused(Call::Link, from.pathOf(name), to.pathOf(toName)))
        return -1;
    // Without AT_SYMLINK_FOLLOW: a link gets a further name itself, what it
    // points to is never touched.
    return ::linkat(from.fd(), name, to.fd(), toName, 0);
}

int syncAt(const Folder &folder)
{
    if (refused(Call::Sync, folder.path()))
        return -1;
    return ::syncfs(folder.fd());
}

int setMode(const Folder &folder, mode_t mode)
{
    if (refused(Call::SetMode, folder.path()))
        return -1;
    return ::fchmod(folder.fd(), mode);
}

bool sameMount(const Folder &a, const Folder &b)
{
    if (refused(Call::SameMount, a.path(), b.path()))
        return false;
    return a.sameMount(b);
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

// What the clearing of a site folder does not see, and so leaves: a hidden
// entry, a folder, a link to a folder.
bool clearingKeeps(const Folder &folder, const char *name, mode_t kind)
{
    return name[0] == '.' || kind == S_IFDIR || (kind == S_IFLNK && folder.kindOf(name, Links::Follow) == S_IFDIR);
}

// Renames `name` from `from` into `to` without replacing anything there:
// under its own name when that is free, else under the first free one of
// "name.recovered", "name.recovered-2", ...
Result<void> giveBackEntry(const Folder &from, const char *name, const Folder &to)
{
    const QByteArray own(name);
    struct stat here {};
    const bool linkable = ::fstatat(from.fd(), name, &here, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(here.st_mode);
    for (int n = 1; n <= 100; ++n) {
        QByteArray as = own;
        if (n > 1)
            as += ".recovered" + (n == 2 ? QByteArray() : "-" + QByteArray::number(n - 1));
        // Linked back already by a run that ended before the work folder's
        // name went (see below): only that name is left to remove.
        struct stat there {};
        if (linkable && ::fstatat(to.fd(), as.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && here.st_dev == there.st_dev && here.st_ino == there.st_ino) {
            if (removeAt(from, name, 0) == 0 || errno == ENOENT)
                return {};
            return writeError(from.pathOf(name), errno);
        }
        if (renameAt(from, name, to, as.constData(), RENAME_NOREPLACE) == 0)
            return {};
        if (errno == EINVAL) {
            // A file system that cannot be told not to replace. Anything but
            // a folder is linked under the name (a link never replaces) and
            // then leaves its own; a folder, or where there are no links, is
            // renamed where the name looks free (a rename replaces only an
            // empty folder: at worst one made in that moment, holding
            // nothing).
            if (linkable && linkAt(from, name, to, as.constData()) == 0) {
                if (removeAt(from, name, 0) == 0 || errno == ENOENT)
                    return {};
                const int cause = errno;
                removeAt(to, as.constData(), 0);
                return writeError(from.pathOf(name), cause);
            }
            if (!linkable || errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
                if (to.kindOf(as.constData()) != 0)
                    continue;
                if (renameAt(from, name, to, as.constData(), 0) == 0)
                    return {};
            }
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return writeError(from.pathOf(name), errno);
    }
    return writeError(to.pathOf(name), EEXIST);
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

// What a run carried out of the site folder into its new site for an
// exchange, written down in its work folder before anything was carried, so
// that after a kill the next run gives back exactly that: never a file the
// killed run was writing (".index.html.XXXXXX"), which is hidden too.
struct Carried {
    // The new site's folder: a "site" in the work folder that is another
    // one is the earlier site, put aside by the exchange.
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<QByteArray> inSite, inImages;
};

constexpr const char *kCarriedList = "carried";

// The list is names each ended by a NUL (a name may hold a line break): the
// new site's folder as "dev:ino", then "s/name" for the site folder's
// entries and "i/name" for its images folder's. It is on the disk before
// the first entry moves.
Result<void> writeCarried(const QString &work, const Carried &carried)
{
    QByteArray list = QByteArray::number(quint64(carried.device)) + ':' + QByteArray::number(quint64(carried.inode));
    list += '\0';
    for (const auto &[prefix, names] : {std::pair{"s/", &carried.inSite}, std::pair{"i/", &carried.inImages}})
        for (const QByteArray &entry : *names)
            list += prefix + entry + '\0';
    const QString path = work + QLatin1Char('/') + QLatin1String(kCarriedList);
    if (auto written = platform::writeFileUnsynced(path, list); !written)
        return written;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return writeError(path, errno);
    auto synced = platform::syncFile(fd, path);
    ::close(fd);
    if (!synced)
        return synced;
    return platform::syncFolderOf(path);
}

// The list a run wrote in `work`; none when it carried nothing (it wrote
// none).
Result<std::optional<Carried>> readCarried(const QString &work)
{
    const QString path = work + QLatin1Char('/') + QLatin1String(kCarriedList);
    if (!platform::entryExists(path))
        return std::optional<Carried>();
    auto read = platform::readWholeFile(path, 1 << 20);
    if (!read)
        return read.error();
    const QList<QByteArray> records = read->split('\0');
    Carried carried;
    const QList<QByteArray> folder = records.value(0).split(':');
    carried.device = dev_t(folder.value(0).toULongLong());
    carried.inode = ino_t(folder.value(1).toULongLong());
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QByteArray &record = records.at(i);
        if (record.size() < 3)
            continue;
        (record.startsWith("i/") ? carried.inImages : carried.inSite).push_back(record.mid(2));
    }
    return std::optional<Carried>(std::move(carried));
}

// Gives back to the site folder `name` in `parent` what `from`, a site in a
// work folder, holds of the user's: the entries `carried` names, or with
// none, all that the clearing does not see in it and in its images folder
// (`from` is then the earlier site, all of it the user's). The images folder
// is made again when it is gone; the site folder never is (a folder with no
// index page is no site): when it is gone, the entries stay, and so does the
// error. An error when something could not go back; it is then still in
// `from`.
Result<void> giveBack(const Folder &from, const Folder &parent, const char *name, const Carried *carried = nullptr)
{
    Folder site, images; // opened when first needed
    const Folder fromImages = openAt(from, kImages);
    if (!fromImages.isOpen() && fromImages.openError() != ENOENT)
        return fromImages.error(FileAccess::Read);
    Result<void> outcome;
    for (const auto &[source, top] : {std::pair{&fromImages, false}, std::pair{&from, true}}) {
        if (!source->isOpen())
            continue;
        std::vector<QByteArray> kept;
        if (carried) {
            for (const QByteArray &entry : top ? carried->inSite : carried->inImages)
                if (source->kindOf(entry.constData()) != 0)
                    kept.push_back(entry);
        } else {
            auto all = keptEntries(*source, top);
            if (!all)
                return all.error();
            kept = std::move(all).value();
        }
        if (kept.empty())
            continue;
        if (!site.isOpen()) {
            site = openAt(parent, name);
            if (!site.isOpen())
                return site.error(FileAccess::Write);
        }
        if (!top && !images.isOpen()) {
            if (makeFolderAt(site, kImages, 0755) != 0 && errno != EEXIST)
                return writeError(site.pathOf(kImages), errno);
            images = openAt(site, kImages);
            if (!images.isOpen())
                return images.error(FileAccess::Write);
        }
        // Each entry is tried twice, so that one a moment's failure kept
        // back goes all the same.
        for (const QByteArray &entry : kept) {
            auto given = giveBackEntry(*source, entry.constData(), top ? site : images);
            if (!given)
                given = giveBackEntry(*source, entry.constData(), top ? site : images);
            if (!given && outcome)
                outcome = given;
        }
    }
    return outcome;
}

// A folder the user made read-only (it came with the earlier site) is made
// writable, since it is ours to empty now.
void makeRemovable(const Folder &folder)
{
    if (const mode_t mode = modeOf(folder); (mode & S_IRWXU) != S_IRWXU)
        setMode(folder, mode | S_IRWXU);
}

// Removes the files directly in `folder`, and with `folders` its folders
// with all in them, never following a link: what a link points to is never
// touched. `stop` is asked before each entry; a stopped removal returns
// ErrStopped with the rest left as it is.
Result<void> emptyFolder(const Folder &folder, bool folders, const StopCheck &stop);

// Removes the folder `name` in `parent` with everything in it.
Result<void> removeTree(const Folder &parent, const char *name, const StopCheck &stop = {})
{
    {
        const Folder folder = openAt(parent, name);
        if (!folder.isOpen())
            return folder.openError() == ENOENT ? Result<void>() : folder.error(FileAccess::Write);
        makeRemovable(folder);
        if (auto emptied = emptyFolder(folder, true, stop); !emptied)
            return emptied;
    }
    if (removeAt(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        return writeError(parent.pathOf(name), errno);
    return {};
}

Result<void> emptyFolder(const Folder &folder, bool folders, const StopCheck &stop)
{
    return folder.forEachEntry([&folder, folders, &stop](const char *entry, mode_t kind) -> Result<bool> {
        if (stop && stop())
            return stoppedError(QStringLiteral("The removal of \"%1\" was stopped.").arg(folder.path()));
        if (kind == S_IFDIR) {
            if (!folders)
                return false;
            if (auto removed = removeTree(folder, entry, stop); !removed)
                return removed.error();
        } else if (removeAt(folder, entry, 0) != 0 && errno != ENOENT) {
            return writeError(folder.pathOf(entry), errno);
        }
        return true;
    });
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
        makeRemovable(earlier);
        Result<void> images;
        std::thread imagesThread([&earlier, &images, &stop] { images = removeTree(earlier, kImages, stop); });
        const auto files = emptyFolder(earlier, false, stop);
        imagesThread.join();
        if (!images)
            return images;
        if (!files)
            return files;
    }
    return removeTree(work, kSiteInWork, stop);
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

// Carries the entries `kept` from the earlier site's folder into the new
// site's (checkRoom made sure it has nothing of their names); one gone
// meanwhile is passed over. *cause is the errno of a failure.
Result<void> carryOver(const Folder &earlier, const Folder &coming, const std::vector<QByteArray> &kept, int *cause)
{
    for (const QByteArray &entry : kept) {
        if (renameAt(earlier, entry.constData(), coming, entry.constData(), 0) != 0 && errno != ENOENT) {
            *cause = errno;
            return writeError(earlier.pathOf(entry.constData()), *cause);
        }
    }
    return {};
}

// Names by a hash of each: a site of 50,000 items has some 150,000 files,
// and a list of their names would be the largest piece of a run's memory. A
// name of an earlier file that shares its hash with a new file's is kept,
// never the other way round.
class NameSet
{
public:
    void add(const char *name) { m_hashes.push_back(hashOf(name)); }
    void seal() { std::sort(m_hashes.begin(), m_hashes.end()); }
    bool contains(const char *name) const { return std::binary_search(m_hashes.begin(), m_hashes.end(), hashOf(name)); }

private:
    static std::size_t hashOf(const char *name) { return std::hash<std::string_view>{}(std::string_view(name)); }
    std::vector<std::size_t> m_hashes;
};

// Copies the file `name` of `from` into `to` under the same name, a file
// system's rename to come.
Result<void> copyInto(const Folder &from, const char *name, const Folder &to)
{
    const auto failed = [](const QString &path, int number) { return writeError(path, number); };
    if (refused(Call::Copy, from.pathOf(name), to.pathOf(name)))
        return failed(to.pathOf(name), errno);
    const int in = ::openat(from.fd(), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return failed(from.pathOf(name), errno);
    struct stat info {};
    const int out = ::fstat(in, &info) == 0
                        ? ::openat(to.fd(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777)
                        : -1;
    if (out < 0) {
        const int number = errno;
        ::close(in);
        return failed(to.pathOf(name), number);
    }
    std::array<char, 64 * 1024> buffer;
    int number = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            number = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                number = put < 0 ? errno : ENOSPC;
                break;
            }
            done += put;
        }
        if (number != 0)
            break;
    }
    if (::close(out) != 0 && number == 0)
        number = errno;
    ::close(in);
    if (number != 0)
        return failed(to.pathOf(name), number);
    return {};
}

// Where the files of one folder of the new site come from while they are
// renamed over the earlier ones: the new site's own folder, or a staging
// folder on the file system they go to.
struct Source {
    Folder folder;
    std::unique_ptr<PrivateFolder> staging;
};

// Copies the files of `source` into a staging folder made inside `target`
// and takes that as the source. The copies are all made before any is
// renamed, so a file system too small for them leaves the site as it was.
Result<void> stage(Source &source, const Folder &target, const QString &prefix)
{
    auto staging = PrivateFolder::make(target.path(), prefix);
    if (!staging)
        return staging.error();
    Folder staged = openPath(staging.value()->path(), Links::DoNotFollow);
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
        if (::fstatat(source.folder.fd(), entry, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_nlink > 1) {
            if (const auto found = copied.find(info.st_ino); found != copied.end()
                && linkAt(staged, found->second.constData(), staged, entry) == 0)
                return false;
        }
        if (auto done = copyInto(source.folder, entry, staged); !done)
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

// The work folders being removed after their runs, each on a thread of its
// own: an earlier site of 10,000 items is 30,000 files, whose removal takes
// longer than writing them when they are on the disk already, and the site
// is in place by then. The program waits for them as it ends, unless a
// termination signal came: they stop then, and leave the rest.
class Removals
{
public:
    ~Removals() { waitForAll(); }

    void start(std::function<void()> work)
    {
        const std::lock_guard<std::mutex> held(m_mutex);
        // Those that have ended are let go of.
        std::erase_if(m_running, [](Running &r) {
            if (!r.done->load())
                return false;
            r.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_running.push_back(Running{std::thread([work = std::move(work), done] {
                                        work();
                                        done->store(true);
                                    }),
                                    done});
    }

    void waitForAll()
    {
        std::vector<Running> running;
        {
            const std::lock_guard<std::mutex> held(m_mutex);
            running.swap(m_running);
        }
        for (Running &r : running)
            r.thread.join();
    }

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::vector<Running> m_running;
};

Removals &removals()
{
    static Removals all;
    return all;
}

} // namespace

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
    removals().start([work = std::shared_ptr<PrivateFolder>(std::move(m_work)), earlier = m_earlierPutAside]() mutable {
        // Read a block at a time: the folder's own removal lists it whole.
        {
            const Folder folder = openPath(work->path(), Links::DoNotFollow);
            // The site's files are written without a flush each, and the
            // exchange that put them in place is itself soon on the disk:
            // the earlier site goes only once the new one is on the disk
            // too, so that a power cut cannot leave the folder with neither.
            if (folder.isOpen() && earlier)
                syncAt(folder);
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
    removals().waitForAll();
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
        const Folder workFolder = openPath(work, Links::DoNotFollow);
        const Folder kept = openAt(workFolder, kSiteInWork);
        if (!kept.isOpen())
            return kept.openError() == ENOENT;
        const auto carried = readCarried(work);
        if (!carried)
            return false;
        if (!carried->has_value())
            return true;
        struct stat folder {};
        if (!kept.status(&folder))
            return false;
        const bool earlierSite = folder.st_dev != carried->value().device || folder.st_ino != carried->value().inode;
        const Folder baseFolder = openPath(base, Links::Follow);
        return giveBack(kept, baseFolder, encodedName.constData(), earlierSite ? nullptr : &carried->value()).ok();
    });

    const Folder baseFolder = openPath(base, Links::Follow);
    if (!baseFolder.isOpen())
        return baseFolder.error(FileAccess::Write);
    bool insideSite = false;
    if (const Folder siteFolder = openAt(baseFolder, encodedName.constData()); siteFolder.isOpen()) {
        // Staging folders inside it that a killed run left, of the per-file way.
        removeAbandonedFolders(site, inside);
        if (siteFolder.kindOf(kImages) == S_IFDIR)
            removeAbandonedFolders(siteFolder.pathOf(kImages), inside);
        insideSite = !sameMount(baseFolder, siteFolder);
    }
    auto work = PrivateFolder::make(insideSite ? site : base, insideSite ? inside : beside);
    if (!work)
        return work.error();
    std::unique_ptr<SiteMove> move(new SiteMove(base, site, std::move(work).value(), insideSite));
    if (::mkdir(QFile::encodeName(move->m_newSite).constData(), 0755) != 0)
        return writeError(move->m_newSite, errno);
    return move;
}

Result<void> SiteMove::putInPlace(const std::function<void(const QString &)> &placed, QStringList *notes)
{
    const QByteArray name = QFile::encodeName(m_name);
    const auto tell = [&placed](const QString &path) {
        if (placed)
            placed(path);
    };
    const auto refusal = [this](const QString &rule) {
        return Error{kErrSiteFolderRefused, QStringLiteral("The web site cannot be written into the folder \"%1\": %2")
                                                .arg(QDir::toNativeSeparators(m_site), rule)};
    };
    const auto notAFolder = [&](const Folder &folder, const QString &what) -> Error {
        if (folder.openError() != ENOTDIR && folder.openError() != ELOOP)
            return folder.error(FileAccess::Write);
        if (platform::entryKind(folder.path()) == S_IFLNK)
            return refusal(QStringLiteral("%1 is now a link; the site is written only into folders themselves.").arg(what));
        return refusal(QStringLiteral("%1 is now a file, not a folder.").arg(what));
    };

    const Folder base = openPath(m_base, Links::Follow);
    if (!base.isOpen())
        return base.error(FileAccess::Write);
    const Folder work = openPath(m_work->path(), Links::DoNotFollow);
    if (!work.isOpen())
        return work.error(FileAccess::Write);
    Folder from = openAt(work, kSiteInWork);
    if (!from.isOpen())
        return from.error(FileAccess::Read);
    Folder site = openAt(base, name.constData());

    if (!site.isOpen() && site.openError() == ENOENT && !m_inside) {
        // A new site, in one rename; a folder or a link put in its place
        // since the run began is not the run's to replace.
        const auto madeMeanwhile = [&] {
            return refusal(QStringLiteral("another program made it while the site was written, and it is left as it "
                                          "is. Write the site again to replace it."));
        };
        if (renameAt(work, kSiteInWork, base, name.constData(), RENAME_NOREPLACE) == 0) {
            tell(m_site);
            return {};
        }
        const int cause = errno;
        if (cause == EEXIST || cause == ENOTEMPTY)
            return madeMeanwhile();
        if (cause != EINVAL && cause != ENOSYS && cause != EXDEV)
            return writeError(m_site, cause);
        // A file system that cannot rename without replacing: the folder is
        // made first, which fails when one is there, and the new site is
        // renamed over that empty folder of the run's own.
        if (makeFolderAt(base, name.constData(), modeOf(from)) != 0)
            return errno == EEXIST ? madeMeanwhile() : writeError(m_site, errno);
        if (renameAt(work, kSiteInWork, base, name.constData(), 0) == 0) {
            tell(m_site);
            return {};
        }
        const int over = errno;
        if (over != EXDEV) {
            removeAt(base, name.constData(), AT_REMOVEDIR);
            return writeError(m_site, over);
        }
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

    if (!m_inside && sameMount(base, site) && (!siteImages.isOpen() || sameMount(site, siteImages))) {
        auto exchanged = exchange(base, work, site, siteImages, from, fromImages, keptInSite.value(), keptInImages);
        if (!exchanged)
            return exchanged.error();
        if (exchanged.value()) {
            m_earlierPutAside = true;
            tell(m_site);
            giveBackLateEntries(base, work, notes);
            return {};
        }
    }
    return fileByFile(site, std::move(siteImages), std::move(from), std::move(fromImages), placed, notes);
}

Result<bool> SiteMove::exchange(const platform::Folder &base, const platform::Folder &work,
                                const platform::Folder &site, const platform::Folder &siteImages,
                                const platform::Folder &from, const platform::Folder &fromImages,
                                const std::vector<QByteArray> &keptInSite, const std::vector<QByteArray> &keptInImages)
{
    const QByteArray name = QFile::encodeName(m_name);
    const mode_t ownMode = modeOf(from), ownImagesMode = modeOf(fromImages);
    int cause = 0;
    // What is carried is written down first, for the next run to give back
    // after a kill; and the new site's folder with it, so that it can tell
    // that folder from the earlier site once they were exchanged.
    Carried carried{0, 0, keptInSite, keptInImages};
    {
        struct stat own {};
        if (!from.status(&own))
            return fileError(m_newSite, errno, FileAccess::Read);
        carried.device = own.st_dev;
        carried.inode = own.st_ino;
    }
    if (auto written = writeCarried(m_work->path(), carried); !written)
        return written.error();
    // The images folder's first: a user's folder there that cannot be moved
    // stops the run before anything else has moved.
    Result<void> done;
    if (siteImages.isOpen())
        done = carryOver(siteImages, fromImages, keptInImages, &cause);
    if (done)
        done = carryOver(site, from, keptInSite, &cause);
    // A folder of the user's that may not change parent (read-only, or
    // another user's: its ".." is rewritten) stays where it is, and the site
    // goes in file by file around it.
    const bool carryRefused = !done && (cause == EACCES || cause == EPERM);
    if (done) {
        // The folders keep the modes and, where the system lets this user
        // give them, the owners the user gave the earlier ones.
        struct stat earlier {};
        if (!site.status(&earlier)) {
            cause = errno;
            done = fileError(m_site, cause, FileAccess::Read);
        } else {
            if (earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid())
                static_cast<void>(::fchown(from.fd(), earlier.st_uid, earlier.st_gid));
            if (setMode(from, earlier.st_mode & 07777) != 0
                || (siteImages.isOpen() && setMode(fromImages, modeOf(siteImages)) != 0)) {
                cause = errno;
                done = writeError(m_newSite, cause);
            }
        }
    }
    if (done) {
        if (renameAt(work, kSiteInWork, base, name.constData(), RENAME_EXCHANGE) == 0)
            return true;
        cause = errno;
        done = writeError(m_site, cause);
    }
    // Back as it was: the new site's folders writable again, the user's
    // entries back in the earlier site.
    setMode(from, ownMode);
    setMode(fromImages, ownImagesMode);
    if (auto given = giveBack(from, base, name.constData(), &carried); !given) {
        m_holdsUsersEntries = true;
        return Error{given.error().number,
                     QStringLiteral("%1 Some of the files and folders kept in the site folder could not be put back "
                                    "and are in \"%2\" until the next run puts them back: %3")
                         .arg(done.error().description, QDir::toNativeSeparators(m_newSite), given.error().description)};
    }
    // Another mount in the way (the site folder became one), a file system
    // without the exchange, or a folder that stays: file by file.
    if (carryRefused || cause == EXDEV || cause == EINVAL || cause == ENOSYS || cause == EBUSY)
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
    const auto given = earlier.isOpen() ? giveBack(earlier, base, name.constData()) : earlier.error(FileAccess::Read);
    if (!given) {
        m_holdsUsersEntries = true;
        if (notes)
            *notes << QStringLiteral("Some files kept in the site folder could not be put back and are in \"%1\" until "
                                     "the next run puts them back: %2")
                          .arg(QDir::toNativeSeparators(m_newSite), given.error().description);
        return;
    }
}

Result<void> SiteMove::fileByFile(const platform::Folder &site, platform::Folder siteImages, platform::Folder from,
                                  platform::Folder fromImages, const std::function<void(const QString &)> &placed,
                                  QStringList *notes)
{
    const QString stagingPrefix = QLatin1Char('.') + m_name + QStringLiteral(".unfinished-");
    if (!siteImages.isOpen()) {
        if (makeFolderAt(site, kImages, modeOf(fromImages)) != 0 && errno != EEXIST)
            return writeError(site.pathOf(kImages), errno);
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
        if (::faccessat(target->fd(), ".", W_OK | X_OK, AT_EACCESS) != 0)
            return writeError(target->path(), errno);
    Source images{std::move(fromImages), nullptr}, pages{std::move(from), nullptr};
    // Staged first, both, where the files are on another file system than
    // the folder they go to.
    for (const auto &[source, target] : {std::pair<Source *, const Folder *>{&images, &siteImages},
                                         std::pair<Source *, const Folder *>{&pages, &site}}) {
        if (!sameMount(source->folder, *target))
            if (auto staged = stage(*source, *target, stagingPrefix); !staged)
                return staged;
    }

    // One file renamed over its namesake; a file system that turns out to be
    // another one has the rest of the folder staged first.
    const auto moveOne = [&](Source &source, const Folder &target, const char *entry, NameSet &names) -> Result<void> {
        if (renameAt(source.folder, entry, target, entry, 0) != 0) {
            if (errno != EXDEV || source.staging)
                return writeError(target.pathOf(entry), errno);
            if (auto staged = stage(source, target, stagingPrefix); !staged)
                return staged;
            if (renameAt(source.folder, entry, target, entry, 0) != 0)
                return writeError(target.pathOf(entry), errno);
        }
        names.add(entry);
        if (placed)
            placed(target.pathOf(entry));
        return {};
    };
    // The files of `source` that `takes` chooses, renamed over.
    const auto moveAll = [&](Source &source, const Folder &target, NameSet &names,
                             const std::function<bool(const char *)> &takes) -> Result<void> {
        // The walk starts again on the staging folder when one is made.
        for (bool walkAgain = true; walkAgain;) {
            walkAgain = false;
            const bool staged = bool(source.staging);
            auto walked = source.folder.forEachEntry([&](const char *entry, mode_t kind) -> Result<bool> {
                if (kind == S_IFDIR || entry[0] == '.' || !takes(entry))
                    return false;
                if (auto moved = moveOne(source, target, entry, names); !moved)
                    return moved.error();
                if (bool(source.staging) != staged) {
                    walkAgain = true;
                    return Error{Error::kUnnumbered, QString()};
                }
                return true;
            });
            if (!walked && !walkAgain)
                return walked;
        }
        return {};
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
    if (syncAt(siteImages) != 0)
        return writeError(siteImages.path(), errno);
    if (!sameMount(siteImages, site) && syncAt(site) != 0)
        return writeError(site.path(), errno);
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
        if (auto moved = moveOne(pages, site, last, pageNames); !moved)
            return moved;
    }

    // The earlier site's files the new one does not have.
    imageNames.seal();
    pageNames.seal();
    for (const auto &[folder, names] : {std::pair<const Folder *, const NameSet *>{&siteImages, &imageNames},
                                        std::pair<const Folder *, const NameSet *>{&site, &pageNames}}) {
        auto cleared = folder->forEachEntry([folder = folder, names = names](const char *entry, mode_t kind) -> Result<bool> {
            if (clearingKeeps(*folder, entry, kind) || names->contains(entry))
                return false;
            if (removeAt(*folder, entry, 0) != 0 && errno != ENOENT)
                return writeError(folder->pathOf(entry), errno);
            return true;
        });
        if (!cleared && notes)
            *notes << QStringLiteral("A file of the earlier site could not be removed: %1").arg(cleared.error().description);
    }
    return {};
}

} // namespace kv::web
