// Times each operation of the image editor on a 12-megapixel photograph
// against ImageMagick's convert doing the same, alternated in one run, and
// prints the medians and the ratio. Both sides get the same threads (our
// bands through the global thread pool, convert through MAGICK_THREAD_LIMIT
// and OMP_NUM_THREADS), 2 unless told.
//
// Two figures per operation:
// - the time per operation, both sides treated alike: the operation done K
//   times over in one run (K = 7), less the run that does it once, divided
//   by K - 1. Convert works on its own uncompressed cache file (.mpc, mapped
//   rather than decoded), `convert x.mpc OP OP ... null:`, whose first
//   operation copies the pixels into memory and the others change them in
//   place. Ours works on the decoded picture, each edit applied as the image
//   editor applies it: the picture before it kept as the undo copy, the
//   result written into the memory of the undo copy dropped, which the
//   editor holds from its third edit on (the first two make its undo copy
//   and that spare). So each side's setup is left out alike: ours is the
//   session of K + 1 edits less the session of its first 2, divided by K - 1;
// - the whole run, like with like: read a PPM, do the operation once, write
//   a PPM; ours through QImageReader and QImageWriter, convert as
//   `convert in.ppm <operation> out.ppm`.
// The photograph is made as a JPEG, decoded once by Qt, and that decoded
// picture is what both sides read, so they work on the same pixels.
// Usage: kv-bench-imageops [rounds] [threads]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/WorkWatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Operation
{
    const char *name;
    std::function<QImage(const QImage &)> ours;
    QStringList convertArgs;
};

using kv::bench::median;

// The operation applied `times` times over to a picture being edited, each
// time as the image editor applies an edit (frmImageEditor::applyToPicture):
// the result may take the memory of the undo copy dropped last, then the
// picture before it becomes the undo copy.
double timedOurs(const Operation &op, const QImage &picture, int times)
{
    // The editor's picture is its own, as one it loaded.
    kv::imaging::Picture editing;
    editing.setImage(picture.copy());
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < times; ++i) {
        QImage spare = editing.takeSpare();
        kv::imaging::WorkWatch watch;
        watch.spare = &spare;
        QImage result;
        {
            const kv::imaging::WatchScope scope(watch);
            result = op.ours(editing.image());
        }
        if (result.isNull())
            qFatal("%s gave no picture", op.name);
        editing.keepSpare(std::move(spare));
        editing.keepUndo();
        editing.setImage(result);
    }
    return t.nsecsElapsed() / 1e6;
}

double timedOursWhole(const Operation &op, const QString &in, const QString &out)
{
    QElapsedTimer t;
    t.start();
    QImageReader reader(in, "ppm");
    const QImage picture = reader.read();
    if (picture.isNull())
        qFatal("cannot read %s", qPrintable(in));
    QImageWriter writer(out, "ppm");
    if (!writer.write(op.ours(picture)))
        qFatal("cannot write %s", qPrintable(out));
    return t.nsecsElapsed() / 1e6;
}

double timedConvert(const QString &convert, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess process;
    process.start(convert, args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("convert %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
               process.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

// What a result's fresh memory costs here before any work: one new picture
// of the photograph's size, filled once. Every operation (ours and
// convert's) makes at least one.
double timedFreshPicture(QSize size)
{
    QElapsedTimer t;
    t.start();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int threads = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    qputenv("MAGICK_THREAD_LIMIT", QByteArray::number(threads));
    qputenv("OMP_NUM_THREADS", QByteArray::number(threads));

    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    const QString ppm = dir.filePath(QStringLiteral("photo.ppm"));
    const QString mpc = dir.filePath(QStringLiteral("photo.mpc"));
    const QString oursOut = dir.filePath(QStringLiteral("ours.ppm"));
    const QString theirsOut = dir.filePath(QStringLiteral("theirs.ppm"));
    std::printf("writing a picture of 4000 x 3000...\n");
    {
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(90);
        if (!writer.write(kv::bench::photographLike(11)))
            qFatal("cannot write %s", qPrintable(jpeg));
    }
    const QImage picture = QImageReader(jpeg).read();
    if (picture.isNull() || !QImageWriter(ppm, "ppm").write(picture))
        qFatal("cannot decode the photograph or write it as PPM");
    std::printf("JPEG %.1f MB, decoded as %d x %d, format %d; %d thread(s) each side\n", QFile(jpeg).size() / 1e6,
                picture.width(), picture.height(), int(picture.format()), threads);

    constexpr int K = 7; // the operation's repeats in a run, for the time per operation
    using namespace kv::imaging;
    const auto args = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    // The editor's own values where it has them (black and white, sharpen
    // 1); the dialogs' operations at a middling value.
    const std::vector<Operation> operations = {
        {"rotate 90", [](const QImage &i) { return rotated(i, 90, Qt::white); }, args("-rotate 90")},
        {"flip (upside down)", upsideDown, args("-flip")},
        {"mirror", mirroredLeftRight, args("-flop")},
        {"brightness 20, contrast 10", [](const QImage &i) { return adjustedBrightnessContrast(i, 20, 10); },
         args("-brightness-contrast 20x10")},
        {"black and white (HSL 0, -100, 0)", [](const QImage &i) { return adjustedHsl(i, 0, -100, 0); },
         args("-modulate 100,0,100")},
        {"HSL 30, 20, 10", [](const QImage &i) { return adjustedHsl(i, 30, 20, 10); }, args("-modulate 110,120,116.67")},
        {"gamma 1.5", [](const QImage &i) { return gammaCorrected(i, 1.5); }, args("-gamma 1.5")},
        {"sharpen 1 (3 x 3)", [](const QImage &i) { return sharpened(i, 1); }, args("-sharpen 1x1")},
        {"blur (3 x 3)", blurred, args("-blur 1x1")},
    };

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        std::printf("convert not found (install imagemagick); our figures only\n");
    // Room for the 16-bit copies in memory, so that none spills to disk.
    const QStringList limits = args("-limit memory 4GiB -limit map 8GiB");
    if (!convert.isEmpty())
        timedConvert(convert, limits + QStringList{ppm, mpc});

    // Warm up: the files in the page cache, the plugins loaded.
    for (const Operation &op : operations)
        timedOurs(op, picture, 1);
    timedOursWhole(operations.front(), ppm, oursOut);
    if (!convert.isEmpty()) {
        timedConvert(convert, limits + QStringList{mpc, QStringLiteral("null:")});
        timedConvert(convert, limits + QStringList{ppm} + operations.front().convertArgs + QStringList{theirsOut});
    }

    const auto repeated = [](const QStringList &operation, int times) {
        QStringList all;
        for (int i = 0; i < times; ++i)
            all += operation;
        return all;
    };
    const std::size_t n = operations.size();
    std::vector<std::vector<double>> ours(n), oursWhole(n), theirs(n), theirsWhole(n);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < n; ++i) {
            const Operation &op = operations[i];
            const auto runOurs = [&] {
                const double setup = timedOurs(op, picture, 2);
                const double many = timedOurs(op, picture, K + 1);
                ours[i].push_back((many - setup) / (K - 1));
                oursWhole[i].push_back(timedOursWhole(op, ppm, oursOut));
            };
            const auto runTheirs = [&] {
                if (convert.isEmpty())
                    return;
                const QStringList into{QStringLiteral("null:")};
                const double once = timedConvert(convert, limits + QStringList{mpc} + op.convertArgs + into);
                const double many = timedConvert(convert, limits + QStringList{mpc} + repeated(op.convertArgs, K) + into);
                theirs[i].push_back((many - once) / (K - 1));
                theirsWhole[i].push_back(
                    timedConvert(convert, limits + QStringList{ppm} + op.convertArgs + QStringList{theirsOut}));
            };
            // Alternated, each order in turn.
            if (round % 2 == 0) {
                runOurs();
                runTheirs();
            } else {
                runTheirs();
                runOurs();
            }
        }
    }

    std::vector<double> fresh;
    for (int i = 0; i < 5; ++i)
        fresh.push_back(timedFreshPicture(picture.size()));
    std::printf("\nmedian of %d rounds, in ms\n", rounds);
    std::printf("a fresh picture of that size, filled once: %.1f ms\n", median(fresh));
    if (convert.isEmpty()) {
        std::printf("%-34s %10s %10s\n", "operation", "ours", "ours whole");
        for (std::size_t i = 0; i < n; ++i)
            std::printf("%-34s %10.1f %10.1f\n", operations[i].name, median(ours[i]), median(oursWhole[i]));
        return 0;
    }
    std::printf("per operation: convert, K = %d in one run less one; ours, the editor's edits 3 to %d; divided by %d\n",
                K, K + 1, K - 1);
    std::printf("%-34s %8s %8s %6s   %8s %8s %6s\n", "operation", "ours", "convert", "ratio", "ours", "convert", "ratio");
    std::printf("%-34s %24s   %24s\n", "", "(per operation)", "(PPM in, PPM out)");
    for (std::size_t i = 0; i < n; ++i) {
        const double o = std::max(0.1, median(ours[i]));
        const double t = std::max(0.1, median(theirs[i]));
        const double ow = median(oursWhole[i]);
        const double tw = median(theirsWhole[i]);
        std::printf("%-34s %8.1f %8.1f %6.2f   %8.1f %8.1f %6.2f\n", operations[i].name, o, t, o / t, ow, tw, ow / tw);
    }
    std::printf("target: ratio (ours / convert) at most 1.00\n");
    return 0;
}
