// The item card's layout for a picture size, its overflow, and the card's
// own size in twips, without a window.

#include "controls/itemcard/CardLayout.h"

#include <QTest>

#include <array>
#include <limits>

using namespace kv;
using namespace kv::itemcard;

// Exercises CardLayout by itself: twip rectangles are compared directly, pixel positions go
// through twipsToPixels and pixelsOfTwips, and the 16-bit limit is checked on every size that is
// set or read.
class TestCardLayout : public QObject
{
    Q_OBJECT

private slots:
    void imageSizeLaysOutTheCard_data();
    void imageSizeLaysOutTheCard();
    void designLayoutAndPixels_data();
    void designLayoutAndPixels();
    void cardSizeInTwips_data();
    void cardSizeInTwips();
};

// The rows follow side = size × 15 twips, text edge = 120 + side + 300, and card height = side +
// 240; for size 100 that gives 1500, 1920 and 1740.
void TestCardLayout::imageSizeLaysOutTheCard_data()
{
    QTest::addColumn<int>("before"); // the size set first; -1: none
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("side");   // of the picture area, twips
    QTest::addColumn<int>("textAt"); // left edge of the labels and the button
    QTest::addColumn<int>("height"); // of the card

    QTest::newRow("small") << -1 << 100 << 0 << 100 << 1500 << 1920 << 1740;
    QTest::newRow("large") << -1 << 200 << 0 << 200 << 3000 << 3420 << 3240;
    QTest::newRow("large back to small") << 200 << 100 << 0 << 100 << 1500 << 1920 << 1740;
    // Size 0 is accepted and shrinks the area to nothing, leaving the text 300 twips right of the
    // 120 margin.
    QTest::newRow("nothing") << 100 << 0 << 0 << 0 << 0 << 420 << 240;
    // 2184 × 15 = 32760 is the largest side within 16 bits, yet the card's height of 33000 no
    // longer is, so reading the height overflows.
    QTest::newRow("largest side") << 100 << 2184 << 0 << 2184 << 32760 << 33180 << 33000;
    // A failing size leaves the card as it was, the size it had included.
    QTest::newRow("side overflows") << 200 << 2185 << ErrOverflow << 200 << 3000 << 3420 << 3240;
    QTest::newRow("3000 overflows") << 100 << 3000 << ErrOverflow << 100 << 1500 << 1920 << 1740;
    QTest::newRow("above 16 bits") << 100 << 32768 << ErrOverflow << 100 << 1500 << 1920 << 1740;
    QTest::newRow("below 16 bits") << 100 << -32769 << ErrOverflow << 100 << 1500 << 1920 << 1740;
    // -2185 gives a side of -32775 and reports overflow, while -1, whose side fits, is an invalid
    // value instead.
    QTest::newRow("negative side overflows") << 100 << -2185 << ErrOverflow << 100 << 1500 << 1920 << 1740;
    QTest::newRow("negative") << 100 << -1 << ErrInvalidPropertyValue << 100 << 1500 << 1920 << 1740;
    // A new card keeps image size 0 with its design layout: a 1500-twip area and the design height
    // 1770, not 0 + 240.
    QTest::newRow("fails on a new card") << -1 << 3000 << ErrOverflow << 0 << 1500 << 1920 << 1770;
}

void TestCardLayout::imageSizeLaysOutTheCard()
{
    QFETCH(int, before);
    QFETCH(int, size);
    QFETCH(int, error);
    QFETCH(int, stored);
    QFETCH(int, side);
    QFETCH(int, textAt);
    QFETCH(int, height);

    CardLayout layout;
    // -1 skips this, so the card under test still has the layout it was constructed with.
    if (before >= 0)
        QVERIFY(layout.setImageSize(before));
    // Taken before the change, so a failing setImageSize can be shown to leave every field alone.
    const CardGeometry old = layout.geometry();

    const auto laid = layout.setImageSize(size);
    QCOMPARE(laid.error().number, error);
    QCOMPARE(layout.imageSize(), stored);
    const CardGeometry &g = layout.geometry();
    // The area's corner stays at 120, 120 twips for every size, 0 included.
    QCOMPARE(g.picture, (TwipRect{120, 120, side, side}));
    for (const TwipRect *moved : {&g.name, &g.partNo, &g.price, &g.order})
        QCOMPARE(moved->left, textAt);
    QCOMPARE(g.cardHeight, height);
    // Only the picture, the left edges and the card's height ever change.
    QCOMPARE(g.cardWidth, old.cardWidth);
    QCOMPARE((std::array{g.name.top, g.partNo.top, g.price.top, g.order.top}),
             (std::array{old.name.top, old.partNo.top, old.price.top, old.order.top}));
    QCOMPARE((std::array{g.order.width, g.order.height}), (std::array{old.order.width, old.order.height}));
    if (error)
        QCOMPARE(g, old);
    // Reading a card higher than 16 bits overflows.
    QCOMPARE(layout.height().error().number, height > 32767 ? ErrOverflow : 0);
}

void TestCardLayout::designLayoutAndPixels_data()
{
    QTest::addColumn<int>("size"); // 0: the design layout
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("order");
    QTest::addColumn<QPoint>("price");
    QTest::addColumn<QSize>("card");

    // In pixels 120 twips is 8; the design card is 353 × 118, two pixels taller than the small
    // layout's 1740 twips = 116.
    QTest::newRow("design") << 0 << QRect(8, 8, 100, 100) << QRect(128, 80, 57, 25) << QPoint(128, 56)
                            << QSize(353, 118);
    QTest::newRow("small") << 100 << QRect(8, 8, 100, 100) << QRect(128, 80, 57, 25) << QPoint(128, 56)
                           << QSize(353, 116);
    // At 200 the text starts 100 pixels further right, at 228, and the card grows to 3240 twips =
    // 216 pixels; its width does not change.
    QTest::newRow("large") << 200 << QRect(8, 8, 200, 200) << QRect(228, 80, 57, 25) << QPoint(228, 56)
                           << QSize(353, 216);
}

void TestCardLayout::designLayoutAndPixels()
{
    QFETCH(int, size);
    QFETCH(QRect, picture);
    QFETCH(QRect, order);
    QFETCH(QPoint, price);
    QFETCH(QSize, card);

    CardLayout layout;
    if (size)
        QVERIFY(layout.setImageSize(size));
    QCOMPARE(twipsToPixels(layout.geometry().picture), picture);
    // pictureSide is in pixels, so it matches the picture rectangle's width.
    QCOMPARE(layout.pictureSide(), picture.width());
    QCOMPARE(twipsToPixels(layout.geometry().order), order);
    QCOMPARE(QPoint(pixelsOfTwips(layout.geometry().price.left), pixelsOfTwips(layout.geometry().price.top)), price);
    QCOMPARE(layout.pixelSize(), card);
}

void TestCardLayout::cardSizeInTwips_data()
{
    QTest::addColumn<bool>("height");     // which side is set
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("error");       // of the setting
    QTest::addColumn<int>("read");        // what reading gives after it
    QTest::addColumn<int>("pixels");

    QTest::newRow("width") << false << 6000 << 0 << 6000 << 400;
    // 6007 twips draws as 400 pixels, 6007 / 15 rounded, yet reads back as 6007: the twips are
    // kept, not recomputed from pixels.
    QTest::newRow("width rounds to a pixel") << false << 6007 << 0 << 6007 << 400;
    // A refused size leaves the design width, 5295 twips = 353 pixels.
    QTest::newRow("width above 16 bits") << false << 40000 << ErrOverflow << 5295 << 353;
    QTest::newRow("negative width") << false << -15 << ErrInvalidPropertyValue << 5295 << 353;
    QTest::newRow("height") << true << 3000 << 0 << 3000 << 200;
    // Zero is a valid height and gives zero pixels.
    QTest::newRow("no height") << true << 0 << 0 << 0 << 0;
    // One past the 16-bit maximum; the design height 1770 remains.
    QTest::newRow("height above 16 bits") << true << 32768 << ErrOverflow << 1770 << 118;
}

void TestCardLayout::cardSizeInTwips()
{
    QFETCH(bool, height);
    QFETCH(int, twips);
    QFETCH(int, error);
    QFETCH(int, read);
    QFETCH(int, pixels);

    CardLayout layout;
    const auto set = height ? layout.setHeight(twips) : layout.setWidth(twips);
    QCOMPARE(set.error().number, error);
    const auto value = height ? layout.height() : layout.width();
    QVERIFY(value);
    QCOMPARE(value.value(), read);
    QCOMPARE(height ? layout.pixelSize().height() : layout.pixelSize().width(), pixels);

    // The host sizing the widget to the pixels it already has keeps the
    // twips; another size in pixels becomes the card's size.
    layout.adoptPixelSize(layout.pixelSize().width(), layout.pixelSize().height());
    QCOMPARE((height ? layout.height() : layout.width()).value(), read);
    // adoptPixelSize sets both sides but only the tested side is compared; for the width row 403
    // pixels become 403 × 15 = 6045 twips.
    layout.adoptPixelSize(pixels + 3, pixels + 3);
    QCOMPARE((height ? layout.height() : layout.width()).value(), (pixels + 3) * kTwipsPerPixel);
}

// Runs without creating a GUI application, as CardLayout needs no window.
QTEST_GUILESS_MAIN(TestCardLayout)
#include "tst_cardlayout.moc"
