// The running slide show at 1920 x 1080: 50 item pictures stored in a
// catalogue (12-megapixel camera pictures and smaller ones, some upright),
// shown by the slide window as the viewer opens it, with its real timers.
// Prints the worst and the median time a strip step of the reveal takes to
// paint its strips, against the 16.7 ms of one frame at 60 Hz, and how many
// ticks found their picture prepared on the worker and how many had to wait
// for its decode.
// Usage: kv-bench-slidewindow [interval in ms, default 1000]
// Time it on the reserved cores: taskset -c 6,7 build/bench/kv-bench-slidewindow

#include "bench/support/Photographs.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "windows/slideshow/SlidePicture.h"
#include "windows/slideshow/frmSlideShow.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 50;
constexpr double kFrameMs = 1000.0 / 60.0;

QByteArray jpegOf(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        qFatal("cannot encode a picture");
    return jpeg;
}

// The sizes in turn: a 12-megapixel camera picture, smaller ones, upright ones.
QSize sizeOf(int index)
{
    static const QSize sizes[] = {{4000, 3000}, {2048, 1536}, {3000, 4000}, {1024, 768}, {640, 480}};
    return sizes[index % 5];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int interval = argc > 1 ? std::max(100, atoi(argv[1])) : 1000;

    QTemporaryDir dir;
    auto db = kv::test::openKeyed(kv::test::makeTemplate(dir.path()));
    const int catalogue = kv::test::addCatalog(*db, QStringLiteral("Bench"));
    const int category = kv::test::addCategory(*db, catalogue, QStringLiteral("Photos"));
    std::printf("storing %d pictures...\n", kPictures);
    qint64 bytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        const QSize size = sizeOf(i);
        const QByteArray jpeg = jpegOf(kv::bench::photographLike(i, size.width(), size.height()));
        bytes += jpeg.size();
        const int item = kv::test::addItem(*db, category, QStringLiteral("Photo %1").arg(i + 1));
        if (!item || !db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"),
                                  {jpeg, item}))
            qFatal("cannot store picture %d", i + 1);
    }
    std::printf("stored %.1f MB of JPEG\n", bytes / 1e6);

    bool selCategory = false;
    kv::frmSlideShow show({db.get(), catalogue, category}, selCategory,
                          kv::SlideShowLook::viewer(QStringLiteral("Bench"), kv::slideshow::FactoryColours(), {}));
    show.showTimer().setInterval(interval);
    show.setWindowState(Qt::WindowNoState);
    show.setGeometry(0, 0, 1920, 1080);

    std::vector<double> steps;
    int reveals = 0;
    QObject::connect(&show.pictureArea(), &kv::SlidePicture::stepDrawn, &app,
                     [&steps](qint64 ns) { steps.push_back(ns / 1e6); });
    QObject::connect(&show.pictureArea(), &kv::SlidePicture::revealFinished, &app, [&] {
        if (++reveals == kPictures)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    show.show();
    app.exec();
    if (show.size() != QSize(1920, 1080))
        std::printf("note: the window was %d x %d\n", show.width(), show.height());

    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.back();
    const double median = sorted[sorted.size() / 2];
    const int ticks = show.prefetch().ready() + show.prefetch().waited();
    std::printf("%d pictures revealed at %d x %d, %zu strip steps, a tick every %d ms\n", reveals, show.width(),
                show.height(), steps.size(), interval);
    std::printf("  strip step paint, worst:      %7.3f ms   frame %5.1f ms   ratio %5.3f (target at most 1)\n", worst,
                kFrameMs, worst / kFrameMs);
    std::printf("  strip step paint, median:     %7.3f ms   frame %5.1f ms   ratio %5.3f\n", median, kFrameMs,
                median / kFrameMs);
    std::printf("  ticks with the picture ready: %d of %d; ticks that waited for a decode: %d\n",
                show.prefetch().ready(), ticks, show.prefetch().waited());
    return 0;
}
