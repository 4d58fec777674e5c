// Folders by descriptor and what is at a path, a link not followed: the
// kinds of entry, links refused where asked, a walk that removes what it is
// given, mounts told apart, every operation made and failed through the
// seam, renaming without replacing on a file system that cannot refuse, and
// abandoned work folders handed to their caller before they go.

#include "platform/Folders.h"
#include "platform/PrivateFolder.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/TestChild.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::platform;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// How many names the file at `path` has.
nlink_t linksTo(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : 0;
}

using foldercalls::Attempt;
using foldercalls::Call;

QString describe(const Attempt &step)
{
    static const char *const calls[] = {"open",   "make folder", "rename", "exchange", "remove",    "set mode",
                                        "copy",   "same mount",  "link",   "set owner", "sync",     "lock", "flush", "write"};
    return QStringLiteral("%1 %2%3%4")
        .arg(QLatin1String(calls[int(step.call)]), step.path,
             step.to.isEmpty() ? QString() : QStringLiteral(" -> ") + step.to,
             step.flags == 0 ? QString() : QStringLiteral(" (%1)").arg(step.flags));
}

// A run's life with a work folder: made, written in, removed.
const QString kWorkPrefix = QStringLiteral("HTML0001.unfinished-");

void workFolderLife(const QString &parent)
{
    auto work = PrivateFolder::make(parent, kWorkPrefix);
    if (!work)
        return;
    const QString folder = work.value()->path();
    writeFile(folder + QStringLiteral("/index.html"), "page");
    QDir().mkpath(folder + QStringLiteral("/images"));
    writeFile(folder + QStringLiteral("/images/a.jpg"), "picture");
}

// The exit code of a child process that does `work` and ends with 0.
int exitOfChild(const std::function<void()> &work)
{
    const pid_t child = test::forkEndingWithTest();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kKilled = 42;

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kinds_data();
    void kinds();
    void opening_data();
    void opening();
    void pathsOfEntries();
    void walkRemovingEverything();
    void walkStopsAtAnError();
    void mounts();
    void operations_data();
    void operations();
    void renameWithoutReplacing_data();
    void renameWithoutReplacing();
    void killedRunsFolderCleared_data();
    void killedRunsFolderCleared();
    void abandonedFoldersHandedOver_data();
    void abandonedFoldersHandedOver();
    void childOfATestEndsWithIt();
    void driverTellsTheCallItMet_data();
    void driverTellsTheCallItMet();
    void copyRefusedByTheDisk_data();
    void copyRefusedByTheDisk();
    void otherUsersWorkFolderStays_data();
    void otherUsersWorkFolderStays();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Makes the entry `what` ("file", "folder", "link to a file", "link to a
    // folder", "dangling link", "fifo" or "nothing") at `name`.
    bool make(const QString &what, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolders::cleanup()
{
    foldercalls::setHook({});
}

void TestFolders::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(path(QStringLiteral("target.txt")), "target"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("target folder"))));
}

bool TestFolders::make(const QString &what, const QString &name)
{
    const QString at = path(name);
    if (what == QLatin1String("file"))
        return writeFile(at, "file");
    if (what == QLatin1String("folder"))
        return QDir().mkpath(at);
    if (what == QLatin1String("link to a file"))
        return QFile::link(path(QStringLiteral("target.txt")), at);
    if (what == QLatin1String("link to a folder"))
        return QFile::link(path(QStringLiteral("target folder")), at);
    if (what == QLatin1String("dangling link"))
        return QFile::link(path(QStringLiteral("nowhere")), at);
    if (what == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    return what == QLatin1String("nothing");
}

void TestFolders::kinds_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("kind"); // as entryKind answers

    QTest::newRow("nothing") << "nothing" << 0;
    QTest::newRow("a file") << "file" << int(S_IFREG);
    QTest::newRow("a folder") << "folder" << int(S_IFDIR);
    QTest::newRow("a link to a file") << "link to a file" << int(S_IFLNK);
    QTest::newRow("a link to a folder") << "link to a folder" << int(S_IFLNK);
    QTest::newRow("a link to nothing") << "dangling link" << int(S_IFLNK);
    QTest::newRow("a FIFO") << "fifo" << int(S_IFIFO);
}

// What is at a path itself, the same by path and inside an open folder; a
// link that leads nowhere is there all the same.
void TestFolders::kinds()
{
    QFETCH(QString, what);
    QFETCH(int, kind);
    QVERIFY(make(what, QStringLiteral("entry")));

    QCOMPARE(int(entryKind(path(QStringLiteral("entry")))), kind);
    QCOMPARE(entryExists(path(QStringLiteral("entry"))), kind != 0);
    const Folder folder(m_dir->path());
    QVERIFY(folder.isOpen());
    QCOMPARE(int(folder.kindOf("entry")), kind);
    if (kind == 0)
        QCOMPARE(errno, ENOENT);
    // Followed, a link is what it leads to.
    const int followed = what == QLatin1String("link to a file")     ? int(S_IFREG)
                         : what == QLatin1String("link to a folder") ? int(S_IFDIR)
                         : what == QLatin1String("dangling link")    ? 0
                                                                     : kind;
    QCOMPARE(int(folder.kindOf("entry", Links::Follow)), followed);
}

void TestFolders::opening_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("followed");    // the open's errno, a link followed
    QTest::addColumn<int>("notFollowed"); // and with links refused

    QTest::newRow("a folder") << "folder" << 0 << 0;
    // The system answers a link where a folder is wanted as not a folder.
    QTest::newRow("a link to a folder") << "link to a folder" << 0 << ENOTDIR;
    QTest::newRow("a file") << "file" << ENOTDIR << ENOTDIR;
    QTest::newRow("nothing") << "nothing" << ENOENT << ENOENT;
    QTest::newRow("a link to nothing") << "dangling link" << ENOENT << ENOTDIR;
}

// Opened by path and inside an open parent alike; a link is refused, never
// followed, where the caller says so.
void TestFolders::opening()
{
    QFETCH(QString, what);
    QFETCH(int, followed);
    QFETCH(int, notFollowed);
    QVERIFY(make(what, QStringLiteral("entry")));

    const Folder parent(m_dir->path());
    for (const auto &[links, expected] : {std::pair{Links::Follow, followed}, std::pair{Links::DoNotFollow, notFollowed}}) {
        const Folder byPath(path(QStringLiteral("entry")), links);
        const Folder inParent(parent, QStringLiteral("entry"), links);
        for (const Folder *folder : {&byPath, &inParent}) {
            QCOMPARE(folder->isOpen(), expected == 0);
            QCOMPARE(folder->openError(), expected);
            QCOMPARE(folder->path(), path(QStringLiteral("entry")));
            if (expected != 0)
                QVERIFY(folder->error(FileAccess::Write).description.contains(QStringLiteral("entry")));
        }
    }
    // A folder that could not be opened opens nothing inside it.
    const Folder missing(path(QStringLiteral("missing")));
    const Folder inside(missing, QStringLiteral("entry"));
    QVERIFY(!inside.isOpen());
    QCOMPARE(inside.openError(), ENOENT);
}

void TestFolders::pathsOfEntries()
{
    QCOMPARE(Folder(QStringLiteral("/")).pathOf("tmp"), QStringLiteral("/tmp"));
    QCOMPARE(Folder(m_dir->path()).pathOf(QStringLiteral("a b")), m_dir->path() + QStringLiteral("/a b"));
    const Folder failed = Folder::failed(path(QStringLiteral("x")), EACCES);
    QVERIFY(!failed.isOpen());
    QCOMPARE(failed.openError(), EACCES);
}

// A walk whose every call removes its entry ends with the folder empty,
// however many entries the first reading missed, and tells each entry's
// kind, a link not followed.
void TestFolders::walkRemovingEverything()
{
    const QString folderPath = path(QStringLiteral("many"));
    QVERIFY(QDir().mkpath(folderPath + QStringLiteral("/sub")));
    for (int i = 0; i < 3000; ++i)
        QVERIFY(writeFile(folderPath + QStringLiteral("/file%1.html").arg(i), "x"));
    QVERIFY(QFile::link(path(QStringLiteral("target folder")), folderPath + QStringLiteral("/link")));

    const Folder folder(folderPath);
    QHash<QString, int> kinds;
    int calls = 0;
    const auto walked = folder.forEachEntry([&](const char *name, mode_t kind) -> Result<bool> {
        ++calls;
        kinds.insert(QString::fromUtf8(name), int(kind));
        return (kind == S_IFDIR ? folder.removeFolder(name) : folder.remove(name)).ok();
    });
    QVERIFY2(walked, qPrintable(walked.error().description));
    QCOMPARE(kinds.size(), 3002);
    QVERIFY(calls >= 3002);
    QCOMPARE(kinds.value(QStringLiteral("sub")), int(S_IFDIR));
    QCOMPARE(kinds.value(QStringLiteral("link")), int(S_IFLNK));
    QCOMPARE(kinds.value(QStringLiteral("file7.html")), int(S_IFREG));
    QVERIFY(QDir(folderPath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QVERIFY(QFileInfo(path(QStringLiteral("target folder"))).isDir());
}

void TestFolders::walkStopsAtAnError()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("three"))));
    for (const char *name : {"a", "b", "c"})
        QVERIFY(writeFile(path(QStringLiteral("three/") + QLatin1String(name)), "x"));
    const Folder folder(path(QStringLiteral("three")));
    int calls = 0;
    const auto walked = folder.forEachEntry([&](const char *, mode_t) -> Result<bool> {
        ++calls;
        return Error{ErrFileAccess, QStringLiteral("stopped")};
    });
    QVERIFY(!walked);
    QCOMPARE(walked.error().description, QStringLiteral("stopped"));
    QCOMPARE(calls, 1);
}

// Two folders of one file system are on one mount; the system's own
// /proc is another.
void TestFolders::mounts()
{
    const Folder here(m_dir->path()), folder(path(QStringLiteral("target folder"))), proc(QStringLiteral("/proc"));
    QVERIFY(here.sameMount(folder));
    QVERIFY(folder.sameMount(here));
    if (!proc.isOpen())
        QSKIP("no /proc");
    QVERIFY(!here.sameMount(proc));
}

void TestFolders::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("call");     // the call the seam is asked about
    QTest::addColumn<QString>("path"); // its path and target, in the test's folder
    QTest::addColumn<QString>("to");
    QTest::addColumn<uint>("flags");

    const auto row = [](const char *operation, Call call, const char *path, const char *to = "", uint flags = 0) {
        QTest::newRow(operation) << QString::fromLatin1(operation) << int(call) << QString::fromLatin1(path)
                                 << QString::fromLatin1(to) << flags;
    };
    row("open by path", Call::Open, "sub");
    row("open inside a folder", Call::Open, "sub");
    row("make a folder", Call::MakeFolder, "made");
    row("rename", Call::Rename, "a.txt", "sub/moved.txt");
    row("rename over a file", Call::Rename, "a.txt", "b.txt");
    row("exchange", Call::Exchange, "a.txt", "b.txt", RENAME_EXCHANGE);
    row("rename without replacing", Call::Rename, "a.txt", "sub/moved.txt", RENAME_NOREPLACE);
    row("remove a file", Call::Remove, "a.txt");
    row("remove an empty folder", Call::Remove, "empty", "", AT_REMOVEDIR);
    row("remove a tree", Call::Open, "tree");
    row("link", Call::Link, "a.txt", "sub/linked.txt");
    row("copy", Call::Copy, "a.txt", "sub/copied.txt");
    row("set mode", Call::SetMode, "sub");
    row("set owner", Call::SetOwner, "sub");
    row("sync", Call::Sync, "sub");
    row("flush", Call::Flush, "sub");
    row("write a new file", Call::Write, "sub/list");
    row("write a new file, its flush", Call::Flush, "sub/list");
    row("write a new file, its folder's flush", Call::Flush, "sub");
    row("lock the folder", Call::Lock, "sub");
    row("lock a file", Call::Lock, "sub/.lock");
    row("same mount", Call::SameMount, "", "sub");
}

// Each operation asks the seam first: a fault it answers fails the
// operation with that number and leaves the disk as it was; without one
// the operation does what it says.
void TestFolders::operations()
{
    QFETCH(QString, operation);
    QFETCH(int, call);
    QFETCH(QString, path);
    QFETCH(QString, to);
    QFETCH(uint, flags);
    const QString root = m_dir->path();
    const auto at = [&](const QString &name) { return name.isEmpty() ? root : root + QLatin1Char('/') + name; };

    // What each operation does, answering 0 or its errno; and what it left.
    const auto perform = [&]() -> int {
        const Folder top(root), sub(top, "sub");
        const auto number = [](const Done &done) { return done.cause(); };
        // The errno a failure was worded from, as far as the test asks.
        const auto errorOf = [](const Result<void> &done) {
            return done ? 0 : done.error().number == ErrFileDiskFull ? ENOSPC : -1;
        };
        if (operation == QLatin1String("open by path"))
            return Folder(at(QStringLiteral("sub"))).openError();
        if (operation == QLatin1String("open inside a folder"))
            return Folder(top, "sub").openError();
        if (operation == QLatin1String("make a folder"))
            return number(top.makeFolder("made", 0755));
        if (operation == QLatin1String("rename"))
            return number(top.rename("a.txt", sub, "moved.txt"));
        if (operation == QLatin1String("rename over a file"))
            return number(top.rename("a.txt", top, "b.txt"));
        if (operation == QLatin1String("exchange"))
            return number(top.exchange("a.txt", top, "b.txt"));
        if (operation == QLatin1String("rename without replacing"))
            return number(top.renameWithoutReplacing("a.txt", sub, "moved.txt"));
        if (operation == QLatin1String("remove a file"))
            return number(top.remove("a.txt"));
        if (operation == QLatin1String("remove an empty folder"))
            return number(top.removeFolder("empty"));
        if (operation == QLatin1String("remove a tree"))
            return errorOf(top.removeTree("tree"));
        if (operation == QLatin1String("link"))
            return number(top.link("a.txt", sub, "linked.txt"));
        if (operation == QLatin1String("copy"))
            return errorOf(top.copyFile("a.txt", sub, "copied.txt"));
        if (operation == QLatin1String("set mode"))
            return number(sub.setMode(0750));
        if (operation == QLatin1String("set owner"))
            return number(sub.setOwner(::geteuid(), ::getegid()));
        if (operation == QLatin1String("sync"))
            return number(sub.sync());
        if (operation == QLatin1String("flush"))
            return number(sub.flush());
        if (operation.startsWith(QLatin1String("write a new file")))
            return number(sub.writeNewFile("list", QByteArray("one\0two\0", 8)));
        if (operation == QLatin1String("lock the folder"))
            return number(sub.lock(LockKind::Exclusive));
        if (operation == QLatin1String("lock a file")) {
            const HeldLock lock = sub.lockFile(".lock", true);
            return lock.isHeld() ? 0 : lock.cause();
        }
        if (operation == QLatin1String("same mount"))
            return top.sameMount(sub) ? 0 : EXDEV;
        return -1;
    };
    // What the disk looks like, as far as an operation could change it.
    const auto disk = [&] {
        QStringList seen;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QFileInfo info(entry);
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(entry.mid(root.size()), QString::number(info.permissions(), 8),
                             QString::number(info.isDir() ? 0 : info.size()), QString::fromLatin1(contentOf(entry)));
        }
        seen.sort();
        return seen;
    };
    const auto lay = [&] {
        QDir(at(QStringLiteral("sub"))).removeRecursively();
        QDir(at(QStringLiteral("tree"))).removeRecursively();
        QDir(at(QStringLiteral("made"))).removeRecursively();
        QDir(at(QStringLiteral("empty"))).removeRecursively();
        QFile::remove(at(QStringLiteral("b.txt")));
        return QDir().mkpath(at(QStringLiteral("sub"))) && QDir().mkpath(at(QStringLiteral("empty")))
               && QDir().mkpath(at(QStringLiteral("tree/inner"))) && writeFile(at(QStringLiteral("a.txt")), "a")
               && writeFile(at(QStringLiteral("b.txt")), "bb") && writeFile(at(QStringLiteral("tree/inner/t")), "t")
               && QFile::setPermissions(at(QStringLiteral("sub")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };

    QVERIFY(lay());
    const QStringList before = disk();
    QList<Attempt> seen;
    foldercalls::setHook([&](const Attempt &step) {
        seen << step;
        return step.call == Call(call) && step.path == at(path) ? ENOSPC : 0;
    });
    const int failed = perform();
    foldercalls::setHook({});
    // A fault in the probe of mounts says they are not one.
    QCOMPARE(failed, operation == QLatin1String("same mount") ? EXDEV : ENOSPC);
    QCOMPARE(disk(), before);
    const auto asked = std::find_if(seen.begin(), seen.end(),
                                    [&](const Attempt &step) { return step.call == Call(call) && step.path == at(path); });
    QVERIFY2(asked != seen.end(), qPrintable(operation));
    QCOMPARE(asked->path, at(path));
    QCOMPARE(asked->to, to.isEmpty() && asked->to.isEmpty() ? QString() : at(to));
    QCOMPARE(asked->flags, flags);

    // Let through, it is made.
    seen.clear();
    foldercalls::setHook([&](const Attempt &step) {
        seen << step;
        return 0;
    });
    QCOMPARE(perform(), 0);
    foldercalls::setHook({});
    QVERIFY2(!seen.isEmpty(), qPrintable(operation));
    QStringList after = disk();
    if (operation == QLatin1String("rename") || operation == QLatin1String("rename without replacing")) {
        QCOMPARE(contentOf(at(QStringLiteral("sub/moved.txt"))), QByteArray("a"));
        QVERIFY(!entryExists(at(QStringLiteral("a.txt"))));
    } else if (operation == QLatin1String("rename over a file")) {
        QCOMPARE(contentOf(at(QStringLiteral("b.txt"))), QByteArray("a"));
        QVERIFY(!entryExists(at(QStringLiteral("a.txt"))));
    } else if (operation == QLatin1String("exchange")) {
        QCOMPARE(contentOf(at(QStringLiteral("a.txt"))), QByteArray("bb"));
        QCOMPARE(contentOf(at(QStringLiteral("b.txt"))), QByteArray("a"));
    } else if (operation == QLatin1String("make a folder")) {
        QVERIFY(QFileInfo(at(QStringLiteral("made"))).isDir());
    } else if (operation == QLatin1String("remove a file")) {
        QVERIFY(!entryExists(at(QStringLiteral("a.txt"))));
    } else if (operation == QLatin1String("remove an empty folder")) {
        QVERIFY(!entryExists(at(QStringLiteral("empty"))));
    } else if (operation == QLatin1String("remove a tree")) {
        QVERIFY(!entryExists(at(QStringLiteral("tree"))));
    } else if (operation == QLatin1String("link")) {
        QCOMPARE(contentOf(at(QStringLiteral("sub/linked.txt"))), QByteArray("a"));
        QCOMPARE(linksTo(at(QStringLiteral("a.txt"))), nlink_t(2));
    } else if (operation == QLatin1String("copy")) {
        QCOMPARE(contentOf(at(QStringLiteral("sub/copied.txt"))), QByteArray("a"));
        QCOMPARE(QFileInfo(at(QStringLiteral("sub/copied.txt"))).permissions(), QFileInfo(at(QStringLiteral("a.txt"))).permissions());
    } else if (operation == QLatin1String("set mode")) {
        QCOMPARE(entryKind(at(QStringLiteral("sub"))), mode_t(S_IFDIR));
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(at(QStringLiteral("sub"))).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0750));
    } else if (operation == QLatin1String("lock a file")) {
        QVERIFY(entryExists(at(QStringLiteral("sub/.lock"))));
    } else if (operation.startsWith(QLatin1String("write a new file"))) {
        QCOMPARE(contentOf(at(QStringLiteral("sub/list"))), QByteArray("one\0two\0", 8));
        // Never over an entry there.
        QCOMPARE(Folder(at(QStringLiteral("sub"))).writeNewFile("list", "other").cause(), EEXIST);
        QCOMPARE(contentOf(at(QStringLiteral("sub/list"))), QByteArray("one\0two\0", 8));
    } else {
        // Nothing on the disk changes: open, set owner (to the same), sync, locks, same mount.
        QCOMPARE(after, before);
    }
}

void TestFolders::renameWithoutReplacing_data()
{
    QTest::addColumn<QString>("entry");  // what is renamed: "file", "folder", "link to a file"
    QTest::addColumn<QString>("target"); // what is at the new name already
    QTest::addColumn<int>("lacks");      // what the file system answers a rename flag with; 0: it has them
    QTest::addColumn<int>("noLinks");    // what the file system answers a hard link with; 0: it has them
    QTest::addColumn<int>("expected");   // the errno the rename answers; 0: renamed

    for (const int lacks : {0, EINVAL, ENOSYS}) {
        const QByteArray fs = lacks == 0 ? QByteArray("flags") : lacks == EINVAL ? QByteArray("EINVAL") : QByteArray("ENOSYS");
        for (const char *entry : {"file", "folder", "link to a file"}) {
            // A file system without hard links answers EPERM (vfat) or
            // EOPNOTSUPP.
            const QList<int> linkWays = lacks == 0 ? QList<int>{0} : QList<int>{0, EPERM, EOPNOTSUPP};
            for (const int noLinks : linkWays) {
                if (noLinks != 0 && QByteArray(entry) == "folder")
                    continue; // a folder is never linked
                const QByteArray name = fs
                                        + QByteArray(noLinks == 0        ? ""
                                                     : noLinks == EPERM ? ", no links"
                                                                        : ", no links (EOPNOTSUPP)")
                                        + QByteArray(": ") + QByteArray(entry);
                const auto named = [&name](const char *what) { return QByteArray(name + what); };
                QTest::newRow(named(" to a free name").constData()) << entry << "nothing" << lacks << noLinks << 0;
                QTest::newRow(named(" to a file's name").constData()) << entry << "file" << lacks << noLinks << EEXIST;
                QTest::newRow(named(" to an empty folder's name").constData()) << entry << "folder" << lacks << noLinks << EEXIST;
                QTest::newRow(named(" to a link's name").constData()) << entry << "dangling link" << lacks << noLinks << EEXIST;
            }
        }
    }
    // Another mount is an answer, not a reason to go another way.
    QTest::newRow("EXDEV: file") << "file" << "nothing" << EXDEV << 0 << EXDEV;
}

// Never over anything, whether the file system refuses a taken name itself
// or the steps of the fallback (EINVAL or ENOSYS, and no other answer) do:
// a taken name is answered EEXIST and both entries stay as they were; a link
// comes out a link, not its target; every step goes through the seam.
void TestFolders::renameWithoutReplacing()
{
    QFETCH(QString, entry);
    QFETCH(QString, target);
    QFETCH(int, lacks);
    QFETCH(int, noLinks);
    QFETCH(int, expected);
    QVERIFY(QDir().mkpath(path(QStringLiteral("from"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("to"))));
    QVERIFY(make(entry, QStringLiteral("from/entry")));
    if (entry == QLatin1String("folder"))
        QVERIFY(writeFile(path(QStringLiteral("from/entry/inside.txt")), "inside"));
    QVERIFY(make(target, QStringLiteral("to/name")));
    const mode_t kindBefore = entryKind(path(QStringLiteral("to/name")));

    const Folder from(path(QStringLiteral("from"))), to(path(QStringLiteral("to")));
    QStringList steps;
    foldercalls::setHook([&](const Attempt &step) {
        steps << describe(step);
        if (step.call == Call::Rename && (step.flags & RENAME_NOREPLACE) != 0)
            return lacks;
        if (step.call == Call::Link)
            return noLinks;
        return 0;
    });
    const Done done = from.renameWithoutReplacing("entry", to, "name");
    foldercalls::setHook({});

    QCOMPARE(done.cause(), expected);
    QVERIFY2(steps.first().startsWith(QStringLiteral("rename")), qPrintable(steps.join(QLatin1Char('\n'))));
    const QString moved = path(QStringLiteral("to/name")), left = path(QStringLiteral("from/entry"));
    if (expected != 0) {
        QCOMPARE(entryKind(moved), kindBefore);
        if (target == QLatin1String("folder"))
            QVERIFY(QDir(moved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        if (target == QLatin1String("file"))
            QCOMPARE(contentOf(moved), QByteArray("file"));
        QVERIFY(entryExists(left));
        if (lacks == EXDEV)
            QCOMPARE(steps.size(), 1); // nothing else tried
        return;
    }
    QVERIFY(!entryExists(left));
    if (entry == QLatin1String("file")) {
        QCOMPARE(contentOf(moved), QByteArray("file"));
        QCOMPARE(linksTo(moved), nlink_t(1));
    } else if (entry == QLatin1String("folder")) {
        QCOMPARE(contentOf(moved + QStringLiteral("/inside.txt")), QByteArray("inside"));
    } else {
        QCOMPARE(entryKind(moved), mode_t(S_IFLNK));
        QCOMPARE(QFile::symLinkTarget(moved), path(QStringLiteral("target.txt")));
    }
    // The fallback's steps, each asked of the seam.
    if (lacks != 0) {
        const QString expectedSecond = entry == QLatin1String("folder") ? QStringLiteral("rename")
                                                                       : QStringLiteral("link");
        QVERIFY2(steps.size() >= 2 && steps.at(1).startsWith(expectedSecond), qPrintable(steps.join(QLatin1Char('\n'))));
    }

    // Killed at any step of the fallback, it leaves under the new name
    // nothing or the entry whole, never something of its own that would
    // take the name from the entry when the move is made again.
    if (lacks == 0)
        return;
    kv::test::EveryFolderCall everyCall([&] {
        const bool laid = QDir(path(QStringLiteral("from"))).removeRecursively()
                          && QDir(path(QStringLiteral("to"))).removeRecursively()
                          && QDir().mkpath(path(QStringLiteral("from"))) && QDir().mkpath(path(QStringLiteral("to")))
                          && make(entry, QStringLiteral("from/entry"))
                          && (entry != QLatin1String("folder")
                              || writeFile(path(QStringLiteral("from/entry/inside.txt")), "inside"));
        if (!laid)
            return QStringList{QStringLiteral("not laid out")};
        const Folder from(path(QStringLiteral("from"))), to(path(QStringLiteral("to")));
        return QStringList{QString::number(from.renameWithoutReplacing("entry", to, "name").cause())};
    });
    everyCall.answering([&](const Attempt &step) {
        if (step.call == Call::Rename && (step.flags & RENAME_NOREPLACE) != 0)
            return lacks;
        return step.call == Call::Link ? noLinks : 0;
    });
    QVERIFY(everyCall.count());
    QCOMPARE(everyCall.said(), QStringList{QString::number(expected)});
    // The first call is the rename the file system refuses; the rest are
    // the fallback's.
    QList<int> fallback;
    for (int n = 2; n <= everyCall.calls().size(); ++n)
        fallback << n;
    everyCall.run(0, [&](const kv::test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        if (!entryExists(moved))
            return;
        const mode_t kind = entry == QLatin1String("file")     ? mode_t(S_IFREG)
                            : entry == QLatin1String("folder") ? mode_t(S_IFDIR)
                                                               : mode_t(S_IFLNK);
        QVERIFY2(entryKind(moved) == kind, qPrintable(where));
        if (entry == QLatin1String("file"))
            QVERIFY2(contentOf(moved) == QByteArray("file"), qPrintable(where));
        else if (entry == QLatin1String("folder"))
            QVERIFY2(contentOf(moved + QStringLiteral("/inside.txt")) == QByteArray("inside"), qPrintable(where));
        else
            QVERIFY2(QFile::symLinkTarget(moved) == path(QStringLiteral("target.txt")), qPrintable(where));
    }, fallback);
}

void TestFolders::killedRunsFolderCleared_data()
{
    QTest::addColumn<int>("step"); // the folder call the run is killed at, from 1; -1: after its last

    // The calls, as a run makes them, each a row.
    QTemporaryDir dir;
    kv::test::EveryFolderCall everyCall([&] {
        workFolderLife(dir.path());
        return QStringList();
    });
    QVERIFY(everyCall.count());
    const auto &calls = everyCall.calls();
    QVERIFY(calls.size() > 10);
    static const QRegularExpression mark(QStringLiteral("unfinished-[a-z0-9]{16}"));
    for (int n = 1; n <= calls.size(); ++n) {
        QString told = kv::test::describeFolderCall(calls.at(n - 1)).replace(dir.path(), QStringLiteral("parent"));
        QTest::addRow("%d: %s", n, qPrintable(told.replace(mark, QStringLiteral("unfinished-MARK")))) << n;
    }
    QTest::newRow("killed with its folder made") << -1;
}

// A run killed at any step of making, using or removing its work folder
// (between the folder's making and its lock, after its lock went) leaves a
// folder the next run tells for its own and clears; folders of the user's
// named like it (holding a ".lock" or not) and a link named exactly like it
// are never touched.
void TestFolders::killedRunsFolderCleared()
{
    QFETCH(int, step);
    const QString parent = path(QStringLiteral("web"));
    QVERIFY(QDir().mkpath(parent));
    // The user's: a folder of a lookalike name holding a lock file, one of
    // the mark's length that fails its check, a link with a true mark.
    const QString old = parent + QLatin1Char('/') + kWorkPrefix + QStringLiteral("old");
    const QString sameLength = parent + QLatin1Char('/') + kWorkPrefix + QStringLiteral("oldsitebackup123");
    QVERIFY(!isWorkFolderName(QFileInfo(sameLength).fileName(), kWorkPrefix));
    QString linked;
    {
        auto elsewhere = PrivateFolder::make(path(QStringLiteral("target folder")), kWorkPrefix);
        QVERIFY(elsewhere);
        linked = parent + QLatin1Char('/') + QFileInfo(elsewhere.value()->path()).fileName();
        QVERIFY(QFile::link(elsewhere.value()->path(), linked));
        QVERIFY(writeFile(elsewhere.value()->path() + QStringLiteral("/users.txt"), "the user's"));
        elsewhere.value()->leave();
    }
    for (const QString &users : {old, sameLength}) {
        QVERIFY(QDir().mkpath(users));
        QVERIFY(writeFile(users + QStringLiteral("/.lock"), ""));
        QVERIFY(writeFile(users + QStringLiteral("/users.txt"), "the user's"));
    }
    const QStringList usersEntries = QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    if (step > 0) {
        kv::test::EveryFolderCall everyCall([&] {
            workFolderLife(parent);
            return QStringList();
        });
        QVERIFY(everyCall.run(0, [](const kv::test::FolderCallOutcome &) {}, {step}));
    } else {
        const int ended = exitOfChild([&] {
            workFolderLife(parent);
            // The folder made and written in, then killed outright.
            auto work = PrivateFolder::make(parent, kWorkPrefix);
            if (work && writeFile(work.value()->path() + QStringLiteral("/index.html"), "page"))
                ::_exit(kKilled);
        });
        QCOMPARE(ended, kKilled); // the kill was reached
    }

    const QStringList removed = removeAbandonedFolders(parent, kWorkPrefix);
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), usersEntries);
    for (const QString &users : {old, sameLength, linked}) {
        QCOMPARE(contentOf(users + QStringLiteral("/users.txt")), QByteArray("the user's"));
        QVERIFY(entryExists(users + QStringLiteral("/.lock")));
    }
    QCOMPARE(entryKind(linked), mode_t(S_IFLNK));
    for (const QString &folder : removed)
        QVERIFY2(isWorkFolderName(QFileInfo(folder).fileName(), kWorkPrefix), qPrintable(folder));
}

void TestFolders::abandonedFoldersHandedOver_data()
{
    QTest::addColumn<bool>("answer"); // what the caller answers for the abandoned folder

    QTest::newRow("the caller lets it go") << true;
    QTest::newRow("the caller keeps it") << false;
}

// Each abandoned folder is handed to the caller, while it is held, before
// anything in it goes; one it answers false for stays whole. A folder a
// live process holds is never handed over.
void TestFolders::abandonedFoldersHandedOver()
{
    QFETCH(bool, answer);
    const QString parent = m_dir->path();
    const QStringList left = kv::test::inChildThatObeysFolderModes([parent] {
        auto work = PrivateFolder::make(parent, QStringLiteral("work-"));
        if (!work)
            return QStringList{work.error().description};
        const QString folder = work.value().release()->path(); // killed: nothing cleaned up
        writeFile(folder + QStringLiteral("/users.txt"), "the user's");
        return QStringList{folder};
    });
    QCOMPARE(left.size(), 1);
    const QString abandoned = left.first();
    QVERIFY2(QFileInfo::exists(abandoned + QStringLiteral("/users.txt")), qPrintable(abandoned));
    auto live = PrivateFolder::make(parent, QStringLiteral("work-"));
    QVERIFY(live);

    QStringList handed;
    const QStringList removed = removeAbandonedFolders(parent, QStringLiteral("work-"), [&](const QString &folder) {
        handed << folder;
        // Still whole while it is handed over.
        return QFileInfo::exists(folder + QStringLiteral("/users.txt")) && answer;
    });
    QCOMPARE(handed, QStringList{abandoned});
    QCOMPARE(removed, answer ? QStringList{abandoned} : QStringList());
    QCOMPARE(QFileInfo::exists(abandoned + QStringLiteral("/users.txt")), !answer);
    QVERIFY(QFileInfo::exists(live.value()->path()));
}

void TestFolders::otherUsersWorkFolderStays_data()
{
    QTest::addColumn<bool>("lockFile");   // whether the folder holds its lock file
    QTest::addColumn<bool>("allTheirs");  // whether what is in it is the other user's too

    QTest::newRow("abandoned, the folder theirs") << true << false;
    QTest::newRow("abandoned, all in it theirs") << true << true;
    QTest::newRow("killed before its lock") << false << true;
}

// A marked work folder that another user's run left (in a shared /tmp) is
// theirs to clear: a clearing run by root, which could open and empty it,
// leaves it whole and makes no lock file in it.
void TestFolders::otherUsersWorkFolderStays()
{
    QFETCH(bool, lockFile);
    QFETCH(bool, allTheirs);
    if (::geteuid() != 0)
        QSKIP("Giving a folder to another user needs root (the tests run as root in CI).");
    const uid_t other = 54321;
    const gid_t otherGroup = 54321;
    const QString parent = path(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(parent));
    QString theirs;
    {
        auto work = PrivateFolder::make(parent, kWorkPrefix);
        QVERIFY(work);
        theirs = work.value()->path();
        QVERIFY(writeFile(theirs + QStringLiteral("/users.txt"), "another user's"));
        work.value()->leave();
    }
    if (!lockFile)
        QVERIFY(QFile::remove(theirs + QStringLiteral("/.lock")));
    const auto giveAway = [&](const QString &entry) {
        return ::lchown(QFile::encodeName(entry).constData(), other, otherGroup) == 0;
    };
    QVERIFY(giveAway(theirs));
    if (allTheirs) {
        QVERIFY(giveAway(theirs + QStringLiteral("/users.txt")));
        if (lockFile)
            QVERIFY(giveAway(theirs + QStringLiteral("/.lock")));
    }
    // One of ours beside it, abandoned too, goes: the clearing did run.
    QString ours;
    {
        auto work = PrivateFolder::make(parent, kWorkPrefix);
        QVERIFY(work);
        ours = work.value()->path();
        work.value()->leave();
    }

    const QStringList removed = removeAbandonedFolders(parent, kWorkPrefix);
    QCOMPARE(removed, QStringList{ours});
    QCOMPARE(contentOf(theirs + QStringLiteral("/users.txt")), QByteArray("another user's"));
    QCOMPARE(entryExists(theirs + QStringLiteral("/.lock")), lockFile);
    struct stat info {};
    QVERIFY(::lstat(QFile::encodeName(theirs).constData(), &info) == 0);
    QCOMPARE(info.st_uid, other);
}

QTEST_GUILESS_MAIN(TestFolders)
// A child a test forks ends when the process that forked it goes, even one
// that blocks SIGTERM (as one holding a lock while a runner ends the
// test): nothing of a test outlives it.
void TestFolders::childOfATestEndsWithIt()
{
    int ends[2];
    QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
    const pid_t middle = test::forkEndingWithTest();
    QVERIFY(middle >= 0);
    if (middle == 0) {
        const pid_t child = test::forkEndingWithTest();
        if (child == 0) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
            for (;;)
                ::pause();
        }
        // Its number sent, it goes without waiting for it.
        static_cast<void>(::write(ends[1], &child, sizeof child));
        ::_exit(0);
    }
    ::close(ends[1]);
    pid_t child = -1;
    QCOMPARE(::read(ends[0], &child, sizeof child), ssize_t(sizeof child));
    ::close(ends[0]);
    QVERIFY(child > 0);
    const int watched = int(::syscall(SYS_pidfd_open, child, 0));
    int status = 0;
    QCOMPARE(::waitpid(middle, &status, 0), middle);
    if (watched < 0) {
        // Gone before it could be watched.
        QCOMPARE(errno, ESRCH);
        return;
    }
    // Readable once the child has ended; a minute is a bound for a failure,
    // not a measure.
    pollfd ended{watched, POLLIN, 0};
    const int ready = ::poll(&ended, 1, 60000);
    ::close(watched);
    if (ready != 1)
        ::kill(child, SIGKILL);
    QCOMPARE(ready, 1);
}

void TestFolders::driverTellsTheCallItMet_data()
{
    QTest::addColumn<QString>("work"); // what the work does in its n-th run
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("rowFails");
    QTest::newRow("the same calls, faulted") << "same" << EIO << 2 << false;
    QTest::newRow("the same calls, killed") << "same" << 0 << 2 << false;
    QTest::newRow("another folder's name in each run, faulted") << "other name" << EIO << 2 << true;
    QTest::newRow("another folder's name in each run, killed") << "other name" << 0 << 2 << true;
    QTest::newRow("another operation in each run, faulted") << "other call" << EIO << 2 << true;
    QTest::newRow("a work folder's random name in each run") << "work folder" << EIO << 3 << false;
    QTest::newRow("a temporary file's random letters in each run") << "random letters" << EIO << 2 << false;
}

// The every-step driver fails a row whose faulted or killed run met another
// call there than the undisturbed run made, whatever the test's check says;
// a work folder named anew in each run is the same call.
void TestFolders::driverTellsTheCallItMet()
{
    QFETCH(QString, work);
    QFETCH(int, fault);
    QFETCH(int, at);
    QFETCH(bool, rowFails);
    const QString root = m_dir->path();
    // The driver's own verdict, in a child whose report goes nowhere: a
    // failed row there is what this row looks for.
    const int verdict = exitOfChild([&] {
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        int runs = 0;
        kv::test::EveryFolderCall driver([&]() -> QStringList {
            ++runs;
            const Folder folder(root);
            if (work == QLatin1String("work folder")) {
                const auto made = PrivateFolder::make(root, QStringLiteral("driven-"));
                return {made ? QStringLiteral("made") : made.error().description};
            }
            QByteArray name = work == QLatin1String("other name") ? QByteArray("made-" + QByteArray::number(runs)) : QByteArray("made");
            if (work == QLatin1String("random letters"))
                name = ".made." + QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, 'a') + ".tmp";
            if (work == QLatin1String("other call") && runs > 1)
                static_cast<void>(folder.removeFolder(name.constData()));
            else
                static_cast<void>(folder.makeFolder(name.constData(), 0755));
            static_cast<void>(folder.removeFolder(name.constData()));
            return {QStringLiteral("done")};
        });
        driver.run(fault, [](const kv::test::FolderCallOutcome &) {}, {at});
        ::_exit(QTest::currentTestFailed() ? kKilled : 0);
    });
    QCOMPARE(verdict, rowFails ? kKilled : 0);
}

void TestFolders::copyRefusedByTheDisk_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("cut short partway") << qint64(100000);
    QTest::newRow("refused at its first byte") << qint64(0);
}

// The disk refuses for real: the copy runs in a child whose files may not
// grow past `limit`, and copies more. A seam refuses the copy before it
// starts and never sees a write the system cuts short.
void TestFolders::copyRefusedByTheDisk()
{
    QFETCH(qint64, limit);
    QByteArray bytes(300000, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    QVERIFY(writeFile(path(QStringLiteral("big.bin")), bytes));
    QVERIFY(QDir().mkpath(path(QStringLiteral("copies"))));
    const QString target = path(QStringLiteral("copies/big.bin"));

    const auto run = test::runResultWithFileSizeLimit(limit, [&]() -> Result<void> {
        const Folder from(m_dir->path());
        const Folder to(path(QStringLiteral("copies")));
        if (!from.isOpen() || !to.isOpen())
            return Error{EIO, QStringLiteral("folders not opened")};
        return from.copyFile("big.bin", to, "big.bin");
    });
    QVERIFY2(run.exited, qPrintable(run.report));
    QVERIFY2(run.status == 1, qPrintable(run.report));
    QVERIFY2(run.report.contains(QDir::toNativeSeparators(target)), qPrintable(run.report));
    // Not left half written under its name, nor under any other.
    QCOMPARE(QDir(path(QStringLiteral("copies"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(contentOf(path(QStringLiteral("big.bin"))), bytes);
}

#include "tst_folders.moc"
