// The items-per-page rules both programs read: the builder's print options
// box (its text for a stored value, the characters it takes, OK's reading)
// and the number the viewer prints for a stored value.

#include "catalogue-db/PrintSettings.h"

#include <QTest>

using namespace kv;
using namespace kv::catalogue;

// Pure checks of the items-per-page helpers; no database or folder is needed, so there is no init
// or cleanup.
class TestPrintSettings : public QObject
{
    Q_OBJECT

private slots:
    void itemsPerPageOfText_data();
    void itemsPerPageOfText();
    void itemsPerPageShown_data();
    void itemsPerPageShown();
    void itemsPerPageCharacters();
    void itemsPerPagePrinted();
};

void TestPrintSettings::itemsPerPageOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // 0: refused
    // Only values from 1 to 5 are accepted, once rounded.
    QTest::newRow("1") << QStringLiteral("1") << 1;
    QTest::newRow("5") << QStringLiteral("5") << 5;
    QTest::newRow("0") << QStringLiteral("0") << 0;
    // 0.9 is refused though it would round to 1, and 5.4 though it would round to 5, so the range
    // is checked on the value before rounding.
    QTest::newRow("0.9") << QStringLiteral("0.9") << 0;
    QTest::newRow("5.4") << QStringLiteral("5.4") << 0;
    QTest::newRow("6") << QStringLiteral("6") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("lone point") << QStringLiteral(".") << 0;
    // Rounding goes to even: 4.5 gives 4 and 1.5 gives 2, while 4.6 gives 5.
    QTest::newRow("4.6 rounds up") << QStringLiteral("4.6") << 5;
    QTest::newRow("4.5 to even") << QStringLiteral("4.5") << 4;
    QTest::newRow("1.5 to even") << QStringLiteral("1.5") << 2;
    QTest::newRow("blanks around") << QStringLiteral(" 3 ") << 3;
    QTest::newRow("trailing point") << QStringLiteral("2.") << 2;
    // A trailing #, $, letters or a second point are ignored; only the leading number is read.
    QTest::newRow("sign after the number") << QStringLiteral("3#") << 3;
    QTest::newRow("dollar after the number") << QStringLiteral("3$") << 3;
    QTest::newRow("two points, read as 1.2") << QStringLiteral("1.2.3") << 1;
    QTest::newRow("pasted letters") << QStringLiteral("2abc") << 2;
    // Text that does not start with a number is refused.
    QTest::newRow("no leading number") << QStringLiteral("#4") << 0;
}

void TestPrintSettings::itemsPerPageOfText()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    const std::optional<int> read = ItemsPerPageOfText(text);
    QCOMPARE(read.value_or(0), stored);
    // The refusal sentence is fixed and states the same 1 to 5 range.
    QCOMPARE(itemsPerPageRangeText(), QStringLiteral("Items Per Page must be 1 to 5"));
}

void TestPrintSettings::itemsPerPageShown_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    // ItemsPerPageText shows 0 as 0 and any other value outside 1 to 5 as 5.
    QTest::newRow("0 shows as 0") << 0 << QStringLiteral("0");
    QTest::newRow("3") << 3 << QStringLiteral("3");
    QTest::newRow("5") << 5 << QStringLiteral("5");
    QTest::newRow("9 shows as 5") << 9 << QStringLiteral("5");
    QTest::newRow("-1 shows as 5") << -1 << QStringLiteral("5");
}

void TestPrintSettings::itemsPerPageShown()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QCOMPARE(ItemsPerPageText(stored), shown);
}

void TestPrintSettings::itemsPerPageCharacters()
{
    // The box takes digits, the point, $ and #; the sign, blank, comma and exponent letter tried
    // here are all refused.
    for (QChar c : QStringLiteral("0123456789.$#"))
        QVERIFY2(IsItemsPerPageCharacter(c), qPrintable(QString(c)));
    for (QChar c : QStringLiteral("aZ-+ ,e"))
        QVERIFY2(!IsItemsPerPageCharacter(c), qPrintable(QString(c)));
}

void TestPrintSettings::itemsPerPagePrinted()
{
    // For printing, a null, zero or other out-of-range stored value gives 5, unlike
    // ItemsPerPageText, which shows 0 as 0.
    const QList<std::pair<QVariant, int>> perPage{{QVariant(), 5}, {0, 5}, {-1, 5}, {1, 1}, {3, 3},
                                                  {5, 5},          {6, 5}, {9, 5}};
    for (const auto &[stored, expected] : perPage)
        QCOMPARE(ItemsPerPage(stored), expected);
}

QTEST_GUILESS_MAIN(TestPrintSettings)
#include "tst_printsettings.moc"
