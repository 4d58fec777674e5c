// The picture operations' arithmetic, pixel by pixel, against values worked
// out here from each operation's formula; the same pictures whether the work
// is spread over threads or done on one; the caller's picture left alone.

#include "platform/imaging/Adjustments.h"
#include "platform/imaging/WorkWatch.h"

#include <QColor>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

using namespace kv::imaging;

using Operation = std::function<QImage(const QImage &)>;
// The expected colour of the pixel at `at` of `picture`.
using Expected = std::function<QRgb(const QImage &picture, QPoint at)>;
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Expected)

namespace {

int nearestByte(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Each colour of `p` through `curve`, to the nearest step and held to 0..255.
QRgb eachColour(QRgb p, const std::function<double(int)> &curve)
{
    return qRgba(nearestByte(curve(qRed(p))), nearestByte(curve(qGreen(p))), nearestByte(curve(qBlue(p))), qAlpha(p));
}

// Every colour of the 3 x 3 square around `at`, the edges repeating their
// outermost pixels, added up and divided by nine.
std::array<double, 3> boxMean(const QImage &picture, QPoint at)
{
    std::array<double, 3> sum{};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QRgb p = picture.pixel(std::clamp(at.x() + dx, 0, picture.width() - 1),
                                         std::clamp(at.y() + dy, 0, picture.height() - 1));
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    }
    return {sum[0] / 9, sum[1] / 9, sum[2] / 9};
}

// Each colour moved from the pixel toward its rounded 3 x 3 mean by `amount`.
Expected towardMean(double amount)
{
    return [amount](const QImage &picture, QPoint at) {
        const QRgb p = picture.pixel(at);
        const auto mean = boxMean(picture, at);
        auto moved = [&](int v, double m) { return nearestByte(v + (std::lround(m) - v) * amount); };
        return qRgba(moved(qRed(p), mean[0]), moved(qGreen(p), mean[1]), moved(qBlue(p), mean[2]), qAlpha(p));
    };
}

// A few pixels of every kind: both ends of the scale, greys, strong and pale
// colours, and values that round either way.
QImage fixture()
{
    const QRgb colours[] = {qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(100, 30, 220), qRgb(255, 0, 0),
                            qRgb(128, 128, 128), qRgb(7, 200, 93),    qRgb(254, 254, 255), qRgb(12, 250, 3),
                            qRgb(200, 100, 50),  qRgb(1, 2, 3),       qRgb(60, 61, 59),   qRgb(240, 10, 130)};
    QImage image(4, 3, QImage::Format_RGB32);
    for (int i = 0; i < 12; ++i)
        image.setPixel(i % 4, i / 4, colours[i]);
    return image;
}

// Noise large enough to be cut into many bands, with transparency when asked.
QImage noise(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QRandomGenerator rng(17);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = rng.generate() | (alpha ? 0u : 0xFF000000u);
    }
    return image;
}

// Every operation of the editor and its dialogs, with values that change
// every pixel.
QList<QPair<const char *, Operation>> everyOperation()
{
    return {
        {"mirror", mirroredLeftRight},
        {"upside down", upsideDown},
        {"rotate 90", [](const QImage &i) { return rotated(i, 90, Qt::white); }},
        {"rotate 30", [](const QImage &i) { return rotated(i, 30, Qt::white); }},
        {"hue, saturation, lightness", [](const QImage &i) { return adjustedHsl(i, 75, 30, -20); }},
        {"black and white", [](const QImage &i) { return adjustedHsl(i, 0, -100, 0); }},
        {"brightness, contrast", [](const QImage &i) { return adjustedBrightnessContrast(i, -15, 40); }},
        {"colour balance", [](const QImage &i) { return balancedColours(i, 30, -20, 10); }},
        {"gamma", [](const QImage &i) { return gammaCorrected(i, 0.6); }},
        {"sharpen", [](const QImage &i) { return sharpened(i, 1); }},
        {"soften", [](const QImage &i) { return softened(i, 2); }},
        {"blur", blurred},
    };
}

} // namespace

class TestAdjustments : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount()); }

    void eachPixelByTheFormula_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Expected>("expected");

        // (v - 127.5) x factor + 127.5 + brightness x 2.55; factor 1 + 10 / 25 for contrast 10, (100 - 50) / 100 for -50.
        QTest::newRow("brightness 20, contrast 10")
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 20, 10); })
            << Expected([](const QImage &i, QPoint at) {
                   return eachColour(i.pixel(at), [](int v) { return (v - 127.5) * 1.4 + 127.5 + 51; });
               });
        QTest::newRow("brightness -10, contrast -50")
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, -10, -50); })
            << Expected([](const QImage &i, QPoint at) {
                   return eachColour(i.pixel(at), [](int v) { return (v - 127.5) * 0.5 + 127.5 - 25.5; });
               });
        // Each balance adds its value x 2.55 to its own colour.
        QTest::newRow("colour balance 20, -10, 5")
            << Operation([](const QImage &i) { return balancedColours(i, 20, -10, 5); })
            << Expected([](const QImage &i, QPoint at) {
                   const QRgb p = i.pixel(at);
                   return qRgb(nearestByte(qRed(p) + 51.0), nearestByte(qGreen(p) - 25.5), nearestByte(qBlue(p) + 12.75));
               });
        // 255 x (v / 255) ^ (1 / gamma).
        QTest::newRow("gamma 2")
            << Operation([](const QImage &i) { return gammaCorrected(i, 2); })
            << Expected([](const QImage &i, QPoint at) {
                   return eachColour(i.pixel(at), [](int v) { return 255 * std::sqrt(v / 255.0); });
               });
        QTest::newRow("gamma 0.5")
            << Operation([](const QImage &i) { return gammaCorrected(i, 0.5); })
            << Expected([](const QImage &i, QPoint at) {
                   return eachColour(i.pixel(at), [](int v) { return 255 * (v / 255.0) * (v / 255.0); });
               });
        QTest::newRow("blur") << Operation(blurred) << Expected([](const QImage &i, QPoint at) {
            const auto mean = boxMean(i, at);
            return qRgb(nearestByte(mean[0]), nearestByte(mean[1]), nearestByte(mean[2]));
        });
        // Sharpen k: away from the mean by 2k / 100; soften k: toward it by k / 100.
        QTest::newRow("sharpen 1") << Operation([](const QImage &i) { return sharpened(i, 1); }) << towardMean(-0.02);
        QTest::newRow("sharpen 50") << Operation([](const QImage &i) { return sharpened(i, 50); }) << towardMean(-1.0);
        QTest::newRow("soften 2") << Operation([](const QImage &i) { return softened(i, 2); }) << towardMean(0.02);
        QTest::newRow("soften 60") << Operation([](const QImage &i) { return softened(i, 60); }) << towardMean(0.6);
        // QColor's own hue, saturation and lightness, one QColor per pixel.
        auto byQColor = [](int hue, double saturation, double lightness) {
            return Expected([=](const QImage &i, QPoint at) {
                const QColor c = QColor::fromRgb(i.pixel(at)).toHsl();
                double h = c.hslHueF(), s = c.hslSaturationF(), l = c.lightnessF();
                if (h >= 0) {
                    h = std::fmod(h + hue / 360.0, 1.0);
                    s = saturation < 0 ? s * (1 + saturation) : s + (1 - s) * saturation;
                } else {
                    h = 0;
                }
                l = lightness < 0 ? l * (1 + lightness) : l + (1 - l) * lightness;
                return QColor::fromHslF(float(h), float(std::clamp(s, 0.0, 1.0)), float(std::clamp(l, 0.0, 1.0))).rgb();
            });
        };
        QTest::newRow("hue 30, saturation 20, lightness 10")
            << Operation([](const QImage &i) { return adjustedHsl(i, 30, 20, 10); }) << byQColor(30, 0.2, 0.1);
        QTest::newRow("hue 250, saturation -45, lightness -70")
            << Operation([](const QImage &i) { return adjustedHsl(i, 250, -45, -70); }) << byQColor(250, -0.45, -0.7);
        QTest::newRow("hue 120: red to green, blue to red")
            << Operation([](const QImage &i) { return adjustedHsl(i, 120, 0, 0); }) << byQColor(120, 0, 0);
        // No colour left: the lightness, (max + min) / 2, as grey.
        QTest::newRow("black and white")
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, -100, 0); })
            << Expected([](const QImage &i, QPoint at) {
                   const QRgb p = i.pixel(at);
                   const int grey = nearestByte((std::max({qRed(p), qGreen(p), qBlue(p)}) + std::min({qRed(p), qGreen(p), qBlue(p)})) / 2.0);
                   return qRgb(grey, grey, grey);
               });
    }

    void eachPixelByTheFormula()
    {
        QFETCH(Operation, operation);
        QFETCH(Expected, expected);

        const QImage picture = fixture();
        const QImage result = operation(picture);
        QCOMPARE(result.size(), picture.size());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb want = expected(picture, QPoint(x, y));
                if (result.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(result.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(want, 8, 16, QLatin1Char('0'))));
            }
        }
    }

    // A few colours worked out in full.
    void knownColours()
    {
        QImage picture(3, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        picture.setPixel(2, 0, qRgb(200, 100, 50));
        const QImage turned = adjustedHsl(picture, 120, 0, 0);
        QCOMPARE(turned.pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(turned.pixel(1, 0), qRgb(0, 0, 255));
        // (200 + 50) / 2
        QCOMPARE(adjustedHsl(picture, 0, -100, 0).pixel(2, 0), qRgb(125, 125, 125));
        // (100 - 127.5) x 1.4 + 178.5 = 140, (30 ...) = 42, (220 ...) = 308, held at 255
        QImage one(1, 1, QImage::Format_RGB32);
        one.setPixel(0, 0, qRgb(100, 30, 220));
        QCOMPARE(adjustedBrightnessContrast(one, 20, 10).pixel(0, 0), qRgb(140, 42, 255));
        // 255 x sqrt(100 / 255) = 159.69, sqrt(30 / 255) = 87.46, sqrt(220 / 255) = 236.85
        QCOMPARE(gammaCorrected(one, 2).pixel(0, 0), qRgb(160, 87, 237));
    }

    void transparencyKept_data()
    {
        QTest::addColumn<Operation>("operation");
        for (const auto &[name, operation] : everyOperation()) {
            if (QByteArray(name) != "rotate 30") // the uncovered corners are new
                QTest::newRow(name) << operation;
        }
    }

    void transparencyKept()
    {
        QFETCH(Operation, operation);
        const QImage picture = noise(40, 70, true);
        const QImage result = operation(picture);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        // The same transparencies, wherever the pixels went.
        auto alphas = [](const QImage &image) {
            QList<int> all;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    all.append(qAlpha(image.pixel(x, y)));
            }
            std::sort(all.begin(), all.end());
            return all;
        };
        QCOMPARE(alphas(result), alphas(picture));
    }

    // Spread over threads or done on one, each operation gives the same
    // picture, and the caller's picture stays as it was.
    void sameOnOneThreadOrMany_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("format");
        for (const auto &[name, operation] : everyOperation()) {
            QTest::addRow("%s, opaque", name) << operation << int(QImage::Format_RGB32);
            QTest::addRow("%s, transparent", name) << operation << int(QImage::Format_ARGB32);
            QTest::addRow("%s, 24-bit", name) << operation << int(QImage::Format_RGB888);
        }
    }

    void sameOnOneThreadOrMany()
    {
        QFETCH(Operation, operation);
        QFETCH(int, format);

        const QImage picture = noise(203, 517, format == QImage::Format_ARGB32).convertToFormat(QImage::Format(format));
        const QImage untouched = picture.copy();
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        const QImage serial = operation(picture);
        QThreadPool::globalInstance()->setMaxThreadCount(6);
        const QImage spread = operation(picture);
        QCOMPARE(spread.format(), serial.format());
        QCOMPARE(spread.size(), serial.size());
        QVERIFY(spread == serial);
        QVERIFY(picture == untouched);
    }

    // A watched operation reports its bands up to the whole, on one thread or
    // many, and gives the same picture as an unwatched one; a raised cancel
    // flag stops it before any band is worked.
    void watchedOperationReportsAndStops_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("six threads") << 6;
    }

    void watchedOperationReportsAndStops()
    {
        QFETCH(int, threads);
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        const QImage picture = noise(64, 1024, false);
        const QImage expected = sharpened(picture, 30);

        std::atomic<bool> cancel{false};
        std::atomic<int> reports{0}, lastTotal{0}, largestDone{0};
        WorkWatch watch;
        watch.cancel = &cancel;
        watch.progress = [&](int done, int total) {
            ++reports;
            lastTotal = total;
            int seen = largestDone;
            while (done > seen && !largestDone.compare_exchange_weak(seen, done)) {
            }
        };
        {
            const WatchScope scope(watch);
            QVERIFY(sharpened(picture, 30) == expected);
            QVERIFY(!workCancelled());
        }
        QVERIFY(lastTotal >= 2); // cut into bands even on one thread
        QCOMPARE(largestDone.load(), lastTotal.load());
        QCOMPARE(reports.load(), lastTotal.load());

        reports = 0;
        cancel = true;
        {
            const WatchScope scope(watch);
            QVERIFY(workCancelled());
            sharpened(picture, 30);
        }
        QCOMPARE(reports.load(), 0);
        QVERIFY(!workCancelled()); // the scope is gone with its watch
    }

    // Called from the pool's own threads, all of them busy, the operations
    // still finish (the calling thread works its bands itself).
    void fromEveryPooledThreadAtOnce()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(3);
        const QImage picture = noise(120, 400, false);
        const QImage expected = softened(picture, 40);
        QSemaphore done;
        QImage results[3];
        for (QImage &result : results) {
            QThreadPool::globalInstance()->start([&] {
                result = softened(picture, 40);
                done.release();
            });
        }
        QVERIFY(done.tryAcquire(3, 60000));
        for (const QImage &result : results)
            QVERIFY(result == expected);
    }

    // The turns and mirrorings put every pixel where Qt's own do, in every
    // format a picture is loaded or edited in, at sizes that leave partial
    // tiles and bands (and a single pixel), on one thread or many; with the
    // same format, colour table and metadata.
    void turnsAsQtTurnsThem_data()
    {
        QTest::addColumn<Operation>("ours");
        QTest::addColumn<Operation>("qts");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("threads");
        const QList<std::tuple<const char *, Operation, Operation>> turns = {
            {"mirror", mirroredLeftRight, [](const QImage &i) { return i.mirrored(true, false); }},
            {"upside down", upsideDown, [](const QImage &i) { return i.mirrored(false, true); }},
            {"rotate 90", [](const QImage &i) { return rotated(i, 90, Qt::white); },
             [](const QImage &i) { return i.transformed(QTransform().rotate(90)); }},
            {"rotate 180", [](const QImage &i) { return rotated(i, 180, Qt::white); },
             [](const QImage &i) { return i.transformed(QTransform().rotate(180)); }},
            {"rotate 270", [](const QImage &i) { return rotated(i, 270, Qt::white); },
             [](const QImage &i) { return i.transformed(QTransform().rotate(270)); }},
        };
        const QList<QPair<const char *, QImage::Format>> formats = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"RGB888", QImage::Format_RGB888},
            {"indexed", QImage::Format_Indexed8},
            {"grey", QImage::Format_Grayscale8},
            {"grey 16", QImage::Format_Grayscale16},
            {"RGBA64", QImage::Format_RGBA64},
            {"mono", QImage::Format_Mono},
        };
        for (const auto &[turn, ours, qts] : turns) {
            for (const auto &[name, format] : formats) {
                QTest::addRow("%s, %s, 203 x 517", turn, name) << ours << qts << int(format) << QSize(203, 517) << 6;
                QTest::addRow("%s, %s, 517 x 71, one thread", turn, name)
                    << ours << qts << int(format) << QSize(517, 71) << 1;
            }
            QTest::addRow("%s, RGB32, 1 x 1", turn) << ours << qts << int(QImage::Format_RGB32) << QSize(1, 1) << 6;
            QTest::addRow("%s, RGB888, 1 x 97", turn) << ours << qts << int(QImage::Format_RGB888) << QSize(1, 97) << 6;
        }
    }

    void turnsAsQtTurnsThem()
    {
        QFETCH(Operation, ours);
        QFETCH(Operation, qts);
        QFETCH(int, format);
        QFETCH(QSize, size);
        QFETCH(int, threads);
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        QImage picture = noise(size.width(), size.height(), true).convertToFormat(QImage::Format(format));
        picture.setDotsPerMeterX(4000);
        picture.setDotsPerMeterY(7000);
        picture.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        const QImage untouched = picture.copy();
        const QImage result = ours(picture);
        const QImage expected = qts(picture);
        QCOMPARE(result.format(), expected.format());
        QCOMPARE(result.size(), expected.size());
        QCOMPARE(result.colorTable(), expected.colorTable());
        QVERIFY(result == expected);
        QCOMPARE(result.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(result.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(result.text(QStringLiteral("Comment")), QStringLiteral("kept"));
        QVERIFY(picture == untouched);
    }

    // Handed a spare that nothing else holds, every operation that writes its
    // result pixel by pixel writes it there, whatever the spare's shape, as
    // long as its memory holds the result; the spare is then taken.
    void resultTakesTheSparesMemory_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QSize>("spareSize");
        QTest::addColumn<bool>("taken");
        for (const auto &[name, operation] : everyOperation()) {
            if (QByteArray(name) == "rotate 30") // made on a new picture by the painter
                continue;
            QTest::addRow("%s, spare of the same shape", name) << operation << QSize(203, 517) << true;
            QTest::addRow("%s, spare turned", name) << operation << QSize(517, 203) << true;
            QTest::addRow("%s, spare too small", name) << operation << QSize(203, 516) << false;
        }
        QTest::newRow("rotate 270, spare turned") << Operation([](const QImage &i) { return rotated(i, 270, Qt::white); })
                                                  << QSize(517, 203) << true;
        QTest::newRow("rotate 180, spare turned") << Operation([](const QImage &i) { return rotated(i, 180, Qt::white); })
                                                  << QSize(517, 203) << true;
        QTest::newRow("mirror, spare far too large") << Operation(mirroredLeftRight) << QSize(203, 1035) << false;
    }

    void resultTakesTheSparesMemory()
    {
        QFETCH(Operation, operation);
        QFETCH(QSize, spareSize);
        QFETCH(bool, taken);
        const QImage picture = noise(203, 517, false);
        const QImage expected = operation(picture);
        QImage spare(spareSize, QImage::Format_RGB32);
        spare.fill(Qt::green);
        const uchar *spareBits = spare.constBits();
        WorkWatch watch;
        watch.spare = &spare;
        QImage result;
        {
            const WatchScope scope(watch);
            result = operation(picture);
        }
        QVERIFY(result == expected);
        QCOMPARE(result.constBits() == spareBits, taken);
        QCOMPARE(spare.isNull(), taken);
        // Written over later, the result's memory is its own.
        result.fill(Qt::red);
        QCOMPARE(result.pixel(0, 0), qRgb(255, 0, 0));
    }

    // An editing session of quarter turns, each edit as the image editor
    // makes it (the picture before kept as the undo copy, the one that
    // copy replaces handed in as the spare): from the third edit on, each
    // result is written into the spare, a picture of the other shape, which
    // may itself be one written into a spare before; four turns and eight
    // give back the picture.
    void sessionOfTurnsReusesItsPictures()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(3);
        const QImage original = noise(203, 517, true);
        QImage current = original.copy();
        std::optional<QImage> undo;
        QImage spare;
        for (int edit = 1; edit <= 8; ++edit) {
            const uchar *spareBits = spare.isNull() ? nullptr : spare.constBits();
            WorkWatch watch;
            watch.spare = &spare;
            QImage result;
            {
                const WatchScope scope(watch);
                result = rotated(current, 90, Qt::white);
            }
            if (edit >= 3) {
                QVERIFY(spareBits);
                QCOMPARE(result.constBits(), spareBits);
            }
            if (undo && undo->isDetached())
                spare = std::move(*undo);
            undo = current;
            current = result;
            if (edit % 4 == 0)
                QVERIFY(current == original);
            else
                QVERIFY(current == original.transformed(QTransform().rotate(90 * (edit % 4))));
        }
    }

    void metadataKept()
    {
        QImage picture = noise(10, 40, false);
        picture.setDotsPerMeterX(5000);
        picture.setDotsPerMeterY(6000);
        picture.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        for (const auto &[name, operation] : everyOperation()) {
            if (QByteArray(name).startsWith("rotate") || QByteArray(name) == "mirror" || QByteArray(name) == "upside down")
                continue;
            const QImage result = operation(picture);
            QCOMPARE(result.dotsPerMeterX(), 5000);
            QCOMPARE(result.dotsPerMeterY(), 6000);
            QCOMPARE(result.text(QStringLiteral("Comment")), QStringLiteral("kept"));
        }
    }
};

QTEST_GUILESS_MAIN(TestAdjustments)
#include "tst_adjustments.moc"
