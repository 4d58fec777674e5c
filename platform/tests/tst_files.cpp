#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/RawEntries.h"
#include "platform/testsupport/WriteFaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::platform;

namespace {

enum class Kind { File, Missing, Fifo, Folder };

const QByteArray kContent = "the whole content\r\nof a small file\r\n";
const QByteArray kOld = "what was there before";

// Makes `path` as `kind`; a file gets `content`.
bool make(const QString &path, Kind kind, const QByteArray &content = kContent)
{
    switch (kind) {
    case Kind::File: {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    case Kind::Missing:
        return true;
    case Kind::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::Folder:
        return QDir().mkpath(path);
    }
    return false;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The mode bits a test sets, read back.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : mode_t(0);
}

// The entries of `folder` whose names start with ".": the writer's work
// files and anything named like them.
QStringList hiddenEntries(const QString &folder)
{
    QStringList hidden;
    const QStringList all = kv::test::rawEntriesOf(folder);
    for (const QString &name : all) {
        if (name.startsWith(QLatin1Char('.')))
            hidden << name;
    }
    return hidden;
}

// A save of `target` in a forked child, held halfway: it writes the first
// half of `bytes` and waits there, its work file open, until the test kills
// it or lets it write the rest and commit. The child ends with the test.
class HeldSave
{
public:
    HeldSave(const QString &target, const QByteArray &bytes)
    {
        int toTest[2];
        int toChild[2];
        if (::pipe(toTest) != 0)
            return;
        if (::pipe(toChild) != 0) {
            ::close(toTest[0]);
            ::close(toTest[1]);
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(toTest[0]);
            ::close(toChild[1]);
            FileWriter writer(target);
            const qsizetype half = bytes.size() / 2;
            int status = 1;
            if (writer.open().ok() && writer.write(bytes.left(half)).ok() && ::write(toTest[1], "h", 1) == 1) {
                char go = 0;
                if (::read(toChild[0], &go, 1) == 1 && go == 'c' && writer.write(bytes.mid(half)).ok()
                    && writer.commit().ok())
                    status = 0;
            }
            ::_exit(status);
        }
        ::close(toTest[1]);
        ::close(toChild[0]);
        m_go = toChild[1];
        char said = 0;
        m_held = m_pid > 0 && ::read(toTest[0], &said, 1) == 1 && said == 'h';
        ::close(toTest[0]);
    }
    ~HeldSave() { kill(); }
    HeldSave(const HeldSave &) = delete;
    HeldSave &operator=(const HeldSave &) = delete;

    bool isHeld() const { return m_held; }
    // Killed outright where it waits, halfway through its save.
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        closeGo();
    }
    // Writes the rest and commits; the child's exit status, 0 when it could.
    int finish()
    {
        if (m_pid <= 0 || ::write(m_go, "c", 1) != 1)
            return -1;
        closeGo();
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void closeGo()
    {
        if (m_go >= 0)
            ::close(m_go);
        m_go = -1;
    }

    pid_t m_pid = -1;
    int m_go = -1;
    bool m_held = false;
};

// What the link `path` says, as it says it; empty for anything but a link.
QString linkText(const QString &path)
{
    char text[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n > 0 ? QFile::decodeName(QByteArray(text, n)) : QString();
}

// Bytes that show where each of them belongs.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(kv::platform::writecalls::Step)

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void copy_data();
    void copy();
    void stoppedCopy_data();
    void stoppedCopy();
    void replace_data();
    void replace();
    void read_data();
    void read();
    void regularFileAndStamp();
    void resolvedPath_data();
    void resolvedPath();
    void unsynced_data();
    void unsynced();
    void refusedByTheDisk_data();
    void refusedByTheDisk();
    void writer_data();
    void writer();
    void writerMakesNoFolderCalls();
    void longNames_data();
    void longNames();
    void followedLinkToNothing_data();
    void followedLinkToNothing();
    void abandonedWorkFiles_data();
    void abandonedWorkFiles();
    void refusedSteps_data();
    void refusedSteps();
    void stepOrder_data();
    void stepOrder();
    void changedBehindTheWriter_data();
    void changedBehindTheWriter();
    void deviceBuffers();
    void devicePositions_data();
    void devicePositions();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFiles::copy_data()
{
    QTest::addColumn<Kind>("source");
    QTest::addColumn<bool>("targetFolderExists");
    QTest::addColumn<bool>("targetExists");
    // The error expected: its number (0: none) and the path it names.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("named");

    QTest::newRow("copy ok") << Kind::File << true << false << 0 << QString();
    QTest::newRow("copy over an older target") << Kind::File << true << true << 0 << QString();
    QTest::newRow("source missing") << Kind::Missing << true << true << int(ErrFileMissing) << "source";
    QTest::newRow("target folder missing") << Kind::File << false << false << int(ErrFilePathNotFound) << "target";
    QTest::newRow("source is a FIFO") << Kind::Fifo << true << true << int(ErrFileAccess) << "source";
    QTest::newRow("source is a folder") << Kind::Folder << true << true << int(ErrFileAccess) << "source";
}

void TestFiles::copy()
{
    QFETCH(Kind, source);
    QFETCH(bool, targetFolderExists);
    QFETCH(bool, targetExists);
    QFETCH(int, number);
    QFETCH(QString, named);

    const QString from = path(QStringLiteral("source.bin"));
    const QString to = targetFolderExists ? path(QStringLiteral("target.bin")) : path(QStringLiteral("no/such/target.bin"));
    QVERIFY(make(from, source));
    // A program: the copy must stay one.
    const QFile::Permissions program = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup;
    if (source == Kind::File)
        QVERIFY(QFile::setPermissions(from, program));
    if (targetExists)
        QVERIFY(make(to, Kind::File, kOld));

    qint64 lastDone = -1, lastTotal = -1;
    const auto copied = copyFileAtomically(from, to, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    });
    if (number == 0) {
        QVERIFY2(copied, qPrintable(copied.error().description));
        QCOMPARE(contentOf(to), kContent);
        QCOMPARE(int(QFileInfo(to).permissions() & 0x7077), int(program & 0x7077));
        QCOMPARE(lastDone, qint64(kContent.size()));
        QCOMPARE(lastTotal, qint64(kContent.size()));
        // No work file is left beside the target.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        return;
    }
    QVERIFY(!copied);
    QCOMPARE(copied.error().number, number);
    const QString shown = QDir::toNativeSeparators(named == QLatin1String("source") ? from : to);
    QVERIFY2(copied.error().description.contains(shown), qPrintable(copied.error().description));
    if (source == Kind::Fifo || source == Kind::Folder)
        QCOMPARE(copied.error().description, notRegularFileText(from));
    else if (source == Kind::Missing)
        QCOMPARE(copied.error().description, fileErrorText(from, ENOENT, FileAccess::Read));
    else
        QCOMPARE(copied.error().description, fileErrorText(to, ENOENT, FileAccess::Write));
    // A failed copy leaves the target as it was.
    if (targetExists)
        QCOMPARE(contentOf(to), kOld);
    else
        QVERIFY(!QFileInfo::exists(to));
}

// A copy asked to stop between its blocks, or while its bytes go to the
// disk, stops there, before its end, and leaves the target as it was and no
// work file.
void TestFiles::stoppedCopy_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<int>("stopAt");     // the look at the stop check that says stop
    QTest::addColumn<int>("blocksDone"); // of five
    QTest::newRow("a new target, between two blocks") << false << 3 << 2;
    QTest::newRow("over an older target, between two blocks") << true << 3 << 2;
    // Five looks before the five blocks, a sixth before they go to the disk.
    QTest::newRow("a new target, once copied, as it goes to the disk") << false << 6 << 5;
}

void TestFiles::stoppedCopy()
{
    QFETCH(bool, targetExists);
    QFETCH(int, stopAt);
    QFETCH(int, blocksDone);
    const QString from = path(QStringLiteral("source.bin"));
    const QString to = path(QStringLiteral("target.bin"));
    constexpr qint64 kBlock = 1 << 20;
    QVERIFY(make(from, Kind::File, QByteArray(5 * kBlock, 'x')));
    if (targetExists)
        QVERIFY(make(to, Kind::File, kOld));
    int asked = 0;
    qint64 lastDone = 0;
    const auto copied = copyFileAtomically(
        from, to, [&](qint64 done, qint64) { lastDone = done; }, [&asked, stopAt] { return ++asked >= stopAt; });
    QVERIFY(!copied);
    QCOMPARE(copied.error().number, ErrStopped);
    QVERIFY2(copied.error().description.contains(QDir::toNativeSeparators(from)), qPrintable(copied.error().description));
    QCOMPARE(asked, stopAt);
    QCOMPARE(lastDone, blocksDone * kBlock);
    if (targetExists)
        QCOMPARE(contentOf(to), kOld);
    else
        QVERIFY(!QFileInfo::exists(to));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), targetExists ? 2 : 1);
}

void TestFiles::replace_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<Permissions>("permissions");
    QTest::addColumn<int>("expectedMode");

    // The new file is made 0644, the old one 0600.
    QTest::newRow("replace keeps the target's permissions") << true << Permissions::KeepTarget << 0600;
    QTest::newRow("replace keeps the new file's permissions") << true << Permissions::KeepSource << 0644;
    QTest::newRow("replace over a missing target") << false << Permissions::KeepTarget << 0644;
}

void TestFiles::replace()
{
    QFETCH(bool, targetExists);
    QFETCH(Permissions, permissions);
    QFETCH(int, expectedMode);

    const QString from = path(QStringLiteral("new.bin"));
    const QString to = path(QStringLiteral("live.bin"));
    QVERIFY(make(from, Kind::File));
    QCOMPARE(::chmod(QFile::encodeName(from).constData(), 0644), 0);
    if (targetExists) {
        QVERIFY(make(to, Kind::File, kOld));
        QCOMPARE(::chmod(QFile::encodeName(to).constData(), 0600), 0);
    }

    const auto replaced = replaceFile(from, to, permissions);
    QVERIFY2(replaced, qPrintable(replaced.error().description));
    QCOMPARE(contentOf(to), kContent);
    QVERIFY(!QFileInfo::exists(from));
    QCOMPARE(int(modeOf(to)), expectedMode);

    // Nothing to put in place: the target stays as it is, and the error names it.
    const auto again = replaceFile(from, to, permissions);
    QVERIFY(!again);
    QCOMPARE(again.error().description, fileErrorText(to, ENOENT, FileAccess::Write));
    QCOMPARE(contentOf(to), kContent);
}

void TestFiles::read_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("number"); // 0: read

    QTest::newRow("whole file") << Kind::File << kDefaultMaxFileBytes << 0;
    QTest::newRow("exactly the limit") << Kind::File << qint64(kContent.size()) << 0;
    QTest::newRow("missing file") << Kind::Missing << kDefaultMaxFileBytes << int(ErrFileMissing);
    QTest::newRow("one byte over the limit") << Kind::File << qint64(kContent.size() - 1) << int(ErrFileAccess);
    QTest::newRow("FIFO, read without waiting") << Kind::Fifo << kDefaultMaxFileBytes << int(ErrFileAccess);
    QTest::newRow("folder") << Kind::Folder << kDefaultMaxFileBytes << int(ErrFileAccess);
}

void TestFiles::read()
{
    QFETCH(Kind, kind);
    QFETCH(qint64, maxBytes);
    QFETCH(int, number);

    const QString file = path(QStringLiteral("read me.txt"));
    QVERIFY(make(file, kind));
    const auto read = readWholeFile(file, maxBytes);
    if (number == 0) {
        QVERIFY2(read, qPrintable(read.error().description));
        QCOMPARE(read.value(), kContent);
        return;
    }
    QVERIFY(!read);
    QCOMPARE(read.error().number, number);
    // Every failure names the file.
    QVERIFY2(read.error().description.contains(QDir::toNativeSeparators(file)), qPrintable(read.error().description));
    switch (kind) {
    case Kind::Missing:
        QCOMPARE(read.error().description, fileErrorText(file, ENOENT, FileAccess::Read));
        break;
    case Kind::File:
        QCOMPARE(read.error().description, fileTooLargeText(file, maxBytes));
        break;
    case Kind::Fifo:
    case Kind::Folder:
        QCOMPARE(read.error().description, notRegularFileText(file));
        break;
    }
}

void TestFiles::regularFileAndStamp()
{
    const QString file = path(QStringLiteral("file"));
    const QString fifo = path(QStringLiteral("fifo"));
    const QString folder = path(QStringLiteral("folder"));
    const QString missing = path(QStringLiteral("missing"));
    QVERIFY(make(file, Kind::File) && make(fifo, Kind::Fifo) && make(folder, Kind::Folder));
    QVERIFY(isRegularFile(file));
    QVERIFY(!isRegularFile(fifo));
    QVERIFY(!isRegularFile(folder));
    QVERIFY(!isRegularFile(missing));

    QCOMPARE(fileStamp(missing), FileStamp());
    const FileStamp before = fileStamp(file);
    QVERIFY(before != FileStamp());
    QCOMPARE(fileStamp(file), before);
    // Rewritten to a different size: the stamp tells.
    QVERIFY(make(file, Kind::File, kContent + kContent));
    QVERIFY(fileStamp(file) != before);
}

void TestFiles::resolvedPath_data()
{
    QTest::addColumn<QString>("asked");
    // Relative to the test folder; empty: the path asked, as it was given.
    QTest::addColumn<QString>("expected");
    QTest::newRow("a file") << "real/db.mdb" << "real/db.mdb";
    QTest::newRow("a relative link") << "direct.mdb" << "real/db.mdb";
    QTest::newRow("a link to a link") << "chain.mdb" << "real/db.mdb";
    QTest::newRow("a file in a linked folder") << "linked/db.mdb" << "real/db.mdb";
    QTest::newRow("a link named by a path with dots") << "real/../direct.mdb" << "real/db.mdb";
    QTest::newRow("nothing there") << "nothing.mdb" << QString();
    QTest::newRow("a link to nothing") << "dangling.mdb" << "nowhere.mdb";
    QTest::newRow("a link to nothing in a linked folder") << "dangling in linked.mdb" << "real/new.mdb";
    QTest::newRow("links in a circle") << "circle.mdb" << QString();
}

void TestFiles::resolvedPath()
{
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    QVERIFY(make(path(QStringLiteral("real/db.mdb")), Kind::File));
    QVERIFY(QFile::link(QStringLiteral("real/db.mdb"), path(QStringLiteral("direct.mdb"))));
    QVERIFY(QFile::link(QStringLiteral("direct.mdb"), path(QStringLiteral("chain.mdb"))));
    QVERIFY(QFile::link(QStringLiteral("real"), path(QStringLiteral("linked"))));
    QVERIFY(QFile::link(QStringLiteral("nowhere.mdb"), path(QStringLiteral("dangling.mdb"))));
    QVERIFY(QFile::link(QStringLiteral("linked/new.mdb"), path(QStringLiteral("dangling in linked.mdb"))));
    QVERIFY(QFile::link(QStringLiteral("round.mdb"), path(QStringLiteral("circle.mdb"))));
    QVERIFY(QFile::link(QStringLiteral("circle.mdb"), path(QStringLiteral("round.mdb"))));

    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    QCOMPARE(resolvedFilePath(path(asked)), expected.isEmpty() ? path(asked) : root + QLatin1Char('/') + expected);
}

QTEST_GUILESS_MAIN(TestFiles)
enum class Target { Missing, File, LinkToFile, Folder, FolderMissing };
Q_DECLARE_METATYPE(Target)

void TestFiles::unsynced_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("fault"); // "open" fails with EIO, "write" with ENOSPC, through the writers' hook
    QTest::addColumn<int>("error");     // 0: written

    for (const bool copy : {false, true}) {
        const char *how = copy ? "copy" : "write";
        QTest::addRow("%s new file", how) << Target::Missing << copy << "" << 0;
        QTest::addRow("%s over a file", how) << Target::File << copy << "" << 0;
        QTest::addRow("%s over a link replaces the link", how) << Target::LinkToFile << copy << "" << 0;
        QTest::addRow("%s over a folder", how) << Target::Folder << copy << "" << int(ErrFileAccess);
        QTest::addRow("%s into a missing folder", how) << Target::FolderMissing << copy << "" << int(ErrFilePathNotFound);
        QTest::addRow("%s over a file, the disk failing at the open", how)
            << Target::File << copy << "open" << int(ErrFileDeviceIo);
        QTest::addRow("%s over a file, the disk full at a write", how)
            << Target::File << copy << "write" << int(ErrFileDiskFull);
    }
}

void TestFiles::unsynced()
{
    QFETCH(Target, target);
    QFETCH(bool, copy);
    QFETCH(QString, fault);
    QFETCH(int, error);

    const QString elsewhere = path(QStringLiteral("elsewhere.bin"));
    QVERIFY(make(elsewhere, Kind::File, kOld));
    const QString to = target == Target::FolderMissing ? path(QStringLiteral("no/page.html")) : path(QStringLiteral("page.html"));
    switch (target) {
    case Target::File: QVERIFY(make(to, Kind::File, kOld)); break;
    case Target::LinkToFile: QVERIFY(QFile::link(elsewhere, to)); break;
    case Target::Folder: QVERIFY(make(to, Kind::Folder)); break;
    case Target::Missing:
    case Target::FolderMissing: break;
    }
    const QString from = path(QStringLiteral("from.bin"));
    QVERIFY(make(from, Kind::File));

    if (!fault.isEmpty()) {
        writecalls::setHook([&](writecalls::Step step, const QString &file) {
            if (file != to)
                return 0;
            if (fault == QLatin1String("open"))
                return step == writecalls::Step::Open ? EIO : 0;
            return step == writecalls::Step::Write ? ENOSPC : 0;
        });
    }
    const auto written = copy ? copyFileUnsynced(from, to) : writeFileUnsynced(to, kContent);
    writecalls::setHook({});
    // No work file is left behind, whatever happened.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    QCOMPARE(contentOf(elsewhere), kOld);
    if (error == 0) {
        QVERIFY2(written, qPrintable(written.error().description));
        QVERIFY(!QFileInfo(to).isSymLink());
        QCOMPARE(contentOf(to), kContent);
        QCOMPARE(int(modeOf(to)), 0644);
        return;
    }
    QVERIFY(!written);
    QCOMPARE(written.error().number, error);
    QVERIFY2(written.error().description.contains(QDir::toNativeSeparators(to)), qPrintable(written.error().description));
    if (target == Target::File)
        QCOMPARE(contentOf(to), kOld);
}

// The disk refuses for real: the writer runs in a child whose files may not
// grow past 1000 bytes, and writes 3000. A seam fails a call before it is
// made; here the system cuts a write short and fails the next one, and the
// writer must see it however its caller wrote.
void TestFiles::refusedByTheDisk_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("size"); // bytes written, under a limit of 1000
    QTest::newRow("whole file") << "whole" << 3000;
    QTest::newRow("write answers ignored") << "ignored" << 3000;
    QTest::newRow("device answers ignored, refused at the final flush") << "device" << 3000;
    QTest::newRow("device answers ignored, refused at a block written") << "device" << 200000;
    QTest::newRow("device answers ignored, refused at a seek") << "device seek" << 3000;
    QTest::newRow("head written last") << "seek" << 3000;
    QTest::newRow("copy") << "copy" << 3000;
    QTest::newRow("copy with a stop check") << "stoppable copy" << 3000;
    QTest::newRow("unsynced write") << "unsynced" << 3000;
}

void TestFiles::refusedByTheDisk()
{
    QFETCH(QString, how);
    QFETCH(int, size);
    const QString to = path(QStringLiteral("kept.dat"));
    const QString from = path(QStringLiteral("source.dat"));
    const QByteArray bytes = patterned(size);
    QVERIFY(make(to, Kind::File, kOld));
    QVERIFY(make(from, Kind::File, bytes));
    const QStringList before = kv::test::rawEntriesOf(m_dir->path());

    const auto run = test::runResultWithFileSizeLimit(1000, [&]() -> Result<void> {
        if (how == QLatin1String("copy"))
            return copyFileAtomically(from, to);
        if (how == QLatin1String("stoppable copy"))
            return copyFileAtomically(from, to, {}, [] { return false; });
        if (how == QLatin1String("unsynced"))
            return writeFileUnsynced(to, bytes);
        if (how == QLatin1String("whole"))
            return writeWholeFile(to, bytes);
        FileWriter writer(to);
        if (auto opened = writer.open(); !opened)
            return opened;
        if (how.startsWith(QLatin1String("device"))) {
            QIODevice &device = writer.device();
            for (int at = 0; at < bytes.size(); at += 500)
                static_cast<void>(device.write(bytes.constData() + at, 500));
            // The offsets written back into the head, as a PDF writer's
            // would be: the seek meets the refusal of what the device holds.
            if (how == QLatin1String("device seek")) {
                static_cast<void>(device.seek(0));
                static_cast<void>(device.write(bytes.constData(), 10));
            }
        } else if (how == QLatin1String("seek")) {
            static_cast<void>(writer.seek(100));
            static_cast<void>(writer.write(bytes.constData() + 100, bytes.size() - 100));
            static_cast<void>(writer.seek(0));
            static_cast<void>(writer.write(bytes.constData(), 100));
        } else {
            for (int at = 0; at < bytes.size(); at += 500)
                static_cast<void>(writer.write(bytes.constData() + at, 500));
        }
        return writer.commit();
    });
    QVERIFY2(run.exited, qPrintable(run.report));
    QVERIFY2(run.status == 1, qPrintable(QStringLiteral("%1: %2").arg(run.status).arg(run.report)));
    // The cause a user reads is the one the system gave.
    QCOMPARE(run.report, fileErrorText(to, EFBIG, FileAccess::Write));
    QCOMPARE(contentOf(to), kOld);
    QCOMPARE(kv::test::rawEntriesOf(m_dir->path()), before);

    // The same work with room to spare is written whole.
    const auto roomy = test::runResultWithFileSizeLimit(1 << 20, [&]() -> Result<void> {
        return how == QLatin1String("copy") || how == QLatin1String("stoppable copy") ? copyFileAtomically(from, to)
                                                                                     : writeWholeFile(to, bytes);
    });
    QVERIFY2(roomy.status == 0, qPrintable(roomy.report));
    QCOMPARE(contentOf(to), bytes);
}

void TestFiles::writer_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("followLink");
    QTest::addColumn<bool>("commit");

    QTest::newRow("new file") << Target::Missing << true << true;
    QTest::newRow("over a file, keeping its mode") << Target::File << true << true;
    QTest::newRow("over a link, followed") << Target::LinkToFile << true << true;
    QTest::newRow("over a link, replaced") << Target::LinkToFile << false << true;
    QTest::newRow("dropped before the commit") << Target::File << true << false;
}

void TestFiles::writer()
{
    QFETCH(Target, target);
    QFETCH(bool, followLink);
    QFETCH(bool, commit);

    const QString elsewhere = path(QStringLiteral("elsewhere.ini"));
    QVERIFY(make(elsewhere, Kind::File, kOld));
    QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner));
    const QString to = path(QStringLiteral("settings.ini"));
    if (target == Target::File) {
        QVERIFY(make(to, Kind::File, kOld));
        QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    } else if (target == Target::LinkToFile) {
        QVERIFY(QFile::link(elsewhere, to));
    }
    {
        WriteOptions options;
        options.link = followLink ? WriteOptions::Link::Follow : WriteOptions::Link::Replace;
        FileWriter writer(to, options);
        QVERIFY(writer.open().ok());
        // The head is written last, into the room left for it.
        QVERIFY(writer.seek(5).ok());
        QVERIFY(writer.write(kContent.mid(5)).ok());
        QVERIFY(writer.seek(0).ok());
        QVERIFY(writer.write(kContent.left(5)).ok());
        if (commit)
            QVERIFY(writer.commit().ok());
    }
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : left)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    if (!commit) {
        QCOMPARE(contentOf(to), kOld);
        return;
    }
    QCOMPARE(contentOf(to), kContent);
    switch (target) {
    case Target::Missing: {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(modeOf(to)), int(0666 & ~mask));
        break;
    }
    case Target::File:
        QCOMPARE(int(modeOf(to)), 0640);
        break;
    case Target::LinkToFile:
        QCOMPARE(QFileInfo(to).isSymLink(), followLink);
        QCOMPARE(contentOf(elsewhere), followLink ? kContent : kOld);
        if (followLink)
            QCOMPARE(int(modeOf(elsewhere)), 0600);
        break;
    default:
        break;
    }
}

// Writing a file is not folder work: the writers go through the write seam
// alone, so the folder seam's every-step tables of the build and the site
// see the same calls whatever files they write.
void TestFiles::writerMakesNoFolderCalls()
{
    const QString from = path(QStringLiteral("from.bin"));
    QVERIFY(make(from, Kind::File));
    QStringList calls;
    foldercalls::setHook([&calls](const foldercalls::Attempt &attempt) {
        calls << attempt.path;
        return 0;
    });
    const bool written = writeWholeFile(path(QStringLiteral("a.ini")), kContent).ok()
                         && copyFileAtomically(from, path(QStringLiteral("b.bin"))).ok()
                         && copyFileAtomically(from, path(QStringLiteral("c.bin")), {}, [] { return false; }).ok()
                         && writeFileUnsynced(path(QStringLiteral("d.html")), kContent).ok();
    foldercalls::setHook({});
    QVERIFY(written);
    QCOMPARE(calls, QStringList());
}

// A name the file system takes is saved whatever its length: the work
// file's name is cut to fit, at a character's end, and still starts with
// the target's name.
void TestFiles::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("248 bytes") << QString(248, QLatin1Char('n'));
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('n'));
    QTest::newRow("255 bytes, letters of two bytes") << QString(127, QChar(0xe9)) + QLatin1Char('x');
    QTest::newRow("255 bytes, letters of three bytes") << QString(85, QChar(0x20ac));
    QTest::newRow("a short name") << QStringLiteral("Print.pdf");
}

void TestFiles::longNames()
{
    QFETCH(QString, name);
    const QString to = path(name);
    QVERIFY(make(to, Kind::File, kOld));
    {
        FileWriter writer(to);
        QVERIFY(writer.open().ok());
        const QStringList work = hiddenEntries(m_dir->path());
        QCOMPARE(work.size(), 1);
        const QByteArray bytes = QFile::encodeName(work.first());
        QVERIFY2(bytes.size() <= 255, bytes.constData());
        // Cut where a letter ends: the name reads back as it was made.
        QCOMPARE(QFile::encodeName(QFile::decodeName(bytes)), bytes);
        QVERIFY2(work.first().startsWith(QLatin1Char('.') + name.left(40)), qPrintable(work.first()));
    }
    const auto written = writeWholeFile(to, kContent);
    QVERIFY2(written, qPrintable(written.error().description));
    QCOMPARE(contentOf(to), kContent);
    QCOMPARE(hiddenEntries(m_dir->path()), QStringList());
}

// A followed link whose file is not there yet stays a link: the file is
// made where it leads, as the system's own open would make it. One that
// leads into a folder that is not there, or round in a circle, is refused
// and stays as it was.
void TestFiles::followedLinkToNothing_data()
{
    QTest::addColumn<QString>("leadsTo");  // the link's text, from the test folder
    QTest::addColumn<QString>("madeAt");   // where the file is made; empty: refused
    QTest::addColumn<int>("cause");
    QTest::newRow("a file not there yet") << "new.ini" << "new.ini" << 0;
    QTest::newRow("through a link to a link to nothing") << "chain.ini" << "new.ini" << 0;
    QTest::newRow("into a linked folder") << "linked/new.ini" << "real/new.ini" << 0;
    QTest::newRow("into a folder not there") << "no/new.ini" << QString() << ENOENT;
    QTest::newRow("round in a circle") << "circle.ini" << QString() << ELOOP;
}

void TestFiles::followedLinkToNothing()
{
    QFETCH(QString, leadsTo);
    QFETCH(QString, madeAt);
    QFETCH(int, cause);
    QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
    QVERIFY(QFile::link(QStringLiteral("real"), path(QStringLiteral("linked"))));
    QVERIFY(QFile::link(QStringLiteral("new.ini"), path(QStringLiteral("chain.ini"))));
    QVERIFY(QFile::link(QStringLiteral("settings.ini"), path(QStringLiteral("circle.ini"))));
    const QString link = path(QStringLiteral("settings.ini"));
    QVERIFY(QFile::link(leadsTo, link));
    const QStringList before = kv::test::rawEntriesOf(m_dir->path());

    const auto written = writeWholeFile(link, kContent);
    QCOMPARE(linkText(link), leadsTo);
    QCOMPARE(hiddenEntries(m_dir->path()), QStringList());
    QCOMPARE(hiddenEntries(path(QStringLiteral("real"))), QStringList());
    if (madeAt.isEmpty()) {
        QVERIFY(!written);
        QCOMPARE(written.error().description, fileErrorText(link, cause, FileAccess::Write));
        QCOMPARE(kv::test::rawEntriesOf(m_dir->path()), before);
        return;
    }
    QVERIFY2(written, qPrintable(written.error().description));
    QVERIFY(QFileInfo(path(madeAt)).isFile() && !QFileInfo(path(madeAt)).isSymLink());
    QCOMPARE(contentOf(path(madeAt)), kContent);
    QCOMPARE(contentOf(link), kContent);
}

// What a save killed outright leaves is marked as the writer's, for that
// file: the next save of the same file removes it, and nothing else.
void TestFiles::abandonedWorkFiles_data()
{
    QTest::addColumn<QString>("name");    // the file saved
    QTest::addColumn<QString>("killed");  // the file whose save is killed; "live": it goes on
    QTest::addColumn<QString>("change");  // what is made of what it left
    QTest::addColumn<bool>("removed");

    const QString hose = QStringLiteral("hose.jpg");
    const QString longName = QString(255, QLatin1Char('h'));
    QTest::newRow("a killed save") << hose << hose << "" << true;
    QTest::newRow("a killed save of a name of 255 bytes") << longName << longName << "" << true;
    QTest::newRow("a killed save through a followed link") << "linked.jpg" << "linked.jpg" << "" << true;
    QTest::newRow("a killed save of another file") << hose << "pump.jpg" << "" << false;
    QTest::newRow("a killed save of a longer name, cut alike") << QString(250, QLatin1Char('h')) << longName << ""
                                                               << false;
    QTest::newRow("a live save in another process") << hose << "live" << "" << false;
    QTest::newRow("a look-alike, the mark's last letter changed") << hose << hose << "look-alike" << false;
    QTest::newRow("a look-alike of six random letters") << hose << hose << "six letters" << false;
    QTest::newRow("another user's work file") << hose << hose << "other user" << false;
    QTest::newRow("a link with its name, to a file of the user's") << hose << hose << "link" << false;
    QTest::newRow("a killed save, the next write unsynced") << hose << hose << "unsynced" << false;
}

void TestFiles::abandonedWorkFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, killed);
    QFETCH(QString, change);
    QFETCH(bool, removed);
    if (change == QLatin1String("other user") && ::geteuid() != 0)
        QSKIP("Giving a file to another user needs root (the tests run as root in CI).");
    const QString real = path(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(QStringLiteral("real/linked.jpg"), path(QStringLiteral("linked.jpg"))));
    const QString users = path(QStringLiteral("users.txt"));
    QVERIFY(make(users, Kind::File, kOld));
    const QString to = path(name);
    QVERIFY(make(to, Kind::File, kOld));
    const bool live = killed == QLatin1String("live");
    const QString other = live ? to : path(killed);
    // The work file is beside the file a followed link leads to.
    const QString folder = name == QLatin1String("linked.jpg") ? real : m_dir->path();
    const QByteArray theirs = patterned(10000);

    HeldSave held(other, theirs);
    QVERIFY(held.isHeld());
    QStringList work = hiddenEntries(folder);
    QCOMPARE(work.size(), 1);
    QString left = QDir(folder).filePath(work.first());
    if (!live)
        held.kill();
    // A save killed outright leaves its work file, half written.
    QCOMPARE(QFileInfo(left).size(), theirs.size() / 2);

    QString lookAlike;
    if (change == QLatin1String("look-alike")) {
        QString changed = work.first();
        changed.back() = changed.back() == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
        lookAlike = QDir(folder).filePath(changed);
    } else if (change == QLatin1String("six letters")) {
        lookAlike = QDir(folder).filePath(QLatin1Char('.') + name + QStringLiteral(".Xr4kQz"));
    }
    if (!lookAlike.isEmpty()) {
        QVERIFY(QFile::rename(left, lookAlike));
        left = lookAlike;
    } else if (change == QLatin1String("other user")) {
        QCOMPARE(::chown(QFile::encodeName(left).constData(), 54321, 54321), 0);
    } else if (change == QLatin1String("link")) {
        QVERIFY(QFile::remove(left));
        QVERIFY(QFile::link(users, left));
    }

    WriteOptions options;
    if (change == QLatin1String("unsynced")) {
        options.sync = false;
        options.removeAbandoned = false;
    }
    const auto saved = writeWholeFile(to, kContent, options);
    QVERIFY2(saved, qPrintable(saved.error().description));
    QCOMPARE(contentOf(to), kContent);
    QCOMPARE(platform::entryExists(left), !removed);
    QCOMPARE(hiddenEntries(folder), removed ? QStringList() : QStringList{QFileInfo(left).fileName()});
    QCOMPARE(contentOf(users), kOld);
    if (live) {
        // The save in the other process goes on to its end with its own file.
        QCOMPARE(held.finish(), 0);
        QCOMPARE(contentOf(to), theirs);
        QCOMPARE(hiddenEntries(folder), QStringList());
    }
}

// Each step of a commit is asked of the write seam, and a refusal at any of
// them leaves the earlier file byte for byte, no work file, and the cause
// in the words a user reads.
void TestFiles::refusedSteps_data()
{
    QTest::addColumn<writecalls::Step>("step");
    QTest::addColumn<int>("cause");
    QTest::addColumn<bool>("sync");

    for (const bool sync : {true, false}) {
        const char *how = sync ? "synced" : "unsynced";
        QTest::addRow("%s, the opening, a failing device", how) << writecalls::Step::Open << EIO << sync;
        QTest::addRow("%s, a write, the disk full", how) << writecalls::Step::Write << ENOSPC << sync;
        QTest::addRow("%s, the close, over a quota", how) << writecalls::Step::Close << EDQUOT << sync;
        QTest::addRow("%s, the close, a failing network disk", how) << writecalls::Step::Close << EIO << sync;
        QTest::addRow("%s, the rename into place", how) << writecalls::Step::Rename << EACCES << sync;
    }
    QTest::newRow("synced, the flush, a failing device") << writecalls::Step::Flush << EIO << true;
    QTest::newRow("synced, the flush, the disk full") << writecalls::Step::Flush << ENOSPC << true;
}

void TestFiles::refusedSteps()
{
    QFETCH(writecalls::Step, step);
    QFETCH(int, cause);
    QFETCH(bool, sync);
    const QString to = path(QStringLiteral("kept.dat"));
    QVERIFY(make(to, Kind::File, kOld));
    const QStringList before = kv::test::rawEntriesOf(m_dir->path());
    int asked = 0;
    writecalls::setHook([&](writecalls::Step at, const QString &file) {
        if (at != step || file != to)
            return 0;
        ++asked;
        return cause;
    });
    WriteOptions options;
    options.sync = sync;
    const auto written = writeWholeFile(to, patterned(3000), options);
    writecalls::setHook({});
    QCOMPARE(asked, 1);
    QVERIFY(!written);
    QCOMPARE(written.error().description, fileErrorText(to, cause, FileAccess::Write));
    QCOMPARE(contentOf(to), kOld);
    QCOMPARE(kv::test::rawEntriesOf(m_dir->path()), before);
}

// The steps of a commit come in their order: the bytes on the disk before
// the close, the close checked before the name changes. An unsynced write
// has no flush.
void TestFiles::stepOrder_data()
{
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("steps");
    QTest::newRow("synced") << true << "open write flush close rename";
    QTest::newRow("unsynced") << false << "open write close rename";
}

void TestFiles::stepOrder()
{
    QFETCH(bool, sync);
    QFETCH(QString, steps);
    const QString to = path(QStringLiteral("kept.dat"));
    QStringList seen;
    writecalls::setHook([&](writecalls::Step step, const QString &file) {
        static const char *const kNames[] = {"open", "write", "link", "flush", "close", "rename"};
        if (file == to)
            seen << QLatin1String(kNames[int(step)]);
        return 0;
    });
    WriteOptions options;
    options.sync = sync;
    const auto written = writeWholeFile(to, kContent, options);
    writecalls::setHook({});
    QVERIFY2(written, qPrintable(written.error().description));
    QCOMPARE(seen.join(QLatin1Char(' ')), steps);
}

// A work file cut short or grown behind the writer's back before the
// commit is refused: the file would not hold what was written.
void TestFiles::changedBehindTheWriter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cut short through its handle") << "handle";
    QTest::newRow("cut short through its path") << "path";
    QTest::newRow("grown through its path") << "grown";
    QTest::newRow("written through the device, cut short through its handle") << "device";
}

void TestFiles::changedBehindTheWriter()
{
    QFETCH(QString, how);
    const QString to = path(QStringLiteral("kept.dat"));
    QVERIFY(make(to, Kind::File, kOld));
    const QByteArray bytes = patterned(200000);
    FileWriter writer(to);
    QVERIFY(writer.open().ok());
    if (how == QLatin1String("device")) {
        QIODevice &device = writer.device();
        QCOMPARE(device.write(bytes), qint64(bytes.size()));
        // The device's last block goes to the file at a seek.
        QVERIFY(device.seek(device.pos()));
    } else {
        QVERIFY(writer.write(bytes).ok());
    }
    const QStringList work = hiddenEntries(m_dir->path());
    QCOMPARE(work.size(), 1);
    const QByteArray workPath = QFile::encodeName(m_dir->filePath(work.first()));
    if (how == QLatin1String("path"))
        QCOMPARE(::truncate(workPath.constData(), 1000), 0);
    else if (how == QLatin1String("grown"))
        QCOMPARE(::truncate(workPath.constData(), bytes.size() + 1), 0);
    else
        QCOMPARE(::ftruncate(writer.handle(), 1000), 0);

    const auto committed = writer.commit();
    QVERIFY(!committed);
    QCOMPARE(committed.error().description, fileErrorText(to, EIO, FileAccess::Write));
    QCOMPARE(contentOf(to), kOld);
    QCOMPARE(hiddenEntries(m_dir->path()), QStringList());
}

// The device collects small writes into blocks: a PDF writer's thousands
// of writes of a few hundred bytes reach the file a block at a time.
void TestFiles::deviceBuffers()
{
    const QString to = path(QStringLiteral("print.pdf"));
    const QByteArray bytes = patterned(1000000);
    int writes = 0;
    writecalls::setHook([&](writecalls::Step step, const QString &) {
        writes += step == writecalls::Step::Write ? 1 : 0;
        return 0;
    });
    FileWriter writer(to);
    QVERIFY(writer.open().ok());
    QIODevice &device = writer.device();
    for (qsizetype at = 0; at < bytes.size(); at += 200)
        QCOMPARE(device.write(bytes.constData() + at, 200), qint64(200));
    const auto committed = writer.commit();
    writecalls::setHook({});
    QVERIFY2(committed, qPrintable(committed.error().description));
    QCOMPARE(contentOf(to), bytes);
    constexpr qint64 kBlock = qint64(64) << 10;
    QCOMPARE(writes, int((bytes.size() + kBlock - 1) / kBlock));
}

// The device's position and size are the file's across seeks and blocks,
// as a QBuffer given the same writes and seeks says, and the file holds
// what the QBuffer holds.
void TestFiles::devicePositions_data()
{
    // Each step: "w<size>" writes that many bytes, "s<position>" seeks,
    // "s$" seeks to the end.
    QTest::addColumn<QString>("script");
    QTest::newRow("the head written last") << "s100 w5000 s0 w100 s$";
    QTest::newRow("the head written last, past a block") << "s100 w150000 s0 w100 s$ w7";
    QTest::newRow("a patch across a block boundary") << "w70000 s65530 w12 s$ w1000";
    QTest::newRow("small writes over several blocks, then offsets written back")
        << "w207 w207 w207 w70000 w207 w140000 s10 w20 s70000 w30 s$ w207";
    QTest::newRow("whole blocks at once, after a short start") << "w10 w200000 s5 w3 s$ w131072";
}

void TestFiles::devicePositions()
{
    QFETCH(QString, script);
    const QString to = path(QStringLiteral("print.pdf"));
    QByteArray expected;
    QBuffer model(&expected);
    QVERIFY(model.open(QIODevice::WriteOnly));
    FileWriter writer(to);
    QVERIFY(writer.open().ok());
    QIODevice &device = writer.device();
    int made = 0;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step.startsWith(QLatin1Char('w'))) {
            QByteArray bytes = patterned(step.mid(1).toLongLong());
            for (char &c : bytes)
                c = char(c + (made % 2) * 32); // each write tells from the one before
            ++made;
            QCOMPARE(device.write(bytes), model.write(bytes));
        } else {
            const qint64 position = step == QLatin1String("s$") ? model.size() : step.mid(1).toLongLong();
            QCOMPARE(device.seek(position), model.seek(position));
        }
        QCOMPARE(device.pos(), model.pos());
        QCOMPARE(writer.pos(), model.pos());
        QCOMPARE(device.size(), model.size());
    }
    const auto committed = writer.commit();
    QVERIFY2(committed, qPrintable(committed.error().description));
    QCOMPARE(contentOf(to), expected);
}

#include "tst_files.moc"
