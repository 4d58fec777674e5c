// The staged placement on its own: the way chosen from facts, what a
// refusal teaches, the list of what it carried, and a placement over a
// small folder of the user's faulted or killed at every folder call in each
// way, with the next run making it whole. The user's entries are named as
// a file system may hold them: a line break, bytes that are no UTF-8, the
// longest name there may be, a link.

#include "platform/StagedPlacement.h"

#include "platform/Folders.h"
#include "platform/PrivateFolder.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using namespace kv::platform;
namespace foldercalls = kv::platform::foldercalls;
using foldercalls::Attempt;
using foldercalls::Call;

namespace {

// Paths as bytes throughout: a QString cannot hold a name that is no UTF-8.
bool put(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray contentOf(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray("(none)");
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return put(QFile::encodeName(path), bytes);
}

QByteArray contentOf(const QString &path)
{
    return contentOf(QFile::encodeName(path));
}

bool isThere(const QByteArray &path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// The names in `folder`, as the bytes the file system holds.
QList<QByteArray> namesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes `path` with all in it, names as bytes (a decoded listing would
// pass over a name that is no UTF-8).
bool removeAll(const QByteArray &path)
{
    if (!isThere(path))
        return true;
    const auto each = [](const char *entry, const struct stat *, int, struct FTW *) { return ::remove(entry); };
    return ::nftw(path.constData(), each, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

const QByteArray kLongName(NAME_MAX, 'n');
const QByteArray kNonUtf8File("caf\xE9.txt");
const QByteArray kNonUtf8Folder("r\xE9sum");
const QByteArray kLineBreak(".notes\nold.txt");
const QList<QByteArray> kSet{"a.txt", "b.txt", "c.txt"};

// The user's entries of the fixture, by name, as what reading them gives
// (a folder's file, a link's target).
const QList<std::pair<QByteArray, QByteArray>> kUsers{
    {kLineBreak, "notes"},
    {kNonUtf8File, "coffee"},
    {kNonUtf8Folder + "/cv.txt", "cv"},
    {kLongName, "long"},
};

// The ways as the disk answers for each: "exchange" (rename flags and the
// exchange), "set aside" (no exchange; the place may be missing a moment),
// "no rename flags" (neither, may be missing), "entry by entry" (no
// exchange, never missing), "new" (nothing there yet).
int answerFor(const QString &way, const Attempt &step)
{
    const bool noExchange = way != QLatin1String("exchange") && way != QLatin1String("new");
    if (noExchange && step.call == Call::Exchange)
        return EINVAL;
    if (way == QLatin1String("no rename flags") && (step.flags & RENAME_NOREPLACE) != 0)
        return EINVAL;
    return 0;
}

bool mayBeMissing(const QString &way)
{
    return way == QLatin1String("set aside") || way == QLatin1String("no rename flags");
}

} // namespace

class TestStagedPlacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placementWay_data();
    void placementWay();
    void refusalsBecomeFacts();
    void carriedListAndSameFile();
    void carriedFromANestedFolder();
    void carryTellsGoneFromRefused();
    void recoveredNameFits_data();
    void recoveredNameFits();
    void everyStep_data();
    void everyStep();
    void lateEntryGivenBack_data();
    void lateEntryGivenBack();
    void longListReadWhole();
    void cutListKeepsItsFolder();
    void longNameTakenMeanwhile();
    void placeRemovedIsSaidUntilBack();
    void refusedGiveBackIsKept();
    void carryRefusedGoesEntryByEntry_data();
    void carryRefusedGoesEntryByEntry();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray base() const { return QFile::encodeName(path(QStringLiteral("base"))); }
    QByteArray place() const { return base() + "/place"; }
    QByteArray outside() const { return QFile::encodeName(path(QStringLiteral("outside.txt"))); }
    // The earlier folder with its set and the user's entries (`earlier`),
    // or no folder at all; `extra` more entries of the user's.
    bool makeFixture(bool earlier, int extra = 0, int extraLength = 0);
    // One placement of the new set in the way `way`, as a caller makes it:
    // prepared, the set written, put in place (entry by entry by the caller
    // where it answers so). What it said, then where the user's wait.
    QStringList placeOnce(const QString &way);
    // The user's entries of the fixture that are not in the place as they
    // were, by name.
    QList<QByteArray> missingFromPlace() const;
    // The work folders left beside the place and in it.
    QList<QByteArray> workFolders() const;
    // One placement over the fixture (with `extra` more entries of the
    // user's, names `extraLength` bytes long) killed just before its
    // exchange, everything of the user's carried into its work folder;
    // then `after`, on what the kill left.
    void killedBeforeTheExchange(int extra, int extraLength, const std::function<void()> &after);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStagedPlacement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(put(outside(), "outside"));
}

void TestStagedPlacement::cleanup()
{
    foldercalls::setHook({});
    // Its names that are no UTF-8 are past a decoded listing's removal.
    QVERIFY(removeAll(QFile::encodeName(m_dir->path())));
    m_dir.reset();
}

bool TestStagedPlacement::makeFixture(bool earlier, int extra, int extraLength)
{
    if (!removeAll(base()) || ::mkdir(base().constData(), 0755) != 0)
        return false;
    if (!earlier)
        return true;
    if (::mkdir(place().constData(), 0755) != 0 || ::mkdir(QByteArray(place() + '/' + kNonUtf8Folder).constData(), 0755) != 0)
        return false;
    for (const QByteArray &name : kSet)
        if (!put(place() + '/' + name, "old " + name))
            return false;
    for (const auto &[name, content] : kUsers)
        if (!put(place() + '/' + name, content))
            return false;
    for (int n = 0; n < extra; ++n) {
        QByteArray name = "." + QByteArray::number(n) + "-";
        name += QByteArray(extraLength - name.size(), 'x');
        if (!put(place() + '/' + name, QByteArray::number(n)))
            return false;
    }
    return ::symlink(outside().constData(), QByteArray(place() + "/link").constData()) == 0;
}

QStringList TestStagedPlacement::placeOnce(const QString &way)
{
    StagedPlacement::Place where;
    where.path = QFile::decodeName(place());
    where.prefix = QStringLiteral(".place-");
    where.stagedName = QStringLiteral("place");
    where.mayBeMissing = mayBeMissing(way);
    // The rule of a build's set: what the new folder does not have.
    where.users.isUsers = [](const Folder &, const char *name, mode_t, const Folder &coming) {
        return coming.kindOf(name) == 0;
    };
    auto made = StagedPlacement::prepare(where, 0755);
    if (!made)
        return {QStringLiteral("failed: ") + made.error().description};
    QStringList said;
    {
        const std::unique_ptr<StagedPlacement> placement = std::move(made).value();
        const QByteArray staged = QFile::encodeName(placement->stagedPath());
        for (const QByteArray &name : kSet)
            if (!put(staged + '/' + name, "new " + name))
                return {QStringLiteral("failed: the set could not be written")};
        auto placed = placement->putInPlace();
        if (!placed)
            return QStringList{QStringLiteral("failed: ") + placed.error().description} + placement->waiting();
        if (placed.value() == PlacementWay::EntryByEntry) {
            // The caller's own way: each entry renamed over its namesake,
            // into a place made first where none was.
            const Folder parent(QFile::decodeName(base()));
            if (!placement->placeThere())
                if (const Done made = parent.makeFolder("place", 0755); !made)
                    return {QStringLiteral("failed: ") + made.error(parent.pathOf("place")).description};
            const Folder from(placement->stagedPath(), Links::DoNotFollow);
            const Folder to(parent, "place", Links::DoNotFollow);
            for (const QByteArray &name : kSet)
                if (const Done moved = from.rename(name.constData(), to, name.constData()); !moved)
                    return {QStringLiteral("failed: ") + moved.error(to.pathOf(name.constData())).description};
        }
        const char *const names[] = {"new", "exchange", "set aside", "entry by entry"};
        said << QStringLiteral("placed ") + QLatin1String(names[int(placed.value())]);
        said << placement->waiting();
    }
    return said;
}

QList<QByteArray> TestStagedPlacement::missingFromPlace() const
{
    QList<QByteArray> missing;
    for (const auto &[name, content] : kUsers)
        if (contentOf(place() + '/' + name) != content)
            missing << name;
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(QByteArray(place() + "/link").constData(), target, sizeof target - 1);
    if (n <= 0 || QByteArray(target, int(n)) != outside())
        missing << "link";
    return missing;
}

QList<QByteArray> TestStagedPlacement::workFolders() const
{
    QList<QByteArray> found;
    for (const QByteArray &folder : {base(), place()})
        for (const QByteArray &name : namesIn(folder))
            if (name.startsWith(".place-"))
                found << folder + '/' + name;
    return found;
}

void TestStagedPlacement::placementWay_data()
{
    QTest::addColumn<bool>("there");      // something is under the place's name
    QTest::addColumn<bool>("inside");     // the work folder is inside the place (a mount's root)
    QTest::addColumn<bool>("oneMount");
    QTest::addColumn<bool>("noExchange");
    QTest::addColumn<bool>("stays");      // an entry of the user's may not leave the place
    QTest::addColumn<bool>("mayBeMissing");
    QTest::addColumn<int>("way");

    const int fresh = int(PlacementWay::New), exchange = int(PlacementWay::Exchange),
              aside = int(PlacementWay::SetAside), entries = int(PlacementWay::EntryByEntry);
    QTest::newRow("nothing there") << false << false << true << false << false << false << fresh;
    QTest::newRow("nothing there, the work folder on another mount") << false << false << false << false << false << false << entries;
    QTest::newRow("an earlier folder, one mount") << true << false << true << false << false << false << exchange;
    QTest::newRow("an earlier folder, one mount, may be missing") << true << false << true << false << false << true << exchange;
    QTest::newRow("no exchange, may be missing") << true << false << true << true << false << true << aside;
    QTest::newRow("no exchange, never missing") << true << false << true << true << false << false << entries;
    QTest::newRow("a mount root") << true << true << false << false << false << true << entries;
    QTest::newRow("another mount in the place") << true << false << false << false << false << true << entries;
    QTest::newRow("an entry that stays") << true << false << true << false << true << true << entries;
    // The site's facts: its folder is never missing for a moment.
    QTest::newRow("a site whose images folder is a mount point") << true << false << false << false << false << false << entries;
    QTest::newRow("a site folder that is a mount point, the work folder in it") << true << true << false << false << false << false << entries;
    QTest::newRow("a site folder gone from around the work folder in it") << false << true << false << false << false << false << entries;
}

// The way a staged folder goes in is chosen from facts alone.
void TestStagedPlacement::placementWay()
{
    PlacementFacts facts;
    QFETCH(bool, there);
    QFETCH(bool, inside);
    QFETCH(bool, oneMount);
    QFETCH(bool, noExchange);
    QFETCH(bool, stays);
    QFETCH(bool, mayBeMissing);
    QFETCH(int, way);
    facts.placeThere = there;
    facts.workInside = inside;
    facts.oneMount = oneMount;
    facts.noExchange = noExchange;
    facts.entryStays = stays;
    facts.mayBeMissing = mayBeMissing;
    QCOMPARE(int(placementWayFor(facts)), way);
}

// What the system answered a move becomes a fact, or is a failure.
void TestStagedPlacement::refusalsBecomeFacts()
{
    PlacementFacts facts;
    QVERIFY(learnFromRefusal(MoveKind::Exchange, EINVAL, &facts) && facts.noExchange && facts.oneMount);
    facts = {};
    QVERIFY(learnFromRefusal(MoveKind::Exchange, ENOSYS, &facts) && facts.noExchange);
    facts = {};
    QVERIFY(learnFromRefusal(MoveKind::Rename, EXDEV, &facts) && !facts.oneMount && !facts.noExchange);
    facts = {};
    QVERIFY(learnFromRefusal(MoveKind::Exchange, EBUSY, &facts) && !facts.oneMount);
    facts = {};
    QVERIFY(learnFromRefusal(MoveKind::Carry, EACCES, &facts) && facts.entryStays);
    facts = {};
    // A sticky folder refuses to let another user's entry go with EPERM.
    QVERIFY(learnFromRefusal(MoveKind::Carry, EPERM, &facts) && facts.entryStays && facts.oneMount);
    facts = {};
    QVERIFY(!learnFromRefusal(MoveKind::Exchange, EACCES, &facts));
    QVERIFY(!learnFromRefusal(MoveKind::Rename, EINVAL, &facts));
    QVERIFY(!learnFromRefusal(MoveKind::Carry, ENOSPC, &facts));
    QCOMPARE(int(placementWayFor(facts)), int(PlacementWay::New));
}

// The list of what was carried keeps a name with a line break whole, and
// a give-back takes the same file already in the place as given back.
void TestStagedPlacement::carriedListAndSameFile()
{
    const QString root = m_dir->path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/work/staged")) && QDir().mkpath(root + QStringLiteral("/place")));
    const Folder work(root + QStringLiteral("/work"));
    CarriedList list;
    list.device = 7;
    list.inode = 11;
    list.names = {QByteArray("notes\nold.txt"), QByteArray("images/.keep")};
    QVERIFY(writeCarriedList(work, list));
    const auto read = readCarriedList(work);
    QVERIFY(read && read->has_value());
    QCOMPARE(read->value().names, list.names);
    QCOMPARE(quint64(read->value().inode), quint64(11));

    // Linked back, its work folder's name not yet removed.
    const QString given = root + QStringLiteral("/work/staged/notes\nold.txt");
    QVERIFY(writeFile(given, "the user's"));
    QCOMPARE(::link(QFile::encodeName(given).constData(),
                    QFile::encodeName(root + QStringLiteral("/place/notes\nold.txt")).constData()),
             0);
    const Folder staged(root + QStringLiteral("/work/staged")), parent(root);
    const auto back = giveBackNamed(staged, parent, "place", {QByteArray("notes\nold.txt")});
    QVERIFY2(back, qPrintable(back.error().description));
    QVERIFY(!entryExists(given));
    QCOMPARE(contentOf(root + QStringLiteral("/place/notes\nold.txt")), QByteArray("the user's"));
    QCOMPARE(QDir(root + QStringLiteral("/place")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Into a place that is gone, nothing goes, and the error says where it stays.
    QVERIFY(writeFile(given, "the user's again"));
    QVERIFY(QDir(root + QStringLiteral("/place")).removeRecursively());
    const auto gone = giveBackNamed(staged, parent, "place", {QByteArray("notes\nold.txt")});
    QVERIFY(!gone);
    QVERIFY2(gone.error().description.contains(QDir::toNativeSeparators(root + QStringLiteral("/work/staged"))),
             qPrintable(gone.error().description));
    QVERIFY(!entryExists(root + QStringLiteral("/place")));
    QVERIFY(entryExists(given));
}

// Entries of the place's own subfolder are carried into the staged
// folder's namesake, in their order, after the list of all of them is
// written; one gone meanwhile is passed over. The staged folders take the
// place's modes, and get their own back.
void TestStagedPlacement::carriedFromANestedFolder()
{
    const QString root = m_dir->path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/work/staged/images"))
            && QDir().mkpath(root + QStringLiteral("/place/images")));
    QVERIFY(writeFile(root + QStringLiteral("/place/notes.txt"), "notes"));
    QVERIFY(writeFile(root + QStringLiteral("/place/images/.htaccess"), "deny"));
    QVERIFY(writeFile(root + QStringLiteral("/place/images/pic.jpg"), "picture"));
    const Folder work(root + QStringLiteral("/work")), staged(root + QStringLiteral("/work/staged")),
        place(root + QStringLiteral("/place"));
    const std::vector<QByteArray> users{QByteArray("images/.htaccess"), QByteArray("gone.txt"), QByteArray("notes.txt")};
    std::vector<QByteArray> carried;
    int cause = -1;
    const auto moved = carryEntries(place, work, staged, users, &carried, &cause);
    QVERIFY2(moved, qPrintable(moved.error().description));
    QCOMPARE(cause, 0);
    QCOMPARE(carried, (std::vector<QByteArray>{QByteArray("images/.htaccess"), QByteArray("notes.txt")}));
    QCOMPARE(contentOf(root + QStringLiteral("/work/staged/images/.htaccess")), QByteArray("deny"));
    QCOMPARE(contentOf(root + QStringLiteral("/work/staged/notes.txt")), QByteArray("notes"));
    QVERIFY(!entryExists(root + QStringLiteral("/work/staged/.htaccess")));
    QVERIFY(!entryExists(root + QStringLiteral("/place/images/.htaccess")));
    QCOMPARE(contentOf(root + QStringLiteral("/place/images/pic.jpg")), QByteArray("picture"));
    const auto list = readCarriedList(work);
    QVERIFY(list && list->has_value());
    QCOMPARE(list->value().names, users);
    struct stat own {};
    QVERIFY(staged.status(&own));
    QCOMPARE(quint64(list->value().inode), quint64(own.st_ino));

    // Given back to where each came from.
    const Folder parent(root);
    QVERIFY(giveBackNamed(staged, parent, "place", list->value().names));
    QCOMPARE(contentOf(root + QStringLiteral("/place/images/.htaccess")), QByteArray("deny"));
    QCOMPARE(contentOf(root + QStringLiteral("/place/notes.txt")), QByteArray("notes"));

    const auto modeOfPath = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
    };
    QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/place")).constData(), 0750), 0);
    QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/place/images")).constData(), 0705), 0);
    QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/work/staged")).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(root + QStringLiteral("/work/staged/images")).constData(), 0711), 0);
    const StagedModes modes(staged, {"images"});
    QVERIFY(modes.takeFrom(place, false, &cause));
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged")), mode_t(0750));
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged/images")), mode_t(0705));
    modes.restore();
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged")), mode_t(0755));
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged/images")), mode_t(0711));
    // A subfolder the place lacks keeps its own modes.
    QVERIFY(QDir(root + QStringLiteral("/place/images")).removeRecursively());
    QVERIFY(modes.takeFrom(place, false, &cause));
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged")), mode_t(0750));
    QCOMPARE(modeOfPath(root + QStringLiteral("/work/staged/images")), mode_t(0711));
}


// A carry refused for any other cause than its name gone is a failure:
// ENOENT may say the folder it goes into is gone, and an entry still there
// is never passed over as gone.
void TestStagedPlacement::carryTellsGoneFromRefused()
{
    QVERIFY(makeFixture(true));
    const QByteArray work = base() + "/work";
    QVERIFY(::mkdir(work.constData(), 0700) == 0 && ::mkdir(QByteArray(work + "/staged").constData(), 0755) == 0);
    const Folder workFolder(QFile::decodeName(work)), staged(QFile::decodeName(work + "/staged")),
        from(QFile::decodeName(place()));
    QVERIFY(::remove(QByteArray(place() + "/" + kNonUtf8File).constData()) == 0); // gone meanwhile
    foldercalls::setHook([](const Attempt &step) {
        return step.call == Call::Rename && step.path.endsWith(QLatin1String("/.notes\nold.txt")) ? ENOENT : 0;
    });
    std::vector<QByteArray> carried;
    int cause = 0;
    const auto moved = carryEntries(from, workFolder, staged, {kNonUtf8File, kLineBreak}, &carried, &cause);
    foldercalls::setHook({});
    QVERIFY(!moved);
    QCOMPARE(cause, ENOENT);
    QVERIFY(carried.empty());
    QCOMPARE(contentOf(place() + '/' + kLineBreak), QByteArray("notes"));
}

void TestStagedPlacement::recoveredNameFits_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("recovered");
    QTest::newRow("a short name") << QByteArray("notes.txt") << 1 << QByteArray("notes.txt.recovered");
    QTest::newRow("a short name, the third") << QByteArray("notes.txt") << 3 << QByteArray("notes.txt.recovered-3");
    QTest::newRow("the longest name") << kLongName << 1 << QByteArray(NAME_MAX - 10, 'n') + ".recovered";
    // Four bytes a character: the cut goes back to a character's start.
    QByteArray wide;
    while (wide.size() + 4 <= NAME_MAX)
        wide += "\xF0\x9F\x93\x84";
    QTest::newRow("a long UTF-8 name") << wide << 2 << wide.left((NAME_MAX - 12) / 4 * 4) + ".recovered-2";
}

// A name the user took again meanwhile gives the one given back a recovered
// name that a file system takes: never longer than NAME_MAX, never a
// character cut in two.
void TestStagedPlacement::recoveredNameFits()
{
    QFETCH(QByteArray, name);
    QFETCH(int, n);
    QFETCH(QByteArray, recovered);
    QCOMPARE(recoveredName(name, n), recovered);
    QVERIFY(recoveredName(name, n).size() <= NAME_MAX);
}

void TestStagedPlacement::everyStep_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("fault"); // the errno at the call; 0: killed there
    for (const char *way : {"new", "exchange", "set aside", "no rename flags", "entry by entry"})
        for (const auto &[fault, name] : {std::pair{EIO, "EIO"}, std::pair{EXDEV, "EXDEV"}, std::pair{0, "killed"}})
            QTest::addRow("%s, %s at every call", way, name) << QString::fromLatin1(way) << fault;
}

// The placement faulted or killed at each folder call in turn: a run that
// says it placed has the new set and every entry of the user's in the
// place; one that failed leaves them in the place, or says where they
// wait; over an earlier folder, a way that keeps the place whole leaves
// the earlier set or the new one, each whole. The next run, undisturbed,
// puts the new set in place with every entry of the user's, once, under
// its own name, and leaves no work folder.
void TestStagedPlacement::everyStep()
{
    QFETCH(QString, way);
    QFETCH(int, fault);
    const bool earlier = way != QLatin1String("new");
    const bool whole = way != QLatin1String("entry by entry");
    kv::test::EveryFolderCall everyCall([&] { return placeOnce(way); });
    everyCall.answering([&](const Attempt &step) { return answerFor(way, step); });
    QVERIFY(makeFixture(earlier));
    QVERIFY(everyCall.count());
    const QString expected = QStringLiteral("placed ") + (earlier ? (way == QLatin1String("no rename flags") ? QStringLiteral("set aside") : way) : QStringLiteral("new"));
    QCOMPARE(everyCall.said(), QStringList{expected});
    if (earlier)
        QCOMPARE(missingFromPlace(), QList<QByteArray>());
    QCOMPARE(workFolders(), QList<QByteArray>());
    QVERIFY(makeFixture(earlier));

    const auto setIs = [&](const QByteArray &age) {
        for (const QByteArray &name : kSet)
            if (contentOf(place() + '/' + name) != age + ' ' + name)
                return false;
        return true;
    };
    everyCall.run(fault, [&](const kv::test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        const QString said = outcome.said.value(0);
        if (!outcome.killed()) {
            const bool waiting = outcome.said.join(u' ').contains(QLatin1String("until"));
            if (said.startsWith(QLatin1String("placed"))) {
                QVERIFY2(setIs("new"), qPrintable(where));
            } else if (whole && isThere(place())) {
                QVERIFY2(setIs("old") || setIs("new"), qPrintable(where + QStringLiteral(": ") + said));
            }
            if (earlier && !waiting)
                QVERIFY2(missingFromPlace().isEmpty(), qPrintable(where + QStringLiteral(": ") + outcome.said.join(u'\n')));
        }
        // The next run makes it whole.
        foldercalls::setHook([&](const Attempt &step) { return answerFor(way, step); });
        const QStringList again = placeOnce(way);
        foldercalls::setHook({});
        QVERIFY2(again.value(0).startsWith(QLatin1String("placed")) && again.size() == 1,
                 qPrintable(where + QStringLiteral(": ") + again.join(u'\n')));
        QVERIFY2(setIs("new"), qPrintable(where));
        if (earlier) {
            QVERIFY2(missingFromPlace().isEmpty(), qPrintable(where));
            // Each once, under its own name.
            QVERIFY2(namesIn(place()).size() == kSet.size() + kUsers.size() + 1,
                     qPrintable(where + QStringLiteral(": ") + QString::fromLatin1(namesIn(place()).join(' '))));
        }
        QVERIFY2(workFolders().isEmpty(), qPrintable(where));
        QCOMPARE(namesIn(base()), QList<QByteArray>{"place"});
        QCOMPARE(contentOf(outside()), QByteArray("outside"));
        QVERIFY(makeFixture(earlier));
    });
}

void TestStagedPlacement::lateEntryGivenBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("exchange") << QStringLiteral("exchange");
    QTest::newRow("set aside") << QStringLiteral("set aside");
    QTest::newRow("no rename flags") << QStringLiteral("no rename flags");
}

// A file the user saves into the place while the new folder goes in (after
// the carry, before the earlier folder leaves the place) is given back
// once the earlier folder is in the work folder, not removed with it.
void TestStagedPlacement::lateEntryGivenBack()
{
    QFETCH(QString, way);
    QVERIFY(makeFixture(true));
    bool saved = false;
    foldercalls::setHook([&](const Attempt &step) {
        const bool leaving = step.call == Call::Exchange
                             || (step.call == Call::Rename && step.path == QFile::decodeName(place()));
        if (leaving && !saved)
            saved = put(place() + "/late.txt", "saved during the exchange");
        return answerFor(way, step);
    });
    const QStringList said = placeOnce(way);
    foldercalls::setHook({});
    QVERIFY(saved);
    QVERIFY2(said.value(0).startsWith(QLatin1String("placed")) && said.size() == 1, qPrintable(said.join(u'\n')));
    QCOMPARE(contentOf(place() + "/late.txt"), QByteArray("saved during the exchange"));
    QCOMPARE(missingFromPlace(), QList<QByteArray>());
    QCOMPARE(workFolders(), QList<QByteArray>());
}

void TestStagedPlacement::killedBeforeTheExchange(int extra, int extraLength, const std::function<void()> &after)
{
    QVERIFY(makeFixture(true, extra, extraLength));
    kv::test::EveryFolderCall oneCall([&] { return placeOnce(QStringLiteral("exchange")); });
    QVERIFY(oneCall.count());
    QVERIFY(makeFixture(true, extra, extraLength));
    int at = 0;
    for (qsizetype i = 0; i < oneCall.calls().size() && at == 0; ++i)
        if (oneCall.calls().at(i).call == Call::Exchange)
            at = int(i + 1);
    QVERIFY(at > 0);
    QVERIFY(oneCall.run(0, [&](const kv::test::FolderCallOutcome &) { after(); }, {at}));
}

// A killed run's list of what it carried is read whole, however long: some
// thousands of long names make more than a megabyte, and every one of them
// comes back.
void TestStagedPlacement::longListReadWhole()
{
    constexpr int kMany = 4500, kLength = 240;
    killedBeforeTheExchange(kMany, kLength, [&] {
        const QList<QByteArray> left = workFolders();
        QCOMPARE(left.size(), 1);
        QVERIFY(QFileInfo(QFile::decodeName(left.first() + "/carried")).size() > (1 << 20));
        const QStringList again = placeOnce(QStringLiteral("exchange"));
        QVERIFY2(again == QStringList{QStringLiteral("placed exchange")}, qPrintable(again.join(u'\n')));
        QCOMPARE(namesIn(place()).size(), kSet.size() + kUsers.size() + 1 + kMany);
        QCOMPARE(missingFromPlace(), QList<QByteArray>());
        QCOMPARE(workFolders(), QList<QByteArray>());
    });
}

// A list whose last name is not ended (a run killed while writing it, a
// disk that lost its end) names what cannot be told: its work folder, with
// all it holds, stays, and every run says where, until it is dealt with.
void TestStagedPlacement::cutListKeepsItsFolder()
{
    killedBeforeTheExchange(0, 0, [&] {
        const QList<QByteArray> left = workFolders();
        QCOMPARE(left.size(), 1);
        const QByteArray list = left.first() + "/carried";
        QVERIFY(::truncate(list.constData(), QFileInfo(QFile::decodeName(list)).size() - 2) == 0);
        for (int run = 0; run < 2; ++run) {
            const QStringList again = placeOnce(QStringLiteral("exchange"));
            QVERIFY2(again.value(0) == QLatin1String("placed exchange"), qPrintable(again.join(u'\n')));
            QCOMPARE(again.size(), 2);
            QVERIFY2(again.at(1).contains(QLatin1String("cut short"))
                         && again.at(1).contains(QFile::decodeName(left.first())),
                     qPrintable(again.at(1)));
        }
        // Nothing of the user's is lost: what was carried is in the folder kept.
        for (const auto &[name, content] : kUsers)
            QCOMPARE(contentOf(left.first() + "/place/" + name), content);
    });
}

// After a kill, the user takes the longest name there may be again: the
// entry given back takes a recovered name that fits, beside theirs, and
// nothing waits in a work folder.
void TestStagedPlacement::longNameTakenMeanwhile()
{
    killedBeforeTheExchange(0, 0, [&] {
        QVERIFY(put(place() + '/' + kLongName, "taken again"));
        const QStringList again = placeOnce(QStringLiteral("exchange"));
        QVERIFY2(again == QStringList{QStringLiteral("placed exchange")}, qPrintable(again.join(u'\n')));
        QCOMPARE(contentOf(place() + '/' + kLongName), QByteArray("taken again"));
        QCOMPARE(contentOf(place() + '/' + recoveredName(kLongName, 1)), QByteArray("long"));
        QCOMPARE(workFolders(), QList<QByteArray>());
    });
}

// After a kill the user removes the place: what was carried out of it is
// never given back into a place made for it, and every run says where it
// waits until one finds the place there again and gives it back.
void TestStagedPlacement::placeRemovedIsSaidUntilBack()
{
    killedBeforeTheExchange(0, 0, [&] {
        const QList<QByteArray> left = workFolders();
        QCOMPARE(left.size(), 1);
        QVERIFY(removeAll(place()));
        // A first placement: the place made by the rename of the new set.
        const QStringList first = placeOnce(QStringLiteral("exchange"));
        QCOMPARE(first.value(0), QStringLiteral("placed new"));
        QVERIFY2(first.size() == 2 && first.at(1).contains(QFile::decodeName(left.first())), qPrintable(first.join(u'\n')));
        QCOMPARE(contentOf(left.first() + "/place/" + kLineBreak), QByteArray("notes"));
        // The place is there now: the next run gives them back, and says nothing.
        const QStringList second = placeOnce(QStringLiteral("exchange"));
        QVERIFY2(second == QStringList{QStringLiteral("placed exchange")}, qPrintable(second.join(u'\n')));
        QCOMPARE(missingFromPlace(), QList<QByteArray>());
        QCOMPARE(workFolders(), QList<QByteArray>());
    });
}

// A failed placement whose give-back is refused too keeps what it carried
// in its work folder, says where, and leaves the folder for the next run,
// which gives everything back.
void TestStagedPlacement::refusedGiveBackIsKept()
{
    QVERIFY(makeFixture(true));
    const QString staged = QStringLiteral(".place-");
    foldercalls::setHook([&](const Attempt &step) {
        if (step.call == Call::Exchange)
            return EACCES;
        // Every rename back out of the staged folder.
        return step.call == Call::Rename && step.path.contains(staged) && step.to.startsWith(QFile::decodeName(place()))
                   ? EIO
                   : 0;
    });
    const QStringList failed = placeOnce(QStringLiteral("exchange"));
    foldercalls::setHook({});
    QVERIFY2(failed.value(0).startsWith(QLatin1String("failed"))
                 && failed.join(u' ').contains(QLatin1String("until the next run puts them back")),
             qPrintable(failed.join(u'\n')));
    QCOMPARE(workFolders().size(), 1);
    QCOMPARE(contentOf(workFolders().first() + "/place/" + kLineBreak), QByteArray("notes"));
    const QStringList again = placeOnce(QStringLiteral("exchange"));
    QVERIFY2(again == QStringList{QStringLiteral("placed exchange")}, qPrintable(again.join(u'\n')));
    QCOMPARE(missingFromPlace(), QList<QByteArray>());
    QCOMPARE(workFolders(), QList<QByteArray>());
}

void TestStagedPlacement::carryRefusedGoesEntryByEntry_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("EPERM at the seam") << QStringLiteral("seam EPERM");
    QTest::newRow("EACCES at the seam") << QStringLiteral("seam EACCES");
    QTest::newRow("another user's entry in a sticky folder") << QStringLiteral("sticky");
}

// An entry of the user's that may not leave the place (a sticky folder
// and an entry of another user's: EPERM; a folder that may not change
// parent: EACCES) sends the placement entry by entry, all else given back,
// rather than failing the run.
void TestStagedPlacement::carryRefusedGoesEntryByEntry()
{
    QFETCH(QString, how);
    QVERIFY(makeFixture(true));
    QStringList said;
    if (how == QLatin1String("sticky")) {
        if (::geteuid() != 0)
            QSKIP("only root can give an entry to another user");
        // Another user's folder, open to all but sticky, holding an entry
        // of theirs: only they may move it.
        constexpr uid_t kNobody = 65534;
        QVERIFY(put(place() + "/theirs.txt", "theirs"));
        QVERIFY(::chown(QByteArray(place() + "/theirs.txt").constData(), kNobody, kNobody) == 0);
        QVERIFY(::chown(place().constData(), kNobody, kNobody) == 0);
        QVERIFY(::chmod(place().constData(), 01777) == 0);
        said = kv::test::inChildThatObeysFolderModes([&] { return placeOnce(QStringLiteral("exchange")); });
        QCOMPARE(contentOf(place() + "/theirs.txt"), QByteArray("theirs"));
    } else {
        const int cause = how.endsWith(QLatin1String("EPERM")) ? EPERM : EACCES;
        foldercalls::setHook([&](const Attempt &step) {
            return step.call == Call::Rename && step.path == QFile::decodeName(place() + '/' + kLongName) ? cause : 0;
        });
        said = placeOnce(QStringLiteral("exchange"));
        foldercalls::setHook({});
    }
    QVERIFY2(said == QStringList{QStringLiteral("placed entry by entry")}, qPrintable(said.join(u'\n')));
    for (const QByteArray &name : kSet)
        QCOMPARE(contentOf(place() + '/' + name), QByteArray("new " + name));
    QCOMPARE(missingFromPlace(), QList<QByteArray>());
    QCOMPARE(workFolders(), QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestStagedPlacement)
#include "tst_stagedplacement.moc"
