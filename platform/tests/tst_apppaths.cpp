#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/PrivateFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/ProgramNames.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/WriteFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using kv::test::inChildThatObeysFolderModes;

namespace {

const QString kBuilderName = QStringLiteral("Kestovar Builder");
const QString kViewerName = QStringLiteral("Kestovar Viewer");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Where the programs of the suite keep their writable files. Each test has a
// private home and data folder, and a program folder holding a template.
class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyProgramHasTheSamePerUserFolder_data();
    void everyProgramHasTheSamePerUserFolder();
    void aReadOnlyProgramFolderSendsEveryProgramToOneDatabase();
    void aWritableProgramFolderKeepsTheDataBesideTheProgram_data();
    void aWritableProgramFolderKeepsTheDataBesideTheProgram();
    void seedingNeedsTheTemplate();
    void theFirstCopyIsPrivateAndWholeOrNone_data();
    void theFirstCopyIsPrivateAndWholeOrNone();
    void theViewersCatalogueFolder_data();
    void theViewersCatalogueFolder();
    void aLinkedStartFindsTheRealFolder();
    void aKilledProgramsPrivateFolderGoesAtTheNextStart_data();
    void aKilledProgramsPrivateFolderGoesAtTheNextStart();
    void noPrivateFolderIsAnErrorNotTheWorkingFolder_data();
    void noPrivateFolderIsAnErrorNotTheWorkingFolder();
    void anEndingSignalStillRemovesThePrivateFolder_data();
    void anEndingSignalStillRemovesThePrivateFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_dataHome;
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
    QString m_savedName;
    QByteArray m_savedTemp;
};

void TestAppPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(QStringLiteral("program"));
    m_dataHome = m_dir->filePath(QStringLiteral("xdg-data"));
    QVERIFY(QDir().mkpath(m_program));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    QVERIFY(writeFile(QDir(m_program).filePath(QStringLiteral("main.mdb")), "template"));

    m_savedHome = qgetenv("HOME");
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    m_savedName = QCoreApplication::applicationName();
    m_savedTemp = qgetenv("TMPDIR");
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
    AppPaths::setProgramFolder(m_program);
    AppPaths::setDataFolder({});
}

void TestAppPaths::cleanup()
{
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    AppPaths::setProgramFolder({});
    AppPaths::setDataFolder({});
    QCoreApplication::setApplicationName(m_savedName);
    qputenv("HOME", m_savedHome);
    if (m_savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    if (m_savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_savedTemp);
    m_dir.reset();
}

void TestAppPaths::everyProgramHasTheSamePerUserFolder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("builder and viewer") << kBuilderName << kViewerName;
    QTest::newRow("viewer and screen saver") << kViewerName << "Panoscreen";
    QTest::newRow("a program without a name") << kBuilderName << "";
}

void TestAppPaths::everyProgramHasTheSamePerUserFolder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    QCoreApplication::setApplicationName(first);
    const QString firstFolder = AppPaths::perUserFolder();
    QCoreApplication::setApplicationName(second);
    const QString secondFolder = AppPaths::perUserFolder();

    QCOMPARE(secondFolder, firstFolder);
    QCOMPARE(firstFolder, QDir(m_dataHome).filePath(QStringLiteral("Kestovar")));
}

void TestAppPaths::aReadOnlyProgramFolderSendsEveryProgramToOneDatabase()
{
    QVERIFY(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // The builder starts first, seeds the per-user copy and changes it; then
    // the viewer starts under its own name.
    const QStringList seen = inChildThatObeysFolderModes([] {
        QStringList out;
        out << (QFileInfo(AppPaths::programFolder()).isWritable() ? QStringLiteral("program folder writable")
                                                                  : QStringLiteral("program folder read-only"));
        QCoreApplication::setApplicationName(kBuilderName);
        const QString builderDatabase = AppPaths::dataPath(QStringLiteral("main.mdb"));
        out << builderDatabase;
        out << (AppPaths::seedDataFolder() ? QStringLiteral("seeded") : QStringLiteral("not seeded"));
        out << QString::fromUtf8(readFile(builderDatabase));
        writeFile(builderDatabase, "the builder's catalogues");

        QCoreApplication::setApplicationName(kViewerName);
        const QString viewerDatabase = AppPaths::dataPath(QStringLiteral("main.mdb"));
        out << viewerDatabase;
        out << (AppPaths::seedDataFolder() ? QStringLiteral("seeded") : QStringLiteral("not seeded"));
        out << QString::fromUtf8(readFile(viewerDatabase));
        out << AppPaths::helpTopicPath(41);
        return out;
    });

    const QString perUser = QDir(m_dataHome).filePath(QStringLiteral("Kestovar/main.mdb"));
    const QStringList expected{
        QStringLiteral("program folder read-only"),
        perUser, QStringLiteral("seeded"), QStringLiteral("template"),
        perUser, QStringLiteral("seeded"), QStringLiteral("the builder's catalogues"),
        // Shipped resources are still read beside the program.
        QDir(m_program).filePath(QStringLiteral("KESTOVAR.HLP/41.html"))};
    QCOMPARE(seen, expected);
}

void TestAppPaths::aWritableProgramFolderKeepsTheDataBesideTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("builder") << kBuilderName;
    QTest::newRow("viewer") << kViewerName;
}

void TestAppPaths::aWritableProgramFolderKeepsTheDataBesideTheProgram()
{
    QFETCH(QString, name);
    QCoreApplication::setApplicationName(name);
    QCOMPARE(AppPaths::dataFolder(), m_program);
    QVERIFY(AppPaths::seedDataFolder());
    QCOMPARE(readFile(AppPaths::dataPath(QStringLiteral("main.mdb"))), QByteArray("template"));
    QVERIFY(!QFileInfo::exists(AppPaths::perUserFolder()));
}

void TestAppPaths::seedingNeedsTheTemplate()
{
    QVERIFY(QFile::remove(QDir(m_program).filePath(QStringLiteral("main.mdb"))));
    const QString data = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(data));
    AppPaths::setDataFolder(data);
    const auto seeded = AppPaths::seedDataFolder();
    QVERIFY(!seeded);
    QCOMPARE(seeded.error().number, int(ErrFileMissing));
    QVERIFY2(seeded.error().description.contains(QDir(m_program).filePath(QStringLiteral("main.mdb"))),
             qPrintable(seeded.error().description));
    QVERIFY(!QFileInfo::exists(QDir(data).filePath(QStringLiteral("main.mdb"))));
}

void TestAppPaths::theFirstCopyIsPrivateAndWholeOrNone_data()
{
    QTest::addColumn<qint64>("limit"); // the most bytes a file may hold; -1: no limit
    QTest::newRow("copied") << qint64(-1);
    QTest::newRow("refused by the disk partway") << qint64(20000);
    QTest::newRow("refused at its first write") << qint64(0);
}

// The first copy of the template catalogue is the user's own from its first
// byte (0600 before anything is in it, whatever the template's mode), and a
// copy the disk refuses says which file and why and leaves no catalogue, so
// the next start copies again rather than open a cut-short one.
void TestAppPaths::theFirstCopyIsPrivateAndWholeOrNone()
{
    QFETCH(qint64, limit);
    QByteArray catalogue(64 * 1024, '\0');
    for (int i = 0; i < catalogue.size(); ++i)
        catalogue[i] = char((i * 7919 + 13) % 251);
    const QString source = QDir(m_program).filePath(QStringLiteral("main.mdb"));
    QVERIFY(writeFile(source, catalogue));
    QVERIFY(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther));
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    AppPaths::setDataFolder(data);
    const QString target = QDir(data).filePath(QStringLiteral("main.mdb"));
    const auto entries = [data] {
        return QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    if (limit < 0) {
        // Every file in the folder while the copy is written is private.
        QStringList modes;
        platform::writecalls::setHook([&](platform::writecalls::Step, const QString &) {
            for (const QString &name : entries()) {
                struct stat info {};
                if (::stat(QFile::encodeName(QDir(data).filePath(name)).constData(), &info) == 0)
                    modes << QString::number(info.st_mode & 07777, 8);
            }
            return 0;
        });
        const auto seeded = AppPaths::seedDataFolder();
        platform::writecalls::setHook({});
        QVERIFY2(seeded, qPrintable(seeded.error().description));
        QVERIFY(!modes.isEmpty());
        QCOMPARE(modes, QStringList(modes.size(), QStringLiteral("600")));
        QCOMPARE(readFile(target), catalogue);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(entries(), QStringList{QStringLiteral("main.mdb")});
        return;
    }
    const auto run = test::runResultWithFileSizeLimit(limit, [] { return AppPaths::seedDataFolder(); });
    QVERIFY2(run.exited, qPrintable(run.report));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.report, fileErrorText(target, EFBIG, FileAccess::Write));
    QCOMPARE(entries(), QStringList());
}

void TestAppPaths::theViewersCatalogueFolder_data()
{
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("builderBeside");
    QTest::addColumn<bool>("perUserDatabase");
    QTest::addColumn<QString>("opened");

    // A system install: the builder's per-user database, once there is one.
    QTest::newRow("installed, the builder's database") << false << true << true << "per-user";
    QTest::newRow("installed, nothing made yet") << false << true << false << "program";
    // A catalogue set up where its user cannot write has no builder beside
    // it: its own database, whatever the builder keeps elsewhere.
    QTest::newRow("a catalogue's read-only folder") << false << false << true << "program";
    QTest::newRow("portable") << true << true << true << "program";
    QTest::newRow("a catalogue's own folder") << true << false << true << "program";
}

void TestAppPaths::theViewersCatalogueFolder()
{
    QFETCH(bool, programWritable);
    QFETCH(bool, builderBeside);
    QFETCH(bool, perUserDatabase);
    QFETCH(QString, opened);

    if (builderBeside)
        QVERIFY(writeFile(QDir(m_program).filePath(QString(programs::Builder)), "builder"));
    const QString perUser = QDir(m_dataHome).filePath(QStringLiteral("Kestovar"));
    if (perUserDatabase) {
        QVERIFY(QDir().mkpath(perUser));
        QVERIFY(writeFile(QDir(perUser).filePath(QStringLiteral("main.mdb")), "the builder's catalogues"));
    }
    if (!programWritable)
        QVERIFY(QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QStringList seen = inChildThatObeysFolderModes([] {
        QCoreApplication::setApplicationName(kViewerName);
        return QStringList{AppPaths::catalogueFolder()};
    });
    QCOMPARE(seen, QStringList{opened == QLatin1String("per-user") ? perUser : m_program});
    // Looking made nothing.
    QCOMPARE(QFileInfo::exists(perUser), perUserDatabase);
}

void TestAppPaths::aLinkedStartFindsTheRealFolder()
{
    // Installed, /usr/bin holds links to the programs; each must still find
    // its resources in the folder the link leads to. This test program
    // started through a link reports the folder it sees.
    AppPaths::setProgramFolder({});
    const QString links = m_dir->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(links));
    const QString link = QDir(links).filePath(QStringLiteral("linked-program"));
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_TEST_PRINT_PROGRAM_FOLDER"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(m_dir->path());
    run.start(link, {});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    const QString seen = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
    QCOMPARE(seen, QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
    QVERIFY(seen != links);
}

void TestAppPaths::aKilledProgramsPrivateFolderGoesAtTheNextStart_data()
{
    QTest::addColumn<QString>("left"); // the file the killed program left, inside its private folder
    // What else lies among the folders, and must stay as it is: nothing,
    // a link named like them to an abandoned folder elsewhere, or another
    // user's abandoned folder that this user could change.
    QTest::addColumn<QString>("beside");

    // A viewer killed with an order written: the card data stays on disk.
    QTest::newRow("a viewer's order") << QStringLiteral("Order.html") << QString();
    // A builder killed during a build: a copy of the catalogue.
    QTest::newRow("a build's working database") << QStringLiteral("build-") << QString();
    QTest::newRow("a link named like the folders") << QStringLiteral("Order.html") << QStringLiteral("link");
    QTest::newRow("another user's abandoned folder") << QStringLiteral("Order.html") << QStringLiteral("other user");
}

void TestAppPaths::aKilledProgramsPrivateFolderGoesAtTheNextStart()
{
    QFETCH(QString, left);
    QFETCH(QString, beside);
    if (beside == QLatin1String("other user") && ::geteuid() != 0)
        QSKIP("Only root can make a folder that another user owns.");
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));

    // An abandoned folder's look: a lock nobody holds and an order.
    const auto abandoned = [](const QString &folder) {
        return QDir().mkpath(folder) && writeFile(QDir(folder).filePath(QStringLiteral(".lock")), QByteArray())
               && writeFile(QDir(folder).filePath(QStringLiteral("Order.html")), "someone's order");
    };
    QString kept; // the folder that must keep its order
    if (beside == QLatin1String("link")) {
        kept = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(abandoned(kept));
        QVERIFY(QFile::link(kept, QDir(temp).filePath(QStringLiteral("kestovar-link"))));
    } else if (beside == QLatin1String("other user")) {
        // Open to everyone, so only its owner tells it is not this user's.
        kept = QDir(temp).filePath(QStringLiteral("kestovar-nobody"));
        QVERIFY(abandoned(kept));
        const uid_t nobody = 65534;
        for (const QString &name : {QStringLiteral("."), QStringLiteral(".lock"), QStringLiteral("Order.html")}) {
            const QByteArray path = QFile::encodeName(QDir(kept).filePath(name));
            QVERIFY(::chown(path.constData(), nobody, nobody) == 0);
            QVERIFY(::chmod(path.constData(), name == QLatin1String(".") ? 0777 : 0666) == 0);
        }
    }

    // The child ends without cleaning up, as a killed program does.
    const QStringList killed = inChildThatObeysFolderModes([left] {
        const auto folder = AppPaths::tempFolder();
        if (!folder)
            return QStringList{QStringLiteral("failed: ") + folder.error().description};
        QString file = QDir(folder.value()).filePath(left);
        if (left == QLatin1String("build-")) {
            auto work = PrivateFolder::make(folder.value(), left);
            if (!work)
                return QStringList{QStringLiteral("failed: ") + work.error().description};
            file = QDir(work.value().release()->path()).filePath(QStringLiteral("main.mdb"));
        }
        writeFile(file, "card 4111 1111 1111 1111");
        return QStringList{folder.value(), file};
    });
    QCOMPARE(killed.size(), 2);
    QVERIFY2(QFileInfo::exists(killed[1]), qPrintable(killed.join(QLatin1Char('\n'))));

    // A program still running holds its folder; a folder without a lock
    // (one being made, or an older program's) says nothing of its owner.
    auto running = PrivateFolder::make(temp, QStringLiteral("kestovar-"));
    QVERIFY2(running, qPrintable(running.error().description));
    const QString runningFile = QDir(running.value()->path()).filePath(QStringLiteral("Order.html"));
    QVERIFY(writeFile(runningFile, "a live order"));
    const QString unlocked = QDir(temp).filePath(QStringLiteral("kestovar-older"));
    QVERIFY(QDir().mkpath(unlocked));
    QVERIFY(writeFile(QDir(unlocked).filePath(QStringLiteral("Order.html")), "an older program's"));

    // The next start makes its own folder and removes the killed one's.
    const QStringList next = inChildThatObeysFolderModes([] {
        const auto folder = AppPaths::tempFolder();
        return QStringList{folder ? folder.value() : QStringLiteral("failed: ") + folder.error().description};
    });
    QCOMPARE(next.size(), 1);
    QVERIFY2(QFileInfo(next[0]).isDir(), qPrintable(next[0]));
    QVERIFY(next[0] != killed[0]);
    QVERIFY2(!QFileInfo::exists(killed[0]), qPrintable(killed[0]));
    QCOMPARE(readFile(runningFile), QByteArray("a live order"));
    QVERIFY(QFileInfo::exists(QDir(unlocked).filePath(QStringLiteral("Order.html"))));
    if (!kept.isEmpty()) {
        QCOMPARE(readFile(QDir(kept).filePath(QStringLiteral("Order.html"))), QByteArray("someone's order"));
        QVERIFY(QFileInfo::exists(QDir(kept).filePath(QStringLiteral(".lock"))));
    }
    if (beside == QLatin1String("link"))
        QVERIFY(QFileInfo(QDir(temp).filePath(QStringLiteral("kestovar-link"))).isSymLink());
}

void TestAppPaths::noPrivateFolderIsAnErrorNotTheWorkingFolder_data()
{
    QTest::addColumn<QString>("kind"); // what TMPDIR names
    QTest::addColumn<QString>("cause"); // part of the message

    QTest::newRow("a read-only folder") << QStringLiteral("read-only") << QStringLiteral("permission");
    QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("Not a directory");
    QTest::newRow("nothing") << QStringLiteral("missing") << QStringLiteral("is not there");
}

void TestAppPaths::noPrivateFolderIsAnErrorNotTheWorkingFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    if (kind == QLatin1String("read-only")) {
        QVERIFY(QDir().mkpath(temp));
        QVERIFY(QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(temp, "not a folder"));
    }
    const QString working = m_dir->filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    qputenv("TMPDIR", QFile::encodeName(temp));

    const QStringList seen = inChildThatObeysFolderModes([working] {
        QDir::setCurrent(working);
        const auto folder = AppPaths::tempFolder();
        return folder ? QStringList{QStringLiteral("made"), folder.value()}
                      : QStringList{QStringLiteral("refused"), folder.error().description};
    });
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], QStringLiteral("refused"));
    // The message names the folder and why it failed.
    QVERIFY2(seen[1].contains(QDir::toNativeSeparators(temp)), qPrintable(seen[1]));
    QVERIFY2(seen[1].contains(cause, Qt::CaseInsensitive), qPrintable(seen[1]));
    QCOMPARE(QDir(working).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestAppPaths::anEndingSignalStillRemovesThePrivateFolder_data()
{
    QTest::addColumn<int>("signal");
    // Where the program is when the signal comes: its main loop; a
    // dialog's loop at start-up, the main loop started after it; or busy
    // before any loop runs.
    QTest::addColumn<QString>("waiting");

    QTest::newRow("SIGTERM, as a logout ends it") << int(SIGTERM) << QStringLiteral("main loop");
    QTest::newRow("SIGHUP, its terminal closed") << int(SIGHUP) << QStringLiteral("main loop");
    QTest::newRow("SIGINT, Ctrl+C") << int(SIGINT) << QStringLiteral("main loop");
    QTest::newRow("SIGTERM in a dialog before the main loop") << int(SIGTERM) << QStringLiteral("dialog first");
    QTest::newRow("SIGTERM while busy, before any loop") << int(SIGTERM) << QStringLiteral("busy");
}

// A program holding its private folder, with an order in it, as the
// programs of the suite hold it (this test started again as one, see
// main()), ends by a signal and still removes the folder.
void TestAppPaths::anEndingSignalStillRemovesThePrivateFolder()
{
    QFETCH(int, signal);
    QFETCH(QString, waiting);
    const QString temp = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.insert(QStringLiteral("KV_TEST_HOLD_PRIVATE_FOLDER"), waiting);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted(30000));
    // It says its folder once the folder and the order are there and the
    // signals are its to handle.
    QByteArray said;
    while (!said.endsWith('\n') && program.waitForReadyRead(30000))
        said += program.readAllStandardOutput();
    const QString folder = QString::fromLocal8Bit(said).trimmed();
    QVERIFY2(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Order.html"))), qPrintable(folder));

    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    if (waiting == QLatin1String("busy"))
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("sent")), QByteArray()));
    QVERIFY(program.waitForFinished(30000));
    // It ended on its own, through main()'s return.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// Started by anEndingSignalStillRemovesThePrivateFolder: holds the private
// folder with an order in it, says where, and waits as `waiting` says.
int holdPrivateFolder(QCoreApplication &app, const QString &waiting)
{
    quitOnTerminationSignals();
    const auto folder = AppPaths::tempFolder();
    if (!folder || !writeFile(QDir(folder.value()).filePath(QStringLiteral("Order.html")), "card 4111"))
        return 2;
    std::printf("%s\n", qPrintable(folder.value()));
    std::fflush(stdout);
    if (waiting == QLatin1String("busy")) {
        // Busy, handling no event, until the test has sent the signal.
        while (!QFileInfo::exists(QDir(folder.value()).filePath(QStringLiteral("sent"))))
            ::usleep(1000);
    }
    if (waiting == QLatin1String("dialog first")) {
        // A question at start-up: its own loop, left however it ends.
        QEventLoop dialog;
        dialog.exec();
    }
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Started by aLinkedStartFindsTheRealFolder: only say the folder.
    if (qEnvironmentVariableIsSet("KV_TEST_PRINT_PROGRAM_FOLDER")) {
        std::printf("%s\n", qPrintable(AppPaths::programFolder()));
        return 0;
    }
    if (qEnvironmentVariableIsSet("KV_TEST_HOLD_PRIVATE_FOLDER"))
        return holdPrivateFolder(app, qEnvironmentVariable("KV_TEST_HOLD_PRIVATE_FOLDER"));
    TestAppPaths test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_apppaths.moc"
