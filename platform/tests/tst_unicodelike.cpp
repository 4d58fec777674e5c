/*
 * Checks unicodeLike, a LIKE matcher over UTF-8 bytes with an optional escape character, against a
 * table of cases, and checks that SQL LIKE through a Database gives the same answer. Case folds
 * beyond ASCII, but accented letters stay apart from their base letters. _ stands for one
 * character rather than one byte, % can backtrack, and the pattern must cover the whole text. A
 * second case covers a NULL operand, an ESCAPE of two characters and a pattern that differs per
 * row.
 */
#include "platform/db/Database.h"
#include "platform/db/UnicodeLike.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv::db;

class TestUnicodeLike : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("matches");

        // An empty escape column means no ESCAPE clause and an escape character of 0.
        const QString none;
        const QString bs = QStringLiteral("\\");
        QTest::newRow("ASCII, other case") << "%CHAIR%" << "Armchair" << none << true;
        QTest::newRow("German capitals") << "%äpfel%" << "KORB MIT ÄPFELN" << none << true;
        QTest::newRow("German, pattern in capitals") << "ÖL%" << "öllampe" << none << true;
        QTest::newRow("umlaut is not its base letter") << "%apfel%" << "Äpfel" << none << false;
        QTest::newRow("Cyrillic") << "%стул%" << "СТУЛ дубовый" << none << true;
        QTest::newRow("Greek final sigma") << "κοσμος" << "ΚΟΣΜΟΣ" << none << true;
        QTest::newRow("Greek, other word") << "κοσμος" << "ΚΟΣΜΗΣ" << none << false;
        QTest::newRow("one letter beyond ASCII for _") << "_pfel" << "Äpfel" << none << true;
        // Ä is two UTF-8 bytes but one character, so two underscores ask for one character too
        // many.
        QTest::newRow("_ is one letter, not one byte") << "__pfel" << "Äpfel" << none << false;
        QTest::newRow("% runs across letters") << "a%b%c" << "AxxBxxC" << none << true;
        QTest::newRow("% needs the tail at the end") << "%ab" << "abab" << none << true;
        QTest::newRow("tail missing") << "%ab" << "abax" << none << false;
        // The leading % must absorb a character: matching "aab" from position 0 fails at the third
        // letter, and the match succeeds from position 1.
        QTest::newRow("backtracking") << "%aab%" << "aaab" << none << true;
        QTest::newRow("whole text, not contains") << "chair" << "armchair" << none << false;
        QTest::newRow("empty pattern, empty text") << "" << "" << none << true;
        QTest::newRow("only % matches empty") << "%%" << "" << none << true;
        QTest::newRow("escaped %") << "%100\\%%" << "100% wool" << bs << true;
        QTest::newRow("escaped % is literal") << "%100\\%%" << "1000 wool" << bs << false;
        QTest::newRow("escaped _") << "%a\\_b%" << "a_b" << bs << true;
        QTest::newRow("escaped _ is literal") << "%a\\_b%" << "axb" << bs << false;
        QTest::newRow("escaped escape") << "%c:\\\\d%" << "C:\\Data" << bs << true;
        // With no escape set, a backslash is an ordinary character in the pattern.
        QTest::newRow("without escape, backslash is a letter") << "%\\%" << "a\\b" << none << true;
        QTest::newRow("contains, ASCII, at the end") << "%lantern%" << "Brass LANTERN" << none << true;
        QTest::newRow("contains, ASCII, a false start first") << "%lan%" << "LALAN" << none << true;
        QTest::newRow("contains, ASCII, longer than the text") << "%lantern%" << "lanter" << none << false;
        QTest::newRow("contains, ASCII, letters apart") << "%ab%" << "a b" << none << false;
        // U+212A, the Kelvin sign, folds to an ASCII k, so the ASCII pattern matches it.
        QTest::newRow("contains, a letter beyond ASCII folds to ASCII") << "%kelvin%" << "\u212Aelvin" << none << true;
        QTest::newRow("contains, pattern letter beyond ASCII folds to ASCII") << "%\u212Aelvin%" << "KELVIN" << none << true;
        QTest::newRow("contains, text beyond ASCII") << "%pfel%" << "ÄPFEL" << none << true;
        QTest::newRow("contains, escaped wildcard letters") << "%5\\%\\_%" << "a 5%_ b" << bs << true;
        QTest::newRow("contains, escaped wildcard is not a wildcard") << "%5\\%\\_%" << "a 5%x b" << bs << false;
        QTest::newRow("quote and bracket are letters") << "%o'b[%" << "O'B[rien" << none << true;
    }

    void matching()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, matches);

        // The escape is passed as one code point; 0 means none.
        const char32_t esc = escape.isEmpty() ? 0 : escape.toUcs4().at(0);
        QCOMPARE(unicodeLike(pattern.toUtf8(), text.toUtf8(), esc), matches);

        // The same answer from LIKE on every connection of the layer, with
        // the values bound.
        QTemporaryDir dir;
        kv::Error error;
        auto db = kv::test::take(Database::create(dir.filePath(QStringLiteral("t.db")), QByteArray("TestKeyLettersAb")),
                                 &error);
        QVERIFY2(db, qPrintable(error.description));
        // The text and the pattern are bound, text first, since SQL writes "X LIKE Y"; the escape
        // is bound third when given.
        const auto viaSql = escape.isEmpty() ? db->scalar(QStringLiteral("SELECT ? LIKE ?"), {text, pattern})
                                             : db->scalar(QStringLiteral("SELECT ? LIKE ? ESCAPE ?"), {text, pattern, escape});
        QVERIFY2(viaSql, qPrintable(db->lastError().description));
        // LIKE yields 1 for a match.
        QCOMPARE(viaSql->toInt() == 1, matches);
    }

    void nullAndBadEscape()
    {
        QTemporaryDir dir;
        kv::Error error;
        auto db = kv::test::take(Database::create(dir.filePath(QStringLiteral("t.db")), QByteArray()), &error);
        QVERIFY2(db, qPrintable(error.description));
        // A NULL operand yields a NULL value, not 0 and not an error.
        const auto null = db->scalar(QStringLiteral("SELECT NULL LIKE 'a'"));
        QVERIFY(null);
        QVERIFY(null->isNull());
        // An ESCAPE of two characters makes the query fail, with an error that names ESCAPE.
        QVERIFY(!db->scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy'")));
        QVERIFY(db->lastError().description.contains(QStringLiteral("ESCAPE")));
        // A pattern that changes from row to row is read afresh each time.
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE T (p TEXT, t TEXT)")));
        // Row 1: Ä folds to match bär. Row 2: ö is absent from BÄR. Row 3: _ takes Ä in BÄR. So
        // rowids 1 and 3 match.
        QVERIFY(db->execute(QStringLiteral("INSERT INTO T VALUES ('%Ä%', 'bär'), ('%ö%', 'BÄR'), ('b_r', 'BÄR')")));
        const auto hits = db->scalar(QStringLiteral("SELECT group_concat(rowid) FROM T WHERE t LIKE p"));
        QVERIFY(hits);
        QCOMPARE(hits->toString(), QStringLiteral("1,3"));
    }
};

QTEST_GUILESS_MAIN(TestUnicodeLike)
#include "tst_unicodelike.moc"
