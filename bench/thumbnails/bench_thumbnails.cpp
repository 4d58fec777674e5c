// Makes item thumbnails from twenty 12-megapixel JPEGs three ways and prints
// the time per picture: our thumbnail maker, vipsthumbnail -s 256 on the same
// files in one run, and a bare QImageReader::setScaledSize decode plus encode.
// Usage: kv-bench-thumbnails [pictures]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "catalogue-db/FieldPictures.h"
#include "catalogue-db/Thumbnails.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Draws the picture that photographLike gives for this index and saves it as a JPEG at quality 90;
// a failed write ends the run.
void writePhoto(const QString &path, int index)
{
    const QImage image = kv::bench::photographLike(index);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        qFatal("cannot write %s", qPrintable(path));
}

using kv::bench::median;

// Runs vipsthumbnail once over all the files and returns the whole run's wall time in
// milliseconds, process start-up included, so the caller divides by the count itself.
double runVips(const QString &vips, const QStringList &files, const QString &outFolder)
{
    QStringList args = {QStringLiteral("-s"), QStringLiteral("256"), QStringLiteral("-o"),
                        outFolder + QStringLiteral("/%s_vips.jpg")};
    args += files;
    QElapsedTimer t;
    t.start();
    QProcess process;
    process.start(vips, args);
    // The wait is bounded at ten minutes; a timeout or a nonzero exit ends the benchmark with
    // vipsthumbnail's standard error.
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("vipsthumbnail failed: %s", process.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A count that is below 1 or not a number (atoi gives 0) becomes 1; with no argument, 20
    // pictures are made.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    // An empty path means vipsthumbnail is not on the search path; its runs are then skipped and
    // only our maker and the bare decode are reported.
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));

    QTemporaryDir dir;
    std::printf("writing %d pictures of 4000 x 3000...\n", count);
    QStringList files;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        files << dir.filePath(QStringLiteral("photo%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
        writePhoto(files.back(), i);
        bytes += QFileInfo(files.back()).size();
    }
    std::printf("average file size: %.1f MB\n", bytes / 1e6 / count);
    // A 16 x 16 file makes a vipsthumbnail run that is almost all start-up, which is later
    // subtracted from the full run.
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    const QString tinyFile = dir.filePath(QStringLiteral("tiny.jpg"));
    tiny.save(tinyFile, "jpeg");
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Reading every file once before any timer means no side pays for disk reads that another side
    // does not.
    for (const QString &f : files) { // page the files into the cache for every contestant
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        file.readAll();
    }

    std::vector<double> ours, bare, vipsRun, vipsStart;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        for (const QString &f : files) {
            // Both a failed result and a successful false value count as a failure.
            const auto made = kv::MakeThumbnail(f);
            if (!made || !made.value())
                qFatal("thumbnail failed: %s", qPrintable(made.error().description));
        }
        // Our maker's and the bare decode's figures are stored per picture, while the vips figures
        // are whole-run times that are divided later.
        ours.push_back(t.nsecsElapsed() / 1e6 / count);

        t.restart();
        for (const QString &f : files) {
            QImageReader reader(f);
            // Asking the reader for the fitted size lets it scale during decoding; the JPEG is
            // then encoded to memory at the writer's default quality.
            reader.setScaledSize(kv::FitPictureSize(reader.size(), 256));
            const QImage image = reader.read();
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!QImageWriter(&buffer, "jpeg").write(image))
                qFatal("encode failed");
        }
        bare.push_back(t.nsecsElapsed() / 1e6 / count);

        if (!vips.isEmpty()) {
            vipsRun.push_back(runVips(vips, files, out));
            vipsStart.push_back(runVips(vips, {tinyFile}, out));
        }
    }

    const double o = median(ours);
    const double b = median(bare);
    std::printf("pictures: %d, median of %zu rounds, ms per picture\n", count, ours.size());
    std::printf("our thumbnail maker:                  %7.1f\n", o);
    std::printf("bare setScaledSize decode + encode:   %7.1f\n", b);
    std::printf("ratio ours / bare:                    %7.2f (target at most 1.20)\n", o / b);
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail not found (install libvips-tools); no comparison\n");
        return 0;
    }
    const double vRun = median(vipsRun);
    const double vStart = median(vipsStart);
    const double vPer = vRun / count;
    // The start-up run can take longer than the full run through noise, so the difference is
    // clamped at 0; for example, a 2000 ms run with 150 ms of start-up over 20 pictures gives 92.5
    // ms each.
    const double vPerAfterStart = std::max(0.0, vRun - vStart) / count;
    std::printf("vipsthumbnail -s 256, one run:        %7.1f (whole run %.0f ms)\n", vPer, vRun);
    std::printf("vipsthumbnail after its start-up:     %7.1f (start-up %.0f ms)\n", vPerAfterStart, vStart);
    // For example, 30 ms for ours against 100 ms per vips picture gives 0.30, which is within the
    // 0.60 target.
    std::printf("ratio ours / vips per picture:        %7.2f (target at most 0.60)\n", o / vPer);
    std::printf("ratio ours / vips after start-up:     %7.2f\n", o / vPerAfterStart);
    return 0;
}
