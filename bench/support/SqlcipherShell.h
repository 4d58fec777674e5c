#pragma once

// The `sqlcipher` shell as the reference side of a benchmark: a fresh process
// on the keyed file, the key given on standard input (never on a command
// line) ahead of the script, timed from its start to its end. A shell that
// fails or complains ends the benchmark, since its figure would mean nothing.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace kv::bench {

struct ShellRun {
    double ms = 0;
    QByteArray output; // standard output
};

// The shell's path; a benchmark that has no shell to set against ends.
inline QString requiredSqlcipherShell()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        std::fprintf(stderr, "the sqlcipher shell is not installed\n");
        std::exit(1);
    }
    return shell;
}

inline ShellRun runKeyedShell(const QString &shell, const QString &path, const QByteArray &key,
                              const QByteArray &script)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(shell, {path});
    process.write("PRAGMA key = '" + key + "';\nPRAGMA cipher_page_size = 4096;\n" + script);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray err = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !err.isEmpty()) {
        std::fprintf(stderr, "the sqlcipher shell failed: %s\n", err.constData());
        std::exit(1);
    }
    return {ms, process.readAllStandardOutput()};
}

} // namespace kv::bench
