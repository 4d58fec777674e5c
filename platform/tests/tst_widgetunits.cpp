// Whole numbers rounded half to even, twips turned into pixels, and colour
// values in the stored Windows layout, without a window.

#include "platform/Rounding.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/Twips.h"

#include <QTest>

using namespace kv;

class TestWidgetUnits : public QObject
{
    Q_OBJECT

private slots:
    void roundHalfEven();
    void pixelsOfTwips_data();
    void pixelsOfTwips();
    void twipsOfPixelsComesBack();
    void conversion_data();
    void conversion();
    void highByteIsIgnored();
};

void TestWidgetUnits::roundHalfEven()
{
    QCOMPARE(RoundHalfEven(2.5), qint64(2));
    QCOMPARE(RoundHalfEven(3.5), qint64(4));
    QCOMPARE(RoundHalfEven(-2.5), qint64(-2));
    QCOMPARE(RoundHalfEven(2.6), qint64(3));
}

void TestWidgetUnits::pixelsOfTwips_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("none") << 0.0 << 0;
    QTest::newRow("one pixel") << 15.0 << 1;
    QTest::newRow("a dialog's margin") << 180.0 << 12;
    QTest::newRow("the border's inset, 1.67") << 25.0 << 2;
    QTest::newRow("3.33 rounds down") << 50.0 << 3;
    QTest::newRow("14.67 rounds up") << 220.0 << 15;
    // Halves go to the even neighbour, not away from zero.
    QTest::newRow("half of one pixel") << 7.5 << 0;
    QTest::newRow("1.5") << 22.5 << 2;
    QTest::newRow("2.5") << 37.5 << 2;
    QTest::newRow("-1.5") << -22.5 << -2;
    QTest::newRow("a fractional twip count") << 3480.8 << 232;
}

void TestWidgetUnits::pixelsOfTwips()
{
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(kv::pixelsOfTwips(twips), pixels);
}

void TestWidgetUnits::twipsOfPixelsComesBack()
{
    QCOMPARE(twipsOfPixels(353), 5295);
    for (int pixels : {-7, 0, 1, 241, 2184})
        QCOMPARE(kv::pixelsOfTwips(twipsOfPixels(pixels)), pixels);
}

void TestWidgetUnits::conversion_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<qint64>("value");
    QTest::newRow("pure red") << QColor(255, 0, 0) << qint64(0x000000FF);
    QTest::newRow("pure green") << QColor(0, 255, 0) << qint64(0x0000FF00);
    QTest::newRow("pure blue") << QColor(0, 0, 255) << qint64(0x00FF0000);
    QTest::newRow("black") << QColor(0, 0, 0) << qint64(0);
    QTest::newRow("white") << QColor(255, 255, 255) << qint64(0x00FFFFFF);
    QTest::newRow("each byte its own") << QColor(0x12, 0x34, 0x56) << qint64(0x00563412);
    QTest::newRow("sand") << QColor(226, 208, 164) << qint64(226 + 208 * 256 + 164 * 65536);
}

void TestWidgetUnits::conversion()
{
    QFETCH(QColor, colour);
    QFETCH(qint64, value);
    QCOMPARE(ValueOfColour(colour), value);
    QCOMPARE(ColourOfValue(value), colour);
    // A translucent colour stores the same value: the layout has no alpha.
    QColor translucent = colour;
    translucent.setAlpha(40);
    QCOMPARE(ValueOfColour(translucent), value);
}

void TestWidgetUnits::highByteIsIgnored()
{
    QCOMPARE(ColourOfValue(0x7F563412), QColor(0x12, 0x34, 0x56));
}

QTEST_GUILESS_MAIN(TestWidgetUnits)
#include "tst_widgetunits.moc"
