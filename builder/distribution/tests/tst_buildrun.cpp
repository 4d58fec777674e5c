// The whole build after its questions, on a builder database with two
// catalogues and a picture, with our own cabinet maker and setup program:
// one build per target, a diskette set that spans several cabinets and
// installs whole, and the failures that stop a build.

#include "builder/distribution/BuildRun.h"
#include "platform/testsupport/Results.h"
#include "builder/distribution/CabinetDirectives.h"
#include "builder/distribution/BuildSaverSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/PrivateFolder.h"
#include "platform/cabinet/CabinetReader.h"
#include "platform/testsupport/EveryFolderCall.h"
#include "platform/testsupport/FolderFaults.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;
using namespace kv::build;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Runs a program of ours or a tool; its exit code, with its output in *output.
int runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
            const QString &folder = {})
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.start(program, arguments);
    if (!tool.waitForFinished(120000))
        return -1;
    if (output)
        *output = tool.readAll();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// Installs the set whose setup program is `setupProgram` with it, as a
// customer would, without a window: its exit code, with what it said.
int installWithSetup(const QString &setupProgram, const QString &target, const QString &home, QByteArray *said)
{
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(setupProgram, {QStringLiteral("--quiet"), QStringLiteral("--target"), target});
    if (!setup.waitForFinished(120000)) {
        *said = setup.errorString().toUtf8();
        return -1;
    }
    *said = setup.readAll();
    return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
}

// Starts the viewer in `folder` as its smoke run does (offscreen, closing
// its main window once drawn), in a private home: its exit code, with what
// it said.
int runViewer(const QString &folder, QByteArray *said)
{
    QTemporaryDir home;
    QProcess viewer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QLatin1String(name), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTOVAR_SMOKE_QUIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    viewer.setProcessEnvironment(environment);
    viewer.setProcessChannelMode(QProcess::MergedChannels);
    viewer.setWorkingDirectory(home.path());
    viewer.start(QDir(folder).filePath(QStringLiteral("KestovarViewer")), {});
    if (!viewer.waitForFinished(120000)) {
        *said = viewer.errorString().toUtf8();
        return -1;
    }
    *said = viewer.readAll();
    return viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1;
}

// The request of the tests' builds, with ownership texts.
BuildRequest buildRequest(BuildTarget target, const QString &folder, const QString &bin, const QString &database,
                          int catalog)
{
    BuildRequest r;
    r.target = target;
    r.catalogCode = catalog;
    r.buildFolder = folder;
    r.binFolder = bin;
    r.builderDatabase = database;
    OwnershipTexts owner;
    owner.setupCompany = QStringLiteral("Acme");
    owner.installFolder = QStringLiteral("Acme Catalogue");
    r.owner = owner;
    return r;
}

// This test program started with these first arguments runs one build, for
// a test to kill outright: target, build folder, builder's folder, builder's
// database, catalogue code, data folder.
const char kBuildToKill[] = "--build-to-kill";
// The same with three more: the way the folder seam answers, the folder
// call at which it ends the build outright, and the build folder as seen.

// Every entry below `folder` with its contents (a folder's as empty), to
// tell that a set is the same as it was.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray() : read(path));
    }
    return tree;
}

// Whether the process `pid`, a child of this one, has ended; it is then
// reaped.
bool reaped(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Every entry of `folder`, hidden ones too, by name.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// What a build for My Computer puts in its folder.
QStringList myComputerSet()
{
    return {QStringLiteral("KestovarViewer"), QStringLiteral("libKVOItem.so"), QStringLiteral("libKVOPlay.so"),
            QStringLiteral("main.mdb")};
}

// The first cabinet of the set built into `folder`, where setup opens it.
QString firstCabinet(BuildTarget target, const QString &folder)
{
    return target == BuildTarget::CdRom ? folder + QStringLiteral("/setup/KestovarViewer1.CAB")
                                        : folder + QStringLiteral("/Disk1/KestovarViewer1.cab");
}

// Puts `script` in the builder folder `bin` as its cabinet maker.
void putCabinetMaker(const QString &bin, const QByteArray &script)
{
    const QString maker = bin + QStringLiteral("/makecab");
    QFile::remove(maker);
    write(maker, script);
    QVERIFY(QFile::setPermissions(maker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Replaces the builder folder's cabinet maker with one that writes its
// process number to `started` (whole, before the file has its name) and
// then waits a minute.
void standInWritingItsNumber(const QString &bin, const QString &started)
{
    putCabinetMaker(bin, "#!/bin/sh\necho $$ > '" + QFile::encodeName(started) + ".part' && mv '"
                             + QFile::encodeName(started) + ".part' '" + QFile::encodeName(started)
                             + "'\nexec sleep 60\n");
}

// The ways of the table everyFolderStep, as the folder seam answers for
// each: "exchange" (one file system with rename flags), "no rename flags"
// (EINVAL for an exchange or a rename with flags), "mount root" (the build
// folder the root of a mount of its own), "first build" (no folder yet).
int wayAnswer(const QString &way, const QString &folder, const platform::foldercalls::Attempt &step)
{
    using namespace platform::foldercalls;
    if (way == QLatin1String("no rename flags")
        && (step.call == Call::Exchange || (step.call == Call::Rename && step.flags != 0)))
        return EINVAL;
    if (way != QLatin1String("mount root"))
        return 0;
    const auto mountOf = [&folder](const QString &path) {
        return path == folder || path.startsWith(folder + QLatin1Char('/')) ? folder : QString();
    };
    const QString from = mountOf(step.path), to = mountOf(step.to);
    switch (step.call) {
    case Call::SameMount:
        return from != to ? EXDEV : 0;
    case Call::Rename:
    case Call::Exchange:
    case Call::Link:
        if (step.path == folder || step.to == folder)
            return EBUSY;
        return from != to ? EXDEV : 0;
    default:
        return 0;
    }
}

// Copies the folder `from` to `to`, modes and links as they are.
bool copyTree(const QString &from, const QString &to)
{
    return runTool(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}) == 0;
}

class RecordingProgress final : public StepProgress
{
public:
    void setLabel(const QString &label) override { labels << label; }
    bool isCancelled() const override { return cancel; }
    QStringList labels;
    bool cancel = false;
};

// Asks the build to stop once a file is there.
class StopOnceFileIsThere final : public StepProgress
{
public:
    explicit StopOnceFileIsThere(QString file) : m_file(std::move(file)) {}
    bool isCancelled() const override { return QFileInfo::exists(m_file); }

private:
    QString m_file;
};

// Makes a folder of the user's, empty or with a file in it, where the build's folder
// goes, the first time the build asks whether to stop: after the build has
// found no folder there and begun its own.
class UserMakesTheFolderMeanwhile final : public StepProgress
{
public:
    UserMakesTheFolderMeanwhile(QString folder, bool withFile) : m_folder(std::move(folder)), m_withFile(withFile) {}
    bool isCancelled() const override
    {
        if (!made) {
            made = QDir().mkpath(m_folder);
            QFile mine(QDir(m_folder).filePath(QStringLiteral("mine.txt")));
            if (m_withFile)
                made = made && mine.open(QIODevice::WriteOnly) && mine.write("the user's") == 10;
        }
        return false;
    }
    mutable bool made = false;

private:
    QString m_folder;
    bool m_withFile;
};

// Asks the build to stop once its working folder holds a file of `name`
// (a step has begun), and counts the times it answered "stop": a build that
// hears the stop at its next cancel point is asked once.
class StopOnceWorkFileIsThere final : public StepProgress
{
public:
    StopOnceWorkFileIsThere(QString temp, QString name) : m_temp(std::move(temp)), m_name(std::move(name)) {}
    bool isCancelled() const override
    {
        const QDir temp(m_temp);
        for (const QString &work : temp.entryList({QStringLiteral("build-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (QFileInfo::exists(QDir(temp.filePath(work)).filePath(m_name))) {
                ++stops;
                return true;
            }
        }
        return false;
    }
    mutable int stops = 0;

private:
    QString m_temp;
    QString m_name;
};

} // namespace

class TestBuildRun : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        AppPaths::setDataFolder(m_dir->filePath(QStringLiteral("data")));
        QDir().mkpath(AppPaths::dataFolder());
        m_builderDb = test::makeTemplate(m_dir->path());
        auto db = test::openKeyed(m_builderDb);
        QVERIFY(db);
        m_catalog = test::addCatalog(*db, QStringLiteral("Toys"));
        const int category = test::addCategory(*db, m_catalog, QStringLiteral("Trains"));
        const int item = test::addItem(*db, category, QStringLiteral("Engine"), 12.5);
        const int otherCatalog = test::addCatalog(*db, QStringLiteral("Tools"));
        test::addItem(*db, test::addCategory(*db, otherCatalog, QStringLiteral("Saws")), QStringLiteral("Saw"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString picturePath = m_dir->filePath(QStringLiteral("engine.png"));
        QVERIFY(picture.save(picturePath));
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ? WHERE Code = ?"),
                            {picturePath, item}));
        db.reset();
        m_before = read(m_builderDb);

        // The builder's folder: our own cabinet maker as the build makes it,
        // the setup list templates as it ships them, and the programs a set
        // holds (setup, its window library, the viewer, its control
        // libraries, the screen saver): the real ones where the row needs
        // them, else small stand-ins of the same names.
        const QString built = qEnvironmentVariable("KV_BIN_DIR");
        m_bin = m_dir->filePath(QStringLiteral("bin"));
        QDir().mkpath(m_bin);
        const auto copyBuilt = [&](const char *name) {
            QVERIFY2(QFile::copy(built + QLatin1Char('/') + QLatin1StringView(name),
                                 m_bin + QLatin1Char('/') + QLatin1StringView(name)),
                     name);
        };
        for (const char *name : {"makecab", "Setup.Lst", "autorun.lst"})
            copyBuilt(name);
        const bool real = needsRealPrograms();
        for (const char *name :
             {"setup", "libKVSetupWindow.so", "KestovarViewer", "Panoscreen", "libKVOPlay.so", "libKVOItem.so"}) {
            if (real) {
                copyBuilt(name);
                continue;
            }
            const QString standIn = m_bin + QLatin1Char('/') + QLatin1StringView(name);
            write(standIn, standInFor(name));
            QVERIFY(QFile::setPermissions(standIn, QFile::permissions(built + QLatin1Char('/') + QLatin1StringView(name))));
        }
        write(m_bin + QStringLiteral("/RevOriro.ini"),
              "[Settings]\r\nDatabase=C:\\Program Files\\RovezorIdoraz\\main.mdb\r\n");
        m_templateSettings = read(m_bin + QStringLiteral("/RevOriro.ini"));
    }

    void cleanup()
    {
        // Whatever happened, the builder's database is as it was, and the
        // saver's settings template was never written.
        QCOMPARE(read(m_builderDb), m_before);
        QCOMPARE(read(m_bin + QStringLiteral("/RevOriro.ini")), m_templateSettings);
        // Names that are no UTF-8 are past a decoded listing's removal.
        const auto each = [](const char *entry, const struct stat *, int, struct FTW *) { return ::remove(entry); };
        QCOMPARE(::nftw(QFile::encodeName(m_dir->path()).constData(), each, 16, FTW_DEPTH | FTW_PHYS), 0);
        m_dir.reset();
    }

    void myComputer()
    {
        const QString folder = buildFolder(BuildTarget::MyComputer);
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        const auto built = RunBuild(request(BuildTarget::MyComputer, folder), progress);
        QVERIFY2(built, qPrintable(built.error().description));
        QCOMPARE(filesIn(folder), myComputerSet());
        QVERIFY(progress.labels.contains(QStringLiteral("Compacting Item Images")));
        QVERIFY(!progress.labels.contains(cabinetPhaseLabel()));
        // The copy holds the one catalogue, with the key.
        auto copy = test::openKeyed(folder + QStringLiteral("/main.mdb"));
        QVERIFY(copy);
        auto names = copy->openRecordset(QStringLiteral("SELECT catalogname FROM CatalogMaster"));
        QVERIFY(names);
        QCOMPARE(names->recordCount(), 1);
        QCOMPARE(names->value(QStringLiteral("catalogname")).toString(), QStringLiteral("Toys"));
        // Nothing of the build's working files is left behind.
        QCOMPARE(QDir(kv::test::need(AppPaths::tempFolder())).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

        // The built folder runs: its viewer opens the main.mdb beside it and
        // lists the built catalogue.
        QByteArray said;
        QCOMPARE(runViewer(folder, &said), 0);
        QVERIFY2(said.contains("Smoke run: catalogues shown: Toys\n"), said.constData());
        QVERIFY2(said.contains("main window shown"), said.constData());
    }

    // The names that reach the setup lists: a set is built only when its
    // own setup installs it, and a name that would damage its list stops
    // the build before anything is made, whoever read the texts.
    void cdRom_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("refused"); // empty: built and installed
        QTest::newRow("ownership texts") << QString() << QString();
        QTest::newRow("a group of blanks") << QStringLiteral("   ") << QString();
        QTest::newRow("a group with a line break") << QStringLiteral("Acme\r\nCabs=9") << QStringLiteral("line break");
        QTest::newRow("a group closing its section") << QStringLiteral("Acme]") << QStringLiteral("bracket");
    }

    void cdRom()
    {
        QFETCH(QString, group);
        QFETCH(QString, refused);
        const QString folder = buildFolder(BuildTarget::CdRom);
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        BuildRequest cd = request(BuildTarget::CdRom, folder);
        if (!group.isNull())
            cd.owner->pgName = group;
        const auto built = RunBuild(cd, progress);
        if (!refused.isEmpty()) {
            QVERIFY(!built);
            QVERIFY2(built.error().description.contains(refused), qPrintable(built.error().description));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QVERIFY2(built, qPrintable(built.error().description));
        QVERIFY(progress.labels.contains(cabinetPhaseLabel()));
        QCOMPARE(filesIn(folder),
                 QStringList({QStringLiteral("KestovarViewer"), QStringLiteral("autorun.inf"), QStringLiteral("libKVOItem.so"),
                              QStringLiteral("libKVOPlay.so"), QStringLiteral("main.mdb")}));
        for (const char *set : {"/setup", "/autorun"}) {
            const QString setFolder = folder + QLatin1StringView(set);
            QCOMPARE(filesIn(setFolder), QStringList({QStringLiteral("KestovarViewer1.CAB"),
                                                      QStringLiteral("libKVSetupWindow.so"), QStringLiteral("setup"),
                                                      QStringLiteral("setup.lst")}));
            QByteArray said;
            QCOMPARE(runTool(QStringLiteral("cabextract"), {QStringLiteral("-t"), setFolder + QStringLiteral("/KestovarViewer1.CAB")},
                             &said),
                     0);
            QVERIFY2(said.contains("All done, no errors."), said.constData());
            // The packed settings name the install folder of the ownership texts.
        }
        QByteArray listing;
        QCOMPARE(runTool(QStringLiteral("cabextract"), {QStringLiteral("-p"), QStringLiteral("-F"),
                                                        QStringLiteral("RevOriro.ini"),
                                                        folder + QStringLiteral("/setup/KestovarViewer1.CAB")},
                         &listing),
                 0);
        QVERIFY2(listing.contains("C:\\Program Files\\Acme Catalogue\\main.mdb"), listing.constData());

        // Both sets install with the setup program beside them.
        for (const char *set : {"/setup", "/autorun"}) {
            const QString target = m_dir->filePath(QStringLiteral("installed") + QLatin1StringView(set));
            QByteArray said;
            QVERIFY2(installWithSetup(folder + QLatin1StringView(set) + QStringLiteral("/setup"), target,
                                      m_dir->filePath(QStringLiteral("xdg")), &said)
                         == 0,
                     said.constData());
            QCOMPARE(read(target + QStringLiteral("/KestovarViewer")), read(m_bin + QStringLiteral("/KestovarViewer")));
            QVERIFY(read(target + QStringLiteral("/RevOriro.ini")).contains("C:\\Program Files\\Acme Catalogue\\main.mdb"));
            // The programs installed are the ones the build made.
            const QString built = qEnvironmentVariable("KV_BIN_DIR");
            for (const char *program : {"/KestovarViewer", "/Panoscreen"}) {
                const QString installed = target + QLatin1StringView(program);
                QCOMPARE(read(installed), read(built + QLatin1StringView(program)));
                QVERIFY2(QFileInfo(installed).isExecutable(), program);
            }
        }
    }

    // A viewer larger than a diskette spans cabinets, each within the disk
    // size; cabextract takes the set out of the first disk byte for byte and
    // our setup program installs it whole.
    // Without a company row the list keeps its own names, but still carries
    // the database line, so the set installs its database.
    void disketteSetSpansAndInstalls_data()
    {
        QTest::addColumn<bool>("withOwner");
        QTest::addColumn<bool>("otherBuildsDisk2"); // Disk2 taken from another build of the same catalogue
        QTest::newRow("ownership texts") << true << false;
        QTest::newRow("no company row") << false << false;
        QTest::newRow("the second disk of another build") << true << true;
    }

    void disketteSetSpansAndInstalls()
    {
        QFETCH(bool, withOwner);
        QFETCH(bool, otherBuildsDisk2);
        // The item card library alone is larger than a diskette, so the set
        // surely spans.
        QVERIFY(QFileInfo(m_bin + QStringLiteral("/libKVOItem.so")).size() > 1457664);
        const QString folder = buildFolder(BuildTarget::Diskette);
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        BuildRequest diskettes = request(BuildTarget::Diskette, folder);
        if (!withOwner)
            diskettes.owner.reset();
        const auto built = RunBuild(diskettes, progress);
        QVERIFY2(built, qPrintable(built.error().description));
        QVERIFY(built->cabinets >= 3);
        QCOMPARE(filesIn(folder), QStringList());
        QCOMPARE(filesIn(folder + QStringLiteral("/Disk1")),
                 QStringList({QStringLiteral("KestovarViewer1.cab"), QStringLiteral("libKVSetupWindow.so"),
                              QStringLiteral("setup"), QStringLiteral("setup.lst")}));
        for (int n = 1; n <= built->cabinets; ++n) {
            const QString cabinet = QStringLiteral("%1/Disk%2/KestovarViewer%2.cab").arg(folder).arg(n);
            QVERIFY2(QFileInfo(cabinet).size() <= kDisketteBytes, qPrintable(cabinet));
        }
        const QString list = QString::fromUtf8(read(folder + QStringLiteral("/Disk1/setup.lst")));
        QVERIFY(list.contains(QStringLiteral("Cabs=%1\r\n").arg(built->cabinets)));
        QVERIFY(list.contains(QStringLiteral("File31=@main.mdb,$(AppPath),,,")));
        QCOMPARE(list.contains(QStringLiteral("SetupTitle=Acme\r\n")), withOwner);

        // The set, followed across the disk folders by setup.
        const QString target = m_dir->filePath(QStringLiteral("installed"));
        QByteArray said;
        if (otherBuildsDisk2) {
            // Each build's set has its own number: a disk of another build
            // is refused before anything is installed.
            const QString other = m_dir->filePath(QStringLiteral("other"));
            QVERIFY(QDir().mkpath(other));
            const auto again = RunBuild(request(BuildTarget::Diskette, other), progress);
            QVERIFY2(again, qPrintable(again.error().description));
            const QString disk2 = QStringLiteral("/Disk2/KestovarViewer2.cab");
            QVERIFY(QFile::remove(folder + disk2) && QFile::copy(other + disk2, folder + disk2));
            QCOMPARE(installWithSetup(folder + QStringLiteral("/Disk1/setup"), target, m_dir->filePath(QStringLiteral("xdg")),
                                      &said),
                     1);
            QVERIFY2(said.contains("another set"), said.constData());
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        QVERIFY2(installWithSetup(folder + QStringLiteral("/Disk1/setup"), target, m_dir->filePath(QStringLiteral("xdg")),
                                  &said)
                     == 0,
                 said.constData());
        QCOMPARE(read(target + QStringLiteral("/KestovarViewer")), read(m_bin + QStringLiteral("/KestovarViewer")));
        QCOMPARE(read(target + QStringLiteral("/libKVOItem.so")), read(m_bin + QStringLiteral("/libKVOItem.so")));
        QCOMPARE(read(target + QStringLiteral("/Panoscreen")), read(m_bin + QStringLiteral("/Panoscreen")));
        auto installedDb = test::openKeyed(target + QStringLiteral("/main.mdb"));
        QVERIFY(installedDb);
    }

    // A cabinet maker that fails: its exit code and words come back, and no
    // layout runs on what it left.
    void failingCabinetMaker()
    {
        putCabinetMaker(m_bin, "#!/bin/sh\necho 'makecab: disk full' >&2\nexit 3\n");
        const QString folder = buildFolder(BuildTarget::CdRom);
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        const auto built = RunBuild(request(BuildTarget::CdRom, folder), progress);
        QVERIFY(!built);
        QCOMPARE(built.error().number, kErrCabinetMaker);
        QVERIFY2(built.error().description.contains(QStringLiteral("exit code 3")), qPrintable(built.error().description));
        QVERIFY(built.error().description.contains(QStringLiteral("disk full")));
        QCOMPARE(filesIn(folder), QStringList());
    }

    // The CD-ROM's cabinet maker runs while the working database is made:
    // a build stopped once it has started stops it too, and the build folder
    // keeps the set an earlier build left there.
    void stoppedBuildStopsTheCabinetMakerAndKeepsTheLastSet()
    {
        const QString started = m_dir->filePath(QStringLiteral("makecab.pid"));
        // The number is written whole before its file has its name: the build
        // is stopped as soon as the file is there.
        standInWritingItsNumber(m_bin, started);
        const QString folder = buildFolder(BuildTarget::CdRom);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/setup")));
        write(folder + QStringLiteral("/setup/KestovarViewer1.CAB"), "the last set");
        write(folder + QStringLiteral("/autorun.inf"), "[autorun]");
        StopOnceFileIsThere progress(started);
        const auto built = RunBuild(request(BuildTarget::CdRom, folder), progress);
        QVERIFY(!built);
        QCOMPARE(read(folder + QStringLiteral("/setup/KestovarViewer1.CAB")), QByteArray("the last set"));
        QCOMPARE(filesIn(folder + QStringLiteral("/setup")), QStringList({QStringLiteral("KestovarViewer1.CAB")}));
        QCOMPARE(filesIn(folder), QStringList({QStringLiteral("autorun.inf")}));
        // The cabinet maker had started, and is gone.
        const QByteArray pid = read(started).trimmed();
        QVERIFY(!pid.isEmpty());
        errno = 0;
        QCOMPARE(::kill(pid_t(pid.toInt()), 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    // A program the target needs and the builder's folder lacks is named
    // before the working database is made, not packed as nothing.
    void missingProgramIsReported_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("program");
        QTest::newRow("diskettes without the screen saver") << int(BuildTarget::Diskette) << "Panoscreen";
        QTest::newRow("CD-ROM without the viewer") << int(BuildTarget::CdRom) << "KestovarViewer";
        QTest::newRow("My Computer without the viewer") << int(BuildTarget::MyComputer) << "KestovarViewer";
        QTest::newRow("My Computer without the item card library") << int(BuildTarget::MyComputer) << "libKVOItem.so";
    }

    void missingProgramIsReported()
    {
        QFETCH(int, target);
        QFETCH(QString, program);
        QVERIFY(QFile::remove(m_bin + QLatin1Char('/') + program));
        const QString folder = buildFolder(BuildTarget(target));
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        const auto built = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY(!built);
        QVERIFY2(built.error().description.contains(program), qPrintable(built.error().description));
        QVERIFY(progress.labels.isEmpty()); // stopped before the working database
        QCOMPARE(filesIn(folder), QStringList());
    }

    // The builder's folder holds no settings file for the screen saver: the
    // set carries the builder's own, and the saver installed from it reads
    // the database installed beside it.
    void saverSettingsWithoutATemplateOnDisk_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("setupFolder"); // where the set's setup program is
        QTest::addColumn<bool>("installsDatabase");
        QTest::newRow("CD-ROM") << int(BuildTarget::CdRom) << "setup" << false;
        QTest::newRow("diskettes") << int(BuildTarget::Diskette) << "Disk1" << true;
    }

    void saverSettingsWithoutATemplateOnDisk()
    {
        QFETCH(int, target);
        QFETCH(QString, setupFolder);
        QFETCH(bool, installsDatabase);
        const QString name = QString::fromLatin1(saver::kSaverSettingsFileName);
        QVERIFY(QFile::remove(QDir(m_bin).filePath(name)));
        m_templateSettings.clear(); // and none is written there
        for (const QString &folder : {m_bin, qEnvironmentVariable("KV_BIN_DIR"), AppPaths::programFolder()})
            QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(name)), qPrintable(folder));
        QVERIFY(missingPackedFiles(m_bin).isEmpty());

        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        const auto built = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY2(built, qPrintable(built.error().description));

        const QString installed = m_dir->filePath(QStringLiteral("installed"));
        QByteArray said;
        QVERIFY2(installWithSetup(QDir(folder).filePath(setupFolder + QStringLiteral("/setup")), installed,
                                  m_dir->filePath(QStringLiteral("xdg")), &said)
                     == 0,
                 said.constData());
        const QString settingsPath = QDir(installed).filePath(name);
        const auto settings = saver::ReadSaverSettings(settingsPath);
        QVERIFY2(settings, qPrintable(settings.error().description));
        // The built-in template's settings, its database path among them.
        QFile builtInFile(QString::fromLatin1(saver::kBuiltInSaverSettings));
        QVERIFY(builtInFile.open(QIODevice::ReadOnly));
        const auto builtIn = saver::ParseSaverSettings(QString::fromUtf8(builtInFile.readAll()));
        QVERIFY2(builtIn, qPrintable(builtIn.error().description));
        QCOMPARE(settings.value(), builtIn.value());
        const QString database = saver::SaverDatabaseFile(settingsPath, settings.value());
        QCOMPARE(database, QDir(installed).filePath(QStringLiteral("main.mdb")));
        QCOMPARE(QFileInfo(database).isFile(), installsDatabase);
        if (installsDatabase) {
            auto db = test::openKeyed(database);
            QVERIFY(db);
            auto names = db->openRecordset(QStringLiteral("SELECT catalogname FROM CatalogMaster"));
            QVERIFY(names);
            QCOMPARE(names->value(QStringLiteral("catalogname")).toString(), QStringLiteral("Toys"));
        }
    }

    // A build its checks refuse makes no folder, so the next build is not
    // asked about one; a build that passes them makes it.
    void failedChecksLeaveNoFolder_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("missing"); // a program taken from the builder's folder
        QTest::addColumn<QString>("group");   // the program group's name
        QTest::addColumn<QString>("refused"); // what the error names
        QTest::newRow("My Computer without the viewer")
            << int(BuildTarget::MyComputer) << "KestovarViewer" << QString() << "KestovarViewer";
        QTest::newRow("CD-ROM without the screen saver")
            << int(BuildTarget::CdRom) << "Panoscreen" << QString() << "Panoscreen";
        QTest::newRow("diskettes with a group closing its section")
            << int(BuildTarget::Diskette) << QString() << "Acme]" << "bracket";
    }

    void failedChecksLeaveNoFolder()
    {
        QFETCH(int, target);
        QFETCH(QString, missing);
        QFETCH(QString, group);
        QFETCH(QString, refused);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        BuildRequest build = request(BuildTarget(target), folder);
        if (!group.isEmpty())
            build.owner->pgName = group;
        const QString program = m_bin + QLatin1Char('/') + missing;
        const QByteArray programBytes = read(program);
        if (!missing.isEmpty())
            QVERIFY(QFile::remove(program));
        QVERIFY(!CheckBuild(build));
        RecordingProgress progress;
        const auto refusedBuild = RunBuild(build, progress);
        QVERIFY(!refusedBuild);
        QVERIFY2(refusedBuild.error().description.contains(refused), qPrintable(refusedBuild.error().description));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(out));

        if (!missing.isEmpty()) {
            write(program, programBytes);
            QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        build.owner = request(BuildTarget(target), folder).owner;
        QVERIFY(CheckBuild(build));
        const auto made = RunBuild(build, progress);
        QVERIFY2(made, qPrintable(made.error().description));
        QVERIFY(QFileInfo(folder).isDir());
    }

    // A first build (its folder, and the folder above it, not there) asked
    // to stop while a long step runs hears it at that step's next cancel
    // point and leaves nothing: no build folder, empty or not, no hidden
    // one beside it, no folder above it, no working folder.
    void stoppedFirstBuildLeavesNothing_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("workFile"); // the stop comes once the working folder holds it
        QTest::addColumn<QString>("said");     // the error's first line
        QTest::newRow("a CD-ROM stopped while the catalogue is copied")
            << int(BuildTarget::CdRom) << QString::fromLatin1(kWorkingDatabaseName)
            << workingStepFailureText(WorkingStep::Copy);
        QTest::newRow("a CD-ROM stopped while its copy is compacted")
            << int(BuildTarget::CdRom) << QString::fromLatin1(kCompactedDatabaseName)
            << workingStepFailureText(WorkingStep::Compact);
        QTest::newRow("diskettes stopped while their cabinets are made")
            << int(BuildTarget::Diskette) << QStringLiteral("makecab.out") << QStringLiteral("The build was stopped.");
    }

    void stoppedFirstBuildLeavesNothing()
    {
        QFETCH(int, target);
        QFETCH(QString, workFile);
        QFETCH(QString, said);
        {
            // Megabytes to copy (another catalogue's picture), and thousands
            // of rows to compact.
            auto db = test::openKeyed(m_builderDb);
            QVERIFY(db);
            QVERIFY(db->execute(
                QStringLiteral("UPDATE ItemMaster SET Image = randomblob(3000000) WHERE ItemName = 'Saw'")));
            QVERIFY(db->execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO ItemMaster (CategoryCode, ItemName, Price) "
                               "SELECT CategoryCode, 'Filler ' || i, i FROM ItemMaster, n WHERE ItemName = 'Engine'")));
        }
        m_before = read(m_builderDb);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        const QString temp = kv::test::need(AppPaths::tempFolder());
        StopOnceWorkFileIsThere progress(temp, workFile);
        const auto built = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY(!built);
        QCOMPARE(built.error().number, ErrStopped);
        QCOMPARE(built.error().description.section(QLatin1Char('\n'), 0, 0), said);
        QCOMPARE(progress.stops, 1);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(QDir(temp).entryList({QStringLiteral("build-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A folder made where the build's goes while a first build runs is the
    // user's: the build is not put over it nor into it, says so, and leaves
    // nothing of its own beside it.
    void folderMadeMeanwhileIsLeftAsItIs_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("my computer, an empty folder") << int(BuildTarget::MyComputer) << false;
        QTest::newRow("my computer, a folder with a file") << int(BuildTarget::MyComputer) << true;
        QTest::newRow("diskettes, an empty folder") << int(BuildTarget::Diskette) << false;
        QTest::newRow("CD-ROM, a folder with a file") << int(BuildTarget::CdRom) << true;
    }
    void folderMadeMeanwhileIsLeftAsItIs()
    {
        QFETCH(int, target);
        QFETCH(bool, withFile);
        const QString folder = buildFolder(BuildTarget(target));
        UserMakesTheFolderMeanwhile progress(folder, withFile);
        const auto built = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY(progress.made);
        QVERIFY(!built);
        QVERIFY2(built.error().description.contains(QStringLiteral("was made by another program")),
                 qPrintable(built.error().description));
        QCOMPARE(entriesIn(folder), withFile ? QStringList{QStringLiteral("mine.txt")} : QStringList());
        if (withFile)
            QCOMPARE(read(QDir(folder).filePath(QStringLiteral("mine.txt"))), QByteArray("the user's"));
        QCOMPARE(entriesIn(QFileInfo(folder).absolutePath()), QStringList{QFileInfo(folder).fileName()});
        QCOMPARE(QDir(kv::test::need(AppPaths::tempFolder()))
                     .entryList({QStringLiteral("build-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(read(m_builderDb), m_before);
    }

    // A build killed outright leaves its hidden work folder with its lock
    // let go; the next build for that place takes it away, and its folder is
    // the user's like any other, not private.
    void killedFirstBuildIsClearedByTheNext()
    {
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget::MyComputer);
        const QString name = QFileInfo(folder).fileName();
        // A killed build's work folder: its lock let go as a kill does.
        QVERIFY(QDir().mkpath(out));
        auto killed = PrivateFolder::make(out, QStringLiteral(".%1-").arg(name));
        QVERIFY(killed);
        const QString abandoned = killed.value()->path();
        killed.value()->leave();
        // A folder of a like name without the mark of a work folder is
        // nothing that says it was abandoned: it stays.
        const QString unlocked = QStringLiteral("%1/.%2-n0lock").arg(out, name);
        QVERIFY(QDir().mkpath(abandoned + QLatin1Char('/') + name));
        QVERIFY(QDir().mkpath(unlocked));
        for (const QString &file : QStringList{abandoned + QStringLiteral("/.lock"),
                                               QStringLiteral("%1/%2/main.mdb").arg(abandoned, name)}) {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write("half of a build");
        }
        RecordingProgress progress;
        const auto built = RunBuild(request(BuildTarget::MyComputer, folder), progress);
        QVERIFY2(built, qPrintable(built.error().description));
        QCOMPARE(filesIn(folder), myComputerSet());
        QCOMPARE(entriesIn(out), QStringList({QStringLiteral(".%1-n0lock").arg(name), name}));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.lock")));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0777 & ~mask);
    }

    // A builder killed outright while its cabinet maker runs takes the
    // cabinet maker with it: nothing goes on writing into the build folder.
    // The next build makes a whole set.
    void killedBuildEndsItsCabinetMaker_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("rebuild"); // a set built before is there
        QTest::newRow("a CD-ROM's first build") << int(BuildTarget::CdRom) << false;
        QTest::newRow("diskettes' first build") << int(BuildTarget::Diskette) << false;
        QTest::newRow("a CD-ROM rebuild") << int(BuildTarget::CdRom) << true;
        QTest::newRow("a diskette rebuild") << int(BuildTarget::Diskette) << true;
    }

    void killedBuildEndsItsCabinetMaker()
    {
        QFETCH(int, target);
        QFETCH(bool, rebuild);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        if (rebuild) {
            const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
            QVERIFY2(built, qPrintable(built.error().description));
        }
        const QMap<QString, QByteArray> earlier = treeOf(folder);
        const QByteArray maker = read(m_bin + QStringLiteral("/makecab"));
        const QString started = m_dir->filePath(QStringLiteral("makecab.pid"));
        standInWritingItsNumber(m_bin, started);

        // The orphaned cabinet maker comes to this process, which reaps it.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        const auto noLongerReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
        QProcess builder;
        builder.setProcessChannelMode(QProcess::ForwardedChannels);
        builder.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(kBuildToKill), QString::number(target), folder, m_bin, m_builderDb,
                       QString::number(m_catalog), AppPaths::dataFolder()});
        QVERIFY(builder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started) || builder.state() == QProcess::NotRunning, 120000);
        QCOMPARE(builder.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(builder.processId()), SIGKILL), 0);
        QVERIFY(builder.waitForFinished());
        const pid_t pid = pid_t(read(started).trimmed().toInt());
        QVERIFY(pid > 0);
        bool gone = false;
        const auto noOrphan = qScopeGuard([pid, &gone] {
            if (!gone && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        });
        QTRY_VERIFY_WITH_TIMEOUT(gone = gone || reaped(pid), 20000);

        if (rebuild)
            QCOMPARE(treeOf(folder), earlier);
        else
            QVERIFY(!QFileInfo::exists(folder));

        putCabinetMaker(m_bin, maker);
        const auto again = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY2(again, qPrintable(again.error().description));
        // The whole set comes out, as setup takes it out.
        cabinet::CabinetReader set;
        const auto opened = set.open(firstCabinet(BuildTarget(target), folder));
        QVERIFY2(opened, qPrintable(opened.error().description));
        QCOMPARE(set.info().cabinets.size(), qsizetype(again->cabinets));
        const auto extracted = set.extractAll(m_dir->filePath(QStringLiteral("extracted")));
        QVERIFY2(extracted, qPrintable(extracted.error().description));
        QCOMPARE(entriesIn(out), QStringList{QFileInfo(folder).fileName()});
        if (rebuild)
            checkUsersEntries(folder);
    }

    // A rebuild whose cabinet maker fails, is killed or says it is done
    // without a whole set, at each cabinet, fails naming what went wrong
    // and keeps the earlier set whole, with the user's entries beside it;
    // nothing of the run is left.
    void rebuildThatCannotFinishKeepsTheEarlierSet_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("cabinet"); // its number, or "last"
        QTest::addColumn<QString>("ending");  // what the cabinet maker does there (standInEndingAt)
        QTest::addColumn<QString>("said");    // what the error says
        const int diskettes = int(BuildTarget::Diskette);
        for (const char *cabinet : {"1", "2", "last"}) {
            const QString at = QStringLiteral(" at cabinet ") + QLatin1String(cabinet);
            QTest::addRow("diskettes, the cabinet maker fails%s", qPrintable(at))
                << diskettes << QString::fromLatin1(cabinet) << "fails" << "exit code 1";
            QTest::addRow("diskettes, the cabinet maker killed%s", qPrintable(at))
                << diskettes << QString::fromLatin1(cabinet) << "killed" << "stopped unexpectedly";
        }
        QTest::newRow("diskettes, done without the first cabinet")
            << diskettes << "1" << "missing" << "KestovarViewer1.cab\" was not found";
        QTest::newRow("diskettes, done without the second cabinet")
            << diskettes << "2" << "missing" << "KestovarViewer2.CAB\" that continues";
        QTest::newRow("diskettes, done with the second cabinet cut short")
            << diskettes << "2" << "short" << "KestovarViewer2.cab\" is cut short";
        QTest::newRow("diskettes, done with the last cabinet cut short")
            << diskettes << "last" << "short" << "is cut short";
        const int cd = int(BuildTarget::CdRom);
        QTest::newRow("CD-ROM, the cabinet maker fails") << cd << "1" << "fails" << "exit code 1";
        QTest::newRow("CD-ROM, the cabinet maker killed") << cd << "1" << "killed" << "stopped unexpectedly";
        QTest::newRow("CD-ROM, done with its cabinet cut short")
            << cd << "1" << "short" << "KestovarViewer1.CAB\" is cut short";
    }

    void rebuildThatCannotFinishKeepsTheEarlierSet()
    {
        QFETCH(int, target);
        QFETCH(QString, cabinet);
        QFETCH(QString, ending);
        QFETCH(QString, said);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
        QVERIFY2(built, qPrintable(built.error().description));
        const QMap<QString, QByteArray> earlier = treeOf(folder);

        standInEndingAt(m_bin, cabinet, ending);
        const auto again = RunBuild(request(BuildTarget(target), folder), progress);
        QVERIFY(!again);
        QCOMPARE(again.error().number, kErrCabinetMaker);
        QVERIFY2(again.error().description.contains(said), qPrintable(again.error().description));
        QCOMPARE(treeOf(folder), earlier);
        QCOMPARE(entriesIn(out), QStringList{QFileInfo(folder).fileName()});
        QCOMPARE(QDir(kv::test::need(AppPaths::tempFolder())).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // On a file system that knows no rename flags (no exchange, no refusal
    // to replace), a build still never goes over anything: a first build's
    // folder takes its name in steps that each refuse a name in use, and a
    // rebuild sets the earlier folder aside and renames the new one into its
    // place, the user's entries carried over. When that last rename fails,
    // the earlier folder goes back whole.
    void withoutRenameFlags_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("rebuild");
        QTest::addColumn<bool>("placingFails"); // the new folder's rename into its place fails
        QTest::newRow("My Computer, a first build") << int(BuildTarget::MyComputer) << false << false;
        QTest::newRow("My Computer, a rebuild") << int(BuildTarget::MyComputer) << true << false;
        QTest::newRow("a CD-ROM rebuild") << int(BuildTarget::CdRom) << true << false;
        QTest::newRow("a diskette rebuild") << int(BuildTarget::Diskette) << true << false;
        QTest::newRow("a diskette rebuild that cannot take its place")
            << int(BuildTarget::Diskette) << true << true;
    }

    void withoutRenameFlags()
    {
        QFETCH(int, target);
        QFETCH(bool, rebuild);
        QFETCH(bool, placingFails);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        const QString name = QFileInfo(folder).fileName();
        RecordingProgress progress;
        if (rebuild) {
            const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
            QVERIFY2(built, qPrintable(built.error().description));
        }
        const QMap<QString, QByteArray> earlier = treeOf(folder);

        using namespace platform::foldercalls;
        int refusedFlags = 0;
        int renamedIntoPlace = 0;
        setHook([&](const Attempt &step) {
            if (step.call == Call::Exchange || (step.call == Call::Rename && step.flags != 0)) {
                ++refusedFlags;
                return EINVAL;
            }
            if (step.call == Call::Rename && step.to == folder && QFileInfo(step.path).fileName() == name) {
                ++renamedIntoPlace;
                return placingFails ? EIO : 0;
            }
            return 0;
        });
        const auto noHook = qScopeGuard([] { setHook({}); });
        const auto built = RunBuild(request(BuildTarget(target), folder), progress);
        setHook({});
        QVERIFY(refusedFlags > 0);
        QCOMPARE(renamedIntoPlace, 1);
        QCOMPARE(entriesIn(out), QStringList{name});
        if (placingFails) {
            QVERIFY(!built);
            QVERIFY2(built.error().description.contains(QStringLiteral("could not be put in place")),
                     qPrintable(built.error().description));
            QCOMPARE(treeOf(folder), earlier);
            return;
        }
        QVERIFY2(built, qPrintable(built.error().description));
        QVERIFY(treeOf(folder) != earlier);
        if (rebuild)
            checkUsersEntries(folder);
        if (BuildTarget(target) == BuildTarget::MyComputer) {
            QCOMPARE(filesIn(folder), myComputerSet());
            return;
        }
        cabinet::CabinetReader set;
        const auto opened = set.open(firstCabinet(BuildTarget(target), folder));
        QVERIFY2(opened, qPrintable(opened.error().description));
        QCOMPARE(set.info().cabinets.size(), qsizetype(built->cabinets));
    }

    // The placing over an earlier set stopped at one chosen folder call,
    // killed there or refused: the user's entries, one whose name holds a
    // line break among them, are all in the build folder once the next
    // build has run, each once, and no work folder is left beside it.
    //  - killed just before the exchange, or the exchange refused: what was
    //    carried is given back by its written list;
    //  - without rename flags, killed between setting the earlier folder
    //    aside and renaming the new one in: the folder is missing until the
    //    next build gives the earlier set back and builds again;
    //  - without rename flags, a failed rebuild's give-back killed between
    //    linking an entry back and removing its name in the work folder:
    //    the same file is there already, which counts as given back.
    void placingStoppedAtOneCall_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("way");   // wayAnswer; "no rename flags, set aside refused" adds EACCES there
        QTest::addColumn<QString>("call");  // which call (see placingStoppedAtOneCall)
        QTest::addColumn<int>("fault");     // 0: killed there
        const int cd = int(BuildTarget::CdRom), diskettes = int(BuildTarget::Diskette);
        QTest::newRow("a CD-ROM rebuild killed just before its exchange, a line break in a name")
            << cd << "exchange" << "exchange" << 0;
        QTest::newRow("a CD-ROM rebuild whose exchange is refused, a line break in a name")
            << cd << "exchange" << "exchange" << EACCES;
        QTest::newRow("a diskette rebuild without rename flags killed with its earlier folder set aside")
            << diskettes << "no rename flags" << "renamed in" << 0;
        QTest::newRow("a failed diskette rebuild without rename flags killed between a give-back's link and removal")
            << diskettes << "no rename flags, set aside refused" << "after the give-back's link" << 0;
    }

    void placingStoppedAtOneCall()
    {
        QFETCH(int, target);
        QFETCH(QString, way);
        QFETCH(QString, call);
        QFETCH(int, fault);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        const QString name = QFileInfo(folder).fileName();
        RecordingProgress progress;
        {
            const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
            QVERIFY2(built, qPrintable(built.error().description));
        }
        const QString broken = folder + QStringLiteral("/.notes\nold.txt"); // hidden: a diskette folder's loose files are its set's
        write(broken, "the user's notes with a line break in their name");
        const QString pristine = m_dir->filePath(QStringLiteral("pristine"));
        QVERIFY(copyTree(out, pristine));

        using namespace platform::foldercalls;
        const bool setAsideRefused = way.endsWith(QLatin1String(", set aside refused"));
        const QString answers = setAsideRefused ? QStringLiteral("no rename flags") : way;
        kv::test::EveryFolderCall oneCall([&] {
            const auto built = RunBuild(request(BuildTarget(target), folder), progress);
            return QStringList{built ? QStringLiteral("built") : built.error().description};
        });
        oneCall.answering([&](const Attempt &step) {
            if (setAsideRefused && step.call == Call::Rename && step.path == folder)
                return EACCES;
            return wayAnswer(answers, folder, step);
        });
        QVERIFY(oneCall.count());
        QCOMPARE(oneCall.said().value(0) == QLatin1String("built"), !setAsideRefused);
        QVERIFY(QDir(out).removeRecursively() && copyTree(pristine, out));
        // The call, numbered from 1 as the driver counts.
        int at = 0;
        bool linkedBack = false;
        for (qsizetype i = 0; i < oneCall.calls().size() && at == 0; ++i) {
            const Attempt &step = oneCall.calls().at(i);
            if (call == QLatin1String("exchange") && step.call == Call::Exchange && step.to == folder)
                at = int(i + 1);
            else if (call == QLatin1String("renamed in") && step.call == Call::Rename && step.to == folder)
                at = int(i + 1);
            else if (call == QLatin1String("after the give-back's link") && linkedBack)
                at = int(i + 1);
            linkedBack = step.call == Call::Link && step.to == broken;
        }
        QVERIFY2(at > 0, qPrintable(call));

        const bool ran = oneCall.run(fault, [&](const kv::test::FolderCallOutcome &outcome) {
            if (!outcome.killed()) {
                QVERIFY2(outcome.said.value(0) != QLatin1String("built"), qPrintable(outcome.where));
                QCOMPARE(read(broken), QByteArray("the user's notes with a line break in their name"));
            }
            const auto again = RunBuild(request(BuildTarget(target), folder), progress);
            QVERIFY2(again, qPrintable(outcome.where + QLatin1Char(' ') + again.error().description));
            checkUsersEntries(folder);
            QCOMPARE(read(broken), QByteArray("the user's notes with a line break in their name"));
            QCOMPARE(entriesIn(out), QStringList{name});
            for (const QString &entry : entriesIn(folder))
                QVERIFY2(!entry.contains(QLatin1String(".recovered")), qPrintable(entry));
            cabinet::CabinetReader set;
            const auto opened = set.open(firstCabinet(BuildTarget(target), folder));
            QVERIFY2(opened, qPrintable(opened.error().description));
        }, {at});
        QVERIFY(ran);
    }

    // A rebuild into a build folder that is the root of a mount of its own
    // (a stick, a share), which can be neither exchanged nor set aside: the
    // tests make it one through the folder seam, as the system answers for
    // one (another mount for every path in it: a rename across fails with
    // EXDEV, and one of the folder itself with EBUSY). The new set goes in
    // whole, the earlier set's leftovers go, the user's entries stay, and
    // no work folder is left, inside or beside. Rows where it is found out
    // only when the exchange is refused, and on a file system without the
    // exchange (a stick's).
    void rebuildIntoAMountRoot_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("way");
        const int cd = int(BuildTarget::CdRom), diskettes = int(BuildTarget::Diskette);
        QTest::newRow("a CD-ROM rebuild") << cd << "mount root";
        QTest::newRow("a diskette rebuild") << diskettes << "mount root";
        QTest::newRow("a diskette rebuild of a larger set") << diskettes << "larger set before";
        QTest::newRow("a CD-ROM rebuild, found at the exchange") << cd << "exchange refused";
        QTest::newRow("a diskette rebuild, found at the exchange") << diskettes << "exchange refused";
        QTest::newRow("a diskette rebuild without the exchange") << diskettes << "no exchange";
    }

    void rebuildIntoAMountRoot()
    {
        QFETCH(int, target);
        QFETCH(QString, way);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
        QVERIFY2(built, qPrintable(built.error().description));
        // A set of more diskettes before, and a loose file its clearing took.
        if (way == QLatin1String("larger set before")) {
            write(folder + QStringLiteral("/Disk%1/KestovarViewer%1.cab").arg(built->cabinets + 1), "an old cabinet");
            write(folder + QStringLiteral("/Disk%1/KestovarViewer%1.cab").arg(built->cabinets + 2), "an old cabinet");
            write(folder + QStringLiteral("/KestovarViewer1.CAB"), "a loose cabinet");
        }
        const QMap<QString, QByteArray> earlier = treeOf(folder);

        using namespace platform::foldercalls;
        int exchangesRefused = 0;
        setHook([&](const Attempt &step) {
            if (way == QLatin1String("exchange refused") && step.call == Call::Exchange && step.to == folder) {
                ++exchangesRefused;
                return EBUSY;
            }
            if (way == QLatin1String("no exchange") && step.call == Call::Exchange)
                return EINVAL;
            return way == QLatin1String("exchange refused") ? 0 : mountRootAnswer(folder, step);
        });
        const auto noHook = qScopeGuard([] { setHook({}); });
        const auto again = RunBuild(request(BuildTarget(target), folder), progress);
        setHook({});
        QVERIFY2(again, qPrintable(again.error().description));
        QCOMPARE(exchangesRefused, way == QLatin1String("exchange refused") ? 1 : 0);

        checkUsersEntries(folder);
        const QMap<QString, QByteArray> now = treeOf(folder);
        QVERIFY(now != earlier);
        QCOMPARE(entriesIn(out), QStringList{QFileInfo(folder).fileName()});
        QStringList top = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        top.removeAll(QStringLiteral(".mine"));
        top.removeAll(QStringLiteral("extras"));
        top.removeAll(QStringLiteral("readme.txt"));
        QStringList set;
        if (BuildTarget(target) == BuildTarget::CdRom) {
            set = QStringList{QStringLiteral("KestovarViewer"), QStringLiteral("autorun"), QStringLiteral("autorun.inf"),
                              QStringLiteral("libKVOItem.so"),  QStringLiteral("libKVOPlay.so"), QStringLiteral("main.mdb"),
                              QStringLiteral("setup")};
        } else {
            for (int disk = 1; disk <= again->cabinets; ++disk)
                set << QStringLiteral("Disk%1").arg(disk);
        }
        set.sort();
        QCOMPARE(top, set);
        // The whole set comes out, as setup takes it out.
        cabinet::CabinetReader cabinets;
        const auto opened = cabinets.open(firstCabinet(BuildTarget(target), folder));
        QVERIFY2(opened, qPrintable(opened.error().description));
        QCOMPARE(cabinets.info().cabinets.size(), qsizetype(again->cabinets));
        const auto extracted = cabinets.extractAll(m_dir->filePath(QStringLiteral("extracted")));
        QVERIFY2(extracted, qPrintable(extracted.error().description));
    }

    // A rebuild into a mount root that fails at each of the renames that put
    // the new set in place, in turn: before the first, the earlier set is
    // there whole; after it, the folder holds a mix, each entry whole: those
    // renamed are the new set's, the others the earlier set's, and the
    // error says the set must be built again. The user's entries stay, and
    // no work folder is left.
    void rebuildIntoAMountRootFailingAtEachRename_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("a CD-ROM rebuild") << int(BuildTarget::CdRom);
        QTest::newRow("a diskette rebuild") << int(BuildTarget::Diskette);
    }

    void rebuildIntoAMountRootFailingAtEachRename()
    {
        QFETCH(int, target);
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
        QVERIFY2(built, qPrintable(built.error().description));

        using namespace platform::foldercalls;
        for (int failing = 1;; ++failing) {
            const QMap<QString, QByteArray> earlier = treeOf(folder);
            // An entry of the new set renamed into the build folder from
            // the work folder inside it.
            const auto isPlacing = [&](const Attempt &step) {
                return (step.call == Call::Rename || step.call == Call::Exchange)
                       && QFileInfo(step.to).absolutePath() == folder && QFileInfo(step.path).absolutePath() != folder;
            };
            int placing = 0;
            QMap<QString, QByteArray> newSet; // the whole new set, as it is before the first rename
            QStringList placed;
            setHook([&](const Attempt &step) {
                if (isPlacing(step)) {
                    if (++placing == 1) {
                        const QString from = QFileInfo(step.path).absolutePath();
                        newSet = treeOf(from);
                    }
                    if (placing == failing)
                        return EIO;
                    placed << QFileInfo(step.to).fileName();
                }
                return mountRootAnswer(folder, step);
            });
            const auto noHook = qScopeGuard([] { setHook({}); });
            const auto again = RunBuild(request(BuildTarget(target), folder), progress);
            setHook({});
            QCOMPARE(entriesIn(out), QStringList{QFileInfo(folder).fileName()});
            checkUsersEntries(folder);
            QCOMPARE(QDir(folder).entryList({QStringLiteral(".%1-*").arg(QFileInfo(folder).fileName())},
                                            QDir::AllEntries | QDir::Hidden),
                     QStringList());
            if (again) {
                // Every rename was failed in turn: the run past the last one.
                QVERIFY(failing > 3);
                QCOMPARE(placing, failing - 1);
                break;
            }
            QVERIFY2(again.error().description.contains(QStringLiteral("could not be put in place")),
                     qPrintable(again.error().description));
            const bool mixed = again.error().description.contains(QStringLiteral("part of the new set"));
            QCOMPARE(mixed, failing > 1);
            const QMap<QString, QByteArray> now = treeOf(folder);
            if (failing == 1) {
                QCOMPARE(now, earlier);
                continue;
            }
            // Entry by entry: the renamed ones the new set's, the rest as before.
            const auto under = [](const QMap<QString, QByteArray> &tree, const QString &entry) {
                QMap<QString, QByteArray> part;
                for (auto it = tree.cbegin(); it != tree.cend(); ++it)
                    if (it.key() == entry || it.key().startsWith(entry + QLatin1Char('/')))
                        part.insert(it.key(), it.value());
                return part;
            };
            QStringList entries = entriesIn(folder);
            for (const QString &entry : std::as_const(entries)) {
                if (placed.contains(entry))
                    QVERIFY2(under(now, entry) == under(newSet, entry), qPrintable(entry));
                else
                    QVERIFY2(under(now, entry) == under(earlier, entry), qPrintable(entry));
            }
            QCOMPARE(placed.size(), failing - 1);
            // What refers to the rest goes in after it.
            if (BuildTarget(target) == BuildTarget::Diskette)
                QVERIFY(!placed.contains(QStringLiteral("Disk1")));
            else
                QVERIFY(!placed.contains(QStringLiteral("autorun.inf")));
        }
    }

    // A build put in place with a fault at each folder call of its run in
    // turn (EXDEV, EACCES, ENOSPC, or the builder killed outright there),
    // over an earlier set with entries of the user's in and beside its
    // folder: each call is reached; the user's entries stay byte for byte
    // (after a kill, once the next build has given back what was carried);
    // the folder holds the whole earlier set or the whole new one (for a
    // mount root, each entry whole: of one set or the other); a run that
    // says it succeeded put the whole new set there; and the next build
    // succeeds, leaving no work folder and a whole set.
    void everyFolderStep_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("fault"); // 0: killed there
        struct Way {
            const char *key; // for KV_BUILDRUN_WAYS
            const char *name;
            BuildTarget target;
            const char *answer; // wayAnswer
        };
        const Way ways[] = {
            {"cd-exchange", "a CD-ROM rebuild by exchange", BuildTarget::CdRom, "exchange"},
            {"diskette-exchange", "a diskette rebuild by exchange", BuildTarget::Diskette, "exchange"},
            {"diskette-no-flags", "a diskette rebuild without rename flags", BuildTarget::Diskette, "no rename flags"},
            {"cd-mount-root", "a CD-ROM rebuild into a mount root", BuildTarget::CdRom, "mount root"},
            {"cd-first", "a CD-ROM first build", BuildTarget::CdRom, "first build"},
        };
        // Each way takes minutes: the test list runs them as entries of
        // their own, side by side, each naming its ways here. Unset, all.
        const QStringList only = qEnvironmentVariable("KV_BUILDRUN_WAYS").split(u',', Qt::SkipEmptyParts);
        for (const Way &way : ways) {
            if (!only.isEmpty() && !only.contains(QLatin1String(way.key)))
                continue;
            // A refusal chooses a way only where it tells something of the
            // folders (learnFromRefusal): EACCES or EPERM on a carry makes
            // the build go entry by entry, where a full disk fails the run;
            // at every other call both fail it alike. So ENOSPC has a row of
            // one way only, the CD-ROM exchange, whose carry it meets.
            for (const auto &[fault, said] : {std::pair{EXDEV, "EXDEV"}, std::pair{EACCES, "EACCES"},
                                              std::pair{ENOSPC, "ENOSPC"}, std::pair{0, "killed"}})
                if (fault != ENOSPC || qstrcmp(way.key, "cd-exchange") == 0)
                    QTest::addRow("%s, %s at every folder call", way.name, said)
                        << int(way.target) << QString::fromLatin1(way.answer) << fault;
        }
    }

    void everyFolderStep()
    {
        QFETCH(int, target);
        QFETCH(QString, way);
        QFETCH(int, fault);
        const bool rebuild = way != QLatin1String("first build");
        const bool entryByEntry = way == QLatin1String("mount root");
        const QString out = outFolder();
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        if (rebuild) {
            const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
            QVERIFY2(built, qPrintable(built.error().description));
        }
        write(out + QStringLiteral("/beside.txt"), "the user's file beside");
        const QMap<QString, QByteArray> earlier = treeOf(folder);
        const QString pristine = m_dir->filePath(QStringLiteral("pristine"));
        QVERIFY(copyTree(out, pristine));
        const QString temp = kv::test::need(AppPaths::tempFolder());
        const auto restore = [&] {
            // What a killed run left in the builder's own working folder goes too.
            for (const QString &left : entriesIn(temp))
                QDir(QDir(temp).filePath(left)).removeRecursively();
            return QDir(out).removeRecursively() && copyTree(pristine, out);
        };
        // The user's entries as they were, in the folder and beside it.
        const auto usersKept = [&] {
            if (read(out + QStringLiteral("/beside.txt")) != "the user's file beside")
                return false;
            for (const char *entry : {"extras/notes.txt", ".mine", "readme.txt"})
                if (earlier.contains(QLatin1String(entry))
                    && read(folder + QLatin1Char('/') + QLatin1String(entry)) != earlier.value(QLatin1String(entry)))
                    return false;
            return true;
        };
        // The set in the folder, the user's entries left out.
        const auto setOf = [&](const QMap<QString, QByteArray> &tree) {
            QMap<QString, QByteArray> set;
            for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
                const QString top = it.key().section(QLatin1Char('/'), 0, 0);
                if (top != QLatin1String("extras") && top != QLatin1String(".mine") && top != QLatin1String("readme.txt"))
                    set.insert(it.key(), it.value());
            }
            return set;
        };
        // Whether the folder holds a whole new set: it comes out as setup
        // takes it out, and has what a set of the target has, no more.
        // With `workFolderToo`, a marked work folder of a run in it, which the
        // next build clears, is let be.
        const QString workPrefix = QStringLiteral(".") + QFileInfo(folder).fileName() + QLatin1Char('-');
        const auto wholeNewSet = [&](QString *why, bool workFolderToo = false) {
            cabinet::CabinetReader set;
            const auto opened = set.open(firstCabinet(BuildTarget(target), folder));
            if (!opened) {
                *why = opened.error().description;
                return false;
            }
            const QString extractTo = m_dir->filePath(QStringLiteral("extracted"));
            QDir(extractTo).removeRecursively();
            const auto extracted = set.extractAll(extractTo);
            QDir(extractTo).removeRecursively();
            if (!extracted) {
                *why = extracted.error().description;
                return false;
            }
            QStringList top;
            for (const QString &entry : entriesIn(folder))
                if (entry != QLatin1String("extras") && entry != QLatin1String(".mine") && entry != QLatin1String("readme.txt")
                    && !(workFolderToo && entry.startsWith(workPrefix)))
                    top << entry;
            top.sort();
            QStringList expected;
            if (BuildTarget(target) == BuildTarget::CdRom)
                expected = {QStringLiteral("KestovarViewer"), QStringLiteral("autorun"), QStringLiteral("autorun.inf"),
                            QStringLiteral("libKVOItem.so"),  QStringLiteral("libKVOPlay.so"), QStringLiteral("main.mdb"),
                            QStringLiteral("setup")};
            else
                for (int disk = 1; disk <= set.info().cabinets.size(); ++disk)
                    expected << QStringLiteral("Disk%1").arg(disk);
            expected.sort();
            if (top != expected)
                *why = QStringLiteral("entries: ") + top.join(u' ');
            return top == expected;
        };

        // The folder calls of an undisturbed run, as this way goes.
        using namespace platform::foldercalls;
        kv::test::EveryFolderCall everyCall([&] {
            const auto built = RunBuild(request(BuildTarget(target), folder), progress);
            return QStringList{built ? QStringLiteral("built") : built.error().description};
        });
        everyCall.answering([&](const Attempt &step) { return wayAnswer(way, folder, step); });
        QVERIFY(everyCall.count());
        const QList<Attempt> calls = everyCall.calls();
        {
            QCOMPARE(everyCall.said().value(0), QStringLiteral("built"));
            QString why;
            QVERIFY2(wholeNewSet(&why), qPrintable(why));
            QVERIFY(usersKept());
            QVERIFY(restore());
        }
        // The calls of the placing: from the flush of the set before it is
        // placed, or the first change about the build folder's place (an
        // entry of the user's carried, a first build's name taken) to the end,
        // the builder's own working folder left out. Of the clearing of the
        // work folder after the last move, the first and the last three
        // calls: one in the middle fails as the first does. What comes
        // before lays the set out in the work folder, which the user never
        // sees, and would make the table long.
        const QString inside = folder + QStringLiteral("/.") + QFileInfo(folder).fileName() + QLatin1Char('-');
        const auto aboutThePlace = [&](const QString &path) {
            return path == folder || (path.startsWith(folder + QLatin1Char('/')) && !path.startsWith(inside));
        };
        const auto moves = [](const Attempt &step) {
            return step.call == Call::Rename || step.call == Call::Exchange || step.call == Call::Sync
                   || step.call == Call::SetMode || step.call == Call::Link || step.call == Call::Copy;
        };
        qsizetype first = 0;
        while (first < calls.size()
               && !(moves(calls.at(first))
                    && (aboutThePlace(calls.at(first).path) || aboutThePlace(calls.at(first).to)
                        || calls.at(first).call == Call::Sync)))
            ++first;
        qsizetype lastMove = calls.size() - 1;
        while (lastMove > first && !moves(calls.at(lastMove)))
            --lastMove;
        QList<int> steps; // numbered from 1, as the hook counts
        QList<int> clearing;
        for (qsizetype i = first; i < calls.size(); ++i) {
            if (calls.at(i).path.startsWith(temp + QLatin1Char('/')) || calls.at(i).path == temp)
                continue;
            (i <= lastMove ? steps : clearing) << int(i + 1);
        }
        for (qsizetype i = 0; i < clearing.size(); ++i)
            if (i < 3 || i >= clearing.size() - 3)
                steps << clearing.at(i);
        QVERIFY(steps.size() >= (rebuild ? 4 : 2));
        // The set's files (written without a flush each) are put on the
        // disk by one flush of their file system before the set, or the
        // first of its entries, takes the place of the build folder,
        // whichever way it goes; entry by entry, it is the build folder's.
        {
            int flushes = 0;
            bool placed = false;
            for (const Attempt &step : std::as_const(calls)) {
                if ((step.call == Call::Rename || step.call == Call::Exchange)
                    && (step.to == folder || step.to.startsWith(folder + QLatin1Char('/'))) && !step.to.startsWith(inside)) {
                    placed = true;
                    break;
                }
                if (step.call == Call::Sync
                    && (!entryByEntry || step.path == folder || step.path.startsWith(folder + QLatin1Char('/'))))
                    ++flushes;
            }
            QVERIFY(placed);
            QCOMPARE(flushes, 1);
        }
        const auto describe = [](const Attempt &step) {
            return QStringLiteral("%1 %2 -> %3 (%4)").arg(int(step.call)).arg(step.path, step.to).arg(step.flags);
        };

        const bool ran = everyCall.run(fault, [&](const kv::test::FolderCallOutcome &outcome) {
            const QString where = outcome.where + QStringLiteral(" (%1)").arg(describe(outcome.call));
            const bool succeeded = !outcome.killed() && outcome.said.value(0) == QLatin1String("built");
            // What a faulted run that failed said.
            const QString said = outcome.killed() || succeeded ? QString() : outcome.said.value(0);
            if (!outcome.killed())
                QVERIFY2(usersKept(), qPrintable(where));
            const QMap<QString, QByteArray> now = treeOf(folder);
            QString why;
            if (succeeded) {
                QVERIFY2(wholeNewSet(&why), qPrintable(where + QLatin1Char(' ') + why));
            } else if (!entryByEntry) {
                // Without an exchange, a kill between setting the earlier
                // folder aside and renaming the new one in leaves no folder
                // until the next build: the earlier set is whole in the work
                // folder ("earlier"), for that build to give back.
                bool setAside = false;
                if (outcome.killed() && way == QLatin1String("no rename flags") && !platform::entryExists(folder))
                    for (const QString &entry : entriesIn(out))
                        if (entry.startsWith(QLatin1Char('.') + QFileInfo(folder).fileName() + QLatin1Char('-')))
                            setAside = setAside
                                       || setOf(treeOf(out + QLatin1Char('/') + entry + QStringLiteral("/earlier")))
                                              == setOf(earlier);
                QVERIFY2(setAside || setOf(now) == setOf(earlier) || wholeNewSet(&why),
                         qPrintable(where + QLatin1Char(' ') + why));
            } else if (!said.contains(QStringLiteral("part of the new set"))
                       && !said.contains(QStringLiteral("work folder"))) {
                // Into a mount root, only a run that says it left a mix, or
                // its work folder, may leave anything but the earlier set
                // (its own hidden work folder aside, which the next build
                // clears) or the whole new one.
                QMap<QString, QByteArray> set = setOf(now);
                set.removeIf([&](const auto &entry) { return entry.key().startsWith(inside.mid(folder.size() + 1)); });
                QVERIFY2(set == setOf(earlier) || wholeNewSet(&why, true),
                         qPrintable(where + QLatin1Char(' ') + said + QLatin1Char(' ') + why));
            }
            // The next build gives back what it must and makes the set whole.
            const auto again = RunBuild(request(BuildTarget(target), folder), progress);
            QVERIFY2(again, qPrintable(where + QLatin1Char(' ') + again.error().description));
            QVERIFY2(usersKept(), qPrintable(where));
            QVERIFY2(wholeNewSet(&why), qPrintable(where + QLatin1Char(' ') + why));
            QVERIFY2(entriesIn(out) == (QStringList{QStringLiteral("beside.txt"), QFileInfo(folder).fileName()}),
                     qPrintable(where + QLatin1Char(' ') + entriesIn(out).join(u' ')));
            QVERIFY2(QDir(folder).entryList({QStringLiteral(".%1-*").arg(QFileInfo(folder).fileName())},
                                            QDir::AllEntries | QDir::Hidden).isEmpty(), qPrintable(where));
            QVERIFY(restore());
        }, steps);
        QVERIFY(ran);
    }

    // What of the user's a rebuild finds in its folder comes through it,
    // whatever its name or its moment:
    //  - names that are no UTF-8 (a hidden file, a folder), with and without
    //    rename flags, for both targets that carry;
    //  - a file saved into the folder while the exchange is made;
    //  - after a kill just before the exchange, 4,500 hidden entries with
    //    long names (a list of what was carried of more than a megabyte);
    //  - after such a kill and the folder removed by the user, the next
    //    build says where they wait, and the one after gives them back.
    void usersEntriesOfEveryKindKept_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("what");
        if (!usersEntriesRowsAsked())
            return;
        const int cd = int(BuildTarget::CdRom), diskettes = int(BuildTarget::Diskette);
        for (const auto &[target, name] : {std::pair{cd, "a CD-ROM"}, std::pair{diskettes, "a diskette"}})
            for (const char *way : {"exchange", "no rename flags"})
                QTest::addRow("%s rebuild, %s, names that are no UTF-8", name, way) << target << way << "no UTF-8";
        QTest::newRow("a CD-ROM rebuild, a file saved during the exchange") << cd << "exchange" << "late";
        QTest::newRow("a CD-ROM rebuild killed before its exchange, 4,500 long hidden names")
            << cd << "exchange" << "many";
        QTest::newRow("a CD-ROM rebuild killed before its exchange, the folder then removed")
            << cd << "exchange" << "folder removed";
    }

    void usersEntriesOfEveryKindKept()
    {
        if (!usersEntriesRowsAsked())
            QSKIP("an entry of the test list of its own runs these rows");
        QFETCH(int, target);
        QFETCH(QString, way);
        QFETCH(QString, what);
        const QString folder = buildFolder(BuildTarget(target));
        RecordingProgress progress;
        {
            const auto built = buildWithUsersEntries(BuildTarget(target), folder, progress);
            QVERIFY2(built, qPrintable(built.error().description));
        }
        const QByteArray at = QFile::encodeName(folder);
        const auto putBytes = [](const QByteArray &path, const QByteArray &bytes) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
            return fd >= 0 && ::close(fd) == 0 && written;
        };
        const auto bytesOf = [](const QByteArray &path) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return QByteArray("(none)");
            QByteArray bytes;
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, n);
            ::close(fd);
            return bytes;
        };
        QList<std::pair<QByteArray, QByteArray>> users;
        if (what == QLatin1String("no UTF-8")) {
            QVERIFY(::mkdir(QByteArray(at + "/r\xE9sum").constData(), 0755) == 0);
            users = {{at + "/.caf\xE9.txt", "the user's coffee"}, {at + "/r\xE9sum/cv.txt", "the user's cv"}};
        } else if (what == QLatin1String("many")) {
            for (int n = 0; n < 4500; ++n) {
                QByteArray name = "/." + QByteArray::number(n) + '-';
                name += QByteArray(241 - name.size(), 'x');
                users.append({at + name, QByteArray::number(n)});
            }
        } else {
            users = {{at + "/.mine too", "the user's"}};
        }
        for (const auto &[path, bytes] : users)
            QVERIFY(putBytes(path, bytes));
        const auto usersKept = [&](const QByteArray &in) {
            for (const auto &[path, bytes] : users)
                if (bytesOf(in + path.mid(at.size())) != bytes)
                    return false;
            return true;
        };
        using namespace platform::foldercalls;
        if (what == QLatin1String("no UTF-8") || what == QLatin1String("late")) {
            bool saved = false;
            setHook([&](const Attempt &step) {
                if (what == QLatin1String("late") && step.call == Call::Exchange && step.to == folder && !saved)
                    saved = putBytes(at + "/late.txt", "saved during the exchange");
                return wayAnswer(way, folder, step);
            });
            const auto built = RunBuild(request(BuildTarget(target), folder), progress);
            setHook({});
            QVERIFY2(built, qPrintable(built.error().description));
            QVERIFY2(built->waiting.isEmpty(), qPrintable(built->waiting.join(u'\n')));
            QVERIFY(usersKept(at));
            checkUsersEntries(folder);
            if (what == QLatin1String("late")) {
                QVERIFY(saved);
                QCOMPARE(bytesOf(at + "/late.txt"), QByteArray("saved during the exchange"));
            }
            QCOMPARE(entriesIn(outFolder()), QStringList{QFileInfo(folder).fileName()});
            return;
        }

        kv::test::EveryFolderCall oneCall([&] {
            const auto built = RunBuild(request(BuildTarget(target), folder), progress);
            return QStringList{built ? QStringLiteral("built") : built.error().description};
        });
        const QString pristine = m_dir->filePath(QStringLiteral("pristine"));
        QVERIFY(copyTree(outFolder(), pristine));
        QVERIFY(oneCall.count());
        QCOMPARE(oneCall.said().value(0), QStringLiteral("built"));
        QVERIFY(QDir(outFolder()).removeRecursively() && copyTree(pristine, outFolder()));
        int exchangeAt = 0;
        for (qsizetype i = 0; i < oneCall.calls().size() && exchangeAt == 0; ++i)
            if (oneCall.calls().at(i).call == Call::Exchange && oneCall.calls().at(i).to == folder)
                exchangeAt = int(i + 1);
        QVERIFY(exchangeAt > 0);
        const bool ran = oneCall.run(0, [&](const kv::test::FolderCallOutcome &outcome) {
            const QStringList left = QDir(outFolder()).entryList({QStringLiteral(".%1-*").arg(QFileInfo(folder).fileName())},
                                                                 QDir::Dirs | QDir::Hidden);
            QCOMPARE(left.size(), 1);
            const QString work = outFolder() + QLatin1Char('/') + left.first();
            if (what == QLatin1String("folder removed")) {
                QVERIFY(QDir(folder).removeRecursively());
                const auto built = RunBuild(request(BuildTarget(target), folder), progress);
                QVERIFY2(built, qPrintable(built.error().description));
                QVERIFY2(built->waiting.join(u'\n').contains(QDir::toNativeSeparators(work)),
                         qPrintable(outcome.where + QLatin1Char(' ') + built->waiting.join(u'\n')));
                QVERIFY(usersKept(QFile::encodeName(work + QLatin1Char('/') + QFileInfo(folder).fileName())));
            }
            const auto again = RunBuild(request(BuildTarget(target), folder), progress);
            QVERIFY2(again, qPrintable(again.error().description));
            QVERIFY2(again->waiting.isEmpty(), qPrintable(again->waiting.join(u'\n')));
            QVERIFY(usersKept(at));
            QCOMPARE(entriesIn(outFolder()), QStringList{QFileInfo(folder).fileName()});
        }, {exchangeAt});
        QVERIFY(ran);
    }

    void cancelledBeforeTheCabinets()
    {
        const QString folder = buildFolder(BuildTarget::CdRom);
        QVERIFY(QDir().mkpath(folder));
        RecordingProgress progress;
        progress.cancel = true;
        const auto built = RunBuild(request(BuildTarget::CdRom, folder), progress);
        QVERIFY(!built);
        QCOMPARE(filesIn(folder), QStringList());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/setup")));
    }

private:
    // Whole builds, some killed: the rows of usersEntriesOfEveryKindKept
    // are an entry of the test list of their own ("users-entries"), beside
    // the others. Unset, all.
    static bool usersEntriesRowsAsked()
    {
        const QStringList only = qEnvironmentVariable("KV_BUILDRUN_WAYS").split(u',', Qt::SkipEmptyParts);
        return only.isEmpty() || only.contains(QLatin1String("users-entries"));
    }

    // Whether the row about to run needs the real programs in the builder's
    // folder rather than stand-ins: it runs what the build made (the viewer,
    // setup installing a set), or its diskette set must span several disks,
    // which only the real sizes make, or its cabinet maker must still be
    // packing when the row stops the build.
    static bool needsRealPrograms()
    {
        const QByteArray function(QTest::currentTestFunction());
        if (function == "myComputer" || function == "cdRom" || function == "disketteSetSpansAndInstalls"
            || function == "saverSettingsWithoutATemplateOnDisk")
            return true;
        if (function == "rebuildThatCannotFinishKeepsTheEarlierSet"
            || function == "rebuildIntoAMountRootFailingAtEachRename" || function == "stoppedFirstBuildLeavesNothing") {
            QFETCH(int, target);
            return BuildTarget(target) == BuildTarget::Diskette;
        }
        return false;
    }

    // A stand-in of 4 KB for the program `name`: packed, copied and
    // compared like the real one (a whole build of the real ones packs
    // 26 MB, and a table makes hundreds), a script that fails saying what it
    // is should anything run it, then bytes of its own that do not
    // compress, so that a cabinet of stand-ins is mostly data, as one of
    // the programs is.
    static QByteArray standInFor(const char *name)
    {
        QByteArray bytes = QByteArray("#!/bin/sh\necho 'a stand-in for ") + name + " was run' >&2\nexit 99\n";
        QRandomGenerator random{quint32(qHash(QByteArrayView(name)))};
        while (bytes.size() < 4096)
            bytes += char(random.generate());
        return bytes;
    }

    // Entries of the user's in a build folder, beside the set: a folder, a
    // hidden file, and for a CD-ROM a file.
    static void addUsersEntries(const QString &folder)
    {
        write(folder + QStringLiteral("/extras/notes.txt"), "the user's notes");
        write(folder + QStringLiteral("/.mine"), "the user's hidden file");
        if (QFileInfo::exists(folder + QStringLiteral("/autorun.inf")))
            write(folder + QStringLiteral("/readme.txt"), "the user's readme");
    }

    static void checkUsersEntries(const QString &folder)
    {
        QCOMPARE(read(folder + QStringLiteral("/extras/notes.txt")), QByteArray("the user's notes"));
        QCOMPARE(read(folder + QStringLiteral("/.mine")), QByteArray("the user's hidden file"));
        if (QFileInfo::exists(folder + QStringLiteral("/autorun.inf")))
            QCOMPARE(read(folder + QStringLiteral("/readme.txt")), QByteArray("the user's readme"));
    }

    // The system's answer, through the folder seam, where `folder` is the
    // root of a mount of its own: another mount for every path in it, so a
    // rename across fails with EXDEV, a rename of the folder itself with
    // EBUSY, and the two folders are told apart (SameMount not zero).
    static int mountRootAnswer(const QString &folder, const platform::foldercalls::Attempt &step)
    {
        using namespace platform::foldercalls;
        const auto mountOf = [&folder](const QString &path) {
            return path == folder || path.startsWith(folder + QLatin1Char('/')) ? folder : QString();
        };
        const QString from = mountOf(step.path), to = mountOf(step.to);
        switch (step.call) {
        case Call::SameMount:
            return from != to ? EXDEV : 0;
        case Call::Rename:
        case Call::Exchange:
        case Call::Link:
            if (step.path == folder || step.to == folder)
                return EBUSY;
            return from != to ? EXDEV : 0;
        default:
            return 0;
        }
    }

    // Puts in place of the builder folder's cabinet maker one that runs it,
    // then at cabinet `cabinet` (a number, or "last") does `ending`: "fails"
    // or "killed" leaves that cabinet cut short and no later one, and exits
    // with 1 or is killed; "missing" or "short" removes that cabinet or cuts
    // it short, and exits with 0.
    static void standInEndingAt(const QString &bin, const QString &cabinet, const QString &ending)
    {
        QVERIFY(QFile::rename(bin + QStringLiteral("/makecab"), bin + QStringLiteral("/makecab.real")));
        const QByteArray script =
            "#!/bin/sh\n"
            "\"$(dirname \"$0\")/makecab.real\" \"$@\" || exit $?\n"
            "dir=$(sed -n 's/^\\.Set DiskDirectoryTemplate = \"\\(.*\\)\"\\r*$/\\1/p' \"$2\")\n"
            "k=" + cabinet.toUtf8() + "\n"
            "if [ \"$k\" = last ]; then k=1; while [ -f \"$dir/KestovarViewer$((k + 1)).CAB\" ]; do k=$((k + 1)); done; fi\n"
            "cab=\"$dir/KestovarViewer$k.CAB\"\n"
            "[ -f \"$cab\" ] || exit 9\n"
            "cut() { head -c $(($(stat -c %s \"$cab\") / 2)) \"$cab\" > \"$cab.half\" && mv \"$cab.half\" \"$cab\"; }\n"
            "later() { n=$((k + 1)); while [ -f \"$dir/KestovarViewer$n.CAB\" ]; do rm \"$dir/KestovarViewer$n.CAB\"; n=$((n + 1)); done; }\n"
            "case " + ending.toUtf8() + " in\n"
            "fails) cut; later; exit 1 ;;\n"
            "killed) cut; later; kill -9 $$ ;;\n"
            "missing) rm \"$cab\"; exit 0 ;;\n"
            "short) cut; exit 0 ;;\n"
            "esac\n"
            "exit 8\n";
        putCabinetMaker(bin, script);
    }

    BuildRequest request(BuildTarget target, const QString &folder) const
    {
        return buildRequest(target, folder, m_bin, m_builderDb, m_catalog);
    }

    // The folder the tests' build folders are made in, and the build
    // folder of the catalogue for `target` in it.
    QString outFolder() const { return m_dir->filePath(QStringLiteral("out")); }
    QString buildFolder(BuildTarget target) const { return buildFolderPath(outFolder(), target, m_catalog); }

    // A build into `folder` with entries of the user's then put beside its
    // set: what a rebuild finds there. The build's outcome.
    Result<BuildOutcome> buildWithUsersEntries(BuildTarget target, const QString &folder, StepProgress &progress) const
    {
        auto built = RunBuild(request(target, folder), progress);
        if (built)
            addUsersEntries(folder);
        return built;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_builderDb;
    QByteArray m_before;
    QString m_bin;
    QByteArray m_templateSettings;
    int m_catalog = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 8 && qstrcmp(argv[1], kBuildToKill) == 0) {
        const QStringList arguments = app.arguments();
        AppPaths::setDataFolder(arguments.at(7));
        RecordingProgress progress;
        const auto built = RunBuild(buildRequest(BuildTarget(arguments.at(2).toInt()), arguments.at(3), arguments.at(4),
                                                 arguments.at(5), arguments.at(6).toInt()),
                                    progress);
        return built ? 0 : 1;
    }
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestBuildRun test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_buildrun.moc"
