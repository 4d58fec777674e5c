#pragma once

// A benchmark's side run as a fresh process whose peak memory or processor
// time is wanted as well as its wall time: started with fork and exec, its standard input fed from
// a buffer (a shell's key and script), its output kept, and reaped with
// wait4, whose accounting gives the child's peak resident memory (QProcess
// reaps its children itself and keeps no such figure). That peak counts the
// anonymous memory the child shared with this process between the fork and
// its exec (RssAnon), so it cannot read below that: a benchmark printing
// peaks prints that floor too.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kv::bench {

struct ChildRun {
    double ms = 0;      // from just before the fork to the child reaped
    long peakKb = 0;    // the child's peak resident memory
    double cpuMs = 0;   // the processor time of the child's threads, user and system
    int exitCode = -1;  // -1 when it did not end normally
    QByteArray output;  // its standard output
};

// Runs `program` with `arguments`, `input` on its standard input; its
// standard error goes where ours goes.
inline ChildRun runChild(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::signal(SIGPIPE, SIG_IGN);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // Written and read in turns, so a child that prints while it reads its
    // input never waits on a full pipe.
    qsizetype written = 0;
    if (input.isEmpty())
        close(in[1]);
    char buffer[65536];
    for (bool outOpen = true; outOpen;) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {written < input.size() ? in[1] : -1, POLLOUT, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const ssize_t n = write(in[1], input.constData() + written, size_t(input.size() - written));
            written = n > 0 ? written + n : input.size();
            if (written >= input.size())
                close(in[1]);
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, n);
            else
                outOpen = false;
        }
    }
    close(out[0]);
    if (written < input.size())
        close(in[1]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.peakKb = usage.ru_maxrss;
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace kv::bench
