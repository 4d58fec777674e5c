// The web site's item pictures from camera photographs: our item pictures
// (both sizes, 400 and 200, through the queue the category pages use: each
// photograph decoded once, its 200 made from its 400) against vipsthumbnail
// doing the same work on the same files, for 250 and 1,000 items each with
// its own 4000 x 3000 JPEG of about 1 MB. Both sides run as fresh processes
// pinned to the same cores and work on as many files at a time: ours with
// that many picture workers; vips as that many processes side by side, each
// with VIPS_CONCURRENCY=1 and its share of the files, making the 400s from
// the photographs and then its 200s from its own 400s. The files are in the
// page cache for both; each figure is the median of its rounds, start-up
// included, the sides alternated. Our peak memory (VmHWM) is printed for
// each count: it should not grow with the number of items.
//
// Usage: kv-bench-webpictures [--cores 6,7] [--threads 2] [--rounds 3] [counts...]
// (counts default to 250 1000)

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "web/ItemPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// The benchmark's folder, removed on the way out of a failed run too: a
// thousand photographs are a gigabyte.
QTemporaryDir *g_folder = nullptr;

[[noreturn]] void die(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (g_folder)
        g_folder->remove();
    std::exit(1);
}

// ---- The child: our item pictures --------------------------------------------

int runOurs(const QString &listFile, const QString &outFolder, const QString &defaultPicture, int threads)
{
    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        return 2;
    const QStringList files = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList failures;
    {
        kv::web::ItemPictureQueue queue(outFolder, defaultPicture, threads);
        int code = 0;
        for (const QString &file : files) {
            kv::web::ItemPictureSource source;
            source.kind = kv::web::ItemPictureSource::File;
            source.file = file;
            ++code;
            if (auto added = queue.add(code, QStringLiteral("Item %1").arg(code), source); !added) {
                std::fprintf(stderr, "%s\n", qPrintable(added.error().description));
                return 1;
            }
        }
        if (auto finished = queue.finish(&failures); !finished) {
            std::fprintf(stderr, "%s\n", qPrintable(finished.error().description));
            return 1;
        }
    }
    if (!failures.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failures.join(QLatin1Char('\n'))));
        return 1;
    }
    std::printf("%ld\n", kv::bench::statusKb("VmHWM:"));
    return 0;
}

// ---- The parent --------------------------------------------------------------

QStringList pinned(const QString &cores, const QString &program, const QStringList &arguments)
{
    return QStringList{QStringLiteral("-c"), cores, program} + arguments;
}

// Runs `program` pinned to `cores`; its wall time in ms, and its output.
double timed(const QString &cores, const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, QByteArray *output = nullptr)
{
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer t;
    t.start();
    if (taskset.isEmpty())
        process.start(program, arguments);
    else
        process.start(taskset, pinned(cores, program, arguments));
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        die(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError())));
    const double ms = t.nsecsElapsed() / 1e6;
    if (output)
        *output = process.readAllStandardOutput();
    return ms;
}

void emptyFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

void readAll(const QStringList &files)
{
    for (const QString &f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

int filesUnder(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// vipsthumbnail doing our work: `workers` processes side by side, each with
// one thread and its share of `files`, making the 400s into a folder of its
// own under `out` and then the 200s from those 400s. The wall time in ms from
// the first start to the last end.
double timeVips(const QString &cores, const QString &vips, const QStringList &files, const QString &out, int workers,
                const QProcessEnvironment &environment)
{
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    // $1: the program, $2: the worker's folder, then its photographs.
    const QString script = QStringLiteral(
        "vips=$1; out=$2; shift 2; "
        "\"$vips\" -s 400 -o \"$out/%s.jpg\" \"$@\" || exit 1; "
        "set -- \"$out\"/*.jpg; "
        "exec \"$vips\" -s 200 -o \"$out/1%s.jpg\" \"$@\"");
    std::vector<std::unique_ptr<QProcess>> processes;
    QElapsedTimer t;
    t.start();
    for (int w = 0; w < workers; ++w) {
        QStringList share;
        for (qsizetype i = w; i < files.size(); i += workers)
            share << files.at(i);
        if (share.isEmpty())
            continue;
        const QString folder = out + QStringLiteral("/w%1").arg(w);
        QDir().mkpath(folder);
        QStringList arguments{QStringLiteral("-c"), script, QStringLiteral("sh"), vips, folder};
        arguments += share;
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        if (taskset.isEmpty())
            process->start(QStringLiteral("/bin/sh"), arguments);
        else
            process->start(taskset, pinned(cores, QStringLiteral("/bin/sh"), arguments));
        processes.push_back(std::move(process));
    }
    for (const auto &process : processes) {
        if (!process->waitForFinished(-1) || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            die(QStringLiteral("vipsthumbnail failed: %1").arg(QString::fromLocal8Bit(process->readAllStandardError())));
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && qstrcmp(argv[1], "--ours") == 0) {
        QCoreApplication app(argc, argv);
        return runOurs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]), atoi(argv[5]));
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString cores = QStringLiteral("6,7");
    int threads = 2;
    int rounds = 3;
    std::vector<int> counts;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--cores") && i + 1 < args.size())
            cores = args.at(++i);
        else if (args.at(i) == QLatin1String("--threads") && i + 1 < args.size())
            threads = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args.at(++i).toInt());
        else
            counts.push_back(std::max(1, args.at(i).toInt()));
    }
    if (counts.empty())
        counts = {250, 1000};
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail not found (Debian libvips-tools): nothing to compare with, skipped\n");
        return 0;
    }

    // In memory where the system offers it (/dev/shm), for both sides alike:
    // the photographs take a gigabyte, and the disk's speed is not measured.
    const QString shm = QStringLiteral("/dev/shm");
    const bool inMemory = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    QTemporaryDir dir(inMemory ? shm + QStringLiteral("/kv-bench-webpictures-XXXXXX") : QString());
    if (!dir.isValid())
        die(QStringLiteral("cannot make the benchmark's folder"));
    g_folder = &dir;
    std::printf("folder: %s\n", qPrintable(dir.path()));
    const int largest = *std::max_element(counts.begin(), counts.end());

    // Sixteen photographs, each written many times with a mark of its own in
    // a corner, so every item has a file of its own; the quality is chosen
    // so the files weigh about 1 MB.
    std::printf("writing %d photographs of 4000 x 3000...\n", largest);
    std::fflush(stdout);
    std::vector<QImage> bases(16);
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    QtConcurrent::blockingMap(&pool, bases, [](QImage &image) {
        static std::atomic<int> seed{0};
        image = kv::bench::photographLike(seed++);
    });
    int quality = 90;
    for (; quality > 30; quality -= 5) {
        if (kv::bench::jpegBytes(bases.front(), quality).size() <= 1100 * 1000)
            break;
    }
    QStringList files;
    for (int i = 0; i < largest; ++i)
        files << dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    std::vector<int> indices(static_cast<std::size_t>(largest));
    std::iota(indices.begin(), indices.end(), 0);
    std::atomic<qint64> bytes{0};
    QtConcurrent::blockingMap(&pool, indices, [&](int &i) {
        QImage image = bases[std::size_t(i) % bases.size()];
        QPainter p(&image);
        p.fillRect(QRect(40 + (i % 37) * 20, 40 + (i / 37) * 20, 16, 16), QColor::fromRgb(quint32(i * 2654435761u)));
        p.end();
        const QByteArray jpeg = kv::bench::jpegBytes(image, quality);
        QFile f(files.at(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            die(QStringLiteral("cannot write %1").arg(files.at(i)));
        bytes += jpeg.size();
    });
    bases.clear();
    std::printf("average file size: %.2f MB (JPEG quality %d)\n", double(bytes) / 1e6 / largest, quality);

    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(Qt::lightGray);
    const QString defaultPicture = dir.filePath(QStringLiteral("noitemimage.jpg"));
    if (!grey.save(defaultPicture, "jpeg"))
        die(QStringLiteral("cannot write the default picture"));

    QProcessEnvironment ourEnvironment = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment vipsEnvironment = ourEnvironment;
    vipsEnvironment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    const QString self = QCoreApplication::applicationFilePath();
    const QString oursOut = dir.filePath(QStringLiteral("ours"));
    const QString vipsOut = dir.filePath(QStringLiteral("vips"));

    std::printf("cores %s, median of %d rounds, fresh processes, the sides alternated; each photograph decoded once,\n"
                "its 200 made from its 400:\n"
                "  ours: one process with %d picture workers\n"
                "  vips: %d vipsthumbnail processes side by side, VIPS_CONCURRENCY=1, each its share of the files\n"
                "        (-s 400 from the photographs, then -s 200 from its own 400s)\n",
                qPrintable(cores), rounds, threads, threads);
    std::printf("%8s %12s %12s %8s %14s %14s\n", "items", "ours ms", "vips ms", "ratio", "ours peak kB",
                "ms per item");
    for (const int count : counts) {
        const QStringList some = files.mid(0, count);
        const QString listFile = dir.filePath(QStringLiteral("list%1.txt").arg(count));
        {
            QFile list(listFile);
            if (!list.open(QIODevice::WriteOnly))
                die(QStringLiteral("cannot write the list of files"));
            list.write(some.join(QLatin1Char('\n')).toUtf8());
        }
        std::vector<double> ours, theirs, ratios;
        long peak = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto runOurs = [&] {
                readAll(some);
                emptyFolder(oursOut);
                QDir().mkpath(oursOut + QStringLiteral("/images"));
                QByteArray output;
                const double ms = timed(cores, self,
                                        {QStringLiteral("--ours"), listFile, oursOut, defaultPicture,
                                         QString::number(threads)},
                                        ourEnvironment, &output);
                peak = std::max(peak, output.trimmed().toLong());
                return ms;
            };
            const auto runVips = [&] {
                readAll(some);
                emptyFolder(vipsOut);
                return timeVips(cores, vips, some, vipsOut, threads, vipsEnvironment);
            };
            double o = 0, v = 0;
            if (round % 2 == 0) {
                o = runOurs();
                v = runVips();
            } else {
                v = runVips();
                o = runOurs();
            }
            ours.push_back(o);
            theirs.push_back(v);
            ratios.push_back(o / v);
        }
        // Both sides made the same files.
        const QString oursImages = oursOut + QStringLiteral("/images");
        if (filesUnder(oursImages) != 2 * count || filesUnder(vipsOut) != 2 * count)
            die(QStringLiteral("a side did not make every picture (%1 ours, %2 vips)")
                    .arg(filesUnder(oursImages))
                    .arg(filesUnder(vipsOut)));
        const double o = kv::bench::median(ours);
        const double v = kv::bench::median(theirs);
        std::printf("%8d %12.0f %12.0f %8.2f %14ld %14.1f\n", count, o, v, kv::bench::median(ratios), peak,
                    o / count);
        std::fflush(stdout);
    }
    std::printf("goal: ratio at most 0.60, peak memory flat from the fewest items to the most\n");
    return 0;
}
