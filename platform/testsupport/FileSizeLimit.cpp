#include "platform/testsupport/FileSizeLimit.h"

#include <QThreadPool>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

LimitedRun runWithFileSizeLimit(qint64 maxFileBytes, const std::function<int(QString &report)> &work,
                                const std::function<void()> &prepare)
{
    LimitedRun run;
    // The child has none of this process's threads, but Qt's shared pool
    // would think it has: painting a large area hands its parts to the
    // pool's idle threads and waits for them for ever. Emptied here, the
    // pool starts threads of the child's own when the child needs them.
    QThreadPool::globalInstance()->waitForDone();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        run.report = QStringLiteral("no pipe");
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        run.report = QStringLiteral("no child process");
        return run;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (prepare)
            prepare();
        // The pipe is no file: the limit does not bind the report.
        rlimit limit{};
        int status = 125;
        QString report = QStringLiteral("the file size limit could not be set");
        const bool known = ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
        limit.rlim_cur = rlim_t(maxFileBytes);
        if (known && ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            report.clear();
            status = work(report);
        }
        const QByteArray out = report.toUtf8();
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = ::write(pipeEnds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    QByteArray received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.report = run.exited ? QString::fromUtf8(received)
                            : QStringLiteral("the child process ended by signal %1").arg(WTERMSIG(status));
    return run;
}

bool liftFileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

LimitedRun runResultWithFileSizeLimit(qint64 maxFileBytes, const std::function<Result<void>()> &work,
                                      const std::function<void()> &prepare)
{
    return runWithFileSizeLimit(
        maxFileBytes,
        [&work](QString &report) {
            const Result<void> done = work();
            if (done)
                return 0;
            report = done.error().description;
            return 1;
        },
        prepare);
}

} // namespace kv::test
