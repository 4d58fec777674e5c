/*
 * Checks kv::LruCache<QChar, int> two ways: against a table of scripted steps, and through one
 * hand-written run over limits, removal and clearing. The data function gives each row its limits,
 * its policy for an oversized entry, a script, and the keys and total cost that should remain. The
 * test function replays the script and checks after every step that cost and count stay within
 * bounds. It then walks a to z to collect what is left. Each stored value is its key's own code,
 * so any value found can be checked against its key.
 */
#include "platform/LruCache.h"

#include <QString>
#include <QTest>

#include <limits>

using Cache = kv::LruCache<QChar, int>;

// The cache run through a script of steps, each a letter and a number:
// "a3" keeps a value for the key 'a' costing 3, "A" uses the key 'a' (a
// find), "L6" sets the cost limit to 6. What stays is compared by its keys
// and its total cost.
class TestLruCache : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheMostRecentWithinItsLimits_data()
    {
        QTest::addColumn<qint64>("maxCost");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<bool>("keepOversized");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("kept"); // the keys kept, in alphabetical order
        QTest::addColumn<qint64>("cost");
        // The largest int, so the count limit never takes part in rows that test cost alone.
        constexpr int any = std::numeric_limits<int>::max();
        QTest::newRow("the least recently kept goes first") << qint64(10) << any << false << "a3 b3 c3 d3" << "bcd" << qint64(9);
        QTest::newRow("a use keeps an entry") << qint64(10) << any << false << "a3 b3 c3 A d3" << "acd" << qint64(9);
        QTest::newRow("a missing key used changes nothing") << qint64(10) << any << false << "a3 b3 C c3 d3" << "bcd" << qint64(9);
        // a, b and c cost 9; adding d at 8 would make 17, so all three must go to get under 10,
        // leaving d at 8.
        QTest::newRow("as many go as make room") << qint64(10) << any << false << "a3 b3 c3 d8" << "d" << qint64(8);
        // The second a replaces the first rather than adding to it: 3 + 6 = 9, not 12.
        QTest::newRow("a key kept again costs anew") << qint64(10) << any << false << "a3 b3 a6" << "ab" << qint64(9);
        QTest::newRow("a key kept again is the most recent") << qint64(10) << any << false << "a3 b3 c3 a3 d3" << "acd" << qint64(9);
        QTest::newRow("the count bounds") << qint64(100) << 2 << false << "a1 b1 c1" << "bc" << qint64(2);
        // Four entries of cost 0 against a count of 3: the least recent, a, goes on count alone.
        QTest::newRow("the count bounds what costs nothing") << qint64(100) << 3 << false << "a0 b0 c0 d0" << "bcd" << qint64(0);
        QTest::newRow("too costly, refused") << qint64(10) << any << false << "a3 b30" << "a" << qint64(3);
        QTest::newRow("too costly, kept alone") << qint64(10) << any << true << "a3 b30" << "b" << qint64(30);
        // b, at 30, pushes out a and stays alone; c makes 33, over 10, so b goes and c stays at 3.
        QTest::newRow("kept alone until the next") << qint64(10) << any << true << "a3 b30 c3" << "c" << qint64(3);
        QTest::newRow("a lower limit drops the oldest") << qint64(10) << any << false << "a3 b3 c3 L6" << "bc" << qint64(6);
        // The find makes a the most recent, so the order is b, c, a, and lowering the limit to 6
        // drops b.
        QTest::newRow("a lower limit, uses kept") << qint64(10) << any << false << "a3 b3 c3 A L6" << "ac" << qint64(6);
    }
    void keepsTheMostRecentWithinItsLimits()
    {
        QFETCH(qint64, maxCost);
        QFETCH(int, maxCount);
        QFETCH(bool, keepOversized);
        QFETCH(QString, steps);
        QFETCH(QString, kept);
        QFETCH(qint64, cost);
        Cache cache(maxCost, maxCount, keepOversized ? Cache::Oversized::KeptAlone : Cache::Oversized::Refused);
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const QChar key = step.at(0);
            const qint64 number = step.mid(1).toLongLong();
            if (key == QLatin1Char('L')) {
                // Only the cost limit changes; the current count limit is passed back as it is.
                cache.setLimits(number, cache.maxCount());
            } else if (key.isUpper()) {
                // An upper-case step looks up its lower-case key; a miss gives null and is not an
                // error.
                const int *found = cache.find(key.toLower());
                if (found)
                    QCOMPARE(*found, int(key.toLower().unicode()));
            } else {
                const int *stored = cache.insert(key, key.unicode(), number);
                // insert gives null exactly when the entry was refused.
                QCOMPARE(stored != nullptr, cache.contains(key));
            }
            // Under KeptAlone the cost may go over the limit, as the oversized rows expect.
            QVERIFY2(cache.cost() <= cache.maxCost() || keepOversized,
                     qPrintable(QStringLiteral("%1: cost %2").arg(step).arg(cache.cost())));
            QVERIFY(cache.count() <= cache.maxCount());
        }
        QString keys;
        // Walking the letters in order yields the keys alphabetically, matching the kept column.
        for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
            if (cache.contains(QChar(letter))) {
                keys += QChar(letter);
                QCOMPARE(*cache.find(QChar(letter)), int(letter));
            }
        }
        QCOMPARE(keys, kept);
        QCOMPARE(cache.count(), int(kept.size()));
        QCOMPARE(cache.cost(), cost);
    }

    void clearEmptiesAndLimitsStaySane()
    {
        // A negative cost limit reads back as 0, and a count limit of 0 as 1.
        Cache cache(-5, 0);
        QCOMPARE(cache.maxCost(), qint64(0));
        QCOMPARE(cache.maxCount(), 1);
        // Cost 0 fits a limit of 0; cost 1 is refused under the default policy and a stays.
        QVERIFY(cache.insert(QLatin1Char('a'), 1, 0));
        QVERIFY(!cache.insert(QLatin1Char('b'), 2, 1));
        QVERIFY(cache.contains(QLatin1Char('a')));
        cache.setLimits(10, 5);
        QVERIFY(cache.insert(QLatin1Char('b'), 2, 4));
        cache.remove(QLatin1Char('a'));
        QCOMPARE(cache.count(), 1);
        QCOMPARE(cache.cost(), qint64(4));
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.cost(), qint64(0));
        // After clear, a find of a key kept earlier returns null.
        QVERIFY(!cache.find(QLatin1Char('b')));
    }
};

QTEST_MAIN(TestLruCache)
#include "tst_lrucache.moc"
