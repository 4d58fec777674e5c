// A helper started with endWithThisProgram() ends with the program that
// started it, killed outright: once the helper runs, or in the instant
// between the helper's fork and its asking for the signal (a pause in the
// child holds it there while the test kills the starter). The starter is a
// process of its own, forked by the test, so that the test can watch the
// helper after it.

#include "platform/ChildProcess.h"
#include "platform/testsupport/ChildPauses.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv::platform;

namespace {

// The starter, as the helper saw it at its fork, and where the helper says
// it has come to its pause.
pid_t gStarter = 0;
int gPausedFd = -1;

// The helper's pause (async-signal-safe calls only): it tells the test its
// process number, then waits until its starter has been killed and it has
// been handed to another parent, which makes the instant before its prctl
// the one its starter ended in. (QProcess's starting thread waits for the
// exec, so only a kill from outside ends the starter there.)
void waitForTheStarterToGo()
{
    const pid_t self = ::getpid();
    if (::write(gPausedFd, &self, sizeof self) != ssize_t(sizeof self))
        return;
    const timespec aMoment{0, 1000000};
    for (int i = 0; i < 60000 && ::getppid() == gStarter; ++i)
        ::nanosleep(&aMoment, nullptr);
}

bool writeAll(int fd, const void *bytes, size_t size)
{
    return ::write(fd, bytes, size) == ssize_t(size);
}

} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helperEndsWithItsStarter_data();
    void helperEndsWithItsStarter();
};

void TestChildProcess::init()
{
    // Orphans come to the test, which can then see them end and reap them.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        QSKIP("The system cannot hand orphaned processes to the test (PR_SET_CHILD_SUBREAPER).");
}

void TestChildProcess::cleanup()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void TestChildProcess::helperEndsWithItsStarter_data()
{
    QTest::addColumn<bool>("beforeTheSignal"); // the starter is killed before the helper asks for the signal

    QTest::newRow("starter killed outright once the helper runs") << false;
    QTest::newRow("starter killed between the fork and the signal") << true;
}

void TestChildProcess::helperEndsWithItsStarter()
{
    QFETCH(bool, beforeTheSignal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The helper says it runs by making this file, then waits to be ended.
    const QString ran = dir.filePath(QStringLiteral("ran"));

    int pipeEnds[2];
    QVERIFY(::pipe(pipeEnds) == 0);
    const pid_t starter = ::fork();
    QVERIFY(starter >= 0);
    if (starter == 0) {
        ::close(pipeEnds[0]);
        gStarter = ::getpid();
        gPausedFd = pipeEnds[1];
        childpauses::setBeforeDeathSignal(beforeTheSignal ? waitForTheStarterToGo : nullptr);
        QProcess helper;
        endWithThisProgram(helper);
        helper.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo > \"$1\"; exec sleep 600"),
                                                 QStringLiteral("sh"), ran});
        // Killed by the test while the helper is at its pause (QProcess's
        // start waits for the exec; a start that did not would wait here).
        while (beforeTheSignal)
            ::pause();
        if (!helper.waitForStarted(60000))
            ::_exit(2);
        const pid_t pid = pid_t(helper.processId());
        if (pid <= 0 || !writeAll(pipeEnds[1], &pid, sizeof pid))
            ::_exit(3);
        // Killed outright: nothing of QProcess's own ending (which would
        // end the helper itself) runs.
        ::raise(SIGKILL);
        ::_exit(4);
    }
    ::close(pipeEnds[1]);
    // The helper's number, from the starter once the helper runs, or from
    // the helper at its pause.
    pid_t helper = 0;
    const ssize_t got = ::read(pipeEnds[0], &helper, sizeof helper);
    ::close(pipeEnds[0]);
    if (beforeTheSignal && got == ssize_t(sizeof helper))
        ::kill(starter, SIGKILL);
    int starterStatus = 0;
    QCOMPARE(::waitpid(starter, &starterStatus, 0), starter);
    QVERIFY2(got == ssize_t(sizeof helper) && helper > 0, "the starter started no helper");
    QVERIFY2(WIFSIGNALED(starterStatus) && WTERMSIG(starterStatus) == SIGKILL, qPrintable(QString::number(starterStatus)));

    // The helper, now the test's, ends; one that runs on past its pause has
    // outlived its starter.
    int status = 0;
    pid_t ended = 0;
    const timespec aMoment{0, 10000000};
    for (int i = 0; i < 6000 && ended == 0; ++i) {
        ended = ::waitpid(helper, &status, WNOHANG);
        if (ended == 0 && beforeTheSignal && QFile::exists(ran))
            break;
        if (ended == 0)
            ::nanosleep(&aMoment, nullptr);
    }
    if (ended == 0) {
        ::kill(helper, SIGKILL);
        ::waitpid(helper, &status, 0);
        QFAIL("The helper outlived the program that started it.");
    }
    QCOMPARE(ended, helper);
    if (beforeTheSignal) {
        // Ended before it ran anything.
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 127, qPrintable(QString::number(status)));
        QVERIFY(!QFile::exists(ran));
    } else {
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(QString::number(status)));
    }
}

QTEST_GUILESS_MAIN(TestChildProcess)
#include "tst_childprocess.moc"
