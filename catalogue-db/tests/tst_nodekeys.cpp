/*
 * Checks that keys built by MakeKey parse back through ParseNodeKey and KindOfKey to the same kind
 * and code, and that empty, truncated or wrongly prefixed text is refused by both. It also checks
 * what GetCodeFromKey reads from each text, whether or not it is a valid key.
 */
#include "catalogue-db/NodeKeys.h"

#include <QTest>

using namespace kv;

class TestNodeKeys : public QObject
{
    Q_OBJECT

private slots:
    void explorerKeys_data();
    void explorerKeys();
};

void TestNodeKeys::explorerKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("catalogue") << MakeKey(NodeKind::Catalog, 3) << true << int(NodeKind::Catalog) << 3;
    QTest::newRow("category") << MakeKey(NodeKind::Category, 12) << true << int(NodeKind::Category) << 12;
    QTest::newRow("item") << MakeKey(NodeKind::Item, 1045) << true << int(NodeKind::Item) << 1045;
    QTest::newRow("empty") << QString() << false << 0 << 0;
    QTest::newRow("prefix only") << QStringLiteral("'Cat-") << false << 0 << 0;
    QTest::newRow("no closing mark") << QStringLiteral("'Cat-3") << false << 0 << 0;
    // The key is refused because its prefix is lower case, yet GetCodeFromKey is still expected to
    // give 3.
    QTest::newRow("lower-case prefix") << QStringLiteral("'cat-3'") << false << 0 << 3;
    QTest::newRow("other prefix") << QStringLiteral("'Xyz-7'") << false << 0 << 7;
}

void TestNodeKeys::explorerKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(int, code);
    const auto parsed = ParseNodeKey(key);
    QCOMPARE(parsed.has_value(), valid);
    // read is compared only when the key is valid, so its value after a refused key does not
    // matter.
    NodeKind read;
    QCOMPARE(KindOfKey(key, &read), valid);
    if (valid) {
        QCOMPARE(int(parsed->kind), kind);
        QCOMPARE(int(read), kind);
        QCOMPARE(parsed->code, code);
    }
    // The code of any text of key length is its middle, a key or not.
    QCOMPARE(GetCodeFromKey(key), code);
}

QTEST_GUILESS_MAIN(TestNodeKeys)
#include "tst_nodekeys.moc"
