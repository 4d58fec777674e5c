/*
 * Checks the kv::transfer string helpers: ParseDelimited splitting a line into cells,
 * FirstDelimiter and FirstNonDelimiter finding positions, and ReadNumber reading a number from a
 * cell. Each _data slot declares columns and rows, and QTest runs the slot of the same name once
 * per row, pulling the columns with QFETCH. Two helpers convert between QStringList and
 * std::vector<std::string> so results and expectations compare with QCOMPARE.
 */
#include "builder/workspace/transfer/ParseString.h"

#include <QTest>

#include <cmath>

using namespace kv::transfer;

namespace {
// Builds a QStringList from UTF-8 literals so expected cells can be written as a brace list.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Converts parsed tokens to a QStringList, reading each as UTF-8, so they compare directly with
// the expected column.
QStringList toList(const std::vector<std::string> &tokens)
{
    QStringList list;
    for (const auto &t : tokens)
        list << QString::fromStdString(t);
    return list;
}
} // namespace

class TestParseString : public QObject
{
    Q_OBJECT

private slots:
    void parseDelimited_data();
    void parseDelimited();
    void arrayGrowsPastFirstSlots();
    void positions_data();
    void positions();
    void readNumber_data();
    void readNumber();
    void readNumberOverflow();
};

void TestParseString::parseDelimited_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("cells");

    const QString tab = QStringLiteral("\t");
    QTest::newRow("plain tab") << QStringLiteral("1\tSaw\t12.5") << tab << L({"1", "Saw", "12.5"});
    // Runs of delimiters collapse and leading or trailing ones add nothing, so "\t\tA\t\tB\t"
    // yields just A and B.
    QTest::newRow("runs, leading and trailing")
        << QStringLiteral("\t\tA\t\tB\t") << tab << L({"A", "B"});
    QTest::newRow("empty line") << QString() << tab << QStringList{};
    QTest::newRow("delimiters only") << QStringLiteral("|||") << QStringLiteral("|") << QStringList{};
    QTest::newRow("pipe keeps tabs") << QStringLiteral("1|a\tb| ") << QStringLiteral("|")
                                     << L({"1", "a\tb", " "});
    QTest::newRow("tab keeps pipes") << QStringLiteral("1\ta|b") << tab << L({"1", "a|b"});
    QTest::newRow("single cell") << QStringLiteral("only") << tab << L({"only"});
    // Only the delimiter separates cells; cells holding nothing but blanks are kept as they are.
    QTest::newRow("blank cells stay") << QStringLiteral(" \t \t ") << tab << L({" ", " ", " "});
    // A letter delimiter also matches its other case, so "x" splits at "X" too.
    QTest::newRow("letters ignore case") << QStringLiteral("aXbxc") << QStringLiteral("x")
                                         << L({"a", "b", "c"});
    // A QChar(0) is appended explicitly; these rows check that a trailing NUL stays inside the
    // last cell instead of ending the line.
    const QString nul(QChar(0));
    QTest::newRow("NUL in the last cell") << QStringLiteral("1|a|b") + nul << QStringLiteral("|")
                                          << QStringList{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b") + nul};
    QTest::newRow("NUL alone as the last cell") << QStringLiteral("1\t") + nul << tab
                                                << QStringList{QStringLiteral("1"), nul};
}

void TestParseString::parseDelimited()
{
    QFETCH(QString, line);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, cells);
    // The vector starts with a "stale" entry, so the comparison proves the call replaces its
    // contents rather than appending; the empty-line row expects no cells at all.
    std::vector<std::string> tokens{"stale"};
    const std::size_t n = ParseDelimited(line.toStdString(), tokens, delimiter.toStdString());
    QCOMPARE(toList(tokens), cells);
    QCOMPARE(n, std::size_t(cells.size()));
}

// 120 numbered cells with a trailing "|" check that storage keeps growing past its first entries
// and that cells stay in order, e.g. cell 50 reads "50".
void TestParseString::arrayGrowsPastFirstSlots()
{
    std::string line;
    for (int i = 0; i < 120; ++i)
        line += std::to_string(i) + "|";
    std::vector<std::string> tokens;
    QCOMPARE(ParseDelimited(line, tokens, "|"), std::size_t(120));
    QCOMPARE(tokens.size(), std::size_t(120));
    QCOMPARE(tokens[50], std::string("50"));
    QCOMPARE(tokens[119], std::string("119"));
}

void TestParseString::positions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstDelimiter");
    QTest::addColumn<int>("firstNonDelimiter");
    // Positions are one-based, with 0 meaning none found: in "||a|" the first "|" is at 1 and "a"
    // at 3.
    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("none") << QStringLiteral("abc") << 0 << 1;
    QTest::newRow("leading") << QStringLiteral("||a|") << 1 << 3;
    QTest::newRow("only") << QStringLiteral("||") << 1 << 0;
}

void TestParseString::positions()
{
    QFETCH(QString, text);
    QFETCH(int, firstDelimiter);
    QFETCH(int, firstNonDelimiter);
    QCOMPARE(int(FirstDelimiter(text.toStdString(), "|")), firstDelimiter);
    QCOMPARE(int(FirstNonDelimiter(text.toStdString(), "|")), firstNonDelimiter);
}

void TestParseString::readNumber_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QStringLiteral("42") << 42.0;
    QTest::newRow("decimal point") << QStringLiteral("12.5") << 12.5;
    // Reading stops at the first character that cannot continue the number, so "12,5" gives 12.
    QTest::newRow("comma stops") << QStringLiteral("12,5") << 12.0;
    // Blanks, tabs and line feeds inside the number are skipped, so "1 2" reads as 12.
    QTest::newRow("blank between digits") << QStringLiteral("1 2") << 12.0;
    QTest::newRow("tabs and line feeds") << QStringLiteral("\t3\n.\n5") << 3.5;
    QTest::newRow("sign") << QStringLiteral("-7.25") << -7.25;
    QTest::newRow("plus") << QStringLiteral("+8") << 8.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("exponent E") << QStringLiteral("1.5E3") << 1500.0;
    // E or D starts an exponent; an exponent with no digits is ignored, so "4E" stays 4.
    QTest::newRow("exponent D") << QStringLiteral("2d-2") << 0.02;
    QTest::newRow("exponent without digits") << QStringLiteral("4E") << 4.0;
    QTest::newRow("second point stops") << QStringLiteral("1.2.3") << 1.2;
    // A cell with no digits still yields a value, 0, not an empty result.
    QTest::newRow("text") << QStringLiteral("abc") << 0.0;
    QTest::newRow("blank") << QStringLiteral(" ") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("trailing text") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("hex") << QStringLiteral("&HFF") << 255.0;
    // Hex with up to four digits reads as a signed 16-bit value, so &HFFFF gives -1; longer hex
    // reads as 32-bit, as the &H10000 and &H80000000 rows show.
    QTest::newRow("hex 16-bit negative") << QStringLiteral("&HFFFF") << -1.0;
    QTest::newRow("hex 32-bit") << QStringLiteral("&H10000") << 65536.0;
    QTest::newRow("octal") << QStringLiteral("&o17") << 15.0;
    // A value too small for double reads as 0 rather than failing.
    QTest::newRow("tiny") << QStringLiteral("1E-400") << 0.0;
    // The limits of Integer and Long, and one past each: the reader gives the
    // value, the field's range is checked where the value is stored.
    QTest::newRow("largest Integer") << QStringLiteral("32767") << 32767.0;
    QTest::newRow("one past the largest Integer") << QStringLiteral("32768") << 32768.0;
    QTest::newRow("largest Long") << QStringLiteral("2147483647") << 2147483647.0;
    QTest::newRow("one past the largest Long") << QStringLiteral("2147483648") << 2147483648.0;
    QTest::newRow("smallest Long") << QStringLiteral("-2147483648") << -2147483648.0;
    QTest::newRow("hex largest Long") << QStringLiteral("&H7FFFFFFF") << 2147483647.0;
    QTest::newRow("hex one past the largest Long") << QStringLiteral("&H80000000") << -2147483648.0;
    QTest::newRow("NUL stops the number") << QStringLiteral("12") + QChar(0) + QStringLiteral("5") << 12.0;
}

void TestParseString::readNumber()
{
    QFETCH(QString, cell);
    QFETCH(double, value);
    const auto read = ReadNumber(cell.toStdString());
    // Every row here must produce a value; only the overflow cases below return an empty optional.
    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
}

void TestParseString::readNumberOverflow()
{
    // 1E400 exceeds the double range and &H1FFFFFFFF needs more than 32 bits, so both give no
    // value.
    QVERIFY(!ReadNumber("1E400").has_value());
    QVERIFY(!ReadNumber("&H1FFFFFFFF").has_value());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestParseString)
#include "tst_parsestring.moc"
