#pragma once

// A program's cold start as its user pays it: a fresh process, with its own
// empty home, from its start to its main window drawn. The program runs
// offscreen with KESTOVAR_SMOKE_QUIT, so it logs "main window shown" once the
// window is drawn and then closes itself.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace kv::bench {

// Milliseconds to the main window drawn; -1, with the program's output
// printed, when it did not get there or failed.
inline double coldStartMs(const QString &folder, const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QDir(folder).filePath(QStringLiteral("../home"));
    QDir().mkpath(home);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KESTOVAR_SMOKE_QUIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);

    QElapsedTimer timer;
    double shownAt = -1;
    QByteArray output;
    const auto seen = [&] {
        if (shownAt < 0 && output.contains("main window shown"))
            shownAt = double(timer.nsecsElapsed()) / 1e6;
    };
    timer.start();
    process.start(QDir(folder).filePath(program), QStringList());
    if (!process.waitForStarted(10000))
        return -1;
    // Polled often, so the moment the line arrives is the moment it is seen.
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
        process.waitForReadyRead(5);
        output += process.readAll();
        seen();
    }
    process.waitForFinished(30000);
    output += process.readAll();
    seen();
    if (shownAt < 0 || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit %d):\n%s\n", qPrintable(program), process.exitCode(),
                     output.constData());
        return -1;
    }
    return shownAt;
}

} // namespace kv::bench
