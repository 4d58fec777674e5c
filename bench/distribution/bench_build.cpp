// A CD-ROM build of one catalogue whose items each carry their own 1 MB
// JPEG picture, against the engine doing the same work: the `sqlcipher`
// shell, a fresh process, writing the same picture bytes as blobs into a
// keyed file of the same page size, the key derived from the passphrase as
// the build derives its copy's. Beside them, without a goal, what a user
// would compare it with: copying the same picture bytes once (`cp`). The
// three sides take turns at starting each round. Every side ends by flushing
// what it wrote to the disk (fsync of every file and folder in its output),
// so none leaves its writing to after the clock stops; the file system is
// flushed (syncfs) before each side starts, untimed, and the timed flush
// takes only the side's own files, not what other programs of a shared
// machine wrote meanwhile. Where the time goes is printed beside: the CPU
// time of the build's own thread (which writes the working copy) and of its
// cabinet maker, the shell's, and each side's flush. Then the build's peak
// memory for a quarter of the items and for all of them, which should not
// differ by the pictures' size.
//
// Usage: kv-bench-build [items] [rounds]   (default 1000 and 3)
// The builder's folder is taken from ../bin beside this program: the real
// viewer, its control libraries, the screen saver, the setup program and the
// cabinet maker, stripped as the suite's package installs them, so the
// cabinet maker packs what a real build packs.

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "builder/distribution/BuildRun.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/ProgramNames.h"
#include "platform/db/Database.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

// A JPEG of about 1 MB that compresses like a photograph: colour, shapes and grain.
QByteArray pictureOfAboutOneMegabyte()
{
    const QImage image = bench::photographLike(7, 1950, 1462);
    QByteArray jpeg;
    for (int quality = 95; quality > 40; quality -= 5) {
        jpeg = bench::jpegBytes(image, quality);
        if (jpeg.size() <= 1100000)
            break;
    }
    return jpeg;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Catalogue {
    QString database;
    QStringList pictures;
    qint64 pictureBytes = 0;
    int code = 0;
};

Catalogue makeCatalogue(const QString &folder, int items, const QByteArray &jpeg)
{
    Catalogue c;
    QDir().mkpath(folder + QStringLiteral("/pictures"));
    c.database = test::makeTemplate(folder);
    auto db = test::openKeyed(c.database);
    c.code = test::addCatalog(*db, QStringLiteral("Pictures"));
    const int category = test::addCategory(*db, c.code, QStringLiteral("All"));
    (void)db->beginTransaction();
    for (int i = 0; i < items; ++i) {
        // Each picture its own file, as a real catalogue has them.
        QByteArray bytes = jpeg;
        bytes.append(QByteArray::number(i));
        const QString path = folder + QStringLiteral("/pictures/item%1.jpg").arg(i);
        writeFile(path, bytes);
        c.pictures << path;
        c.pictureBytes += bytes.size();
        const int item = test::addItem(*db, category, QStringLiteral("Item %1").arg(i));
        (void)db->execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ?, imgoption = 0 WHERE Code = ?"),
                          {path, item});
    }
    (void)db->commit();
    return c;
}

// The builder's folder with the programs and libraries a build packs or
// lays out, each stripped of its symbols as the package installs it.
QString makeBinFolder(const QString &folder)
{
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    QDir().mkpath(folder);
    const QStringList binaries = {programs::CabinetMaker, programs::Setup,           programs::SetupWindowLibrary,
                                  programs::Viewer,       programs::ItemViewLibrary, programs::MediaPlayerLibrary,
                                  programs::ScreenSaver};
    QStringList files = binaries;
    files << QStringLiteral("Setup.Lst") << QStringLiteral("autorun.lst");
    for (const QString &name : files) {
        const QString to = folder + QLatin1Char('/') + name;
        QFile::remove(to);
        if (!QFile::copy(built + QLatin1Char('/') + name, to))
            qFatal("%s is not in %s: build it first", qPrintable(name), qPrintable(built));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const QString &name : binaries) {
        if (QProcess::execute(QStringLiteral("strip"), {folder + QLatin1Char('/') + name}) != 0)
            qFatal("strip failed on %s", qPrintable(name));
    }
    return folder;
}

// Writes what is cached for the file system that holds `folder` to the disk.
void flushFileSystem(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        qFatal("cannot flush %s", qPrintable(folder));
    ::close(fd);
}

// Writes every file and folder under `folder` (and itself) to the disk.
void flushOutput(const QString &folder)
{
    const auto flush = [](const QString &path, int flags) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
        if (fd < 0 || ::fsync(fd) != 0)
            qFatal("cannot flush %s", qPrintable(path));
        ::close(fd);
    };
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (!entry.isSymLink())
            flush(entry.filePath(), entry.isDir() ? O_DIRECTORY : 0);
    }
    flush(folder, O_DIRECTORY);
}

// CPU milliseconds of the calling thread, and of this process or of its
// waited-for children (RUSAGE_SELF, RUSAGE_CHILDREN).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double processCpuMs(int who)
{
    rusage r{};
    getrusage(who, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// A timed side: the wall time with its flush, the flush alone, and the CPU
// time of the side's work (the build's own thread, which writes the working
// copy, and its cabinet maker; the shell's process).
struct Run {
    double ms = 0;
    double flushMs = 0;
    double ownThreadCpuMs = 0;
    double allThreadsCpuMs = 0;
    double childCpuMs = 0;
};

class Quiet final : public build::StepProgress
{
};

Run buildOnce(const Catalogue &c, const QString &bin, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    build::BuildRequest request;
    request.target = build::BuildTarget::CdRom;
    request.catalogCode = c.code;
    request.buildFolder = out;
    request.binFolder = bin;
    request.builderDatabase = c.database;
    Quiet progress;
    flushFileSystem(out);
    Run run;
    const double cpu = threadCpuMs(), all = processCpuMs(RUSAGE_SELF), children = processCpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    const auto built = build::RunBuild(request, progress);
    const double worked = timer.nsecsElapsed() / 1e6;
    run.ownThreadCpuMs = threadCpuMs() - cpu;
    run.allThreadsCpuMs = processCpuMs(RUSAGE_SELF) - all;
    run.childCpuMs = processCpuMs(RUSAGE_CHILDREN) - children;
    flushOutput(out);
    run.ms = timer.nsecsElapsed() / 1e6;
    run.flushMs = run.ms - worked;
    if (!built)
        qFatal("the build failed: %s", qPrintable(built.error().description));
    return run;
}

// The user's reference: the pictures' folder copied once by `cp`, then flushed.
Run copyOnce(const Catalogue &c, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    flushFileSystem(out);
    QElapsedTimer timer;
    timer.start();
    Run run;
    const double children = processCpuMs(RUSAGE_CHILDREN);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), QFileInfo(c.pictures.first()).absolutePath(), out});
    if (!cp.waitForFinished(-1) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0)
        qFatal("cp failed");
    const double worked = timer.nsecsElapsed() / 1e6;
    run.childCpuMs = processCpuMs(RUSAGE_CHILDREN) - children;
    flushOutput(out);
    run.ms = timer.nsecsElapsed() / 1e6;
    run.flushMs = run.ms - worked;
    return run;
}

// The engine's own work: the shell, a fresh process, keying a new file with
// the passphrase (its key derived for the file's salt) and the build's page
// size, and writing every picture's bytes as a blob in one transaction
// without waiting for the disk (as the build writes its working copy), then
// flushed. Each picture is read from its file as the build reads it, by a
// small function the shell loads (shell_readblob.c).
Run shellOnce(const Catalogue &c, const QString &shell, const QByteArray &key, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QString readblob = QCoreApplication::applicationDirPath() + QStringLiteral("/kv-bench-shell-readblob.so");
    if (!QFileInfo::exists(readblob))
        qFatal("%s is missing: build it first", qPrintable(readblob));
    QByteArray script = ".load " + readblob.toUtf8() + "\n";
    // As the build's working copy: no waiting for the disk within the run,
    // the flush at its end making it durable.
    script += "PRAGMA synchronous = OFF;\n";
    script += "CREATE TABLE Picture (Code INTEGER PRIMARY KEY, Data BLOB);\nBEGIN;\n";
    for (const QString &picture : c.pictures)
        script += "INSERT INTO Picture (Data) VALUES (readblob('" + picture.toUtf8() + "'));\n";
    script += "COMMIT;\n";
    flushFileSystem(out);
    QElapsedTimer timer;
    timer.start();
    Run run;
    const double children = processCpuMs(RUSAGE_CHILDREN);
    const QString file = QDir(out).filePath(QStringLiteral("main.mdb"));
    bench::runKeyedShell(shell, file, key, script);
    const double worked = timer.nsecsElapsed() / 1e6;
    run.childCpuMs = processCpuMs(RUSAGE_CHILDREN) - children;
    flushOutput(out);
    run.ms = timer.nsecsElapsed() / 1e6;
    run.flushMs = run.ms - worked;
    if (QFileInfo(file).size() < c.pictureBytes)
        qFatal("the shell wrote %lld bytes for %lld bytes of pictures", QFileInfo(file).size(), c.pictureBytes);
    return run;
}

using kv::bench::median;

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray key = bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(4, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        qFatal("the sqlcipher shell is not installed");
    QTemporaryDir dir;
    AppPaths::setDataFolder(dir.filePath(QStringLiteral("data")));
    QDir().mkpath(AppPaths::dataFolder());
    const QString bin = makeBinFolder(dir.filePath(QStringLiteral("bin")));

    const QByteArray jpeg = pictureOfAboutOneMegabyte();
    std::printf("Making a catalogue of %d items with a %.2f MB picture each...\n", items, jpeg.size() / 1048576.0);
    const Catalogue all = makeCatalogue(dir.filePath(QStringLiteral("all")), items, jpeg);
    const QString out = dir.filePath(QStringLiteral("out"));

    // Each round the next side starts: build, shell, cp; shell, cp, build; ...
    enum Side { Build, Shell, Copy };
    const char *const names[] = {"build", "shell", "cp"};
    std::vector<Run> runs[3];
    std::vector<double> shellRatios;
    for (int round = 0; round < rounds; ++round) {
        Run r[3];
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (round + turn) % 3;
            r[side] = side == Build ? buildOnce(all, bin, out)
                      : side == Shell ? shellOnce(all, shell, key, out)
                                      : copyOnce(all, out);
            runs[side].push_back(r[side]);
        }
        shellRatios.push_back(r[Build].ms / r[Shell].ms);
        std::printf("  round %d (%s first): CD-ROM build %.0f ms, sqlcipher shell %.0f ms, cp %.0f ms, "
                    "build/shell %.2f\n",
                    round + 1, names[round % 3], r[Build].ms, r[Shell].ms, r[Copy].ms, shellRatios.back());
    }
    const auto med = [&](int side, double Run::*field) {
        std::vector<double> v;
        for (const Run &r : runs[side])
            v.push_back(r.*field);
        return median(v);
    };
    const double build = med(Build, &Run::ms), engine = med(Shell, &Run::ms), copy = med(Copy, &Run::ms);
    std::printf("\nCD-ROM build of %d items with 1 MB pictures, each side flushed (medians of %d rounds, "
                "the side that starts taking turns)\n",
                items, rounds);
    std::printf("%-46s %10.0f ms\n", "our CD-ROM build", build);
    std::printf("%-46s %10.0f ms\n", "sqlcipher shell writing the pictures as blobs", engine);
    std::printf("%-46s %10.0f ms\n", "cp of the pictures", copy);
    std::printf("%-46s %10.2f  (median of the rounds' ratios %.2f; goal at most 1.3)\n", "ratio build/shell",
                build / engine, median(shellRatios));
    std::printf("%-46s %10.2f\n", "ratio build/cp", build / copy);
    std::printf("where the time goes (medians, ms): build: its own thread's CPU %.0f (all its threads' %.0f), the "
                "cabinet maker's CPU %.0f, flush %.0f; shell: its process's CPU %.0f, flush %.0f; cp: CPU %.0f, "
                "flush %.0f\n\n",
                med(Build, &Run::ownThreadCpuMs), med(Build, &Run::allThreadsCpuMs), med(Build, &Run::childCpuMs),
                med(Build, &Run::flushMs),
                med(Shell, &Run::childCpuMs), med(Shell, &Run::flushMs), med(Copy, &Run::childCpuMs),
                med(Copy, &Run::flushMs));

    const int quarter = items / 4;
    const Catalogue some = makeCatalogue(dir.filePath(QStringLiteral("some")), quarter, jpeg);
    bench::resetPeak();
    buildOnce(some, bin, out);
    const long peakSome = bench::statusKb("VmHWM:");
    bench::resetPeak();
    buildOnce(all, bin, out);
    const long peakAll = bench::statusKb("VmHWM:");
    std::printf("Peak memory of the build: %d items %.1f MB, %d items %.1f MB (ratio %.2f; pictures %.0f MB in all)\n",
                quarter, peakSome / 1024.0, items, peakAll / 1024.0, double(peakAll) / double(peakSome),
                items * jpeg.size() / 1048576.0);
    return 0;
}
