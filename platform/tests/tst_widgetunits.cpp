// Whole numbers rounded half to even, twips turned into pixels, colour
// values in the stored Windows layout and the keys a number box takes,
// without a window.

#include "platform/Rounding.h"
#include "platform/widgets/ColourValue.h"
#include "platform/widgets/NumberKeys.h"
#include "platform/widgets/Twips.h"

#include <QTest>

using namespace kv;

// Each case passes rows from its _data slot through one pure function and compares the result.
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
    void numberKeys_data();
    void numberKeys();
    void numberText_data();
    void numberText();
};

void TestWidgetUnits::roundHalfEven()
{
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2; other fractions round to
    // the nearest, so 2.6 gives 3.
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
    // 15 twips make one pixel, so pixels are twips / 15, rounded half to even.
    QTest::newRow("one pixel") << 15.0 << 1;
    QTest::newRow("a dialog's margin") << 180.0 << 12;
    // 25 / 15 = 1.67, which rounds to 2.
    QTest::newRow("the border's inset, 1.67") << 25.0 << 2;
    QTest::newRow("3.33 rounds down") << 50.0 << 3;
    QTest::newRow("14.67 rounds up") << 220.0 << 15;
    // Halves go to the even neighbour, not away from zero.
    QTest::newRow("half of one pixel") << 7.5 << 0;
    QTest::newRow("1.5") << 22.5 << 2;
    // 37.5 / 15 = 2.5 goes down to 2, while 22.5 / 15 = 1.5 goes up to 2.
    QTest::newRow("2.5") << 37.5 << 2;
    QTest::newRow("-1.5") << -22.5 << -2;
    // 3480.8 / 15 = 232.05, which rounds to 232.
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
    // 353 pixels times 15 gives 5295 twips.
    QCOMPARE(twipsOfPixels(353), 5295);
    // Each whole pixel count, negative and zero included, survives the trip to twips and back.
    for (int pixels : {-7, 0, 1, 241, 2184})
        QCOMPARE(kv::pixelsOfTwips(twipsOfPixels(pixels)), pixels);
}

void TestWidgetUnits::conversion_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<qint64>("value");
    // Red sits in the lowest byte, green in the next and blue in the third, so pure red is 0xFF
    // and pure blue 0xFF0000.
    QTest::newRow("pure red") << QColor(255, 0, 0) << qint64(0x000000FF);
    QTest::newRow("pure green") << QColor(0, 255, 0) << qint64(0x0000FF00);
    QTest::newRow("pure blue") << QColor(0, 0, 255) << qint64(0x00FF0000);
    QTest::newRow("black") << QColor(0, 0, 0) << qint64(0);
    QTest::newRow("white") << QColor(255, 255, 255) << qint64(0x00FFFFFF);
    // Red 0x12, green 0x34 and blue 0x56 give 0x563412.
    QTest::newRow("each byte its own") << QColor(0x12, 0x34, 0x56) << qint64(0x00563412);
    // 226 + 53248 + 10747904 = 10801378.
    QTest::newRow("sand") << QColor(226, 208, 164) << qint64(226 + 208 * 256 + 164 * 65536);
}

void TestWidgetUnits::conversion()
{
    QFETCH(QColor, colour);
    QFETCH(qint64, value);
    QCOMPARE(ValueOfColour(colour), value);
    // Converting the value back gives the same opaque colour.
    QCOMPARE(ColourOfValue(value), colour);
    // A translucent colour stores the same value: the layout has no alpha.
    QColor translucent = colour;
    translucent.setAlpha(40);
    QCOMPARE(ValueOfColour(translucent), value);
}

void TestWidgetUnits::highByteIsIgnored()
{
    // The top byte, 0x7F, is dropped; the lower three bytes give the colour.
    QCOMPARE(ColourOfValue(0x7F563412), QColor(0x12, 0x34, 0x56));
}

// Lets Qt::KeyboardModifiers serve as a data column type.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

void TestWidgetUnits::numberKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("shortcuts");
    QTest::addColumn<bool>("passes");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Every key row repeats for all eight mixes of the minus, enter and shortcuts settings, and
    // each row's expected result is written as a function of them.
    for (const bool minus : {false, true}) {
        for (const bool enter : {false, true}) {
            for (const bool shortcuts : {true, false}) {
                // Names the row after the three settings and the case, e.g. "with minus, without
                // enter, with shortcuts: digit".
                const auto row = [&](const char *name) -> QTestData & {
                    return QTest::addRow("%s minus, %s enter, %s shortcuts: %s", minus ? "with" : "without",
                                         enter ? "with" : "without", shortcuts ? "with" : "without", name);
                };
                // Appends the three setting columns after key, text and modifiers, leaving passes
                // to the caller.
                const auto settings = [&](QTestData &data) -> QTestData & {
                    return data << minus << enter << shortcuts;
                };
                settings(row("digit") << int(Qt::Key_7) << QStringLiteral("7") << none) << true;
                settings(row("zero") << int(Qt::Key_0) << QStringLiteral("0") << none) << true;
                settings(row("nine on the keypad") << int(Qt::Key_9) << QStringLiteral("9")
                                                   << Qt::KeyboardModifiers(Qt::KeypadModifier))
                    << true;
                settings(row("point") << int(Qt::Key_Period) << QStringLiteral(".") << none) << true;
                // Minus passes only when the box allows it; return and keypad enter pass only when
                // enter is on.
                settings(row("minus") << int(Qt::Key_Minus) << QStringLiteral("-") << none) << minus;
                settings(row("return") << int(Qt::Key_Return) << QStringLiteral("\r") << none) << enter;
                settings(row("keypad enter") << int(Qt::Key_Enter) << QStringLiteral("\r")
                                             << Qt::KeyboardModifiers(Qt::KeypadModifier))
                    << enter;
                settings(row("backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << none) << true;
                // Escape, tab and backspace pass in every setting.
                settings(row("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << none) << true;
                settings(row("tab") << int(Qt::Key_Tab) << QStringLiteral("\t") << none) << true;
                settings(row("delete types its own character") << int(Qt::Key_Delete) << QStringLiteral("\x7f") << none)
                    << true;
                // A key with no text, such as an arrow, passes in every setting.
                settings(row("arrow") << int(Qt::Key_Left) << QString() << none) << true;
                settings(row("letter") << int(Qt::Key_A) << QStringLiteral("a") << none) << false;
                settings(row("capital") << int(Qt::Key_E) << QStringLiteral("E") << Qt::KeyboardModifiers(Qt::ShiftModifier))
                    << false;
                settings(row("blank") << int(Qt::Key_Space) << QStringLiteral(" ") << none) << false;
                settings(row("comma") << int(Qt::Key_Comma) << QStringLiteral(",") << none) << false;
                settings(row("plus") << int(Qt::Key_Plus) << QStringLiteral("+") << none) << false;
                // A digit of another script is refused, as is text of two characters.
                settings(row("other digit") << int(Qt::Key_unknown) << QStringLiteral("\u0663") << none) << false;
                settings(row("two characters") << int(Qt::Key_unknown) << QStringLiteral("12") << none) << false;
                // Ctrl shortcuts such as copy and paste pass only when shortcuts are allowed.
                settings(row("copy") << int(Qt::Key_C) << QStringLiteral("\x03") << ctrl) << shortcuts;
                settings(row("paste") << int(Qt::Key_V) << QStringLiteral("\x16") << ctrl) << shortcuts;
                settings(row("ctrl digit") << int(Qt::Key_1) << QStringLiteral("1") << ctrl) << shortcuts;
                settings(row("meta letter") << int(Qt::Key_A) << QStringLiteral("a")
                                            << Qt::KeyboardModifiers(Qt::MetaModifier))
                    << shortcuts;
                // Alt with a letter is refused even with shortcuts on, while Alt with a digit
                // follows the shortcuts setting.
                settings(row("alt letter") << int(Qt::Key_A) << QStringLiteral("a")
                                           << Qt::KeyboardModifiers(Qt::AltModifier))
                    << false;
                settings(row("alt digit") << int(Qt::Key_7) << QStringLiteral("7")
                                          << Qt::KeyboardModifiers(Qt::AltModifier))
                    << shortcuts;
                // Editing keys keep their work with Ctrl held (a word back).
                settings(row("ctrl backspace") << int(Qt::Key_Backspace) << QStringLiteral("\b") << ctrl) << true;
            }
        }
    }
}

void TestWidgetUnits::numberKeys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, minus);
    QFETCH(bool, enter);
    QFETCH(bool, shortcuts);
    QFETCH(bool, passes);
    // NumberKeys takes minus, enter and shortcuts in that order.
    QCOMPARE(NumberKeyPasses(key, text, modifiers, NumberKeys{minus, enter, shortcuts}), passes);
}

void TestWidgetUnits::numberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("passes");
    // Every text row appears once without minus allowed and once with it.
    for (const bool minus : {false, true}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s minus: %s", minus ? "with" : "without", name);
        };
        row("empty") << QString() << minus << true;
        row("digits and a point") << QStringLiteral("1234567890.5") << minus << true;
        // The keys type them, so a paste may bring them in; the dialog
        // refuses what is still no number.
        row("two points") << QStringLiteral("1.2.3") << minus << true;
        // A minus sign passes only when minus is allowed; no other row's result depends on that
        // setting.
        row("minus sign") << QStringLiteral("-12") << minus << minus;
        row("comma") << QStringLiteral("16,50") << minus << false;
        row("blank") << QStringLiteral("1 2") << minus << false;
        row("letter") << QStringLiteral("12a") << minus << false;
        // An exponent letter is refused, even though 1e5 reads as a number.
        row("exponent") << QStringLiteral("1e5") << minus << false;
        row("plus sign") << QStringLiteral("+") << minus << false;
        row("digit of another script") << QStringLiteral("1\u0663") << minus << false;
        row("full-width digit") << QStringLiteral("\uff11") << minus << false;
        row("line break") << QStringLiteral("1\n2") << minus << false;
    }
}

void TestWidgetUnits::numberText()
{
    QFETCH(QString, text);
    QFETCH(bool, minus);
    QFETCH(bool, passes);
    // Only minus is set; the other NumberKeys fields keep their defaults.
    QCOMPARE(NumberTextPasses(text, NumberKeys{.minus = minus}), passes);
}

QTEST_GUILESS_MAIN(TestWidgetUnits)
#include "tst_widgetunits.moc"
