// Times each operation of the image editor on a 12-megapixel photograph
// against ImageMagick's convert doing the same, alternated in one run, and
// prints the medians and the ratio. Both sides get the same threads (our
// bands through the global thread pool, convert through MAGICK_THREAD_LIMIT
// and OMP_NUM_THREADS), 2 unless told.
//
// Two figures per operation:
// - the time per operation, each repetition timed on its own inside one
//   run, the median of them. Ours: an editing session on the decoded
//   picture doing the operation K + 2 times, each edit as the image editor
//   applies it (the picture before it kept as the undo copy, the result
//   written into the memory of the undo copy dropped); edits 3 to K + 2 are
//   timed, once the session holds its undo copy and that spare, as the
//   editor does from its third edit on. Convert: one process reading its own
//   uncompressed cache file (.mpc, mapped rather than decoded) and doing the
//   operation K + 1 times over, `convert -monitor x.mpc OP OP ... null:`;
//   -monitor ends a line on the error stream as each operation's last row is
//   done, and the time between two such ends is one repetition, so the
//   first (which copies the mapped pixels into memory) is left out and K
//   are timed. Every operation here costs the same whatever the pixels, so
//   doing it on its own output is the same work each time;
// - the whole run, like with like, each side a fresh process timed from its
//   start to its exit: read a PPM, do the operation once, write a PPM; ours
//   this program started again through QImageReader and QImageWriter,
//   convert as `convert in.ppm <operation> out.ppm`.
// The photograph is made as a JPEG, decoded once by Qt, and that decoded
// picture is what both sides read, so they work on the same pixels.
// Usage: kv-bench-imageops [rounds] [threads]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/WorkWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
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

// Each edit of a session that does the operation `edits` times over, timed
// on its own, as the image editor applies an edit
// (frmImageEditor::applyToPicture): the result may take the memory of the
// undo copy dropped last, then the picture before it becomes the undo copy.
// The first two edits, which make the undo copy and that spare, are done
// but not returned.
std::vector<double> timedOurs(const Operation &op, const QImage &picture, int edits)
{
    // The editor's picture is its own, as one it loaded.
    kv::imaging::Picture editing;
    editing.setImage(picture.copy());
    std::vector<double> times;
    for (int i = 0; i < edits; ++i) {
        QElapsedTimer t;
        t.start();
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
        if (i >= 2)
            times.push_back(t.nsecsElapsed() / 1e6);
    }
    return times;
}

// Child: read a PPM, do the operation once, write a PPM.
int wholeRun(const Operation &op, const QString &in, const QString &out)
{
    QImageReader reader(in, "ppm");
    const QImage picture = reader.read();
    if (picture.isNull())
        qFatal("cannot read %s", qPrintable(in));
    QImageWriter writer(out, "ppm");
    if (!writer.write(op.ours(picture)))
        qFatal("cannot write %s", qPrintable(out));
    return 0;
}

// A fresh process from its start to its exit.
double timedProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
               process.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

// Convert's run with -monitor: the moments, in ms from its start, at which
// it ended a progress line (an operation's step with its last row done).
std::vector<double> monitoredConvert(const QString &convert, const QStringList &args)
{
    QProcess process;
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer t;
    t.start();
    process.start(convert, QStringList{QStringLiteral("-monitor")} + args);
    if (!process.waitForStarted(60000))
        qFatal("convert did not start");
    std::vector<double> ends;
    QByteArray said;
    const auto take = [&] {
        const QByteArray more = process.readAllStandardError();
        const double now = t.nsecsElapsed() / 1e6;
        said += more;
        for (char c : more)
            if (c == '\n')
                ends.push_back(now);
    };
    // Waiting on the stream itself, so a line is seen as it arrives.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(1000);
        take();
    }
    process.waitForFinished(600000);
    take();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("convert %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), said.constData());
    return ends;
}

// Convert's time per repetition of `operation`: `steps` progress lines end
// each repetition (found from a run of one), and the run does it
// `repetitions` + 1 times over, so the first, which also brings the pixels
// into memory, is left out.
std::vector<double> timedConvertRepetitions(const QString &convert, const QStringList &before,
                                            const QStringList &operation, int steps, int repetitions)
{
    QStringList args = before;
    for (int i = 0; i <= repetitions; ++i)
        args += operation;
    args += QStringLiteral("null:");
    const std::vector<double> ends = monitoredConvert(convert, args);
    if (int(ends.size()) != steps * (repetitions + 1))
        qFatal("convert ended %d progress lines, not %d", int(ends.size()), steps * (repetitions + 1));
    std::vector<double> times;
    for (int i = 1; i <= repetitions; ++i)
        times.push_back(ends[std::size_t(steps * (i + 1) - 1)] - ends[std::size_t(steps * i - 1)]);
    return times;
}

// ImageMagick's own program: `magick` where there is one (ImageMagick 7),
// else `convert`, the first of PATH's that is a compiled program once its
// links are followed (/usr/bin/convert is a link to convert-im6.q16), so
// that a script earlier on PATH that hands over to it cannot add a shell's
// start to every run. Empty when there is none.
QString imageMagickProgram()
{
    const QStringList folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : {QStringLiteral("magick"), QStringLiteral("convert")}) {
        for (const QString &folder : folders) {
            const QFileInfo found(QDir(folder).filePath(name));
            if (!found.isFile() || !found.isExecutable())
                continue;
            const QString real = found.canonicalFilePath();
            QFile file(real);
            if (!real.isEmpty() && file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF", 4))
                return real;
        }
    }
    return QString();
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

// The editor's operations, each with convert's arguments for the same.
std::vector<Operation> editorOperations()
{
    using namespace kv::imaging;
    const auto args = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    // The editor's own values where it has them (black and white, sharpen
    // 1); the dialogs' operations at a middling value.
    return {
        {"rotate 90", [](const QImage &i) { return rotated(i, 90, Qt::white); }, args("-rotate 90")},
        {"rotate 180", [](const QImage &i) { return rotated(i, 180, Qt::white); }, args("-rotate 180")},
        {"rotate 270", [](const QImage &i) { return rotated(i, 270, Qt::white); }, args("-rotate 270")},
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
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<Operation> operations = editorOperations();
    // The whole run's child: --whole <operation> <in> <out> <threads>. Like
    // convert, a program that reads, edits and writes a picture, with no
    // window system to start.
    if (argc == 6 && std::strcmp(argv[1], "--whole") == 0) {
        QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, atoi(argv[5])));
        const auto op = std::size_t(atoi(argv[2]));
        if (op >= operations.size())
            qFatal("no operation %s", argv[2]);
        return wholeRun(operations[op], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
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

    constexpr int K = 7; // the repetitions timed in each run, for the time per operation
    const QString self = QCoreApplication::applicationFilePath();
    const auto oursWholeArgs = [&](std::size_t op) {
        return QStringList{QStringLiteral("--whole"), QString::number(op), ppm, oursOut, QString::number(threads)};
    };
    const QString convert = imageMagickProgram();
    if (convert.isEmpty())
        std::printf("convert not found (install imagemagick); our figures only\n");
    else
        std::printf("ImageMagick: %s\n", qPrintable(convert));
    // Room for the 16-bit copies in memory, so that none spills to disk.
    const QStringList limits = QString::fromLatin1("-limit memory 4GiB -limit map 8GiB").split(QLatin1Char(' '));
    if (!convert.isEmpty())
        timedProcess(convert, limits + QStringList{ppm, mpc});

    // Warm up: the files in the page cache, the plugins loaded; and how many
    // progress lines each of convert's operations ends.
    const std::size_t n = operations.size();
    std::vector<int> steps(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        timedOurs(operations[i], picture, 3);
        if (!convert.isEmpty()) {
            steps[i] = int(monitoredConvert(convert, limits + QStringList{mpc} + operations[i].convertArgs
                                                         + QStringList{QStringLiteral("null:")})
                               .size());
            if (steps[i] < 1)
                qFatal("convert's %s showed no progress", qPrintable(operations[i].convertArgs.join(QLatin1Char(' '))));
        }
    }
    timedProcess(self, oursWholeArgs(0));
    if (!convert.isEmpty())
        timedProcess(convert, limits + QStringList{ppm} + operations.front().convertArgs + QStringList{theirsOut});

    std::vector<std::vector<double>> ours(n), oursWhole(n), theirs(n), theirsWhole(n);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < n; ++i) {
            const Operation &op = operations[i];
            const auto runOurs = [&] {
                ours[i].push_back(median(timedOurs(op, picture, K + 2)));
                oursWhole[i].push_back(timedProcess(self, oursWholeArgs(i)));
            };
            const auto runTheirs = [&] {
                if (convert.isEmpty())
                    return;
                theirs[i].push_back(median(timedConvertRepetitions(convert, limits + QStringList{mpc}, op.convertArgs, steps[i], K)));
                theirsWhole[i].push_back(
                    timedProcess(convert, limits + QStringList{ppm} + op.convertArgs + QStringList{theirsOut}));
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
    std::printf("per operation: each of %d repetitions in one run timed on its own, their median; ours, the editor's "
                "edits 3 to %d; convert, -monitor's ends of repetitions 1 to %d\n",
                K, K + 2, K + 1);
    std::printf("whole: a fresh process reading a PPM, doing the operation once and writing a PPM\n");
    // Our time per operation against our own point operation (brightness
    // and contrast, one table lookup a colour) over the same pixels: the
    // turns and mirrorings move the same bytes, so they aim at a small
    // multiple of it.
    std::size_t point = 0;
    while (point + 1 < n && std::strncmp(operations[point].name, "brightness", 10) != 0)
        ++point;
    const double pointMs = std::max(0.1, median(ours[point]));
    std::printf("x point: ours per operation / ours for \"%s\"\n", operations[point].name);
    if (convert.isEmpty()) {
        std::printf("%-34s %10s %8s %10s\n", "operation", "ours", "x point", "ours whole");
        for (std::size_t i = 0; i < n; ++i)
            std::printf("%-34s %10.1f %8.2f %10.1f\n", operations[i].name, median(ours[i]), median(ours[i]) / pointMs,
                        median(oursWhole[i]));
        return 0;
    }
    std::printf("%-34s %8s %8s %6s %8s   %8s %8s %6s\n", "operation", "ours", "convert", "ratio", "x point", "ours",
                "convert", "ratio");
    std::printf("%-34s %33s   %24s\n", "", "(per operation)", "(PPM in, PPM out)");
    for (std::size_t i = 0; i < n; ++i) {
        const double o = std::max(0.1, median(ours[i]));
        const double t = std::max(0.1, median(theirs[i]));
        const double ow = median(oursWhole[i]);
        const double tw = median(theirsWhole[i]);
        std::printf("%-34s %8.1f %8.1f %6.2f %8.2f   %8.1f %8.1f %6.2f\n", operations[i].name, o, t, o / t, o / pointMs,
                    ow, tw, ow / tw);
    }
    std::printf("target: ratio (ours / convert) at most 1.00; x point at most 3 for flip and mirror, 12 for the "
                "rotations\n");
    return 0;
}
