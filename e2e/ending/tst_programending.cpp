// The suite's programs themselves, ended the ways a desktop ends them: each
// is started from a copy of bin/ in a home of its own, waits once its window
// is drawn (KESTOVAR_SMOKE_QUIT=wait, platform/widgets/SmokeRun.h), is sent
// an ending signal and must end through main()'s return with 0, having shown
// no dialog, leaving no private folder or lock behind. A signal its starter
// set aside (nohup) stays set aside: the program runs on, and ends otherwise.

#include "platform/testsupport/ProgramCopies.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Everything in `folder`, below it too.
QStringList entriesIn(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    return entries;
}

// Whether the process `pid` has `signal` set aside, as the kernel keeps it:
// the "SigIgn" mask of its status, one bit a signal.
bool ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:")) {
            bool ok = false;
            const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (quint64(1) << (signal - 1))) != 0;
        }
    }
    return false;
}

// What the programs say through Qt, each line with its kind
// (QT_MESSAGE_PATTERN below); the offscreen platform's note about window
// sizes is about the platform, not the program.
QStringList complaints(const QByteArray &output)
{
    static const QRegularExpression complaint(QStringLiteral("^kv-(warning|critical|fatal): .*$"),
                                              QRegularExpression::MultilineOption);
    QStringList found;
    auto it = complaint.globalMatch(QString::fromLocal8Bit(output));
    while (it.hasNext()) {
        const QString line = it.next().captured(0);
        if (!line.contains(QStringLiteral("This plugin does not support")))
            found << line;
    }
    return found;
}

const QByteArray kWaiting("kv-info: Smoke run: main window shown, waiting to be ended");

} // namespace

class TestProgramEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anEndingSignalEndsTheProgramCleanly_data();
    void anEndingSignalEndsTheProgramCleanly();

private:
    QTemporaryDir m_dir;
    QString m_bin;
};

void TestProgramEnding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A copy of the programs' folder, with a catalogue to show in place of
    // the template's none.
    m_bin = m_dir.filePath(QStringLiteral("bin"));
    const QString failed = kv::test::copyProgramsWithDemoCatalogue(m_bin);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestProgramEnding::anEndingSignalEndsTheProgramCleanly_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signal");
    // Started with SIGHUP set aside, as nohup starts it: SIGHUP is sent
    // first and changes nothing, then `signal` ends it.
    QTest::addColumn<bool>("nohup");

    QTest::newRow("the builder, sent SIGTERM") << "KestovarBuilder" << QStringList() << int(SIGTERM) << false;
    QTest::newRow("the builder, sent SIGHUP") << "KestovarBuilder" << QStringList() << int(SIGHUP) << false;
    QTest::newRow("the builder, sent SIGINT") << "KestovarBuilder" << QStringList() << int(SIGINT) << false;
    QTest::newRow("the builder started by nohup") << "KestovarBuilder" << QStringList() << int(SIGTERM) << true;
    QTest::newRow("the screen saver's show, sent SIGTERM")
        << "Panoscreen" << QStringList{QStringLiteral("/s")} << int(SIGTERM) << false;
    QTest::newRow("the screen saver's show started by nohup")
        << "Panoscreen" << QStringList{QStringLiteral("/s")} << int(SIGTERM) << true;
    QTest::newRow("setup's window, sent SIGTERM") << "setup" << QStringList() << int(SIGTERM) << false;
    QTest::newRow("setup's window started by nohup") << "setup" << QStringList() << int(SIGINT) << true;
    QTest::newRow("the viewer started by nohup") << "KestovarViewer" << QStringList() << int(SIGTERM) << true;
}

void TestProgramEnding::anEndingSignalEndsTheProgramCleanly()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    QFETCH(bool, nohup);

    // A home of its own for each run, its folders for temporary and
    // run-time files among them: what is left there after the end is the
    // program's.
    QTemporaryDir run(m_dir.filePath(QStringLiteral("run-XXXXXX")));
    QVERIFY(run.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"home", "tmp", "runtime", "data", "config", "cache", "state"}) {
        QVERIFY(QDir().mkpath(run.filePath(QLatin1String(name))));
        QVERIFY(QFile::setPermissions(run.filePath(QLatin1String(name)),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    environment.insert(QStringLiteral("HOME"), run.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), run.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), run.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), run.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), run.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), run.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KESTOVAR_SMOKE_QUIT"), QStringLiteral("wait"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("kv-%{type}: %{message}"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(run.filePath(QStringLiteral("home")));
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (nohup)
        process.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
    process.start(QDir(m_bin).filePath(program), arguments);
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
    QByteArray said;
    const auto finish = qScopeGuard([&process] {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    });
    // Its window drawn, it is in its main loop with its handlers in place.
    while (!said.contains(kWaiting) && process.state() == QProcess::Running && process.waitForReadyRead(120000))
        said += process.readAll();
    QVERIFY2(said.contains(kWaiting), said.constData());
    const qint64 pid = process.processId();

    if (nohup) {
        // Still set aside once the program has taken the ending signals, so
        // a SIGHUP is dropped by the system before it reaches the program.
        QVERIFY2(ignores(pid, SIGHUP), "the program handles the SIGHUP its starter set aside");
        QVERIFY(!ignores(pid, SIGTERM));
        QCOMPARE(::kill(pid_t(pid), SIGHUP), 0);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(ignores(pid, SIGHUP));
    }
    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QVERIFY2(process.waitForFinished(60000), said.constData());
    said += process.readAll();
    // It ended on its own, through main()'s return.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(complaints(said), QStringList());
    // Its private folder, and the screen saver's lock, went with it.
    QCOMPARE(entriesIn(run.filePath(QStringLiteral("tmp"))), QStringList());
    QCOMPARE(entriesIn(run.filePath(QStringLiteral("runtime"))), QStringList());
}

QTEST_GUILESS_MAIN(TestProgramEnding)
#include "tst_programending.moc"
