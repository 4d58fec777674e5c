/*
 * Tests the quantity discount ladder and the number readers behind it. A ladder has five rows,
 * each shown as from, to and value boxes plus an enabled flag. ApplyLadderRule derives each row's
 * from and keeps the rows through the open top "+" enabled. StoredLadderOf turns boxes into the
 * stored form, refusing texts that are not plain numbers, out-of-range values and empty steps.
 * ShowStoredLadder turns a stored ladder back into boxes. DiscountSteps, StepForQuantity and
 * UnitPrice find the step for a quantity and price it.
 */
#include "catalogue-db/DiscountLadder.h"
#include "catalogue-db/Numbers.h"

#include <QTest>

using namespace kv;
using discount::LadderBoxes;
using discount::StoredLadder;

// Registering these types lets them be QTest data columns.
Q_DECLARE_METATYPE(LadderBoxes)
Q_DECLARE_METATYPE(StoredLadder)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QStringList texts(std::initializer_list<const char *> list)
{
    // Test texts are ASCII, so fromLatin1 reads them exactly.
    QStringList out;
    for (const char *t : list)
        out << QString::fromLatin1(t);
    return out;
}

// Rows are written as five texts; enabling as one letter a row: E enabled,
// D disabled.
LadderBoxes boxesOf(std::initializer_list<const char *> toList, const char *enabledText,
                    std::initializer_list<const char *> valueList = {})
{
    const QStringList to = texts(toList);
    const QStringList values = texts(valueList);
    const QString enabled = QString::fromLatin1(enabledText);
    LadderBoxes boxes;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        // value(i) gives an empty text past the list's end, so a short list leaves the later rows
        // empty.
        boxes[i].to = to.value(i);
        boxes[i].value = values.value(i);
        // enabledText must hold a letter for every row, since at(i) is read for all five.
        boxes[i].enabled = enabled.at(i) == QLatin1Char('E');
    }
    return boxes;
}

QStringList fromTexts(const LadderBoxes &b)
{
    QStringList out;
    for (const auto &row : b)
        out << row.from;
    return out;
}

QStringList toTexts(const LadderBoxes &b)
{
    QStringList out;
    for (const auto &row : b)
        out << row.to;
    return out;
}

QStringList valueTexts(const LadderBoxes &b)
{
    QStringList out;
    for (const auto &row : b)
        out << row.value;
    return out;
}

QString enabling(const LadderBoxes &b)
{
    QString out;
    for (const auto &row : b)
        out += row.enabled ? QLatin1Char('E') : QLatin1Char('D');
    return out;
}

// A stored ladder from five bound texts and five values; a value of -1 stands
// for Null.
StoredLadder storedOf(std::initializer_list<const char *> toList, const QList<double> &values)
{
    const QStringList to = texts(toList);
    StoredLadder ladder;
    for (int i = 0; i < discount::kLadderRows; ++i) {
        ladder.to[i] = to.value(i);
        // A missing value becomes -1 and stays unset, so that row's value is Null.
        const double v = values.value(i, -1);
        if (v >= 0)
            ladder.value[i] = v;
    }
    return ladder;
}

} // namespace

class TestDiscountLadder : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data();
    void leadingNumber();
    void plainDecimal_data();
    void plainDecimal();
    void ladderRule_data();
    void ladderRule();
    void storedForm_data();
    void storedForm();
    void notPlainOrOutOfRangeRefused_data();
    void notPlainOrOutOfRangeRefused();
    void unitPricesAboveHundredStored();
    void plainNumber_data();
    void plainNumber();
    void emptyStepRefused_data();
    void emptyStepRefused();
    void showStoredLadder_data();
    void showStoredLadder();
    void steps();
    void priceOfQuantity_data();
    void priceOfQuantity();
};

// ReadLeadingNumber reads the number at the start of the text after leading blanks, and gives 0
// when there is none.
void TestDiscountLadder::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("lone point") << QStringLiteral(".") << 0.0;
    // A second point ends the number, so "1.2.3" reads 1.2.
    QTest::newRow("second point ends it") << QStringLiteral("1.2.3") << 1.2;
    QTest::newRow("leading blanks, trailing letters") << QStringLiteral("  12abc") << 12.0;
    QTest::newRow("minus") << QStringLiteral("-3.5") << -3.5;
    QTest::newRow("minus alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("point first") << QStringLiteral(".5") << 0.5;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("blank ends it") << QStringLiteral("1 2") << 1.0;
    // The open top "+" has no leading number and reads 0.
    QTest::newRow("open top") << QStringLiteral("+") << 0.0;
}

void TestDiscountLadder::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(ReadLeadingNumber(text), number);
}

// ReadPlainNumber accepts the whole trimmed text only if it is ASCII digits with at most one
// point. It allows no sign, exponent, comma or other characters, and gives no value otherwise.
void TestDiscountLadder::plainNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("number");
    const std::optional<double> none;
    QTest::newRow("whole") << QStringLiteral("12") << std::optional<double>(12);
    QTest::newRow("blanks around") << QStringLiteral(" 12.5 ") << std::optional<double>(12.5);
    QTest::newRow("point first") << QStringLiteral(".5") << std::optional<double>(0.5);
    QTest::newRow("trailing point") << QStringLiteral("5.") << std::optional<double>(5);
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("lone point") << QStringLiteral(".") << none;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << none;
    QTest::newRow("minus") << QStringLiteral("-3") << none;
    QTest::newRow("plus") << QStringLiteral("+3") << none;
    QTest::newRow("exponent") << QStringLiteral("1e5") << none;
    QTest::newRow("comma") << QStringLiteral("16,50") << none;
    QTest::newRow("not a number") << QStringLiteral("NaN") << none;
    QTest::newRow("infinity") << QStringLiteral("inf") << none;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << none;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << none;
    // Digits outside ASCII are refused even though they are digits.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << none;
    // Four hundred nines is about 1e400, past the largest double (about 1.8e308), so no value is
    // given.
    QTest::newRow("too many digits") << QString(400, QLatin1Char('9')) << none;
}

void TestDiscountLadder::plainNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, number);
    QCOMPARE(ReadPlainNumber(text), number);
}

void TestDiscountLadder::plainDecimal_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 10.0 + 1.0 << QStringLiteral("11");
    // The sum must print as "2.2", without the trailing digits full double precision could show.
    QTest::newRow("sum without binary noise") << 1.2 + 1.0 << QStringLiteral("2.2");
    QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
    // No exponent in either direction: 1e-7 is written out with its zeros, and 1e20 as 21 digits.
    QTest::newRow("small, no exponent") << 1e-7 << QStringLiteral("0.0000001");
    QTest::newRow("large, no exponent") << 1e20 << QStringLiteral("100000000000000000000");
    // Negative zero prints without a minus sign.
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
}

void TestDiscountLadder::plainDecimal()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(FormatPlainDecimal(number), text);
}

void TestDiscountLadder::ladderRule_data()
{
    QTest::addColumn<LadderBoxes>("before");
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QString>("enabled");

    // Before anything is typed: row 0 runs from 1 to "+", and the other rows are empty and
    // disabled.
    QTest::newRow("nothing shown yet") << discount::InitialLadderBoxes() << texts({"1", "", "", "", ""})
                                       << texts({"+", "", "", "", ""}) << QStringLiteral("EDDDD");
    // Each row's from is the previous bound plus 1: a bound of 10 gives the next row a from of 11,
    // a new "+" and the E flag.
    QTest::newRow("10 over the open top opens the next row")
        << boxesOf({"10", "", "", "", ""}, "EDDDD") << texts({"1", "11", "", "", ""})
        << texts({"10", "+", "", "", ""}) << QStringLiteral("EEDDD");
    // Row 1's bound of 5 is below its from of 11, so it is raised to 11, and row 2 starts at 12.
    QTest::newRow("a bound below the previous is raised")
        << boxesOf({"10", "5", "+", "", ""}, "EEEDD") << texts({"1", "11", "12", "", ""})
        << texts({"10", "11", "+", "", ""}) << QStringLiteral("EEEDD");
    // A bound equal to the previous one stays 10, which leaves row 1 from 11 to 10 with no
    // quantity in it; emptyStepRefused refuses that later.
    QTest::newRow("a bound equal to the previous is kept as typed")
        << boxesOf({"10", "10", "+", "", ""}, "EEEDD") << texts({"1", "11", "11", "", ""})
        << texts({"10", "10", "+", "", ""}) << QStringLiteral("EEEDD");
    // "1.2.3" reads as 1.2, so row 1 starts at 2.2. Its bound of 1 is below that and is raised to
    // 2.2, and row 2 starts at 3.2.
    QTest::newRow("a bound read from 1.2.3")
        << boxesOf({"1.2.3", "1", "+", "", ""}, "EEEDD") << texts({"1", "2.2", "3.2", "", ""})
        << texts({"1.2.3", "2.2", "+", "", ""}) << QStringLiteral("EEEDD");
    // Emptying row 2 makes it the open top; rows 3 and 4 are cleared and disabled, while their
    // values stay (checked below).
    QTest::newRow("emptying row 2 of five rows")
        << boxesOf({"10", "20", "", "40", "50"}, "EEEEE", {"5", "10", "15", "20", "25"})
        << texts({"1", "11", "21", "", ""})
        << texts({"10", "20", "+", "", ""}) << QStringLiteral("EEEDD");
    // Emptying row 0 makes it the open top, which leaves only the initial ladder.
    QTest::newRow("emptying row 0")
        << boxesOf({"", "20", "30", "+", ""}, "EEEED") << texts({"1", "", "", "", ""})
        << texts({"+", "", "", "", ""}) << QStringLiteral("EDDDD");
    // With a number in every row there is no "+", and all five rows stay enabled.
    QTest::newRow("five numbers have no open top")
        << boxesOf({"10", "20", "30", "40", "50"}, "EEEEE") << texts({"1", "11", "21", "31", "41"})
        << texts({"10", "20", "30", "40", "50"}) << QStringLiteral("EEEEE");
    // Raised row 1 keeps its disabled flag, while row 2, holding the open top, is enabled.
    QTest::newRow("a raised row keeps its enabling")
        << boxesOf({"10", "5", "+", "", ""}, "EDDDD") << texts({"1", "11", "12", "", ""})
        << texts({"10", "11", "+", "", ""}) << QStringLiteral("EDEDD");
    // Row 0's bound of 0 is kept rather than raised to its from of 1, and row 1 then starts at 1.
    QTest::newRow("a row 0 bound of 0 stays")
        << boxesOf({"0", "+", "", "", ""}, "EEDDD") << texts({"1", "1", "", "", ""})
        << texts({"0", "+", "", "", ""}) << QStringLiteral("EEDDD");
}

void TestDiscountLadder::ladderRule()
{
    QFETCH(LadderBoxes, before);
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    QFETCH(QString, enabled);
    const LadderBoxes after = discount::ApplyLadderRule(before);
    QCOMPARE(fromTexts(after), from);
    QCOMPARE(toTexts(after), to);
    QCOMPARE(enabling(after), enabled);
    // The rule never touches a value, and a second run (the next box left)
    // changes no bound; only a raised row gets enabled then.
    QCOMPARE(valueTexts(after), valueTexts(before));
    // The second run's from and to texts must equal the first run's, so a bound is raised only
    // once.
    const LadderBoxes again = discount::ApplyLadderRule(after);
    QCOMPARE(fromTexts(again), from);
    QCOMPARE(toTexts(again), to);
}

void TestDiscountLadder::storedForm_data()
{
    QTest::addColumn<LadderBoxes>("boxes");
    QTest::addColumn<StoredLadder>("stored");

    // The initial ladder stores "+" for row 0, "0" for the rows after it, and 0 for every empty
    // value.
    QTest::newRow("a new scheme") << discount::ApplyLadderRule(discount::InitialLadderBoxes())
                                  << storedOf({"+", "0", "0", "0", "0"}, {0, 0, 0, 0, 0});
    QTest::newRow("rows after the open top keep their values")
        << discount::ApplyLadderRule(
               boxesOf({"10", "20", "", "40", "50"}, "EEEEE", {"5", "10", "15", "20", "25"}))
        << storedOf({"10", "20", "+", "0", "0"}, {5, 10, 15, 20, 25});
    // A second point ("1.2.3") is refused now: see notPlainOrOutOfRangeRefused.
    QTest::newRow("numbers as read")
        << discount::ApplyLadderRule(
               boxesOf({"1.2", "5.", "+", "", ""}, "EEEDD", {"12.5", "3.4", "", ".", ""}))
        << storedOf({"1.2", "5", "+", "0", "0"}, {12.5, 3.4, 0, 0, 0});
    QTest::newRow("a step of one quantity")
        << discount::ApplyLadderRule(boxesOf({"10", "11", "+", "", ""}, "EEEDD", {"5", "10", "15", "", ""}))
        << storedOf({"10", "11", "+", "0", "0"}, {5, 10, 15, 0, 0});
    // 0 and 100 are the two ends a percentage may reach.
    QTest::newRow("the bounds of a percentage")
        << discount::ApplyLadderRule(boxesOf({"10", "+", "", "", ""}, "EEDDD", {"0", "100", "", "", ""}))
        << storedOf({"10", "+", "0", "0", "0"}, {0, 100, 0, 0, 0});
    // Row 1 emptied becomes the open top. The out-of-range 150 and non-plain 1e5 after it store 0
    // instead of being refused, while row 4's 20 is kept.
    QTest::newRow("a value no step uses that would be refused stores 0")
        << discount::ApplyLadderRule(
               boxesOf({"10", "", "30", "40", "50"}, "EEEEE", {"5", "10", "150", "1e5", "20"}))
        << storedOf({"10", "+", "0", "0", "0"}, {5, 10, 0, 0, 20});
    QTest::newRow("five numbers")
        << discount::ApplyLadderRule(
               boxesOf({"10", "20", "30", "40", "50"}, "EEEEE", {"1", "2", "3", "4", "5"}))
        << storedOf({"10", "20", "30", "40", "50"}, {1, 2, 3, 4, 5});
}

void TestDiscountLadder::storedForm()
{
    QFETCH(LadderBoxes, boxes);
    QFETCH(StoredLadder, stored);
    // false reads the values as percentages rather than unit prices.
    const auto result = discount::StoredLadderOf(boxes, false);
    QVERIFY2(result.ok(), qPrintable(result.error().description));
    QCOMPARE(result.value(), stored);
}

void TestDiscountLadder::notPlainOrOutOfRangeRefused_data()
{
    QTest::addColumn<LadderBoxes>("boxes");
    QTest::addColumn<bool>("displayAsPrice");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("names"); // the row and the text, in the message

    const int notNumber = discount::kErrLadderNotNumber;
    const int outOfRange = discount::kErrLadderValueOutOfRange;
    // All five rows are enabled and the rule runs first, as it would before saving.
    const auto ladder = [](std::initializer_list<const char *> to, std::initializer_list<const char *> values) {
        return discount::ApplyLadderRule(boxesOf(to, "EEEEE", values));
    };
    QTest::newRow("a bound with an exponent") << ladder({"1e5", "+"}, {"5", "10"}) << false << notNumber
                                              << QStringLiteral("row 1, \"1e5\"");
    // 1e309 is past the largest double, and it also has an exponent.
    QTest::newRow("a bound past the largest number")
        << ladder({"1e309", "+"}, {"5", "10"}) << false << notNumber << QStringLiteral("row 1, \"1e309\"");
    QTest::newRow("a bound of two points") << ladder({"1.2.3", "+"}, {"5", "10"}) << false << notNumber
                                           << QStringLiteral("row 1, \"1.2.3\"");
    QTest::newRow("a bound that is no number") << ladder({"NaN", "+"}, {"5", "10"}) << false << notNumber
                                               << QStringLiteral("row 1, \"NaN\"");
    QTest::newRow("a bound with a comma") << ladder({"10", "20,5", "+"}, {"5", "10"}) << false << notNumber
                                          << QStringLiteral("row 2, \"20,5\"");
    QTest::newRow("a value that is no number") << ladder({"10", "+"}, {"NaN", "10"}) << false << notNumber
                                               << QStringLiteral("row 1, \"NaN\"");
    // true reads the values as unit prices, which are still refused when not plain.
    QTest::newRow("a value with an exponent") << ladder({"10", "+"}, {"5", "1e2"}) << true << notNumber
                                              << QStringLiteral("row 2, \"1e2\"");
    QTest::newRow("a value with a comma") << ladder({"+"}, {"16,50"}) << true << notNumber
                                          << QStringLiteral("row 1, \"16,50\"");
    // A minus sign is read here and refused for range: the message shows the number unquoted,
    // where texts that are not numbers are quoted.
    QTest::newRow("a negative percentage") << ladder({"10", "+"}, {"-5", "10"}) << false << outOfRange
                                           << QStringLiteral("row 1, -5");
    QTest::newRow("a percentage above 100") << ladder({"10", "+"}, {"5", "150"}) << false << outOfRange
                                            << QStringLiteral("row 2, 150");
    // A unit price only has to be 0 or more; unitPricesAboveHundredStored keeps 150.
    QTest::newRow("a negative price") << ladder({"10", "+"}, {"12", "-0.5"}) << true << outOfRange
                                      << QStringLiteral("row 2, -0.5");
}

void TestDiscountLadder::notPlainOrOutOfRangeRefused()
{
    QFETCH(LadderBoxes, boxes);
    QFETCH(bool, displayAsPrice);
    QFETCH(int, error);
    QFETCH(QString, names);
    const auto result = discount::StoredLadderOf(boxes, displayAsPrice);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().number, error);
    const QString message = result.error().description;
    QVERIFY2(message.contains(names), qPrintable(message));
    // A bound asks for a number or "+", a value for its range.
    if (message.startsWith(QStringLiteral("The upper quantity")))
        QVERIFY2(message.contains(QStringLiteral("or \"+\" to end the discount")), qPrintable(message));
    else
        QVERIFY2(message.contains(displayAsPrice ? QStringLiteral("price of 0 or more")
                                                 : QStringLiteral("percentage from 0 to 100")),
                 qPrintable(message));
}

void TestDiscountLadder::unitPricesAboveHundredStored()
{
    const auto result = discount::StoredLadderOf(
        discount::ApplyLadderRule(boxesOf({"10", "+", "", "", ""}, "EEDDD", {"150", "99.5", "", "", ""})), true);
    QVERIFY2(result.ok(), qPrintable(result.error().description));
    QCOMPARE(result.value(), storedOf({"10", "+", "0", "0", "0"}, {150, 99.5, 0, 0, 0}));
}

void TestDiscountLadder::emptyStepRefused_data()
{
    QTest::addColumn<LadderBoxes>("boxes");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("needed");

    // Row 1 runs from 11 to 10, so it needs a bound of at least 11.
    QTest::newRow("equal to the previous bound")
        << discount::ApplyLadderRule(boxesOf({"10", "10", "+", "", ""}, "EEEDD")) << 1
        << QStringLiteral("at least 11");
    QTest::newRow("equal in the last of five rows")
        << discount::ApplyLadderRule(boxesOf({"10", "20", "30", "40", "40"}, "EEEEE")) << 4
        << QStringLiteral("at least 41");
    // Row 0 must reach its from of 1. The comma stops "at least 10" or "at least 11" from
    // matching.
    QTest::newRow("row 0 below 1") << discount::ApplyLadderRule(boxesOf({"0", "+", "", "", ""}, "EEDDD"))
                                   << 0 << QStringLiteral("at least 1,");
    // A row 0 bound of 10.5 starts row 1 at 11.5, above its bound of 11.
    QTest::newRow("a fraction below the start")
        << discount::ApplyLadderRule(boxesOf({"10.5", "11", "+", "", ""}, "EEEDD")) << 1
        << QStringLiteral("at least 11.5");
}

void TestDiscountLadder::emptyStepRefused()
{
    QFETCH(LadderBoxes, boxes);
    QFETCH(int, row);
    QFETCH(QString, needed);
    // EmptyStep gives a 0-based row, while the message counts rows from 1.
    QCOMPARE(discount::EmptyStep(boxes), std::optional<int>(row));
    const auto result = discount::StoredLadderOf(boxes, false);
    QVERIFY(!result.ok());
    QCOMPARE(result.error().number, discount::kErrEmptyLadderStep);
    const QString message = result.error().description;
    QVERIFY2(message.startsWith(QStringLiteral("Row %1 of the discount holds no quantity").arg(row + 1)),
             qPrintable(message));
    QVERIFY2(message.contains(needed), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("\"+\"")), qPrintable(message));
}

void TestDiscountLadder::showStoredLadder_data()
{
    QTest::addColumn<StoredLadder>("stored");
    QTest::addColumn<QStringList>("from");
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("enabled");

    // A ladder that was never saved shows as the initial ladder with empty values.
    QTest::newRow("never saved: one open row, empty value")
        << storedOf({"", "", "", "", ""}, {}) << texts({"1", "", "", "", ""}) << texts({"+", "", "", "", ""})
        << texts({"", "", "", "", ""}) << QStringLiteral("EDDDD");
    // Bounds of "0" after the open top show empty, while their values 7, 0 and 0 still show.
    QTest::newRow("two steps, values after the top kept")
        << storedOf({"10", "+", "0", "0", "0"}, {5, 10, 7, 0, 0}) << texts({"1", "11", "", "", ""})
        << texts({"10", "+", "", "", ""}) << texts({"5", "10", "7", "0", "0"}) << QStringLiteral("EEDDD");
    QTest::newRow("five steps") << storedOf({"10", "20", "30", "40", "50"}, {1, 2, 3, 4, 5.5})
                                << texts({"1", "11", "21", "31", "41"}) << texts({"10", "20", "30", "40", "50"})
                                << texts({"1", "2", "3", "4", "5.5"}) << QStringLiteral("EEEEE");
}

void TestDiscountLadder::showStoredLadder()
{
    QFETCH(StoredLadder, stored);
    QFETCH(QStringList, from);
    QFETCH(QStringList, to);
    QFETCH(QStringList, values);
    QFETCH(QString, enabled);
    // Shown over a five-row ladder, so every enabling comes from the rule.
    const LadderBoxes shown = discount::ShowStoredLadder(
        boxesOf({"1", "2", "3", "4", "5"}, "EEEEE", {"9", "9", "9", "9", "9"}), stored);
    QCOMPARE(fromTexts(shown), from);
    QCOMPARE(toTexts(shown), to);
    QCOMPARE(valueTexts(shown), values);
    QCOMPARE(enabling(shown), enabled);
}

void TestDiscountLadder::steps()
{
    using discount::DiscountStep;
    // Only the steps through "+" are returned; the values 3 and 3 after it are dropped.
    const auto steps = discount::DiscountSteps(storedOf({"10", "20", "+", "0", "0"}, {5, 10, 15, 3, 3}));
    // Each step is from, bound text, bound number and value; the open step's bound number is 0.
    const std::vector<DiscountStep> expected{{1, QStringLiteral("10"), 10, 5},
                                             {11, QStringLiteral("20"), 20, 10},
                                             {21, QStringLiteral("+"), 0, 15}};
    QCOMPARE(steps, expected);
    QVERIFY(steps.back().open());
    QVERIFY(!steps.front().open());
    // Five numeric bounds with no "+" give five closed steps.
    QCOMPARE(discount::DiscountSteps(storedOf({"1", "2", "3", "4", "5"}, {})).size(), std::size_t(5));
}

void TestDiscountLadder::priceOfQuantity_data()
{
    QTest::addColumn<StoredLadder>("ladder");
    QTest::addColumn<bool>("asPrice");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("step"); // -1: none
    QTest::addColumn<double>("unitPrice");

    // With a list price of 20 and percentage values, the steps of 5, 10 and 20 give prices of 19,
    // 18 and 16.
    const StoredLadder three = storedOf({"10", "20", "+", "0", "0"}, {5, 10, 20, 0, 0});
    QTest::newRow("first step, lower edge") << three << false << 1.0 << 0 << 19.0;
    QTest::newRow("first step, upper edge") << three << false << 10.0 << 0 << 19.0;
    QTest::newRow("second step, lower edge") << three << false << 11.0 << 1 << 18.0;
    QTest::newRow("second step, upper edge") << three << false << 20.0 << 1 << 18.0;
    QTest::newRow("open top") << three << false << 21.0 << 2 << 16.0;
    QTest::newRow("far up the open top") << three << false << 500.0 << 2 << 16.0;
    // No step holds quantity 0, since the first step starts at 1.
    QTest::newRow("quantity 0: no step, list price") << three << false << 0.0 << -1 << 20.0;
    // 10.5 is above the first bound of 10 and below the next from of 11, so no step holds it.
    QTest::newRow("between two steps: no step") << three << false << 10.5 << -1 << 20.0;

    // A first step of 0% keeps the list price of 20.
    const StoredLadder twoSteps = storedOf({"10", "+", "0", "0", "0"}, {0, 10, 0, 0, 0});
    QTest::newRow("two steps: up to 10") << twoSteps << false << 10.0 << 0 << 20.0;
    QTest::newRow("two steps: 11 upwards") << twoSteps << false << 11.0 << 1 << 18.0;

    const StoredLadder emptyStep = storedOf({"10", "10", "+", "0", "0"}, {5, 50, 10, 0, 0});
    // Step 1 runs from 11 to 10 and holds nothing, so 11 falls to the open step at 10%, giving 18.
    QTest::newRow("an empty step holds no quantity") << emptyStep << false << 11.0 << 2 << 18.0;
    QTest::newRow("before the empty step") << emptyStep << false << 10.0 << 0 << 19.0;

    const StoredLadder noTop = storedOf({"10", "20", "30", "40", "50"}, {1, 2, 3, 4, 5});
    // The last closed step of 5% still holds 50 and gives 19; 51 is past every step.
    QTest::newRow("no open top: last bound") << noTop << false << 50.0 << 4 << 19.0;
    QTest::newRow("no open top: above it, list price") << noTop << false << 51.0 << -1 << 20.0;

    const StoredLadder prices = storedOf({"+", "0", "0", "0", "0"}, {12.5, 0, 0, 0, 0});
    // As a price, the step value is the unit price itself, 12.5, whatever the list price.
    QTest::newRow("unit price whatever the list price") << prices << true << 1.0 << 0 << 12.5;
    QTest::newRow("one open step holds any quantity") << prices << true << 1000.0 << 0 << 12.5;

    // Row 0's bound of 0 reads as open, so 5 falls in step 0 at 10%, giving 18.
    QTest::newRow("a bound of 0 reads as open") << storedOf({"0", "+", "0", "0", "0"}, {10, 20, 0, 0, 0}) << false
                                                << 5.0 << 0 << 18.0;
    // An empty stored ladder still gives one open step whose Null value discounts nothing, so the
    // price stays 20.
    QTest::newRow("never saved: no discount") << storedOf({"", "", "", "", ""}, {}) << false << 3.0 << 0 << 20.0;
}

void TestDiscountLadder::priceOfQuantity()
{
    QFETCH(StoredLadder, ladder);
    QFETCH(bool, asPrice);
    QFETCH(double, quantity);
    QFETCH(int, step);
    QFETCH(double, unitPrice);
    const double listPrice = 20;
    const auto steps = discount::DiscountSteps(ladder);
    const auto found = discount::StepForQuantity(steps, quantity);
    // value_or(-1) makes "no step" comparable with the -1 rows.
    QCOMPARE(found.value_or(-1), step);
    // A quantity no step holds pays the list price, as an order line does.
    const double price =
        found ? discount::UnitPrice(listPrice, discount::AppliedDiscount{steps[size_t(*found)].value, asPrice}) : listPrice;
    QCOMPARE(price, unitPrice);
}

QTEST_GUILESS_MAIN(TestDiscountLadder)
#include "tst_discountladder.moc"
