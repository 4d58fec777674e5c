// Folders by descriptor and what is at a path, a link not followed: the
// kinds of entry, links refused where asked, a walk that removes what it is
// given, mounts told apart, and abandoned work folders handed to their
// caller before they go.

#include "platform/Folders.h"
#include "platform/PrivateFolder.h"
#include "platform/testsupport/FolderModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::platform;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void kinds_data();
    void kinds();
    void opening_data();
    void opening();
    void pathsOfEntries();
    void walkRemovingEverything();
    void walkStopsAtAnError();
    void mounts();
    void abandonedFoldersHandedOver_data();
    void abandonedFoldersHandedOver();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Makes the entry `what` ("file", "folder", "link to a file", "link to a
    // folder", "dangling link", "fifo" or "nothing") at `name`.
    bool make(const QString &what, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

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
        const int flags = kind == S_IFDIR ? AT_REMOVEDIR : 0;
        return ::unlinkat(folder.fd(), name, flags) == 0;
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

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
