// The suite's programs themselves, ended the ways a desktop ends them: each
// is started from a copy of bin/ in a home of its own, waits once its window
// is drawn (KESTOVAR_SMOKE_QUIT=wait, platform/widgets/SmokeRun.h), is sent
// an ending signal and must end through main()'s return with 0, having shown
// no dialog, leaving no private folder or lock behind. A signal its starter
// set aside (nohup) stays set aside: the program runs on, and ends otherwise.
// The builder's tool kv-builder-run takes the signals as the builder does:
// sent one while its site run writes (KESTOVAR_SMOKE_QUIT=wait holds the run
// there), it stops the run and ends through main() with 1, the earlier site
// as it was.

#include "platform/testsupport/ProgramCopies.h"

#include "platform/ChildProcess.h"
#include "platform/PrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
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
const QByteArray kRunWaiting("kv-info: Smoke run: the site run is under way, waiting to be ended");
const QString kBuilderTool = QStringLiteral("kv-builder-run");

// Everything under `folder` with a hash of each file's bytes.
QStringList filesWithContents(const QString &folder)
{
    QStringList files;
    for (const QString &entry : entriesIn(folder)) {
        QFile file(QDir(folder).filePath(entry));
        files << entry + QLatin1Char(' ')
                     + QString::fromLatin1(file.open(QIODevice::ReadOnly)
                                               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                               : QByteArray("-"));
    }
    files.sort();
    return files;
}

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
    QTest::addColumn<int>("exitCode");

    QTest::newRow("the builder, sent SIGTERM") << "KestovarBuilder" << QStringList() << int(SIGTERM) << false << 0;
    QTest::newRow("the builder, sent SIGHUP") << "KestovarBuilder" << QStringList() << int(SIGHUP) << false << 0;
    QTest::newRow("the builder, sent SIGINT") << "KestovarBuilder" << QStringList() << int(SIGINT) << false << 0;
    QTest::newRow("the builder started by nohup") << "KestovarBuilder" << QStringList() << int(SIGTERM) << true << 0;
    QTest::newRow("the screen saver's show, sent SIGTERM")
        << "Panoscreen" << QStringList{QStringLiteral("/s")} << int(SIGTERM) << false << 0;
    QTest::newRow("the screen saver's show started by nohup")
        << "Panoscreen" << QStringList{QStringLiteral("/s")} << int(SIGTERM) << true << 0;
    QTest::newRow("setup's window, sent SIGTERM") << "setup" << QStringList() << int(SIGTERM) << false << 0;
    QTest::newRow("setup's window started by nohup") << "setup" << QStringList() << int(SIGINT) << true << 0;
    QTest::newRow("the viewer started by nohup") << "KestovarViewer" << QStringList() << int(SIGTERM) << true << 0;
    // A stopped run is a failed one: the tool answers 1.
    QTest::newRow("the builder's tool's site run, sent SIGTERM") << kBuilderTool << QStringList() << int(SIGTERM) << false << 1;
    QTest::newRow("the builder's tool's site run, sent SIGINT") << kBuilderTool << QStringList() << int(SIGINT) << false << 1;
    QTest::newRow("the builder's tool's site run started by nohup")
        << kBuilderTool << QStringList() << int(SIGTERM) << true << 1;
}

void TestProgramEnding::anEndingSignalEndsTheProgramCleanly()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    QFETCH(bool, nohup);
    QFETCH(int, exitCode);

    // A home of its own for each run, its folders for temporary and
    // run-time files among them: what is left there after the end is the
    // program's.
    QTemporaryDir run(m_dir.filePath(QStringLiteral("run-XXXXXX")));
    QVERIFY(run.isValid());
    const QProcessEnvironment environment =
        kv::test::environmentWithHomeIn(run.path(), QStringLiteral("wait"));
    QVERIFY(!environment.isEmpty());

    QString executable = QDir(m_bin).filePath(program);
    const QString siteBase = run.filePath(QStringLiteral("web"));
    QStringList siteBefore;
    const bool tool = program == kBuilderTool;
    if (tool) {
        // A catalogue and a good earlier site; the run the signal stops
        // writes the next one.
        executable = qEnvironmentVariable("KV_BUILDER_RUN");
        const auto answer = [&](const QStringList &toolArguments) {
            QProcess step;
            QProcessEnvironment untold = environment;
            untold.remove(QStringLiteral("KESTOVAR_SMOKE_QUIT"));
            step.setProcessEnvironment(untold);
            // A test killed outright takes the programs it started with it.
            kv::platform::endWithThisProgram(step);
            step.start(executable, toolArguments);
            if (!step.waitForFinished(120000) || step.exitStatus() != QProcess::NormalExit || step.exitCode() != 0) {
                qWarning("%s", step.readAllStandardError().constData());
                return QJsonObject();
            }
            return QJsonDocument::fromJson(step.readAllStandardOutput()).object();
        };
        const QJsonObject made = answer({QStringLiteral("catalogue"), run.filePath(QStringLiteral("builder"))});
        QVERIFY(!made.isEmpty());
        arguments = QStringList{QStringLiteral("site"), made.value(QStringLiteral("database")).toString(),
                                QString::number(made.value(QStringLiteral("catalogue")).toInt()), siteBase, m_bin};
        QVERIFY(!answer(arguments).isEmpty());
        siteBefore = filesWithContents(siteBase);
        QVERIFY(siteBefore.size() > 10);
    }

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(run.filePath(QStringLiteral("home")));
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (nohup)
        kv::platform::endWithThisProgram(process, [] { ::signal(SIGHUP, SIG_IGN); });
    else
        kv::platform::endWithThisProgram(process);
    process.start(executable, arguments);
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
    QByteArray said;
    const auto finish = qScopeGuard([&process] {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    });
    // Its window drawn (the tool's run under way), it is in its main loop
    // (the tool's wait for its run) with its handlers in place.
    const QByteArray &waiting = tool ? kRunWaiting : kWaiting;
    while (!said.contains(waiting) && process.state() == QProcess::Running && process.waitForReadyRead(120000))
        said += process.readAll();
    QVERIFY2(said.contains(waiting), said.constData());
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
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(complaints(said), QStringList());
    if (tool) {
        // Stopped, not finished: no answer, and the earlier site as it was
        // with nothing of the run beside it.
        QVERIFY2(!said.contains("\"siteFolder\""), said.constData());
        // What the run wrote may stay in its marked work folder beside the
        // site (an ending signal stops that folder's removal), for the next
        // run to clear; nothing else of it.
        QStringList siteAfter;
        for (const QString &file : filesWithContents(siteBase)) {
            const QString top = file.left(file.lastIndexOf(QLatin1Char(' '))).section(QLatin1Char('/'), 0, 0);
            const QString site = top.section(QStringLiteral(".unfinished-"), 0, 0);
            if (site != top && kv::isWorkFolderName(top, site + QStringLiteral(".unfinished-"))
                && siteBefore.contains(site + QStringLiteral(" -")))
                continue;
            siteAfter << file;
        }
        QCOMPARE(siteAfter, siteBefore);
    }
    // Its private folder, and the screen saver's lock, went with it.
    QCOMPARE(entriesIn(run.filePath(QStringLiteral("tmp"))), QStringList());
    QCOMPARE(entriesIn(run.filePath(QStringLiteral("runtime"))), QStringList());
}

QTEST_GUILESS_MAIN(TestProgramEnding)
#include "tst_programending.moc"
