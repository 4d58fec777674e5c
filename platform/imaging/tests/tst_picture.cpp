// The picture the windows hold: its load status, the one undo copy, the
// edits and adjustments, and the save with its chosen type.

#include "platform/FileErrors.h"
#include "platform/imaging/Adjustments.h"
#include "platform/imaging/Picture.h"
#include "platform/testsupport/Results.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace kv::imaging;

using Operation = std::function<QImage(const QImage &)>;
// Registers the std::function type with Qt's meta-type system, so QTest data columns can carry one
// operation per row and QFETCH can take it back out.
Q_DECLARE_METATYPE(Operation)

namespace {

// Every pixel different; the colours keep clear of the ends of the scale so
// that changes either way show.
QImage sample(int width = 5, int height = 3)
{
    // On the default 5 x 3 size, (0, 0) is (60, 50, 180) and (4, 2) is (180, 130, 80). Every
    // channel stays between 50 and 180, so raising or lowering it by a few tens never reaches 0 or
    // 255.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(60 + 30 * x, 50 + 40 * y, 180 - 20 * x - 10 * y));
    }
    return image;
}

// Both sides are converted to one format before comparing, so only pixel values count. An RGB32
// result and an ARGB32 original with the same opaque colours are equal, and a size mismatch makes
// them unequal at once.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size()
           && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Whether `test` holds for every pixel of `after` beside the one at the
// same place `before`.
bool everyPixel(const QImage &before, const QImage &after, const std::function<bool(QRgb, QRgb)> &test)
{
    // Different sizes fail before any pixel is compared. Otherwise the loops stop at the first
    // pair that `test` rejects; the earlier picture is passed first and the later one second.
    if (before.size() != after.size())
        return false;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (!test(before.pixel(x, y), after.pixel(x, y)))
                return false;
        }
    }
    return true;
}

// How far a colour is from grey.
int spread(QRgb p)
{
    // Zero for any grey, where the three channels are equal; for sample's (60, 50, 180) it is 130.
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
}

int brightness(QRgb p)
{
    // Sum of the three channels, from 0 for black up to 765 for white; only compared between one
    // pixel before and after.
    return qRed(p) + qGreen(p) + qBlue(p);
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT

private:
    // One temporary folder shared by all test functions of the object; QTemporaryDir removes it
    // with its files when the object is destroyed.
    QTemporaryDir m_dir;

private slots:
    // Where each pixel lands: (x, y) of the result comes from `from`(x, y) of the original.
    void geometry_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("turnsSides");
        QTest::addColumn<std::function<QPoint(QPoint, QSize)>>("from");

        // Result (x, y) takes original (W-1-x, y): on the 5-wide sample, result column 0 takes
        // original column 4.
        QTest::newRow("mirror") << Operation(mirroredLeftRight) << false
                                << std::function<QPoint(QPoint, QSize)>(
                                       [](QPoint p, QSize s) { return QPoint(s.width() - 1 - p.x(), p.y()); });
        QTest::newRow("upside down") << Operation(upsideDown) << false
                                     << std::function<QPoint(QPoint, QSize)>(
                                            [](QPoint p, QSize s) { return QPoint(p.x(), s.height() - 1 - p.y()); });
        // Result (x, y) takes original (y, H-1-x). The 5 x 3 sample turns into 3 x 5, and result
        // (0, 0) takes original (0, 2), the bottom-left pixel, as a clockwise quarter turn does.
        QTest::newRow("rotate 90 clockwise")
            << Operation([](const QImage &i) { return rotated(i, 90, Qt::white); }) << true
            << std::function<QPoint(QPoint, QSize)>([](QPoint p, QSize s) { return QPoint(p.y(), s.height() - 1 - p.x()); });
        // -270 must give exactly the same mapping as 90, so negative angles come down to the same
        // quarter turn.
        QTest::newRow("rotate -270 is 90")
            << Operation([](const QImage &i) { return rotated(i, -270, Qt::white); }) << true
            << std::function<QPoint(QPoint, QSize)>([](QPoint p, QSize s) { return QPoint(p.y(), s.height() - 1 - p.x()); });
        QTest::newRow("rotate 180")
            << Operation([](const QImage &i) { return rotated(i, 180, Qt::white); }) << false
            << std::function<QPoint(QPoint, QSize)>(
                   [](QPoint p, QSize s) { return QPoint(s.width() - 1 - p.x(), s.height() - 1 - p.y()); });
        // A full turn must give back the picture unchanged, size included, with no background
        // added.
        QTest::newRow("rotate 360 changes nothing")
            << Operation([](const QImage &i) { return rotated(i, 360, Qt::white); }) << false
            << std::function<QPoint(QPoint, QSize)>([](QPoint p, QSize) { return p; });
    }

    void geometry()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, turnsSides);
        QFETCH(std::function<QPoint(QPoint, QSize)>, from);

        const QImage original = sample();
        const QImage result = operation(original);
        // A quarter turn swaps width and height; the other cases keep the size. QCOMPARE returns
        // on failure, so the loop below never asks `from` for a point outside the original.
        QCOMPARE(result.size(), turnsSides ? original.size().transposed() : original.size());
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                // Each result pixel must equal exactly one original pixel, with no blending of
                // neighbours.
                const QPoint source = from(QPoint(x, y), original.size());
                QCOMPARE(result.pixel(x, y), original.pixel(source));
            }
        }
    }

    void rotationByAnAngleGrowsOnTheBackground()
    {
        QImage square(20, 20, QImage::Format_RGB32);
        square.fill(Qt::blue);
        // A 20-pixel square turned 45 degrees needs a box about 20 x 1.414, or 28.3 pixels, each
        // way, hence the bound of 28. The box's corner lies outside the turned square and must
        // show the red background, while the centre stays blue.
        const QImage turned = rotated(square, 45, QColor(255, 0, 0));
        QVERIFY(turned.width() >= 28 && turned.height() >= 28);
        QCOMPARE(turned.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(0, 0, 255));
    }

    // Each adjustment with its values of no effect, then a value that changes
    // every pixel in a way that can be told.
    void adjustments_data()
    {
        // `neutral` must leave every pixel as it was. `changing` is then checked pixel by pixel
        // with `expected`, which gets the original pixel first and the result second.
        QTest::addColumn<Operation>("neutral");
        QTest::addColumn<Operation>("changing");
        QTest::addColumn<std::function<bool(QRgb, QRgb)>>("expected");

        using Check = std::function<bool(QRgb, QRgb)>;
        QTest::newRow("hue, saturation, lightness: colour removed")
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, 0, 0); })
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, -100, 0); })
            << Check([](QRgb, QRgb a) { return qRed(a) == qGreen(a) && qGreen(a) == qBlue(a); });
        QTest::newRow("saturation up: colours further from grey")
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, 0, 0); })
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, 60, 0); })
            << Check([](QRgb b, QRgb a) { return spread(a) > spread(b); });
        // The neutral here is a hue of 360, so a full turn must count as no turn at all; lightness
        // 100 must make every pixel pure white whatever its colour.
        QTest::newRow("lightness 100 is white")
            << Operation([](const QImage &i) { return adjustedHsl(i, 360, 0, 0); })
            << Operation([](const QImage &i) { return adjustedHsl(i, 0, 0, 100); })
            << Check([](QRgb, QRgb a) { return a == qRgb(255, 255, 255); });
        // The neutral is a full turn backward. Only green and blue are checked: pixel (60, 50,
        // 180) must come out with green near 60 and blue near 50, within two steps of rounding.
        QTest::newRow("hue turned by 120 moves red to green")
            << Operation([](const QImage &i) { return adjustedHsl(i, -360, 0, 0); })
            << Operation([](const QImage &i) { return adjustedHsl(i, 120, 0, 0); })
            << Check([](QRgb b, QRgb a) { return std::abs(qGreen(a) - qRed(b)) <= 2 && std::abs(qBlue(a) - qGreen(b)) <= 2; });
        QTest::newRow("brightness up")
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 0, 0); })
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 20, 0); })
            << Check([](QRgb b, QRgb a) { return brightness(a) > brightness(b); });
        // Brightness 500 is expected to be held at 100, and that must turn every pixel white.
        QTest::newRow("brightness past 100 is 100: white")
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 0, 0); })
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 500, 0); })
            << Check([](QRgb, QRgb a) { return a == qRgb(255, 255, 255); });
        // Contrast -100 flattens every pixel to (128, 128, 128) whatever its colour.
        QTest::newRow("contrast -100 is flat grey")
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 0, 0); })
            << Operation([](const QImage &i) { return adjustedBrightnessContrast(i, 0, -100); })
            << Check([](QRgb, QRgb a) { return a == qRgb(128, 128, 128); });
        // Red +100 lifts sample red, at most 180, past 255, so it must be held at 255. Green and
        // blue move by a tenth of 255, 25.5. Green (50..130) and blue (80..180) stay inside 0..255
        // after that shift, so neither is clipped.
        QTest::newRow("colour balance toward red, from magenta, to blue")
            << Operation([](const QImage &i) { return balancedColours(i, 0, 0, 0); })
            << Operation([](const QImage &i) { return balancedColours(i, 100, -10, 10); })
            << Check([](QRgb b, QRgb a) {
                   // 10 of 100 is a tenth of 255, to the nearest step
                   return qRed(a) == 255 && std::abs(2 * qGreen(a) - (2 * qGreen(b) - 51)) <= 1
                          && std::abs(2 * qBlue(a) - (2 * qBlue(b) + 51)) <= 1;
               });
        // Gamma 1.0 is the neutral value. 2.2 must raise every channel of every pixel, which is
        // possible since no sample channel sits at 255.
        QTest::newRow("gamma above 1 lightens")
            << Operation([](const QImage &i) { return gammaCorrected(i, 1.0); })
            << Operation([](const QImage &i) { return gammaCorrected(i, 2.2); })
            << Check([](QRgb b, QRgb a) { return qRed(a) > qRed(b) && qGreen(a) > qGreen(b) && qBlue(a) > qBlue(b); });
        // -5 is expected to be held at 0.01, and so small a gamma must take every sample pixel to
        // black.
        QTest::newRow("gamma below 1 darkens, held at 0.01")
            << Operation([](const QImage &i) { return gammaCorrected(i, 1.0); })
            << Operation([](const QImage &i) { return gammaCorrected(i, -5); })
            << Check([](QRgb, QRgb a) { return a == qRgb(0, 0, 0); });
    }

    void adjustments()
    {
        QFETCH(Operation, neutral);
        QFETCH(Operation, changing);
        QFETCH(std::function<bool(QRgb, QRgb)>, expected);

        const QImage original = sample();
        QVERIFY(samePixels(neutral(original), original));
        QVERIFY(everyPixel(original, changing(original), expected));
    }

    void greyGainsNoColour_data()
    {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("lightness");
        QTest::newRow("saturation up") << 0 << 60 << 0;
        QTest::newRow("hue turned, saturation full") << 120 << 100 << 0;
        QTest::newRow("lighter and more saturated") << 200 << 100 << 30;
    }

    void greyGainsNoColour()
    {
        QFETCH(int, hue);
        QFETCH(int, saturation);
        QFETCH(int, lightness);
        // Four greys of 20, 60, 100 and 140 with equal channels, so hue and saturation have no
        // colour to work on.
        QImage grey(4, 1, QImage::Format_RGB32);
        for (int x = 0; x < 4; ++x)
            grey.setPixel(x, 0, qRgb(40 * x + 20, 40 * x + 20, 40 * x + 20));
        const QImage result = adjustedHsl(grey, hue, saturation, lightness);
        QVERIFY(everyPixel(grey, result, [&](QRgb b, QRgb a) {
            // Every result must stay grey (spread 0). With positive lightness each grey must get
            // lighter; otherwise it may move by at most one step of rounding.
            return spread(a) == 0 && (lightness > 0 ? qRed(a) > qRed(b) : std::abs(qRed(a) - qRed(b)) <= 1);
        }));
    }

    // A lone bright dot: blurring and softening spread it, sharpening sets it further off.
    void detail_data()
    {
        QTest::addColumn<Operation>("neutral");
        QTest::addColumn<Operation>("changing");
        QTest::addColumn<int>("centreChange"); // sign of the dot's change
        QTest::addColumn<int>("besideChange"); // sign of its neighbour's change

        // blurred takes no strength, so its neutral is the identity and only blurred itself is
        // tried.
        QTest::newRow("blur") << Operation([](const QImage &i) { return i; }) << Operation(blurred) << -1 << 1;
        QTest::newRow("soften") << Operation([](const QImage &i) { return softened(i, 0); })
                                << Operation([](const QImage &i) { return softened(i, 60); }) << -1 << 1;
        QTest::newRow("sharpen") << Operation([](const QImage &i) { return sharpened(i, 0); })
                                 << Operation([](const QImage &i) { return sharpened(i, 50); }) << 1 << -1;
    }

    void detail()
    {
        QFETCH(Operation, neutral);
        QFETCH(Operation, changing);
        QFETCH(int, centreChange);
        QFETCH(int, besideChange);

        // A 5 x 5 grey of 100 with one dot of 200 in the middle: (1, 2) is its left neighbour, and
        // (4, 4) is a corner two pixels off in each direction.
        QImage dot(5, 5, QImage::Format_RGB32);
        dot.fill(qRgb(100, 100, 100));
        dot.setPixel(2, 2, qRgb(200, 200, 200));
        QVERIFY(samePixels(neutral(dot), dot));
        const QImage result = changing(dot);
        // Gives -1, 0 or 1 by the sign of v. A dot ending at 180 gives sign(180 - 200) = -1, as
        // blur and soften must; sharpen must instead lift the dot above 200 and push the neighbour
        // below 100.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sign(qRed(result.pixel(2, 2)) - 200), centreChange);
        QCOMPARE(sign(qRed(result.pixel(1, 2)) - 100), besideChange);
        QCOMPARE(result.pixel(4, 4), qRgb(100, 100, 100)); // far from the dot nothing changes
    }

    void fitsIntoTheArea_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("area");

        // A 400 x 100 picture in the 200 x 200 area at (10, 20) is expected to show as 200 x 50;
        // vertical margins of 75 each then put its top at 95.
        QTest::newRow("wide picture, square area") << QSize(400, 100) << QRect(10, 20, 200, 200);
        QTest::newRow("tall picture, wide area") << QSize(30, 90) << QRect(0, 0, 300, 60);
        QTest::newRow("small picture grows") << QSize(4, 3) << QRect(0, 0, 800, 800);
        QTest::newRow("same proportions") << QSize(64, 48) << QRect(5, 5, 320, 240);
        // A 1 x 5000 picture in 100 x 100 comes out 100 tall and a fiftieth of a pixel wide, which
        // must be held at one pixel. The proportion check still passes, since |1 x 5000 - 100 x 1|
        // = 4900 does not exceed 5000.
        QTest::newRow("sliver stays a pixel wide") << QSize(1, 5000) << QRect(0, 0, 100, 100);
    }

    void fitsIntoTheArea()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, area);

        const QRect shown = fittedInto(picture, area);
        QVERIFY(area.contains(shown));
        // One side fills the area, and the proportions stay within a pixel.
        QVERIFY(shown.width() == area.width() || shown.height() == area.height());
        // Cross-multiplied so no division is needed: exact proportions give 0. One pixel of
        // rounding in either side changes the difference by at most the picture's longer side,
        // which is the allowance.
        QVERIFY(std::abs(shown.width() * picture.height() - shown.height() * picture.width())
                <= std::max(picture.width(), picture.height()));
        // Centred: the margins either side differ by a pixel at most.
        QVERIFY(std::abs((shown.left() - area.left()) - (area.right() - shown.right())) <= 1);
        QVERIFY(std::abs((shown.top() - area.top()) - (area.bottom() - shown.bottom())) <= 1);
    }

    void nothingToFit()
    {
        // Either an empty picture size or an empty area must give a null rectangle.
        QVERIFY(fittedInto(QSize(), QRect(0, 0, 10, 10)).isNull());
        QVERIFY(fittedInto(QSize(10, 10), QRect()).isNull());
    }

    void oneUndoCopy()
    {
        Picture picture;
        picture.setImage(sample());
        // setImage alone keeps no undo copy, so canUndo is false and undo reports false.
        QVERIFY(!picture.canUndo());
        QVERIFY(!picture.undo());

        picture.keepUndo();
        picture.mirror();
        const QImage mirrored = picture.image();
        picture.keepUndo(); // replaces the first copy
        picture.adjustGamma(3);
        // Undo brings back the copy from the second keepUndo, the mirrored picture, and uses it
        // up.
        QVERIFY(picture.undo());
        QVERIFY(samePixels(picture.image(), mirrored));
        QVERIFY(!picture.undo()); // none left: the first copy is gone
        QVERIFY(samePixels(picture.image(), mirrored));
    }

    void loadStatus()
    {
        const QString good = m_dir.filePath(QStringLiteral("good.png"));
        QVERIFY(sample().save(good));

        Picture picture;
        // A good load reports status 0 and takes the file's 5 x 3 size.
        QVERIFY(picture.load(good).ok());
        QCOMPARE(picture.loadStatus(), 0);
        QCOMPARE(picture.width(), 5);
        QCOMPARE(picture.height(), 3);

        // A failed load both returns the error and records its number as loadStatus. It also
        // leaves the picture empty rather than holding the earlier good image.
        const auto missing = picture.load(m_dir.filePath(QStringLiteral("missing.png")));
        QVERIFY(!missing.ok());
        QCOMPARE(picture.loadStatus(), int(kv::ErrFileMissing));
        QCOMPARE(missing.error().number, picture.loadStatus());
        QVERIFY(picture.isEmpty());

        QVERIFY(picture.load(good).ok());
        QVERIFY(picture.load(QString()).ok()); // an empty path clears
        QVERIFY(picture.isEmpty());
        QCOMPARE(picture.loadStatus(), 0);
    }

    void chosenJpegLastsOneSave()
    {
        Picture picture;
        picture.setImage(sample());
        picture.setBackground(0x0000FF); // a Colour value: red in the lowest byte
        QCOMPARE(picture.background(), QColor(255, 0, 0));

        // chooseJpeg takes two factors. The name below ends in .png, yet the first save must write
        // JPEG because of this choice.
        picture.chooseJpeg(24, 30);
        picture.setSaveFileName(m_dir.filePath(QStringLiteral("first.png")));
        QVERIFY(picture.save().ok());
        // The reader is expected to name the format from the bytes, so "jpeg" here shows what was
        // written, not what the name says.
        QCOMPARE(QImageReader(picture.saveFileName()).format(), QByteArray("jpeg"));

        // With no new choice, the second save goes by the .png name, so the JPEG choice lasted one
        // save only.
        picture.setSaveFileName(m_dir.filePath(QStringLiteral("second.png")));
        QVERIFY(picture.save().ok());
        QCOMPARE(QImageReader(picture.saveFileName()).format(), QByteArray("png"));
    }
};

// Runs the test slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
