// The suite's programs under a file-size limit (`ulimit -f`, RLIMIT_FSIZE),
// started with SIGXFSZ as the system has it by default, so each must set
// the signal aside itself: a write past the limit then fails with EFBIG,
// which the program says and fails on, where the signal would end it in the
// middle of the write, without a word, its work file left beside its target.
// Every program kv_add_program declares writes its usage into a file too
// small for it; the programs that write in their work (the builder's first
// copy of the template catalogue, setup, the cabinet maker, the builder's
// tool) each meet the limit there. The screen saver's settings open under a
// limit too small for any lock file's text: its lock writes nothing.

#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/ProgramCopies.h"
#include "platform/testsupport/RawEntries.h"
#include "setupkit/setup/tests/SetFixture.h"

#include "platform/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// What the child of a run gets between its fork and its exec: the limit,
// SIGXFSZ at the system's default whatever the test's own is, and for a
// run that must obey folder modes as root, no capabilities for good. Set
// before each start: the step is a plain function.
rlim_t gLimit = RLIM_INFINITY;
bool gObeyModes = false;

void limitTheChild()
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGXFSZ, &byDefault, nullptr);
    if (gObeyModes && !kv::test::dropCapabilitiesAcrossExec())
        ::_exit(126);
    const rlimit limit{gLimit, gLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(125);
}

struct Ended {
    bool byItself = false; // through main()'s return, not ended by a signal
    int exitCode = -1;
    QString said; // standard output (unless sent to a file) and standard error
};

// Everything under `folder`, hidden entries included.
QStringList entriesIn(const QString &folder)
{
    return kv::test::rawEntriesOf(folder, true);
}

} // namespace

class TestProgramLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyProgramSaysItsUsageWasCut_data();
    void everyProgramSaysItsUsageWasCut();
    void aRefusedWriteIsSaidNotKilled_data();
    void aRefusedWriteIsSaidNotKilled();
    void theSaversSettingsOpenUnderALimitOfFiftyBytes();

private:
    // Runs `executable` in a home of its own under a limit of `limit` bytes.
    Ended run(const QString &executable, const QStringList &arguments, qint64 limit,
              const QString &outputFile = {}, const QString &workingFolder = {});

    QTemporaryDir m_dir;
    QString m_bin;
    std::unique_ptr<QTemporaryDir> m_run;
    QProcessEnvironment m_environment;
};

void TestProgramLimits::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bin = m_dir.filePath(QStringLiteral("bin"));
    const QString failed = kv::test::copyProgramsWithDemoCatalogue(m_bin);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestProgramLimits::init()
{
    gLimit = RLIM_INFINITY;
    gObeyModes = false;
    // A home of its own for each run.
    m_run = std::make_unique<QTemporaryDir>(m_dir.filePath(QStringLiteral("run-XXXXXX")));
    QVERIFY(m_run->isValid());
    // A dialog is reported as a critical message and closed, not waited on.
    m_environment = kv::test::environmentWithHomeIn(m_run->path(), QStringLiteral("1"));
    QVERIFY(!m_environment.isEmpty());
}

Ended TestProgramLimits::run(const QString &executable, const QStringList &arguments, qint64 limit,
                             const QString &outputFile, const QString &workingFolder)
{
    gLimit = rlim_t(limit);
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(workingFolder.isEmpty() ? m_run->filePath(QStringLiteral("home")) : workingFolder);
    if (outputFile.isEmpty())
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardOutputFile(outputFile);
    kv::platform::endWithThisProgram(process, limitTheChild);
    process.start(executable, arguments);
    Ended ended;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        ended.said = process.errorString();
        process.kill();
        process.waitForFinished(30000);
        return ended;
    }
    ended.byItself = process.exitStatus() == QProcess::NormalExit;
    ended.exitCode = process.exitCode();
    ended.said = QString::fromLocal8Bit(outputFile.isEmpty() ? process.readAll() : process.readAllStandardError());
    return ended;
}

void TestProgramLimits::everyProgramSaysItsUsageWasCut_data()
{
    QTest::addColumn<QString>("program");
    const QStringList programs =
        qEnvironmentVariable("KV_PROGRAMS").split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QVERIFY(!programs.isEmpty());
    for (const QString &program : programs)
        QTest::newRow(qPrintable(program)) << program;
}

// Each program's usage, asked for with its output sent to a file, meets a
// limit of 16 bytes: the program is not ended by the limit's signal, says on
// its error output that the usage was cut short and why, and fails.
void TestProgramLimits::everyProgramSaysItsUsageWasCut()
{
    QFETCH(QString, program);
    const QString usage = m_run->filePath(QStringLiteral("usage.txt"));
    const Ended ended = run(QDir(m_bin).filePath(program), {QStringLiteral("--help")}, 16, usage);
    QVERIFY2(ended.byItself, qPrintable(QStringLiteral("ended by a signal: ") + ended.said));
    QCOMPARE(ended.exitCode, 1);
    QCOMPARE(ended.said,
             QStringLiteral("%1: The usage could not be written to standard output: File too large.\n").arg(program));
    QCOMPARE(QFileInfo(usage).size(), 16);
}

void TestProgramLimits::aRefusedWriteIsSaidNotKilled_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("the builder's first copy of the template catalogue") << QStringLiteral("builder");
    QTest::newRow("setup installing without a window") << QStringLiteral("setup");
    QTest::newRow("the cabinet maker") << QStringLiteral("makecab");
    QTest::newRow("the builder's tool making a catalogue") << QStringLiteral("tool");
}

// A write in a program's work meets the limit: the program is not ended by
// the limit's signal, fails, and says which file and why; no work file of
// the writer is left, and no file that is not whole takes its name.
void TestProgramLimits::aRefusedWriteIsSaidNotKilled()
{
    QFETCH(QString, work);
    QString executable;
    QStringList arguments;
    qint64 limit = 16 * 1024;
    QString folder;   // where the refused file was to go: nothing of it may be there
    QString said;     // what the program must say
    QString working;
    if (work == QLatin1String("builder")) {
        // Installed where its user cannot write, the builder's first start
        // copies the template catalogue into the user's data folder.
        executable = QDir(m_bin).filePath(QStringLiteral("KestovarBuilder"));
        QVERIFY(QFile::setPermissions(m_bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                 | QFile::ReadOther | QFile::ExeOther));
        gObeyModes = true;
        folder = m_run->filePath(QStringLiteral("data/Kestovar"));
        // Said before the opening asks where the database is.
        said = QStringLiteral("\"File Not Found\" The catalogue database could not be set up from the template. '%1' "
                              "could not be written: File too large.")
                   .arg(QDir(folder).filePath(QStringLiteral("main.mdb")));
    } else if (work == QLatin1String("setup")) {
        const QString source = m_run->filePath(QStringLiteral("set"));
        QVERIFY(kv::test::makeOneCabinetSet(source, kv::test::setFiles()));
        folder = m_run->filePath(QStringLiteral("installed"));
        executable = QDir(m_bin).filePath(QStringLiteral("setup"));
        arguments = {QStringLiteral("--quiet"), QStringLiteral("--source"), source, QStringLiteral("--target"), folder};
        // Room for the smaller files of the set, not for its library.
        limit = 64 * 1024;
        said = QStringLiteral("could not be written: File too large.");
    } else if (work == QLatin1String("makecab")) {
        working = m_run->filePath(QStringLiteral("cabinets"));
        folder = QDir(working).filePath(QStringLiteral("out"));
        QByteArray bytes(100 * 1024, '\0');
        QRandomGenerator generator(7);
        for (char &c : bytes)
            c = char(generator.bounded(256));
        QVERIFY(kv::test::writeFileBytes(QDir(working).filePath(QStringLiteral("in/noise.bin")), bytes));
        QVERIFY(kv::test::writeFileBytes(
            QDir(working).filePath(QStringLiteral("list.ddf")),
            QStringLiteral(".Option EXPLICIT\r\n.Set DiskDirectoryTemplate = \"%1\"\r\n"
                           ".Set CabinetNameTemplate = \"Test*.CAB\"\r\n.Set Cabinet=on\r\n.Set Compress=on\r\n"
                           "\"%2\"\r\n")
                .arg(folder, QDir(working).filePath(QStringLiteral("in/noise.bin")))
                .toUtf8()));
        executable = QDir(m_bin).filePath(QStringLiteral("makecab"));
        arguments = {QStringLiteral("/f"), QStringLiteral("list.ddf")};
        said = QStringLiteral("'%1' could not be written: File too large.")
                   .arg(QDir(folder).filePath(QStringLiteral("Test1.CAB")));
    } else {
        executable = qEnvironmentVariable("KV_BUILDER_RUN");
        folder = m_run->filePath(QStringLiteral("builder"));
        arguments = {QStringLiteral("catalogue"), folder};
        limit = 64 * 1024;
    }
    const auto writable = qScopeGuard([this] {
        QFile::setPermissions(m_bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    const Ended ended = run(executable, arguments, limit, {}, working);
    QVERIFY2(ended.byItself, qPrintable(QStringLiteral("ended by a signal: ") + ended.said));
    QVERIFY2(ended.exitCode != 0, qPrintable(ended.said));
    QVERIFY2(ended.said.contains(said), qPrintable(ended.said));
    // None of the writer's work files (a hidden name beginning with the
    // target's) is left, nor a cut-short file under a name of its own.
    const QStringList left = entriesIn(folder);
    if (work == QLatin1String("tool")) {
        for (const QString &entry : left)
            QVERIFY2(!QFileInfo(entry).fileName().startsWith(QLatin1Char('.')), qPrintable(left.join(u' ')));
    } else {
        QCOMPARE(left, QStringList());
    }
}

// The screen saver's settings open under a limit of 50 bytes, which no lock
// file with a process's details in it would fit: the lock writes nothing,
// and nothing else takes the limit for another instance running.
void TestProgramLimits::theSaversSettingsOpenUnderALimitOfFiftyBytes()
{
    const Ended ended = run(QDir(m_bin).filePath(QStringLiteral("Panoscreen")), {QStringLiteral("/c")}, 50);
    QVERIFY2(ended.byItself, qPrintable(QStringLiteral("ended by a signal: ") + ended.said));
    QCOMPARE(ended.exitCode, 0);
    QVERIFY2(ended.said.contains(QStringLiteral("kv-info: Smoke run: main window shown")), qPrintable(ended.said));
    // (Its one message says that the copy of bin/ has no settings file.)
    QVERIFY2(!ended.said.contains(QStringLiteral("lock")), qPrintable(ended.said));
    // Its lock went with it.
    QCOMPARE(entriesIn(m_run->filePath(QStringLiteral("runtime"))), QStringList());
}

QTEST_GUILESS_MAIN(TestProgramLimits)
#include "tst_programlimits.moc"
