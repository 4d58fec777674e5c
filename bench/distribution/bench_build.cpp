// A CD-ROM build of one catalogue whose items each carry their own 1 MB
// JPEG picture, against what a user would compare it with: copying the same
// picture bytes once (`cp`), alternated in one run. Both sides end by
// flushing what they wrote to the disk (syncfs on the output's file system),
// so neither leaves its writing to after the clock stops. Then the build's
// peak memory for a quarter of the items and for all of them, which should
// not differ by the pictures' size.
//
// Usage: kv-bench-build [items] [rounds]   (default 1000 and 3)
// The builder's folder is taken from ../bin beside this program (our own
// cabinet maker, setup program, setup lists and screen saver), with small
// stand-ins for the viewer and its libraries, so the pictures stay most of
// what the build packs.

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "builder/distribution/BuildRun.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/AppPaths.h"
#include "platform/db/Database.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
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
        const int item = test::addItem(*db, category, QStringLiteral("Item %1").arg(i));
        (void)db->execute(QStringLiteral("UPDATE ItemMaster SET imagefile = ?, imgoption = 0 WHERE Code = ?"),
                          {path, item});
    }
    (void)db->commit();
    return c;
}

QString makeBinFolder(const QString &folder)
{
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    QDir().mkpath(folder);
    for (const char *name : {"makecab", "setup", "libKVSetupWindow.so", "Setup.Lst", "autorun.lst"}) {
        const QString to = folder + QLatin1Char('/') + QLatin1StringView(name);
        QFile::remove(to);
        if (!QFile::copy(built + QLatin1Char('/') + QLatin1StringView(name), to))
            qFatal("%s is not in %s: build it first", name, qPrintable(built));
    }
    QFile::setPermissions(folder + QStringLiteral("/makecab"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char *name : {"KestovarViewer", "libKVOPlay.so", "libKVOItem.so"})
        writeFile(folder + QLatin1Char('/') + QLatin1StringView(name), QByteArray(200000, 'p'));
    // The real screen saver; its settings come from the built-in template.
    const QString saver = folder + QStringLiteral("/Panoscreen");
    QFile::remove(saver);
    if (!QFile::copy(built + QStringLiteral("/Panoscreen"), saver))
        qFatal("Panoscreen is not in %s: build it first", qPrintable(built));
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
    flushFileSystem(out);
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
    flushFileSystem(out);
    return timer.nsecsElapsed() / 1e6;
}

using kv::bench::median;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int items = argc > 1 ? std::max(4, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    AppPaths::setDataFolder(dir.filePath(QStringLiteral("data")));
    QDir().mkpath(AppPaths::dataFolder());
    const QString bin = makeBinFolder(dir.filePath(QStringLiteral("bin")));

    const QByteArray jpeg = pictureOfAboutOneMegabyte();
    std::printf("Making a catalogue of %d items with a %.2f MB picture each...\n", items, jpeg.size() / 1048576.0);
    const Catalogue all = makeCatalogue(dir.filePath(QStringLiteral("all")), items, jpeg);
    const QString out = dir.filePath(QStringLiteral("out"));

    std::vector<double> builds, copies;
    for (int round = 0; round < rounds; ++round) {
        copies.push_back(copyOnce(all, out));
        builds.push_back(buildOnce(all, bin, out));
        std::printf("  round %d: cp and flush %.0f ms, CD-ROM build and flush %.0f ms\n", round + 1, copies.back(),
                    builds.back());
    }
    const double build = median(builds), copy = median(copies);
    std::printf("\nCD-ROM build of %d items with 1 MB pictures (median of %d alternated rounds)\n", items, rounds);
    std::printf("%-34s %10.0f ms\n", "cp of the pictures, flushed", copy);
    std::printf("%-34s %10.0f ms\n", "our CD-ROM build", build);
    std::printf("%-34s %10.2f  (target at most 1.5)\n\n", "ratio", build / copy);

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
