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
// machine wrote meanwhile. Then the build's peak memory
// for a quarter of the items and for all of them, which should not differ
// by the pictures' size.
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

class Quiet final : public build::StepProgress
{
};

double buildOnce(const Catalogue &c, const QString &bin, const QString &out)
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
    QElapsedTimer timer;
    timer.start();
    const auto built = build::RunBuild(request, progress);
    flushOutput(out);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!built)
        qFatal("the build failed: %s", qPrintable(built.error().description));
    return ms;
}

// The user's reference: the pictures' folder copied once by `cp`, then flushed.
double copyOnce(const Catalogue &c, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    flushFileSystem(out);
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), QFileInfo(c.pictures.first()).absolutePath(), out});
    if (!cp.waitForFinished(-1) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0)
        qFatal("cp failed");
    flushOutput(out);
    return timer.nsecsElapsed() / 1e6;
}

// The engine's own work: the shell, a fresh process, keying a new file with
// the passphrase (its key derived for the file's salt) and the build's page
// size, and writing every picture's bytes as a blob in one transaction, then
// flushed. Each picture is read from its file as the build reads it, by a
// small function the shell loads (shell_readblob.c).
double shellOnce(const Catalogue &c, const QString &shell, const QByteArray &key, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const QString readblob = QCoreApplication::applicationDirPath() + QStringLiteral("/kv-bench-shell-readblob.so");
    if (!QFileInfo::exists(readblob))
        qFatal("%s is missing: build it first", qPrintable(readblob));
    QByteArray script = ".load " + readblob.toUtf8() + "\n";
    script += "CREATE TABLE Picture (Code INTEGER PRIMARY KEY, Data BLOB);\nBEGIN;\n";
    for (const QString &picture : c.pictures)
        script += "INSERT INTO Picture (Data) VALUES (readblob('" + picture.toUtf8() + "'));\n";
    script += "COMMIT;\n";
    flushFileSystem(out);
    QElapsedTimer timer;
    timer.start();
    const QString file = QDir(out).filePath(QStringLiteral("main.mdb"));
    bench::runKeyedShell(shell, file, key, script);
    flushOutput(out);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (QFileInfo(file).size() < c.pictureBytes)
        qFatal("the shell wrote %lld bytes for %lld bytes of pictures", QFileInfo(file).size(), c.pictureBytes);
    return ms;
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
    std::vector<double> times[3];
    std::vector<double> shellRatios;
    for (int round = 0; round < rounds; ++round) {
        double ms[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (round + turn) % 3;
            ms[side] = side == Build ? buildOnce(all, bin, out)
                       : side == Shell ? shellOnce(all, shell, key, out)
                                       : copyOnce(all, out);
            times[side].push_back(ms[side]);
        }
        shellRatios.push_back(ms[Build] / ms[Shell]);
        std::printf("  round %d (%s first): CD-ROM build %.0f ms, sqlcipher shell %.0f ms, cp %.0f ms, "
                    "build/shell %.2f\n",
                    round + 1, round % 3 == Build ? "build" : round % 3 == Shell ? "shell" : "cp", ms[Build],
                    ms[Shell], ms[Copy], shellRatios.back());
    }
    const double build = median(times[Build]), engine = median(times[Shell]), copy = median(times[Copy]);
    std::printf("\nCD-ROM build of %d items with 1 MB pictures, each side flushed (medians of %d rounds, "
                "the side that starts taking turns)\n",
                items, rounds);
    std::printf("%-46s %10.0f ms\n", "our CD-ROM build", build);
    std::printf("%-46s %10.0f ms\n", "sqlcipher shell writing the pictures as blobs", engine);
    std::printf("%-46s %10.0f ms\n", "cp of the pictures", copy);
    std::printf("%-46s %10.2f  (median of the rounds' ratios %.2f; goal at most 1.3)\n", "ratio build/shell",
                build / engine, median(shellRatios));
    std::printf("%-46s %10.2f\n\n", "ratio build/cp", build / copy);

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
