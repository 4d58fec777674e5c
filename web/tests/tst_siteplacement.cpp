// Putting a finished site in place of its folder, fault by fault: a fault
// injected at every step of the move in each of the ways the disk can make
// it go (an exchange, file by file, a mount point in the way), a kill at
// every step and the next run after it, a folder another program makes
// meanwhile, and permissions the system refuses.

#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/TerminationSignals.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"
#include "web/SiteMove.h"
#include "web/SiteRun.h"
#include "web/testsupport/SiteFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace kv;
using namespace kv::web;
namespace foldercalls = kv::platform::foldercalls;
using webtest::contentOf;
using webtest::put;
using webtest::treeOf;

namespace {

// The user's entries planted in an earlier site, none of which its clearing
// sees: relative path and what reading it gives.
const QList<std::pair<QString, QByteArray>> kUsersEntries = {
    {QStringLiteral(".htaccess"), "Require all granted"},
    {QStringLiteral("images/.keep"), "kept"},
    {QStringLiteral("sub/keep.txt"), "kept"},
    {QStringLiteral("images/sub/keep.jpg"), "kept"},
    {QStringLiteral("linked folder/a.txt"), "outside"}, // through a link to a folder elsewhere
};

bool isUsersEntry(const QString &relative)
{
    for (const QString &top : {QStringLiteral("sub"), QStringLiteral("images/sub"), QStringLiteral("linked folder")})
        if (relative == top || relative.startsWith(top + QLatin1Char('/')))
            return true;
    // Hidden: the user's, or a work folder of a run.
    for (const QString &part : relative.split(QLatin1Char('/')))
        if (part.startsWith(QLatin1Char('.')))
            return true;
    return false;
}

// What the site's own entries hold, the user's and the work folders left
// out: relative path -> a digest of the file, or what a link points to.
QMap<QString, QByteArray> siteFiles(const QString &site)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(site, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(site).relativeFilePath(info.filePath());
        if (isUsersEntry(name))
            continue;
        if (info.isSymLink())
            files.insert(name, "link to " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            files.insert(name, "folder");
        else
            files.insert(name, QCryptographicHash::hash(contentOf(info.filePath()), QCryptographicHash::Sha1));
    }
    return files;
}

// The links of the site's pages, from the index page on, that lead nowhere
// in the site folder; "no index page" when there is none. What the links
// reach, the index page too, is added to `reached` when it is given.
QStringList brokenLinks(const QString &site, QSet<QString> *reached = nullptr)
{
    static const QRegularExpression link(QStringLiteral(R"((?:src|href)\s*=\s*(['"]?)([^'" >]+)\1)"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!QFileInfo(site + QStringLiteral("/index.html")).isFile())
        return {QStringLiteral("no index page")};
    QStringList broken, pages{QStringLiteral("index.html")};
    QSet<QString> seen{pages.first()};
    while (!pages.isEmpty()) {
        const QString page = pages.takeFirst();
        const QString text = QString::fromLatin1(contentOf(site + QLatin1Char('/') + page));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(2);
            if (target.contains(QLatin1Char(':')) || target.startsWith(QLatin1Char('#'))
                || target.startsWith(QLatin1String("$$")))
                continue;
            const QString file = QDir::cleanPath(target.section(QLatin1Char('#'), 0, 0));
            if (!QFileInfo::exists(site + QLatin1Char('/') + file))
                broken << page + QStringLiteral(" -> ") + target;
            else if (reached)
                reached->insert(file);
            if (QFileInfo::exists(site + QLatin1Char('/') + file) && file.endsWith(QLatin1String(".html"))
                && !seen.contains(file)) {
                seen.insert(file);
                pages << file;
            }
        }
    }
    if (reached)
        reached->insert(QStringLiteral("index.html"));
    return broken;
}

// Where the user's entry `relative` is: in the site folder, in a work folder
// of a run that left it ("work"), or nowhere ("").
QString whereIs(const QString &site, const QString &relative, const QByteArray &content)
{
    if (contentOf(site + QLatin1Char('/') + relative) == content)
        return QStringLiteral("site");
    const QFileInfo info(site);
    const QDir base = info.dir();
    for (const QString &work : base.entryList({info.fileName() + QStringLiteral(".unfinished-*")},
                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (contentOf(base.filePath(work) + QStringLiteral("/site/") + relative) == content)
            return QStringLiteral("work");
    return {};
}

// Work folders of runs anywhere in the base folder, the site folder and its
// images folder.
QStringList workFoldersIn(const QString &site)
{
    QStringList found;
    const QString name = QFileInfo(site).fileName();
    for (const QString &folder : QStringList{QFileInfo(site).path(), site, site + QStringLiteral("/images")})
        for (const QString &entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (entry.contains(name + QStringLiteral(".unfinished-")))
                found << folder + QLatin1Char('/') + entry;
    return found;
}

// How the tests make the disk look to the move: which paths are on a mount
// of their own (a rename between two mounts fails with EXDEV, the root of a
// mount cannot be renamed, EBUSY), and which calls the file system lacks.
struct Disk {
    std::function<QString(const QString &path)> mountOf; // "" for the base folder's mount
    std::function<int(const foldercalls::Attempt &)> lacks;   // an errno for a call the file system refuses

    int answer(const foldercalls::Attempt &step) const
    {
        if (lacks)
            if (const int number = lacks(step))
                return number;
        if (!mountOf)
            return 0;
        const QString from = mountOf(step.path), to = mountOf(step.to);
        switch (step.call) {
        case foldercalls::Call::SameMount:
            return from != to ? EXDEV : 0;
        case foldercalls::Call::Rename:
        case foldercalls::Call::Exchange:
            if ((!from.isEmpty() && step.path == from) || (!to.isEmpty() && step.to == to))
                return EBUSY;
            return from != to ? EXDEV : 0;
        default:
            return 0;
        }
    }
};

Disk diskFor(const QString &way, const QString &site)
{
    const auto under = [](const QString &root) {
        return [root](const QString &path) {
            return path == root || path.startsWith(root + QLatin1Char('/')) ? root : QString();
        };
    };
    Disk disk;
    if (way == QLatin1String("site folder a mount point"))
        disk.mountOf = under(site);
    else if (way == QLatin1String("images folder a mount point"))
        disk.mountOf = under(site + QStringLiteral("/images"));
    else if (way == QLatin1String("work folder on another mount"))
        disk.mountOf = [beside = QString(site + QStringLiteral(".unfinished-"))](const QString &path) {
            return path.startsWith(beside) ? beside : QString();
        };
    else if (way == QLatin1String("no rename flags") || way == QLatin1String("new site, no rename flags"))
        // A file system that can neither exchange nor refuse to replace.
        disk.lacks = [](const foldercalls::Attempt &step) {
            return step.call == foldercalls::Call::Exchange || (step.flags & RENAME_NOREPLACE) != 0 ? EINVAL : 0;
        };
    return disk;
}

// The files a write cut short leaves beside the file it was writing
// (".index.html.XXXXXX", see platform::writeFileUnsynced), anywhere in the
// site folder: the program's own, never to be published.
QStringList ownTemporaryFiles(const QString &site)
{
    static const QRegularExpression temporary(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}$)"));
    QStringList found;
    if (!QFileInfo(site).isDir())
        return found;
    QDirIterator it(site, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (temporary.match(it.next().section(QLatin1Char('/'), -1)).hasMatch())
            found << QDir(site).relativeFilePath(it.filePath());
    return found;
}

// What a run killed while it writes the site leaves in its work folder: the
// new site with a page and a picture cut short, under the names their
// writes give them until they are whole. Left in each work folder that
// still holds the new site (its index page `newIndex`).
void leaveWritesCutShort(const QString &site, const QByteArray &newIndex)
{
    const QString name = QFileInfo(site).fileName();
    for (const QString &folder : {QFileInfo(site).path(), site})
        for (const QString &entry : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString written = folder + QLatin1Char('/') + entry + QStringLiteral("/site");
            if (!entry.contains(name + QStringLiteral(".unfinished-"))
                || QCryptographicHash::hash(contentOf(written + QStringLiteral("/index.html")), QCryptographicHash::Sha1)
                       != newIndex)
                continue;
            put(written + QStringLiteral("/.index.html.k1LL3d"), "<html>cut short");
            if (QFileInfo(written + QStringLiteral("/images")).isDir())
                put(written + QStringLiteral("/images/.home.gif.k1LL3d"), "GIF8");
        }
}

// A copy of the folder `from` as `to`, links as links, with the modes.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString copy = to + QLatin1Char('/') + QDir(from).relativeFilePath(info.filePath());
        const bool made = info.isSymLink()  ? QFile::link(info.symLinkTarget(), copy)
                          : info.isDir()    ? QDir().mkpath(copy)
                                            : QFile::copy(info.filePath(), copy);
        if (!made || (!info.isSymLink() && !QFile::setPermissions(copy, info.permissions())))
            return false;
    }
    return QFile::setPermissions(to, QFileInfo(from).permissions());
}

QString describe(const foldercalls::Attempt &step)
{
    static const char *const calls[] = {"open", "make folder", "rename", "exchange",  "remove", "set mode",
                                        "copy", "same mount",  "link",   "set owner", "sync",   "lock", "flush", "write"};
    return QStringLiteral("%1 %2%3").arg(QLatin1String(calls[int(step.call)]), step.path,
                                        step.to.isEmpty() ? QString() : QStringLiteral(" -> ") + step.to);
}

} // namespace

class TestSitePlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyStep_data();
    void everyStep();
    void madeMeanwhile_data();
    void madeMeanwhile();
    void givenBackBesideWhatTheUserMadeMeanwhile_data();
    void givenBackBesideWhatTheUserMadeMeanwhile();
    void refusedBySystem_data();
    void refusedBySystem();
    void folderThatMayNotMoveIsWrittenAround();
    void earlierSiteMadeReadOnlyGoesWhole();
    void entryMadeWhileTheSiteMovesIsKept();
    void heldEntriesComeBackAtTheNextRunOfTheSameProgram();
    void removalStoppedByATerminationSignal();
    void usersEntriesComeBack_data();
    void usersEntriesComeBack();
    void killedBeforeTheExchange_data();
    void killedBeforeTheExchange();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString base() const { return path(QStringLiteral("web")); }
    SiteOptions options(int catalog, const QString &name = QStringLiteral("Garden Shop")) const
    {
        return webtest::fixtureOptions(catalog, name, base(), m_data, path(QStringLiteral("pictures")));
    }
    // A small catalogue: one category of two items without pictures of
    // their own. Its code.
    int smallCatalogue();
    // Runs with Yes to every question.
    Result<SiteReport> run(const SiteOptions &options);
    // Runs as an ordinary user, whom a folder's modes bind: "finished", or
    // what the run said of its failure.
    QString runObeyingFolderModes(const SiteOptions &options);
    // The small catalogue's site written once; false when it is not.
    bool writtenOnce(int *catalog);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    QString m_data;
};

void TestSitePlacement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_data = webtest::writeTemplates(path(QStringLiteral("data")));
}

void TestSitePlacement::cleanup()
{
    foldercalls::setHook({});
    m_db.reset();
    m_dir.reset();
}

int TestSitePlacement::smallCatalogue()
{
    const int catalog = kv::test::addCatalog(*m_db, QStringLiteral("Garden Shop"));
    const int category = kv::test::addCategory(*m_db, catalog, QStringLiteral("Tools"));
    if (!catalog || !category || !kv::test::addOrderLabels(*m_db, catalog)
        || !kv::test::addItem(*m_db, category, QStringLiteral("Spade"), 12.5)
        || !kv::test::addItem(*m_db, category, QStringLiteral("Rake"), 7)
        || !m_db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 2")))
        return 0;
    return catalog;
}

bool TestSitePlacement::writtenOnce(int *catalog)
{
    *catalog = smallCatalogue();
    return *catalog != 0 && run(options(*catalog)).ok();
}

Result<SiteReport> TestSitePlacement::run(const SiteOptions &options)
{
    SiteCallbacks callbacks;
    callbacks.ask = [](SiteQuestion) { return true; };
    auto ran = generateSite(options, *m_db, callbacks);
    waitForWorkFoldersRemoved();
    return ran;
}

QString TestSitePlacement::runObeyingFolderModes(const SiteOptions &options)
{
    return kv::test::inChildThatObeysFolderModes([&] {
                const auto ran = run(options);
                return QStringList{ran ? QStringLiteral("finished") : ran.error().description};
            })
        .value(0);
}

void TestSitePlacement::everyStep_data()
{
    QTest::addColumn<QString>("way");  // how the disk looks (diskFor)
    QTest::addColumn<int>("fault");    // the errno injected at the step; 0: the program is killed there
    QTest::addColumn<bool>("whole");   // the folders can be exchanged: the site is at every step whole, old or new

    struct Way {
        const char *key; // for KV_SITEPLACEMENT_WAYS
        const char *name;
        bool whole;
    };
    const Way ways[] = {
        {"exchange", "exchange", true},
        {"no-flags", "no rename flags", false},
        {"site-mount", "site folder a mount point", false},
        {"images-mount", "images folder a mount point", false},
        {"work-mount", "work folder on another mount", false},
        {"new", "new site", true},
        {"new-no-flags", "new site, no rename flags", false},
    };
    // The ways take minutes together: the test list runs them as entries of
    // their own, side by side, each naming its ways here. Unset, all.
    const QStringList only = qEnvironmentVariable("KV_SITEPLACEMENT_WAYS").split(u',', Qt::SkipEmptyParts);
    // A refused permission where an entry of the user's is carried makes
    // the way file by file; a full disk does not, and elsewhere takes the
    // path of a refused permission: its row is of the exchange only.
    for (const Way &way : ways) {
        if (!only.isEmpty() && !only.contains(QLatin1String(way.key)))
            continue;
        for (const auto &[fault, name] : {std::pair{EXDEV, "EXDEV"}, std::pair{EACCES, "EACCES"},
                                          std::pair{ENOSPC, "ENOSPC"}, std::pair{0, "killed"}})
            if (fault != ENOSPC || qstrcmp(way.key, "exchange") == 0)
                QTest::addRow("%s, %s at every step", way.name, name) << QString::fromLatin1(way.name) << fault
                                                                       << way.whole;
    }
}

// A fault at each step in turn of putting the site in place, over an
// earlier site with entries of the user's (or into no site folder): the
// site folder holds an index page whose links all resolve, the whole
// earlier site or the whole new one where the folders can be exchanged, and
// every entry of the user's, or (after a kill, or when giving back failed)
// those not there yet are in the work folder, from which the next run gives
// them back while it makes the site whole.
void TestSitePlacement::everyStep()
{
    QFETCH(QString, way);
    QFETCH(int, fault);
    QFETCH(bool, whole);
    const bool earlier = !way.startsWith(QLatin1String("new site"));

    // The new site, made once elsewhere for what it holds.
    const int catalog = smallCatalogue();
    QVERIFY(catalog);
    SiteOptions reference = webtest::fixtureOptions(catalog, QStringLiteral("Garden Shop"), path(QStringLiteral("reference")),
                                                    m_data, path(QStringLiteral("pictures")));
    QVERIFY(QDir().mkpath(reference.baseFolder));
    const auto made = run(reference);
    QVERIFY2(made, qPrintable(made.error().description));
    const QMap<QString, QByteArray> newSite = siteFiles(reference.siteFolder);

    // The earlier site: its own pages and pictures, some under the new
    // site's names and some not, with the user's entries, a link to a
    // folder elsewhere and a link to a file.
    SiteOptions o = options(catalog);
    // One picture worker: the same steps in every run.
    o.pictureThreads = 1;
    const QString site = o.siteFolder;
    const QString outside = path(QStringLiteral("outside"));
    put(outside + QStringLiteral("/file.txt"), "outside");
    put(outside + QStringLiteral("/folder/a.txt"), "outside");
    QMap<QString, QByteArray> oldSite;
    QVERIFY(QDir().mkpath(base()));
    if (earlier) {
        const std::pair<const char *, const char *> pages[] = {
            {"index.html", "<html><frameset rows='90,*'><frame src='top.html'><frameset cols='190,*'>"
                           "<frame src='menu.html'><frame src='main.html'></frameset></frameset></html>"},
            {"top.html", "<html><link rel=stylesheet href='top.css'><img src='./images/companylogo.gif'></html>"},
            {"top.css", "body { color: black; }"},
            {"menu.html", "<a href='main.html'><img src='./images/home.gif'></a><a href='0000099_1.html'>Old</a>"},
            {"main.html", "<img src='./images/old-banner.jpg'>"},
            {"0000099_1.html", "<img src='./images/old-item.jpg'><a href='itm0000099.html'>Old spade</a>"},
            {"itm0000099.html", "<p>Old spade</p>"},
            {"stale.html", "<p>stale</p>"},
            {"images/companylogo.gif", "old logo"},
            {"images/home.gif", "old button"},
            {"images/old-banner.jpg", "old banner"},
            {"images/old-item.jpg", "old item"},
        };
        for (const auto &[name, text] : pages)
            put(site + QLatin1Char('/') + QLatin1String(name), text);
        for (const auto &[relative, content] : kUsersEntries)
            if (!relative.startsWith(QLatin1String("linked folder")))
                put(site + QLatin1Char('/') + relative, content);
        QVERIFY(QFile::link(outside + QStringLiteral("/folder"), site + QStringLiteral("/linked folder")));
        QVERIFY(QFile::link(outside + QStringLiteral("/file.txt"), site + QStringLiteral("/link.txt")));
        oldSite = siteFiles(site);
        QVERIFY(oldSite != newSite);
        QCOMPARE(brokenLinks(site), QStringList());
    }
    const QString pristine = path(QStringLiteral("pristine"));
    QVERIFY(copyTree(base(), pristine));
    const auto restore = [&] { return QDir(base()).removeRecursively() && copyTree(pristine, base()); };

    const Disk disk = diskFor(way, site);
    // The run, in a child process that obeys folder modes: what it said,
    // then its failures.
    kv::test::EveryFolderCall everyCall(
        [&] {
            SiteCallbacks callbacks;
            callbacks.ask = [](SiteQuestion) { return true; };
            const auto ran = generateSite(o, *m_db, callbacks);
            waitForWorkFoldersRemoved();
            return QStringList{ran ? QStringLiteral("finished ") + ran->failures.join(u' ') : ran.error().description};
        },
        kv::test::EveryFolderCall::Where::InChildObeyingModes);
    everyCall.answering([&](const foldercalls::Attempt &step) { return disk.answer(step); });
    everyCall.beforeKill([&] { leaveWritesCutShort(site, newSite.value(QStringLiteral("index.html"))); });

    // The steps of an undisturbed run, as this way goes.
    QStringList steps;
    {
        QVERIFY(everyCall.count());
        QCOMPARE(everyCall.said().value(0).trimmed(), QStringLiteral("finished"));
        for (const foldercalls::Attempt &step : everyCall.calls())
            steps << describe(step);
        QCOMPARE(siteFiles(site), newSite);
        QVERIFY(restore());
    }
    QVERIFY(steps.size() > (earlier ? 20 : 3));
    // File by file over an earlier site, the new files are flushed before
    // the first is renamed over an earlier one (they are written without a
    // flush each): once for each file system the site's folders are on.
    if (earlier && !whole) {
        const auto mountOf = [&](const QString &p) { return disk.mountOf ? disk.mountOf(p) : QString(); };
        QStringList flushed;
        bool renamedOver = false;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("sync ")))
                flushed << mountOf(step.mid(5));
            const QString to = step.section(QStringLiteral(" -> "), 1);
            if (step.startsWith(QLatin1String("rename ")) && to.startsWith(site + QLatin1Char('/'))
                && oldSite.contains(to.mid(site.size() + 1))) {
                renamedOver = true;
                break;
            }
        }
        QVERIFY(renamedOver);
        const QSet<QString> mounts{mountOf(site), mountOf(site + QStringLiteral("/images"))};
        QCOMPARE(QSet<QString>(flushed.begin(), flushed.end()), mounts);
        QCOMPARE(flushed.size(), mounts.size());
    }

    const auto outsideKept = [&] {
        return contentOf(outside + QStringLiteral("/file.txt")) == "outside"
               && contentOf(outside + QStringLiteral("/folder/a.txt")) == "outside"
               && QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() == 2;
    };
    everyCall.run(fault, [&](const kv::test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        const bool killed = outcome.killed();
        const QString said = killed ? QString() : outcome.said.value(0);
        const bool finished = said.startsWith(QLatin1String("finished"));
        QVERIFY2(killed || !said.isEmpty(), qPrintable(where));
        // A fault in the clearing of a work folder itself (its opening, a
        // removal in it, its lock) leaves that folder, marked, for the next
        // run to clear; no other fault leaves one.
        const auto leftByItsOwnClearing = [&](const QStringList &left) {
            using foldercalls::Call;
            if (killed)
                return false;
            const auto call = outcome.met.call;
            const QString &at = outcome.met.path;
            if (call != Call::Open && call != Call::Remove && call != Call::Lock && call != Call::SetMode)
                return false;
            for (const QString &folder : left)
                if (!(call == Call::Open && at == QFileInfo(folder).path()) && at != folder
                    && !at.startsWith(folder + QLatin1Char('/')))
                    return false;
            return true;
        };

        // The site folder, as a browser would find it now: no site yet (no
        // folder, or an empty one) is no broken site.
        const bool none = !earlier && QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
        if (!none) {
            QSet<QString> reached;
            const QStringList broken = brokenLinks(site, &reached);
            QVERIFY2(broken.isEmpty(), qPrintable(where + QStringLiteral(": ") + broken.join(u'\n')));
            const QMap<QString, QByteArray> now = siteFiles(site);
            // Once the new index page is there, all it leads to is new.
            if (now.value(QStringLiteral("index.html")) == newSite.value(QStringLiteral("index.html")))
                for (const QString &file : reached)
                    QVERIFY2(now.value(file) == newSite.value(file),
                             qPrintable(where + QStringLiteral(": the new index page leads to an old ") + file));
            if (finished) {
                for (auto it = newSite.begin(); it != newSite.end(); ++it)
                    QVERIFY2(now.value(it.key()) == it.value(), qPrintable(where + QStringLiteral(": ") + it.key()));
            }
            if (whole)
                QVERIFY2(now == newSite || (earlier && now == oldSite), qPrintable(where));
        }
        // The user's entries: in the site folder, or still in the work folder
        // they were carried into when the run could not give them back.
        const bool mayBeInWork = killed || said.contains(QLatin1String("could not be put back"));
        for (const auto &[relative, content] : earlier ? kUsersEntries : decltype(kUsersEntries){}) {
            const QString found = whereIs(site, relative, content);
            QVERIFY2(found == QLatin1String("site") || (mayBeInWork && found == QLatin1String("work")),
                     qPrintable(where + QStringLiteral(": ") + relative + QStringLiteral(" is ") + found));
        }
        QVERIFY2(outsideKept(), qPrintable(where));
        if (!killed && !said.contains(QLatin1String("could not be put back")))
            QVERIFY2(workFoldersIn(site).isEmpty() || leftByItsOwnClearing(workFoldersIn(site)),
                     qPrintable(where + QStringLiteral(": ") + workFoldersIn(site).join(u' ')));

        // After a kill, a run that fails once it has cleared what the killed
        // one left (it finds no templates) publishes nothing of the killed
        // run's own: no file a write cut short, no site folder without an
        // index page (an empty one, made to rename the new site over, is
        // none); and all of the user's is back.
        if (killed) {
            foldercalls::setHook([&](const foldercalls::Attempt &step) { return disk.answer(step); });
            SiteOptions failing = o;
            failing.dataFolder = path(QStringLiteral("no templates"));
            SiteCallbacks callbacks;
            callbacks.ask = [](SiteQuestion) { return true; };
            const auto failed = generateSite(failing, *m_db, callbacks);
            waitForWorkFoldersRemoved();
            foldercalls::setHook({});
            QVERIFY2(!failed, qPrintable(where));
            QVERIFY2(ownTemporaryFiles(site).isEmpty(), qPrintable(where + QStringLiteral(": ") + ownTemporaryFiles(site).join(u' ')));
            const bool emptyFolder = !earlier && QFileInfo(site).isDir() && QDir(site).isEmpty();
            QVERIFY2(!QFileInfo::exists(site) || emptyFolder || QFileInfo(site + QStringLiteral("/index.html")).isFile(),
                     qPrintable(where + QStringLiteral(": a site folder without an index page: ")
                                + QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ')));
            for (const auto &[relative, content] : earlier ? kUsersEntries : decltype(kUsersEntries){})
                QVERIFY2(whereIs(site, relative, content) == QLatin1String("site"), qPrintable(where + QStringLiteral(": ") + relative));
        }

        // The next run makes it whole, with everything of the user's back in
        // place, and leaves no work folder anywhere; a run that left all so
        // already has nothing for it to do.
        const auto allInPlace = [&] {
            for (const auto &[relative, content] : earlier ? kUsersEntries : decltype(kUsersEntries){})
                if (whereIs(site, relative, content) != QLatin1String("site"))
                    return false;
            return siteFiles(site) == newSite && workFoldersIn(site).isEmpty();
        };
        if (!finished || !allInPlace()) {
            foldercalls::setHook([&](const foldercalls::Attempt &step) { return disk.answer(step); });
            SiteCallbacks callbacks;
            callbacks.ask = [](SiteQuestion) { return true; };
            const auto again = generateSite(o, *m_db, callbacks);
            waitForWorkFoldersRemoved();
            foldercalls::setHook({});
            QVERIFY2(again, qPrintable(where + QStringLiteral(": ") + again.error().description));
        }
        QVERIFY2(siteFiles(site) == newSite, qPrintable(where));
        QVERIFY2(ownTemporaryFiles(site).isEmpty(), qPrintable(where + QStringLiteral(": ") + ownTemporaryFiles(site).join(u' ')));
        for (const auto &[relative, content] : earlier ? kUsersEntries : decltype(kUsersEntries){})
            QVERIFY2(whereIs(site, relative, content) == QLatin1String("site"), qPrintable(where + QStringLiteral(": ") + relative));
        if (earlier)
            QVERIFY(QFileInfo(site + QStringLiteral("/linked folder")).isSymLink());
        QVERIFY2(workFoldersIn(site).isEmpty(), qPrintable(where + QStringLiteral(": ") + workFoldersIn(site).join(u' ')));
        QVERIFY2(outsideKept(), qPrintable(where));
        QVERIFY(restore());
    });
}

void TestSitePlacement::madeMeanwhile_data()
{
    QTest::addColumn<bool>("earlier"); // an earlier site was there when the run began
    QTest::addColumn<QString>("what"); // what another program puts where the new site goes
    QTest::addColumn<QString>("said"); // a part of the run's refusal

    const QString made = QStringLiteral("another program made it");
    QTest::newRow("an empty folder") << false << "empty folder" << made;
    QTest::newRow("a folder with files") << false << "folder with files" << made;
    QTest::newRow("a link to a folder") << false << "link" << made;
    QTest::newRow("a file") << false << "file" << made;
    // The earlier site moved away and a link put in its place, or in its
    // images folder's: nothing is written through it.
    QTest::newRow("the earlier site now a link") << true << "link" << "is now a link";
    QTest::newRow("the earlier images folder now a link") << true << "images link" << "images folder is now a link";
}

// A site folder that another program makes, or replaces by a link, between
// the run's start and the site's move is not the run's: it stays exactly as
// that program left it, whatever a link leads to is untouched, and the run
// fails without a work folder left.
void TestSitePlacement::madeMeanwhile()
{
    QFETCH(bool, earlier);
    QFETCH(QString, what);
    QFETCH(QString, said);

    const int catalog = smallCatalogue();
    QVERIFY(catalog);
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    put(elsewhere + QStringLiteral("/theirs.html"), "theirs");
    QVERIFY(QDir().mkpath(base()));
    if (earlier) {
        const auto first = run(o);
        QVERIFY2(first, qPrintable(first.error().description));
    }
    QStringList tree;
    QFileDevice::Permissions mode;
    const auto makeIt = [&] {
        if (what == QLatin1String("images link"))
            return QDir(site).rename(QStringLiteral("images"), QStringLiteral("images.moved"))
                   && QFile::link(elsewhere, site + QStringLiteral("/images"));
        if (earlier && !QDir(base()).rename(QFileInfo(site).fileName(), QStringLiteral("moved away")))
            return false;
        if (what == QLatin1String("link"))
            return QFile::link(elsewhere, site);
        if (what == QLatin1String("file"))
            return QFile(site).open(QIODevice::WriteOnly);
        if (!QDir().mkpath(site) || !QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        if (what == QLatin1String("folder with files")) {
            QFile file(site + QStringLiteral("/theirs.html")), hidden(site + QStringLiteral("/.theirs"));
            return file.open(QIODevice::WriteOnly) && file.write("theirs") == 6 && hidden.open(QIODevice::WriteOnly);
        }
        return true;
    };
    // The moment: just before the new site's rename, or, over an earlier
    // site, as the move opens the new site to put it in place.
    const auto isTheMoment = [&](const foldercalls::Attempt &step) {
        if (earlier)
            return step.call == foldercalls::Call::Open && step.path.contains(QLatin1String(".unfinished-"))
                   && step.path.endsWith(QLatin1String("/site"));
        return step.call == foldercalls::Call::Rename && step.to == site;
    };
    bool madeIt = false;
    foldercalls::setHook([&](const foldercalls::Attempt &step) {
        if (!madeIt && isTheMoment(step)) {
            madeIt = makeIt();
            tree = treeOf(base()).filter(QRegularExpression(QStringLiteral("^(HTML[0-9]+|moved away)($|/| )")));
            mode = QFileInfo(site).permissions();
        }
        return 0;
    });
    const auto ran = run(o);
    foldercalls::setHook({});
    QVERIFY(madeIt);
    QVERIFY2(!ran, "the site went in through what was put there meanwhile");
    QCOMPARE(ran.error().number, kErrSiteFolderRefused);
    QVERIFY2(ran.error().description.contains(said), qPrintable(ran.error().description));
    // Exactly as left; no work folder beside it.
    QCOMPARE(treeOf(base()), tree);
    QCOMPARE(QFileInfo(site).permissions(), mode);
    QCOMPARE(contentOf(elsewhere + QStringLiteral("/theirs.html")), QByteArray("theirs"));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("theirs.html")});
}

// A killed run's work folder holds the user's entries it carried over; the
// next run puts them back, and one whose name the user has taken again
// meanwhile (by a file, a folder with files, an empty folder) goes back
// beside it under another name, never over it, also on a file system that
// cannot be told not to replace, with or without links; a link comes back
// a link.
void TestSitePlacement::givenBackBesideWhatTheUserMadeMeanwhile_data()
{
    QTest::addColumn<bool>("renameFlags"); // the next run's file system refuses to replace in a rename
    QTest::addColumn<bool>("links");       // ... and gives a file a further name (a FAT stick does not)
    QTest::newRow("rename flags") << true << true;
    QTest::newRow("no rename flags") << false << true;
    QTest::newRow("no rename flags, no links") << false << false;
}

void TestSitePlacement::givenBackBesideWhatTheUserMadeMeanwhile()
{
    QFETCH(bool, renameFlags);
    QFETCH(bool, links);
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    put(site + QStringLiteral("/.htaccess"), "carried");
    put(site + QStringLiteral("/sub/keep.txt"), "kept");
    put(site + QStringLiteral("/stats/keep.txt"), "kept");
    put(site + QStringLiteral("/images/.keep"), "kept");
    // A hidden link to a file: it comes back a link, not a further name of
    // the file it points to.
    const QString linked = path(QStringLiteral("outside.txt"));
    put(linked, "outside");
    QVERIFY(QFile::link(linked, site + QStringLiteral("/.current")));

    const QStringList told = kv::test::inChildThatObeysFolderModes([&] {
        foldercalls::setHook([](const foldercalls::Attempt &step) {
            if (step.call == foldercalls::Call::Exchange)
                _exit(0);
            return 0;
        });
        const auto ran = run(o);
        return QStringList{ran ? QStringLiteral("finished") : ran.error().description};
    });
    QCOMPARE(told, QStringList{QString()});
    // Carried over, not yet back: the earlier site has none of them now.
    for (const char *carried : {"/.htaccess", "/sub", "/stats", "/images/.keep", "/.current"})
        QVERIFY2(!QFileInfo(site + QLatin1String(carried)).exists() && !QFileInfo(site + QLatin1String(carried)).isSymLink(),
                 carried);
    // Names taken meanwhile by a file, a folder with files, an empty folder.
    put(site + QStringLiteral("/.htaccess"), "made meanwhile");
    put(site + QStringLiteral("/.htaccess.recovered"), "made meanwhile too");
    put(site + QStringLiteral("/sub/mine.txt"), "made meanwhile");
    QVERIFY(QDir().mkpath(site + QStringLiteral("/stats")));

    // Without the flags, a name that looked free may be taken between the
    // look and a rename that replaces: the user's file made there at that
    // last moment must stay.
    bool madeAtTheLastMoment = false;
    const QString lastMoment = site + QStringLiteral("/.htaccess.recovered-2");
    if (!renameFlags)
        foldercalls::setHook([&](const foldercalls::Attempt &step) {
            if (links && step.call == foldercalls::Call::Rename && step.flags == 0 && step.to == lastMoment) {
                put(lastMoment, "made at the last moment");
                madeAtTheLastMoment = true;
            }
            if (!links && step.call == foldercalls::Call::Link)
                return EPERM;
            return step.call == foldercalls::Call::Exchange || (step.flags & RENAME_NOREPLACE) != 0 ? EINVAL : 0;
        });
    const auto again = run(o);
    foldercalls::setHook({});
    QVERIFY2(again, qPrintable(again.error().description));
    if (madeAtTheLastMoment)
        QCOMPARE(contentOf(lastMoment), QByteArray("made at the last moment"));
    QCOMPARE(contentOf(site + QStringLiteral("/.htaccess")), QByteArray("made meanwhile"));
    QCOMPARE(contentOf(site + QStringLiteral("/.htaccess.recovered")), QByteArray("made meanwhile too"));
    QCOMPARE(contentOf(site + QStringLiteral("/.htaccess.recovered-2")), QByteArray("carried"));
    QCOMPARE(contentOf(site + QStringLiteral("/sub/mine.txt")), QByteArray("made meanwhile"));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("/sub/keep.txt")));
    QCOMPARE(contentOf(site + QStringLiteral("/sub.recovered/keep.txt")), QByteArray("kept"));
    QCOMPARE(contentOf(site + QStringLiteral("/images/.keep")), QByteArray("kept"));
    QVERIFY(QFileInfo(site + QStringLiteral("/stats")).isDir());
    QCOMPARE(QDir(site + QStringLiteral("/stats")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(contentOf(site + QStringLiteral("/stats.recovered/keep.txt")), QByteArray("kept"));
    const QFileInfo current(site + QStringLiteral("/.current"));
    QVERIFY2(current.isSymLink(), "the link came back as a further name of the file it points to");
    QCOMPARE(current.symLinkTarget(), linked);
    QCOMPARE(contentOf(linked), QByteArray("outside"));
    QCOMPARE(QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(site).fileName()});
}

void TestSitePlacement::refusedBySystem_data()
{
    QTest::addColumn<QString>("readOnly"); // "images", "site" or "base": the folder this user may not write
    QTest::addColumn<bool>("usersFolder"); // a folder of the user's in the site folder

    // The images folder is not moved by the exchange; what the user keeps
    // in it cannot be carried over, and the earlier site stays whole.
    QTest::newRow("images folder read-only, with the user's entries") << "images" << false;
    // A folder moved to another parent needs its own write permission.
    QTest::newRow("site folder read-only") << "site" << false;
    QTest::newRow("base folder read-only") << "base" << false;
    // The user's folder cannot be carried out of it, so the site would go
    // in file by file: the pictures may, the pages may not.
    QTest::newRow("site folder read-only, with a folder of the user's") << "site" << true;
}

// Permissions the system itself refuses, as an ordinary user meets them: the
// run fails with the earlier site whole and the user's entries in place.
void TestSitePlacement::refusedBySystem()
{
    QFETCH(QString, readOnly);
    QFETCH(bool, usersFolder);

    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    SiteOptions o = options(catalog);
    // A new logo too: new pictures are not the earlier ones.
    o.companyLogo.fill(QColor(200, 30, 30));
    const QString site = o.siteFolder;
    put(site + QStringLiteral("/images/.keep"), "kept");
    put(site + QStringLiteral("/images/sub/keep.jpg"), "kept");
    put(site + QStringLiteral("/.htaccess"), "kept");
    if (usersFolder)
        put(site + QStringLiteral("/stats/keep.txt"), "kept");
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET compname = 'Changed' WHERE Code = ?"), {catalog}));
    const QMap<QString, QByteArray> before = siteFiles(site);
    const QString folder = readOnly == QLatin1String("images") ? site + QStringLiteral("/images")
                           : readOnly == QLatin1String("site") ? site
                                                               : base();
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::ExeOther));

    const QString told = runObeyingFolderModes(o);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(told.contains(QLatin1String("You do not have permission to write")), qPrintable(told));
    QVERIFY2(told.contains(QDir::toNativeSeparators(folder)), qPrintable(told));
    QCOMPARE(brokenLinks(site), QStringList());
    QCOMPARE(siteFiles(site), before);
    if (usersFolder)
        QCOMPARE(contentOf(site + QStringLiteral("/stats/keep.txt")), QByteArray("kept"));
    for (const char *kept : {"/images/.keep", "/images/sub/keep.jpg", "/.htaccess"})
        QCOMPARE(contentOf(site + QLatin1String(kept)), QByteArray("kept"));
    QCOMPARE(workFoldersIn(site), QStringList());
}


// A folder of the user's in the site folder that may not change parent (a
// read-only one, or another user's, such as a web server's statistics) does
// not stop a run over the site: it stays where it is, untouched, and the
// site goes in around it, file by file.
void TestSitePlacement::folderThatMayNotMoveIsWrittenAround()
{
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    const QString stats = site + QStringLiteral("/stats");
    put(stats + QStringLiteral("/keep.txt"), "kept");
    const QFileInfo before(stats);
    QVERIFY(QFile::setPermissions(stats, QFile::ReadOwner | QFile::ExeOwner));
    const QString told = runObeyingFolderModes(o);
    QVERIFY(QFile::setPermissions(stats, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(told, QStringLiteral("finished"));
    QCOMPARE(QFileInfo(stats).lastModified(), before.lastModified());
    QCOMPARE(whereIs(site, QStringLiteral("stats/keep.txt"), "kept"), QStringLiteral("site"));
    QVERIFY(QFileInfo::exists(site + QStringLiteral("/index.html")));
    QCOMPARE(workFoldersIn(site), QStringList());
}

// What of the user's a failed run could not put back stays in its work
// folder, which the run lets go of as it ends: the next run in the same
// program (the builder stays open) gives it back, as one in another would.
void TestSitePlacement::heldEntriesComeBackAtTheNextRunOfTheSameProgram()
{
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    put(site + QStringLiteral("/.htaccess"), "kept");
    bool exchanged = false;
    foldercalls::setHook([&](const foldercalls::Attempt &step) {
        if (step.call == foldercalls::Call::Exchange) {
            exchanged = true;
            return EACCES;
        }
        return exchanged && step.call == foldercalls::Call::Rename ? EACCES : 0;
    });
    const auto first = run(o);
    foldercalls::setHook({});
    QVERIFY(!first);
    QVERIFY2(first.error().description.contains(QStringLiteral("until the next run puts them back")),
             qPrintable(first.error().description));
    QCOMPARE(whereIs(site, QStringLiteral(".htaccess"), "kept"), QStringLiteral("work"));
    const auto again = run(o);
    QVERIFY2(again, qPrintable(again.error().description));
    QCOMPARE(whereIs(site, QStringLiteral(".htaccess"), "kept"), QStringLiteral("site"));
}

// An earlier site whose folders the user made read-only (its images
// folder, a folder of theirs in it) is removed whole once the new one is in
// place: nothing of it is left beside the site.
void TestSitePlacement::earlierSiteMadeReadOnlyGoesWhole()
{
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(site + QStringLiteral("/images"), readOnly));
    const QString told = runObeyingFolderModes(o);
    QCOMPARE(told, QStringLiteral("finished"));
    QCOMPARE(QFileInfo(site + QStringLiteral("/images")).permissions() & QFile::Permissions(0x7000), readOnly);
    QVERIFY(QFile::setPermissions(site + QStringLiteral("/images"), readOnly | QFile::WriteOwner));
    QCOMPARE(workFoldersIn(site), QStringList());
    QCOMPARE(QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(site).fileName()});
}

// A file of the user's that the clearing leaves (a hidden one), put in the
// site folder while the site moves (after what they kept was carried over,
// before the exchange), is in the site after it, not removed with the
// earlier one.
void TestSitePlacement::entryMadeWhileTheSiteMovesIsKept()
{
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    foldercalls::setHook([&](const foldercalls::Attempt &step) {
        if (step.call == foldercalls::Call::Exchange)
            put(site + QStringLiteral("/.late"), "late");
        return 0;
    });
    const auto ran = run(o);
    foldercalls::setHook({});
    QVERIFY2(ran, qPrintable(ran.error().description));
    QCOMPARE(contentOf(site + QStringLiteral("/.late")), QByteArray("late"));
    QCOMPARE(workFoldersIn(site), QStringList());
}

// A termination signal while the earlier site is removed after a run stops
// the removal at its next entry: the wait for it (which the program makes as
// it ends) returns, and the work folder is left, let go of, with the rest of
// the earlier site, for the next run to clear.
void TestSitePlacement::removalStoppedByATerminationSignal()
{
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    const SiteOptions o = options(catalog);
    const QString site = o.siteFolder;
    // An earlier site with many more files than the new one.
    constexpr int kOldFiles = 300;
    for (int n = 0; n < kOldFiles; ++n) {
        put(site + QStringLiteral("/old%1.html").arg(n), "old");
        put(site + QStringLiteral("/images/old%1.jpg").arg(n), "old");
    }
    put(site + QStringLiteral("/.htaccess"), "kept");

    const QStringList told = kv::test::inChildThatObeysFolderModes([&] {
        quitOnTerminationSignals();
        int removed = 0, afterTheSignal = 0;
        foldercalls::setHook([&](const foldercalls::Attempt &step) {
            if (step.call == foldercalls::Call::Remove && step.path.contains(QLatin1String(".unfinished-"))) {
                if (terminationRequested())
                    ++afterTheSignal;
                else if (++removed == 20)
                    ::raise(SIGTERM);
            }
            return 0;
        });
        SiteCallbacks callbacks;
        callbacks.ask = [](SiteQuestion) { return true; };
        const auto ran = generateSite(o, *m_db, callbacks);
        waitForWorkFoldersRemoved();
        return QStringList{ran ? QStringLiteral("finished") : ran.error().description, QString::number(removed),
                           QString::number(afterTheSignal)};
    });
    QCOMPARE(told.value(0), QStringLiteral("finished"));
    QCOMPARE(told.value(1), QStringLiteral("20"));
    // The removal on each of its two threads may have been past its check.
    QVERIFY2(told.value(2).toInt() <= 2, qPrintable(told.join(u' ')));
    QCOMPARE(brokenLinks(site), QStringList());
    QCOMPARE(contentOf(site + QStringLiteral("/.htaccess")), QByteArray("kept"));
    const QStringList left = workFoldersIn(site);
    QCOMPARE(left.size(), 1);
    QVERIFY(QDir(left.first() + QStringLiteral("/site")).entryList(QDir::Files).size() > kOldFiles / 2);

    const auto again = run(o);
    QVERIFY2(again, qPrintable(again.error().description));
    QCOMPARE(workFoldersIn(site), QStringList());
    QCOMPARE(contentOf(site + QStringLiteral("/.htaccess")), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("/old0.html")));
}

void TestSitePlacement::usersEntriesComeBack_data()
{
    QTest::addColumn<QString>("stop"); // where the run is stopped, and how

    QTest::newRow("a name with a line break, killed just before the exchange") << "killed at the exchange";
    QTest::newRow("a name with a line break, the exchange refused") << "exchange refused";
    QTest::newRow("the site folder removed before the give-back") << "site folder removed";
    QTest::newRow("killed after the exchange, a file added to the earlier site") << "killed after the exchange";
    QTest::newRow("a give-back's rename refused once") << "give-back refused once";
}

// What of the user's a run carried out of the site folder for an exchange
// comes back whatever stops the run: an entry whose name holds a line break
// among them; an entry the user put in the earlier site after it was carried
// over, which the exchange took into the work folder; an entry whose first
// rename back is refused. A give-back never makes the site folder again: when
// the user removed it, the entries stay in the work folder and the error
// says where.
void TestSitePlacement::usersEntriesComeBack()
{
    QFETCH(QString, stop);
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    SiteOptions o = options(catalog);
    o.pictureThreads = 1;
    const QString site = o.siteFolder;
    const QString broken = QStringLiteral(".notes\nold.txt");
    put(site + QLatin1Char('/') + broken, "the user's notes");
    put(site + QStringLiteral("/.htaccess"), "kept");
    const auto back = [&](const QString &relative, const QByteArray &content) {
        return whereIs(site, relative, content) == QLatin1String("site");
    };
    const auto exchangeOfTheSite = [&](const foldercalls::Attempt &step) {
        return step.call == foldercalls::Call::Exchange && step.to == site;
    };

    if (stop.startsWith(QLatin1String("killed"))) {
        const bool after = stop == QLatin1String("killed after the exchange");
        kv::test::EveryFolderCall oneCall(
            [&] {
                SiteCallbacks callbacks;
                callbacks.ask = [](SiteQuestion) { return true; };
                const auto ran = generateSite(o, *m_db, callbacks);
                waitForWorkFoldersRemoved();
                return QStringList{ran ? QStringLiteral("finished") : ran.error().description};
            },
            kv::test::EveryFolderCall::Where::InChildObeyingModes);
        // After the exchange, the earlier site is "site" in the work folder:
        // the user adds a file to it just before the kill, as though while
        // the run carried the other entries.
        oneCall.beforeKill([&] {
            if (!after)
                return;
            const QFileInfo info(site);
            for (const QString &work : info.dir().entryList({info.fileName() + QStringLiteral(".unfinished-*")},
                                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                put(info.dir().filePath(work) + QStringLiteral("/site/.late.txt"), "added late");
        });
        QVERIFY(oneCall.count());
        QCOMPARE(oneCall.said().value(0), QStringLiteral("finished"));
        QVERIFY(back(broken, "the user's notes"));
        // The earlier site again, as the undisturbed run found it.
        QVERIFY(run(o));
        qsizetype exchangeAt = 0;
        while (exchangeAt < oneCall.calls().size() && !exchangeOfTheSite(oneCall.calls().at(exchangeAt)))
            ++exchangeAt;
        QVERIFY(exchangeAt < oneCall.calls().size());
        const bool ran = oneCall.run(0, [&](const kv::test::FolderCallOutcome &outcome) {
            const auto again = run(o);
            QVERIFY2(again, qPrintable(outcome.where + QStringLiteral(": ") + again.error().description));
            QVERIFY2(back(broken, "the user's notes"), qPrintable(outcome.where));
            QVERIFY2(back(QStringLiteral(".htaccess"), "kept"), qPrintable(outcome.where));
            if (after)
                QVERIFY2(back(QStringLiteral(".late.txt"), "added late"), qPrintable(outcome.where));
            QVERIFY2(workFoldersIn(site).isEmpty(), qPrintable(workFoldersIn(site).join(u' ')));
        }, {int(exchangeAt + (after ? 2 : 1))});
        QVERIFY(ran);
        return;
    }

    bool exchangeRefused = false;
    bool refusedOnce = false;
    foldercalls::setHook([&](const foldercalls::Attempt &step) {
        if (exchangeOfTheSite(step)) {
            exchangeRefused = true;
            if (stop == QLatin1String("site folder removed"))
                QDir(site).removeRecursively();
            return EACCES;
        }
        if (stop == QLatin1String("give-back refused once") && exchangeRefused && !refusedOnce
            && step.to == site + QStringLiteral("/.htaccess")) {
            refusedOnce = true;
            return EIO;
        }
        return 0;
    });
    const auto refused = run(o);
    foldercalls::setHook({});
    QVERIFY(!refused);
    QVERIFY(exchangeRefused);
    if (stop == QLatin1String("site folder removed")) {
        QVERIFY(!QFileInfo::exists(site));
        QCOMPARE(whereIs(site, broken, "the user's notes"), QStringLiteral("work"));
        QCOMPARE(whereIs(site, QStringLiteral(".htaccess"), "kept"), QStringLiteral("work"));
        QVERIFY2(refused.error().description.contains(QStringLiteral("until the next run puts them back"))
                     && refused.error().description.contains(QStringLiteral(".unfinished-")),
                 qPrintable(refused.error().description));
        return;
    }
    if (stop == QLatin1String("give-back refused once"))
        QVERIFY(refusedOnce);
    QVERIFY2(!refused.error().description.contains(QStringLiteral("could not be put back")),
             qPrintable(refused.error().description));
    QVERIFY(back(broken, "the user's notes"));
    QVERIFY(back(QStringLiteral(".htaccess"), "kept"));
    const auto again = run(o);
    QVERIFY2(again, qPrintable(again.error().description));
    QVERIFY(back(broken, "the user's notes"));
    QVERIFY(back(QStringLiteral(".htaccess"), "kept"));
    QVERIFY(workFoldersIn(site).isEmpty());
}

void TestSitePlacement::killedBeforeTheExchange_data()
{
    QTest::addColumn<QString>("meanwhile"); // what the user has done when the next run comes

    QTest::newRow("4,500 hidden entries with long names") << "many";
    QTest::newRow("a name of 255 bytes taken again") << "long name taken";
    QTest::newRow("the site folder removed") << "site folder removed";
}

// A run killed just before its exchange, all of the user's carried into
// its work folder: the next run gives back every one of them (a list of
// more than a megabyte read whole; a name of 255 bytes taken again
// meanwhile given back under a recovered name that fits), or, where the
// user removed the site folder, says where they wait, run after run, until
// one finds the folder there and gives them back.
void TestSitePlacement::killedBeforeTheExchange()
{
    QFETCH(QString, meanwhile);
    int catalog = 0;
    QVERIFY(writtenOnce(&catalog));
    SiteOptions o = options(catalog);
    o.pictureThreads = 1;
    const QString site = o.siteFolder;
    // Hidden: a file the clearing sees is the site's own.
    const QString longName = QLatin1Char('.') + QString(254, QLatin1Char('n'));
    put(site + QLatin1Char('/') + longName, "the user's long name");
    put(site + QStringLiteral("/.htaccess"), "kept");
    constexpr int kMany = 4500;
    const auto manyName = [](int n) {
        const QString start = QStringLiteral(".%1-").arg(n);
        return start + QString(240 - start.size(), QLatin1Char('x'));
    };
    if (meanwhile == QLatin1String("many"))
        for (int n = 0; n < kMany; ++n)
            put(site + QLatin1Char('/') + manyName(n), QByteArray::number(n));
    const auto allBack = [&] {
        if (whereIs(site, longName, "the user's long name") != QLatin1String("site")
            || whereIs(site, QStringLiteral(".htaccess"), "kept") != QLatin1String("site"))
            return false;
        if (meanwhile == QLatin1String("many"))
            for (int n = 0; n < kMany; ++n)
                if (contentOf(site + QLatin1Char('/') + manyName(n)) != QByteArray::number(n))
                    return false;
        return true;
    };
    QVERIFY(allBack());

    kv::test::EveryFolderCall oneCall([&] {
        SiteCallbacks callbacks;
        callbacks.ask = [](SiteQuestion) { return true; };
        const auto ran = generateSite(o, *m_db, callbacks);
        waitForWorkFoldersRemoved();
        return QStringList{ran ? QStringLiteral("finished") : ran.error().description};
    });
    int at = 0;
    QVERIFY(oneCall.count());
    for (qsizetype i = 0; i < oneCall.calls().size() && at == 0; ++i)
        if (oneCall.calls().at(i).call == foldercalls::Call::Exchange && oneCall.calls().at(i).to == site)
            at = int(i + 1);
    QVERIFY(at > 0);
    const bool ran = oneCall.run(0, [&](const kv::test::FolderCallOutcome &outcome) {
        const QStringList left = workFoldersIn(site);
        QCOMPARE(left.size(), 1);
        if (meanwhile == QLatin1String("long name taken")) {
            put(site + QLatin1Char('/') + longName, "taken again");
            const auto again = run(o);
            QVERIFY2(again && again->failures.isEmpty(),
                     qPrintable(again ? again->failures.join(u'\n') : again.error().description));
            QCOMPARE(contentOf(site + QLatin1Char('/') + longName), QByteArray("taken again"));
            const QString recovered = QLatin1Char('.') + QString(255 - 11, QLatin1Char('n')) + QStringLiteral(".recovered");
            QCOMPARE(contentOf(site + QLatin1Char('/') + recovered), QByteArray("the user's long name"));
            QVERIFY(workFoldersIn(site).isEmpty());
            return;
        }
        if (meanwhile == QLatin1String("site folder removed")) {
            QVERIFY(QDir(site).removeRecursively());
            const auto made = run(o);
            QVERIFY2(made, qPrintable(made.error().description));
            QVERIFY2(made->failures.join(u'\n').contains(QDir::toNativeSeparators(left.first())),
                     qPrintable(outcome.where + QStringLiteral(": ") + made->failures.join(u'\n')));
            QCOMPARE(whereIs(site, QStringLiteral(".htaccess"), "kept"), QStringLiteral("work"));
            QVERIFY(QFileInfo(site + QStringLiteral("/index.html")).isFile());
            // The site folder is there again as the next run begins: it
            // gives them back.
        }
        const auto again = run(o);
        QVERIFY2(again, qPrintable(again.error().description));
        QVERIFY2(again->failures.isEmpty(), qPrintable(again->failures.join(u'\n')));
        QVERIFY(allBack());
        QVERIFY2(workFoldersIn(site).isEmpty(), qPrintable(workFoldersIn(site).join(u' ')));
    }, {at});
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TestSitePlacement)
#include "tst_siteplacement.moc"
