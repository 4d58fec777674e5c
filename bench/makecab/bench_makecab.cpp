// Packing photographs into one MS-ZIP cabinet: our makecab (started as the
// build starts it, with a directive file) against `gcab -cz` on the same
// files, side by side in one run, each as its own process; the time, the
// ratio and the peak memory of each (sampled while it runs). Then our writer in this process with
// the kernel's high-water mark, which must not grow with the number of files.
// Usage: kv-bench-makecab [files] (1000 files of 1 MB unless told)

#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "platform/cabinet/CabinetWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using kv::bench::resetPeak;
using kv::bench::statusKb;

namespace {

constexpr qint64 kFileBytes = qint64(1) << 20;

struct ProcessRun {
    int exitCode = -1;
    double ms = 0;
    long peakKb = 0;
};

// Runs a program in `folder` and waits for it; its wall time and its own
// peak resident memory, from the kernel's account of the child.
ProcessRun run(const QString &program, const QStringList &arguments, const QString &folder)
{
    std::vector<QByteArray> owned;
    owned.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        owned.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const QString here = QDir::currentPath();
    QDir::setCurrent(folder);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    ProcessRun result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        // The child's own high-water mark, read while it runs: the kernel's
        // account at its end also counts this process, whose memory the
        // child shared until it started the program.
        const QByteArray status = "/proc/" + QByteArray::number(pid) + "/status";
        int code = 0;
        while (waitpid(pid, &code, WNOHANG) == 0) {
            QFile f(QString::fromLatin1(status));
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : f.readAll().split('\n')) {
                    if (line.startsWith("VmHWM:"))
                        result.peakKb = std::max(result.peakKb, line.mid(6).trimmed().split(' ').first().toLong());
                }
            }
            usleep(5000);
        }
        result.ms = double(timer.nsecsElapsed()) / 1e6;
        result.exitCode = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    QDir::setCurrent(here);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the JPEG encoder of the photographs
    const int files = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    const QString makecab = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/makecab");
    const QString gcab = QStandardPaths::findExecutable(QStringLiteral("gcab"));
    if (!QFileInfo(makecab).isExecutable())
        qFatal("makecab is not built beside the benchmarks");

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    // Camera-like JPEG bytes: slices of a few photographs, each file its own.
    QByteArray pool;
    for (int seed = 0; pool.size() < 4 * kFileBytes; ++seed)
        pool += kv::bench::photographJpeg(seed);
    QStringList names;
    std::vector<kv::cabinet::CabinetEntry> entries;
    QByteArray directives = ".Option EXPLICIT\r\n.Set MaxDiskSize = CDROM\r\n"
                            ".Set DiskDirectoryTemplate = \"ours\"\r\n"
                            ".Set CabinetNameTemplate = \"ours.CAB\"\r\n"
                            ".Set CompressionType = MSZIP\r\n.Set Cabinet=on\r\n.Set Compress=on\r\n";
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("picture%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        const qint64 at = (qint64(i) * 104729) % (pool.size() - kFileBytes);
        QFile f(in + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(pool.constData() + at, kFileBytes) != kFileBytes)
            qFatal("cannot write the pictures");
        names << name;
        entries.push_back({f.fileName(), name});
        directives += "\"" + name.toUtf8() + "\"\r\n";
    }
    QFile ddf(in + QStringLiteral("/bench.ddf"));
    if (!ddf.open(QIODevice::WriteOnly) || ddf.write(directives) != directives.size())
        qFatal("cannot write the directive file");
    ddf.close();

    std::printf("%d files of %lld bytes of JPEG data, one MS-ZIP cabinet\n", files, kFileBytes);
    // gcab first, then ours, then both again: each sees a warm page cache.
    // And `cp` of the same files into one folder, the least any packer pays
    // to read and write them, between them. makecab flushes nothing (the
    // build flushes the folder it lays its set out in whole, with one
    // syncfs): against gcab, which flushes nothing either, its run alone;
    // against the copy, its run and then a flush of its file system, as the
    // copy is timed and as the build pays it. Every side starts with nothing
    // left to write.
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    const QString copies = dir.filePath(QStringLiteral("copies"));
    const auto flush = [&] {
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0)
            qFatal("cannot flush the file system");
        ::close(fd);
    };
    const auto copyAll = [&] {
        QDir(copies).removeRecursively();
        QDir().mkpath(copies);
        flush();
        QElapsedTimer timer;
        timer.start();
        ProcessRun copied = run(cp, names + QStringList{copies}, in);
        flush();
        copied.ms = double(timer.nsecsElapsed()) / 1e6;
        flush();
        return copied;
    };
    // Ours, and ours with the flush after it.
    std::vector<double> flushedMs;
    const auto pack = [&] {
        QDir(in + QStringLiteral("/ours")).removeRecursively();
        flush();
        QElapsedTimer timer;
        timer.start();
        const ProcessRun packed = run(makecab, {QStringLiteral("/f"), QStringLiteral("bench.ddf")}, in);
        flush();
        flushedMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return packed;
    };
    ProcessRun g1, g2;
    if (!gcab.isEmpty())
        g1 = run(gcab, QStringList{QStringLiteral("-cz"), dir.filePath(QStringLiteral("gcab.cab"))} + names, in);
    const ProcessRun c1 = copyAll();
    const ProcessRun o1 = pack();
    if (!gcab.isEmpty())
        g2 = run(gcab, QStringList{QStringLiteral("-cz"), dir.filePath(QStringLiteral("gcab.cab"))} + names, in);
    const ProcessRun c2 = copyAll();
    const ProcessRun o2 = pack();
    QDir(copies).removeRecursively();
    if (o1.exitCode != 0 || o2.exitCode != 0)
        qFatal("makecab failed");
    const double ours = std::min(o1.ms, o2.ms);
    const double oursFlushed = *std::min_element(flushedMs.begin(), flushedMs.end());
    const qint64 cabinetBytes = QFileInfo(in + QStringLiteral("/ours/ours.CAB")).size();
    std::printf("makecab /f:                 %9.0f ms  peak %7ld kB  cabinet %lld bytes (%+.2f %% of the files)\n",
                ours, std::max(o1.peakKb, o2.peakKb), cabinetBytes,
                100.0 * double(cabinetBytes - files * kFileBytes) / double(files * kFileBytes));
    if (c1.exitCode == 0 && c2.exitCode == 0) {
        const double copy = std::min(c1.ms, c2.ms);
        std::printf("makecab /f, flushed:        %9.0f ms\n", oursFlushed);
        std::printf("cp of the files, flushed:   %9.0f ms\n", copy);
        std::printf("ratio makecab / cp:         %9.2f (both flushed; target at most 2 on photographs)\n",
                    oursFlushed / copy);
    }
    if (gcab.isEmpty()) {
        std::printf("gcab not found (install gcab); no comparison\n");
    } else {
        if (g1.exitCode != 0 || g2.exitCode != 0)
            qFatal("gcab failed");
        const double theirs = std::min(g1.ms, g2.ms);
        std::printf("gcab -cz:                   %9.0f ms  peak %7ld kB  cabinet %lld bytes\n", theirs,
                    std::max(g1.peakKb, g2.peakKb), QFileInfo(dir.filePath(QStringLiteral("gcab.cab"))).size());
        std::printf("ratio makecab / gcab:       %9.2f (target at most 1.10)\n", ours / theirs);
    }
    QFile::remove(dir.filePath(QStringLiteral("gcab.cab")));
    QDir(in + QStringLiteral("/ours")).removeRecursively();

    // The writer in this process, a tenth of the files and then all of them:
    // its high-water mark stays the same.
    for (const size_t count : {std::max<size_t>(1, entries.size() / 10), entries.size()}) {
        const std::vector<kv::cabinet::CabinetEntry> some(entries.begin(), entries.begin() + qsizetype(count));
        kv::cabinet::CabinetSetLayout layout;
        layout.cabinetPath = [&dir](int n) {
            return n == 1 ? dir.filePath(QStringLiteral("inprocess.CAB")) : QString();
        };
        resetPeak();
        const long before = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const auto written = kv::cabinet::writeCabinets(some, layout);
        if (!written)
            qFatal("%s", qPrintable(written.error().description));
        std::printf("writer in process, %5zu files: %7.0f ms  peak growth %6ld kB\n", count,
                    double(timer.nsecsElapsed()) / 1e6, statusKb("VmHWM:") - before);
        QFile::remove(dir.filePath(QStringLiteral("inprocess.CAB")));
    }
    return 0;
}
