// Prepares a slide from a 12-megapixel JPEG (decoded at the shown size, 500 x
// 375, ready to paint) against a bare QImageReader::setScaledSize decode of
// the same file, alternated in one run, and prints the median of each and the
// ratio. A second pair does the same for the picture stored in an item row,
// like with like: both read the row's picture from the database, then decode
// it (most of that time is the engine reading and decrypting the bytes).
// Usage: kv-bench-slideshow [rounds]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "catalogue-db/SlideShow.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using kv::bench::median;

double timed(const std::function<QImage()> &run)
{
    QElapsedTimer t;
    t.start();
    const QImage picture = run();
    const double ms = t.nsecsElapsed() / 1e6;
    if (picture.size() != QSize(500, 375))
        qFatal("a picture of %d x %d, not 500 x 375", picture.width(), picture.height());
    return ms;
}

QImage bareDecode(QImageReader &reader)
{
    reader.setScaledSize(kv::slideshow::FittedSize(reader.size()));
    return reader.read();
}

void report(const char *what, const char *bareName, const std::vector<double> &ours, const std::vector<double> &bare)
{
    const double o = median(ours);
    const double b = median(bare);
    std::printf("%s\n", what);
    std::printf("  our slide preparation:        %7.2f ms\n", o);
    std::printf("  %-29s %7.2f ms\n", bareName, b);
    std::printf("  ratio ours / bare:            %7.2f (target at most 1.20)\n", o / b);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 31;

    QTemporaryDir dir;
    std::printf("writing a picture of 4000 x 3000...\n");
    const QByteArray jpeg = kv::bench::photographJpeg(7);
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(file));
    }
    std::printf("file size: %.1f MB\n", jpeg.size() / 1e6);

    auto db = kv::test::openKeyed(kv::test::makeTemplate(dir.path()));
    const int category = kv::test::addCategory(*db, kv::test::addCatalog(*db, QStringLiteral("Bench")), QStringLiteral("Photos"));
    const int item = kv::test::addItem(*db, category, QStringLiteral("Photo"));
    if (!item || !db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"), {jpeg, item}))
        qFatal("cannot store the picture in an item row");

    const auto oursFile = [&] { return kv::slideshow::PrepareSlidePictureFile(file); };
    const auto bareFile = [&] {
        QImageReader reader(file);
        return bareDecode(reader);
    };
    const auto oursRow = [&] {
        const auto slide = kv::slideshow::LoadSlide(*db, item);
        if (!slide)
            qFatal("cannot read the item row: %s", qPrintable(slide.error().description));
        return slide.value() ? slide.value()->picture : QImage();
    };
    const auto bareRow = [&] {
        QBuffer buffer;
        buffer.setData(db->scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {item})
                           .value_or(QVariant())
                           .toByteArray());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return bareDecode(reader);
    };
    // Warm up: the file in the page cache, the plugins loaded.
    timed(oursFile);
    timed(bareFile);
    timed(oursRow);
    timed(bareRow);

    std::vector<double> ourFileTimes, bareFileTimes, ourRowTimes, bareRowTimes;
    for (int round = 0; round < rounds; ++round) {
        // Alternated, and each pair in turn ordered both ways.
        if (round % 2 == 0) {
            ourFileTimes.push_back(timed(oursFile));
            bareFileTimes.push_back(timed(bareFile));
            ourRowTimes.push_back(timed(oursRow));
            bareRowTimes.push_back(timed(bareRow));
        } else {
            bareFileTimes.push_back(timed(bareFile));
            ourFileTimes.push_back(timed(oursFile));
            bareRowTimes.push_back(timed(bareRow));
            ourRowTimes.push_back(timed(oursRow));
        }
    }
    std::printf("one 12-megapixel JPEG shown at 500 x 375, median of %d rounds\n", rounds);
    report("from a picture file:", "bare setScaledSize decode:", ourFileTimes, bareFileTimes);
    report("stored in an item row (both read it from the database):", "bare read + scaled decode:", ourRowTimes, bareRowTimes);
    return 0;
}
