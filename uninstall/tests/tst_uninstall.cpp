#include "platform/ProgramNames.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/ScriptedUi.h"
#include "uninstall/logic/PackageRemoval.h"
#include "uninstall/logic/PortableRemoval.h"
#include "uninstall/logic/UninstallRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

using namespace kv;
using namespace kv::uninstall;
using namespace Qt::StringLiterals;

namespace {

// Stand-ins for pkexec and dpkg-query. The tools' folder is all of PATH
// while a test runs (the machine's own pkexec and apt-get must never be
// found), so the scripts set their own PATH for mv.
//
// pkexec writes its arguments, each ended by a NUL, to a file of its own
// (by its process number) in $REMOVAL_RECORDS, renamed into place once
// whole: it runs detached, so two removals may write at once and the test
// waits for the files to appear.
const char kPkexec[] = "#!/bin/sh\n"
                       "PATH=/usr/bin:/bin\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$REMOVAL_RECORDS/$$.part\"\n"
                       "mv \"$REMOVAL_RECORDS/$$.part\" \"$REMOVAL_RECORDS/$$.rec\"\n";
// apt-get is only looked for; pkexec's stand-in never runs it.
const char kAptGet[] = "#!/bin/sh\nexit 1\n";
// dpkg-query records its arguments to $DPKG_RECORD and prints $DPKG_STATUS,
// ending with $DPKG_EXIT.
const char kDpkgQuery[] = "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$DPKG_RECORD\"\n"
                          "printf '%s' \"$DPKG_STATUS\"\n"
                          "exit \"${DPKG_EXIT:-0}\"\n";

bool writeFile(const QString &path, const QByteArray &text = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

bool writeProgram(const QString &path, const QByteArray &text)
{
    if (!writeFile(path, text))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList readRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"<nothing recorded>"_s};
    QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
    args.removeLast(); // after the last NUL
    return args;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `root`, links not followed: "path" for a file,
// "path/" for a folder, "path -> target" for a link.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString rel = base.relativeFilePath(info.filePath());
        if (info.isSymLink())
            entries << rel + u" -> "_s + info.symLinkTarget();
        else if (info.isDir())
            entries << rel + u'/';
        else
            entries << rel;
    }
    entries.sort();
    return entries;
}

class FakePackages final : public PackageQuery
{
public:
    explicit FakePackages(bool answer) : m_answer(answer) {}
    bool installed(const QString &package) const override
    {
        asked << package;
        return m_answer;
    }
    mutable QStringList asked;

private:
    bool m_answer;
};

} // namespace

// The uninstaller's decisions: a package install handed to pkexec and
// apt-get (recording stand-ins on PATH), the package query, and a portable
// folder's removal on a small tree with links and files of the user's.
class TestUninstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classify_data();
    void classify();
    void packageRemoval_data();
    void packageRemoval();
    void dpkgQuery_data();
    void dpkgQuery();
    void portable_data();
    void portable();
    void folderLeftEmptyGoes();
    void nothingOfTheSuite();
    void linksPutInPlaceSinceThePlanStay();
    void portableRemovalFaultAtEveryFolderStep_data();
    void portableRemovalFaultAtEveryFolderStep();

private:
    void usePath(const QStringList &tools);
    // The portable fixture under m_root: "app" is the program folder,
    // "outside" what lies beside it.
    void makePortableTree();
    QStringList removalRecords() const;

    QByteArray m_path;
    QTemporaryDir m_dir;
    QString m_tools;   // every stand-in
    QString m_bin;     // the chosen ones: all of PATH
    QString m_records;
    QString m_root;
};

void TestUninstall::initTestCase()
{
    m_path = qgetenv("PATH");
    QVERIFY(m_dir.isValid());
    m_tools = m_dir.filePath(u"tools"_s);
    QVERIFY(writeProgram(m_tools + u"/pkexec"_s, kPkexec));
    QVERIFY(writeProgram(m_tools + u"/apt-get"_s, kAptGet));
    QVERIFY(writeProgram(m_tools + u"/dpkg-query"_s, kDpkgQuery));
}

void TestUninstall::init()
{
    // A folder of its own for each run, named without anything PATH would split on.
    static int runs = 0;
    const QString run = m_dir.filePath(u"run%1"_s.arg(++runs));
    QVERIFY(QDir().mkpath(run));
    m_bin = run + u"/bin"_s;
    m_records = run + u"/records"_s;
    m_root = run + u"/tree"_s;
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(QDir().mkpath(m_records));
    QVERIFY(QDir().mkpath(m_root));
    qputenv("REMOVAL_RECORDS", QFile::encodeName(m_records));
    usePath({});
}

void TestUninstall::cleanup()
{
    qputenv("PATH", m_path);
    qunsetenv("REMOVAL_RECORDS");
    qunsetenv("DPKG_RECORD");
    qunsetenv("DPKG_STATUS");
    qunsetenv("DPKG_EXIT");
}

void TestUninstall::usePath(const QStringList &tools)
{
    for (const QString &tool : tools)
        QVERIFY(QFile::copy(m_tools + u'/' + tool, m_bin + u'/' + tool));
    qputenv("PATH", QFile::encodeName(m_bin));
}

QStringList TestUninstall::removalRecords() const
{
    return QDir(m_records).entryList({u"*.rec"_s}, QDir::Files, QDir::Name);
}

void TestUninstall::classify_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("asked");

    QTest::newRow("under /usr, from the package") << u"/usr/lib/kestovar"_s << true << int(InstallKind::Package)
                                                  << true;
    QTest::newRow("under /usr, package not installed")
        << u"/usr/local/bin"_s << false << int(InstallKind::Foreign) << true;
    QTest::newRow("a name only starting like /usr") << u"/usrdata/kestovar"_s << true << int(InstallKind::Portable)
                                                    << false;
    QTest::newRow("leaving /usr through ..") << u"/usr/lib/../../home/u/kv"_s << true
                                             << int(InstallKind::Portable) << false;
    QTest::newRow("a folder of the user's") << u"/home/u/Kestovar"_s << true << int(InstallKind::Portable)
                                            << false;
}

void TestUninstall::classify()
{
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    QFETCH(int, expected);
    QFETCH(bool, asked);

    const FakePackages packages(installed);
    QCOMPARE(int(ClassifyInstall(folder, packages)), expected);
    QCOMPARE(packages.asked, asked ? QStringList{u"kestovar"_s} : QStringList{});
}

void TestUninstall::packageRemoval_data()
{
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("messageNames");

    const QStringList both{u"pkexec"_s, u"apt-get"_s};
    QTest::newRow("installed: the removal is started") << both << true << 1 << true << -1 << QString();
    QTest::newRow("started twice: two removals") << both << true << 2 << true << -1 << QString();
    QTest::newRow("pkexec missing") << QStringList{u"apt-get"_s} << true << 1 << false << int(ui::Icon::Critical)
                                    << u"\"pkexec\""_s;
    QTest::newRow("apt-get missing") << QStringList{u"pkexec"_s} << true << 1 << false << int(ui::Icon::Critical)
                                     << u"\"apt-get\""_s;
    QTest::newRow("under /usr, not from the package")
        << both << false << 1 << false << int(ui::Icon::Exclamation) << u"\"kestovar\""_s;
}

void TestUninstall::packageRemoval()
{
    QFETCH(QStringList, tools);
    QFETCH(bool, installed);
    QFETCH(int, runs);
    QFETCH(bool, succeeds);
    QFETCH(int, icon);
    QFETCH(QString, messageNames);

    usePath(tools);
    test::ScriptedUi ui;
    const FakePackages packages(installed);
    for (int run = 0; run < runs; ++run) {
        const int exitCode = RunUninstall({u"/usr/lib/kestovar"_s, m_dir.filePath(u"home"_s), &packages}, ui);
        QVERIFY2((exitCode == 0) == succeeds,
                 qPrintable(ui.messages.isEmpty() ? u"no message"_s : ui.messages.last().text));
    }

    if (succeeds) {
        QVERIFY(ui.messages.isEmpty());
        // Detached: each removal records itself in its own time.
        QTRY_COMPARE_WITH_TIMEOUT(removalRecords().size(), runs, 30000);
        for (const QString &record : removalRecords())
            QCOMPARE(readRecord(QDir(m_records).filePath(record)),
                     (QStringList{u"apt-get"_s, u"remove"_s, u"--yes"_s, u"kestovar"_s}));
    } else {
        QCOMPARE(ui.messages.size(), runs);
        QCOMPARE(int(ui.messages.first().icon), icon);
        QVERIFY2(ui.messages.first().text.contains(messageNames), qPrintable(ui.messages.first().text));
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(removalRecords(), QStringList());
    }
}

void TestUninstall::dpkgQuery_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("installed");

    QTest::newRow("installed") << true << u"install ok installed"_s << 0 << true;
    QTest::newRow("installed and held") << true << u"hold ok installed"_s << 0 << true;
    QTest::newRow("removed, its settings kept") << true << u"deinstall ok config-files"_s << 0 << false;
    QTest::newRow("half installed") << true << u"install ok half-configured"_s << 0 << false;
    QTest::newRow("unknown to dpkg") << true << QString() << 1 << false;
    QTest::newRow("dpkg-query missing") << false << QString() << 0 << false;
}

void TestUninstall::dpkgQuery()
{
    QFETCH(bool, present);
    QFETCH(QString, status);
    QFETCH(int, exitCode);
    QFETCH(bool, installed);

    if (present)
        usePath({u"dpkg-query"_s});
    const QString record = m_records + u"/dpkg"_s;
    qputenv("DPKG_RECORD", QFile::encodeName(record));
    qputenv("DPKG_STATUS", status.toUtf8());
    qputenv("DPKG_EXIT", QByteArray::number(exitCode));

    QCOMPARE(DpkgPackageQuery().installed(QString(programs::SuitePackage)), installed);
    if (present)
        QCOMPARE(readRecord(record), (QStringList{u"-W"_s, u"-f"_s, u"${Status}"_s, u"kestovar"_s}));
}

void TestUninstall::makePortableTree()
{
    const QString app = m_root + u"/app/"_s;
    const QString outside = m_root + u"/outside/"_s;
    // The suite's programs and libraries, but Panoscreen is a link to a file
    // outside.
    for (const QString &name : programs::suiteProgramsAndLibraries()) {
        if (name != QLatin1String(programs::ScreenSaver))
            QVERIFY(writeFile(app + name));
    }
    QVERIFY(writeFile(outside + u"Panoscreen"_s));
    QVERIFY(QFile::link(outside + u"Panoscreen"_s, app + u"Panoscreen"_s));
    // What is the user's: the database, a file of their own.
    QVERIFY(writeFile(app + u"main.mdb"_s));
    QVERIFY(writeFile(app + u"mine.txt"_s));
    // Known subfolders: "bin" with the cabinet maker only; "data" (the
    // known "Data" spelt otherwise) with a library of the suite and a picture;
    // the help folder with two pages and a page of the user's.
    QVERIFY(writeFile(app + u"bin/makecab"_s));
    QVERIFY(writeFile(app + u"data/libKVOPlay.so"_s));
    QVERIFY(writeFile(app + u"data/images/noitemimage.jpg"_s));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/14.html"_s));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/1000.html"_s));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/mynotes.html"_s));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/14.html.bak"_s));
    // "Data" itself is a link to a folder outside holding a suite's name.
    QVERIFY(writeFile(outside + u"Data/KestovarViewer"_s));
    QVERIFY(QFile::link(outside + u"Data"_s, app + u"Data"_s));
    // Files of the suite's names outside the folder.
    QVERIFY(writeFile(outside + u"KestovarBuilder"_s));
    QVERIFY(writeFile(m_root + u"/uninstall"_s));
}

void TestUninstall::portable_data()
{
    QTest::addColumn<int>("answer"); // -1: no question is asked
    QTest::addColumn<QString>("perUser");
    QTest::addColumn<QStringList>("removed");

    const QStringList everything{
        u"app/KestovarBuilder"_s,      u"app/KestovarViewer"_s,     u"app/uninstall"_s,
        u"app/setup"_s,                u"app/makecab"_s,            u"app/libKVOPlay.so"_s,
        u"app/libKVOItem.so"_s,        u"app/libKVSetupWindow.so"_s, u"app/bin/"_s,
        u"app/bin/makecab"_s,          u"app/data/libKVOPlay.so"_s,  u"app/KESTOVAR.HLP/14.html"_s,
        u"app/KESTOVAR.HLP/1000.html"_s};
    QStringList butData = everything;
    butData.removeOne(u"app/data/libKVOPlay.so"_s);

    QTest::newRow("No removes nothing") << int(ui::Answer::No) << u"home/Kestovar"_s << QStringList();
    QTest::newRow("Yes removes the suite's files only") << int(ui::Answer::Yes) << u"home/Kestovar"_s << everything;
    QTest::newRow("the per-user folder inside it stays") << int(ui::Answer::Yes) << u"app/data"_s << butData;
    QTest::newRow("inside the per-user folder, nothing goes") << -1 << QString() << QStringList();
    QTest::newRow("the per-user folder itself, nothing goes") << -1 << u"app"_s << QStringList();
}

void TestUninstall::portable()
{
    QFETCH(int, answer);
    QFETCH(QString, perUser);
    QFETCH(QStringList, removed);

    makePortableTree();
    usePath({u"pkexec"_s, u"apt-get"_s});
    const QString app = m_root + u"/app"_s;
    QStringList expected = snapshot(m_root);
    for (const QString &path : std::as_const(removed))
        QVERIFY2(expected.removeOne(path), qPrintable(path));

    test::ScriptedUi ui;
    if (answer >= 0)
        ui.answer(ui::Answer(answer), app);
    const FakePackages packages(true);
    QCOMPARE(RunUninstall({app, m_root + u'/' + perUser, &packages}, ui), 0);

    QCOMPARE(snapshot(m_root), expected);
    QVERIFY(packages.asked.isEmpty());
    QCOMPARE(removalRecords(), QStringList());
    QVERIFY(!ui.unanswered());
    if (answer < 0) {
        QVERIFY(ui.questions.isEmpty());
        return;
    }
    QCOMPARE(ui.questions.size(), 1);
    // The question lists each file it removes (help pages are counted) and
    // no file that stays.
    const QString question = ui.questions.first();
    const qsizetype from = question.indexOf(u":\n"_s) + 2;
    const QStringList named = question.mid(from, question.indexOf(u"\n\n"_s, from) - from).split(u'\n');
    for (const QString &path : std::as_const(removed)) {
        if (!path.endsWith(u'/') && !path.endsWith(u".html"_s))
            QVERIFY2(named.contains(path.mid(4)), qPrintable(path));
    }
    if (answer != int(ui::Answer::Yes))
        return;
    // A link is named by where it stands.
    for (const QString &path : snapshot(m_root)) {
        if (path.startsWith(u"app/"_s))
            QVERIFY2(!named.contains(path.section(u" -> "_s, 0, 0).mid(4)), qPrintable(path));
    }
}

void TestUninstall::folderLeftEmptyGoes()
{
    const QString app = m_root + u"/app/"_s;
    for (const QString &name : programs::suiteProgramsAndLibraries())
        QVERIFY(writeFile(app + name));
    QVERIFY(writeFile(app + u"bin/makecab"_s));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/14.html"_s));

    test::ScriptedUi ui;
    ui.answer(ui::Answer::Yes, app.chopped(1));
    const FakePackages packages(false);
    QCOMPARE(RunUninstall({app, m_dir.filePath(u"home"_s), &packages}, ui), 0);
    QCOMPARE(snapshot(m_root), QStringList());
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.last().icon, ui::Icon::Information);
}

void TestUninstall::nothingOfTheSuite()
{
    const QString app = m_root + u"/app/"_s;
    QVERIFY(writeFile(app + u"main.mdb"_s));
    QVERIFY(writeFile(app + u"bin/other"_s));
    const QStringList before = snapshot(m_root);

    test::ScriptedUi ui;
    const FakePackages packages(false);
    QCOMPARE(RunUninstall({app, m_dir.filePath(u"home"_s), &packages}, ui), 0);
    QCOMPARE(snapshot(m_root), before);
    QVERIFY(ui.questions.isEmpty());
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages.first().text.contains(app.chopped(1)));
}

void TestUninstall::linksPutInPlaceSinceThePlanStay()
{
    const QString app = m_root + u"/app/"_s;
    const QString outside = m_root + u"/outside/"_s;
    QVERIFY(writeFile(app + u"KestovarViewer"_s));
    QVERIFY(writeFile(app + u"KestovarBuilder"_s));
    QVERIFY(writeFile(app + u"bin/makecab"_s));
    QVERIFY(writeFile(outside + u"KestovarViewer"_s));
    QVERIFY(writeFile(outside + u"bin/makecab"_s));

    const PortableRemoval plan = PlanPortableRemoval(app, m_dir.filePath(u"home"_s));
    QCOMPARE(plan.relativePaths(), (QStringList{u"KestovarBuilder"_s, u"KestovarViewer"_s, u"bin/makecab"_s}));

    // Between the question and the removal, a file and a folder become links out.
    QVERIFY(QFile::remove(app + u"KestovarViewer"_s));
    QVERIFY(QFile::link(outside + u"KestovarViewer"_s, app + u"KestovarViewer"_s));
    QVERIFY(QDir(app + u"bin"_s).removeRecursively());
    QVERIFY(QFile::link(outside + u"bin"_s, app + u"bin"_s));
    QStringList expected = snapshot(m_root);
    QVERIFY(expected.removeOne(u"app/KestovarBuilder"_s));

    QVERIFY(ApplyPortableRemoval(plan));
    QCOMPARE(snapshot(m_root), expected);
}

void TestUninstall::portableRemovalFaultAtEveryFolderStep_data()
{
    // No call of a removal (opening a folder, removing a file or an empty
    // folder) can answer ENOSPC.
    QTest::addColumn<int>("fault"); // the errno injected at the step; 0: the program is killed there
    QTest::newRow("EACCES at every folder step") << EACCES;
    QTest::newRow("killed at every folder step") << 0;
}

// A portable removal with a fault (or the program killed) at each folder
// call in turn: nothing off the plan is removed (the user's files stay),
// a removal that did not finish says so and leaves the uninstaller in the
// folder while anything else of the plan is left, and a second run (that
// uninstaller's) finishes it.
void TestUninstall::portableRemovalFaultAtEveryFolderStep()
{
    QFETCH(int, fault);
    const QString app = m_root + u"/app/"_s;
    QVERIFY(writeFile(app + u"KestovarBuilder"_s));
    QVERIFY(writeFile(app + u"KestovarViewer"_s));
    QVERIFY(writeFile(app + u"uninstall"_s));
    QVERIFY(writeFile(app + u"main.mdb"_s, "the user's catalogue"));
    QVERIFY(writeFile(app + u"mine.txt"_s, "the user's"));
    QVERIFY(writeFile(app + u"bin/makecab"_s));
    QVERIFY(writeFile(app + u"Data/libKVOPlay.so"_s));
    QVERIFY(writeFile(app + u"Data/mine.jpg"_s, "the user's picture"));
    QVERIFY(writeFile(app + u"KESTOVAR.HLP/14.html"_s));
    const QString pristine = m_dir.filePath(u"pristine"_s);
    QVERIFY(QDir(pristine).removeRecursively() && QDir().mkpath(pristine));
    QVERIFY(QProcess::execute(u"/bin/cp"_s, {u"-a"_s, app, pristine + u"/app"_s}) == 0);
    const auto restore = [&] {
        return QDir(app).removeRecursively()
               && QProcess::execute(u"/bin/cp"_s, {u"-a"_s, pristine + u"/app"_s, app.chopped(1)}) == 0;
    };
    const QString home = m_dir.filePath(u"home"_s);
    const PortableRemoval plan = PlanPortableRemoval(app, home);
    QCOMPARE(plan.relativePaths(), (QStringList{u"KestovarBuilder"_s, u"KestovarViewer"_s, u"uninstall"_s,
                                                u"bin/makecab"_s, u"Data/libKVOPlay.so"_s, u"KESTOVAR.HLP/14.html"_s}));
    // What stays: all but the planned files and "bin" and the help folder, emptied.
    const QStringList goes = plan.relativePaths() + QStringList{u"bin/"_s, u"KESTOVAR.HLP/"_s};
    QStringList kept = snapshot(m_root);
    for (const QString &gone : goes)
        QVERIFY(kept.removeOne(u"app/"_s + gone));
    // What of the removal is left to do besides the uninstaller itself.
    const auto workLeft = [&] {
        QStringList left;
        for (const QString &gone : goes)
            if (gone != u"uninstall"_s && snapshot(m_root).contains(u"app/"_s + gone))
                left << gone;
        return left;
    };
    const auto userFilesKept = [&] {
        const QStringList now = snapshot(m_root);
        for (const QString &entry : kept)
            if (!now.contains(entry))
                return false;
        return readFile(app + u"main.mdb"_s) == "the user's catalogue" && readFile(app + u"mine.txt"_s) == "the user's"
               && readFile(app + u"Data/mine.jpg"_s) == "the user's picture";
    };

    // The removal, in a child process that obeys folder modes: whether it
    // finished, else what it said.
    kv::test::EveryFolderCall everyCall(
        [&] {
            const auto removed = ApplyPortableRemoval(plan);
            return QStringList{removed ? u"finished"_s : removed.error().description};
        },
        kv::test::EveryFolderCall::Where::InChildObeyingModes);
    QVERIFY(everyCall.count());
    QCOMPARE(everyCall.said().value(0), u"finished"_s);
    QCOMPARE(snapshot(m_root), kept);
    QVERIFY(restore());
    QVERIFY(everyCall.calls().size() >= 7);

    everyCall.run(fault, [&](const kv::test::FolderCallOutcome &outcome) {
        const QString &where = outcome.where;
        const bool killed = outcome.killed();
        const QString said = outcome.said.value(0);
        QVERIFY2(userFilesKept(), qPrintable(where + u": "_s + snapshot(m_root).join(u' ')));
        // Finished is said only of a removal that is complete.
        if (!killed && said == u"finished"_s)
            QVERIFY2(snapshot(m_root) == kept, qPrintable(where + u": said finished, left "_s + snapshot(m_root).join(u' ')));
        if (!killed && said != u"finished"_s)
            QVERIFY2(said.contains(u"could not be removed"_s), qPrintable(where + u": "_s + said));
        // The uninstaller that could finish the job is there while there is one.
        if (const QStringList left = workLeft(); !left.isEmpty())
            QVERIFY2(QFileInfo(app + u"uninstall"_s).isFile(),
                     qPrintable(where + u": left without the uninstaller: "_s + left.join(u' ')));

        // The next run, planned anew, finishes the removal.
        const auto again = ApplyPortableRemoval(PlanPortableRemoval(app, home));
        QVERIFY2(again, qPrintable(where + u": "_s + again.error().description));
        QVERIFY2(snapshot(m_root) == kept, qPrintable(where + u", after the next run: "_s + snapshot(m_root).join(u' ')));
        QVERIFY(restore());
    });
}

QTEST_GUILESS_MAIN(TestUninstall)
#include "tst_uninstall.moc"
