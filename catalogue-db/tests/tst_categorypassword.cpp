#include "catalogue-db/CategoryPassword.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::catalogue;

class TestCategoryPassword : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2Vectors_data();
    void pbkdf2Vectors();
    void hashIsSaltedAndVerifies();
    void constantTimeEquals();
    void passwordsMatch_data();
    void passwordsMatch();
    void checkCategoryPassword_data();
    void checkCategoryPassword();
};

void TestCategoryPassword::pbkdf2Vectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");
    QTest::newRow("one iteration") << QByteArray("password") << QByteArray("salt") << 1
                                   << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("two blocks") << QByteArray("passwd") << QByteArray("salt") << 1
                                << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

void TestCategoryPassword::pbkdf2Vectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);
    QCOMPARE(Pbkdf2Sha256(password, salt, iterations, int(expectedHex.size() / 2)).toHex(), expectedHex);
}

void TestCategoryPassword::hashIsSaltedAndVerifies()
{
    const QString a = HashPassword(QStringLiteral("secret"));
    const QString b = HashPassword(QStringLiteral("secret"));
    QVERIFY(IsPasswordHash(a));
    QVERIFY(a != b);
    QVERIFY(!a.contains(QStringLiteral("secret")));
    QVERIFY(VerifyPassword(a, QStringLiteral("secret")));
    QVERIFY(VerifyPassword(b, QStringLiteral("secret")));
    QVERIFY(!VerifyPassword(a, QStringLiteral("Secret")));
    QVERIFY(!VerifyPassword(a, QString()));
    QVERIFY(!IsPasswordHash(QStringLiteral("secret")));
    QVERIFY(!IsPasswordHash(QStringLiteral("pbkdf2-sha256$x$AA==$AA==")));
}

void TestCategoryPassword::constantTimeEquals()
{
    QVERIFY(ConstantTimeEquals("abc", "abc"));
    QVERIFY(!ConstantTimeEquals("abc", "abd"));
    QVERIFY(!ConstantTimeEquals("abc", "abcd"));
    QVERIFY(ConstantTimeEquals({}, {}));
}

void TestCategoryPassword::passwordsMatch_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("letter case counts") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    QTest::newRow("blanks around are trimmed") << QStringLiteral(" abc ") << QStringLiteral("abc") << true;
    QTest::newRow("both empty") << QStringLiteral("") << QStringLiteral("") << true;
    QTest::newRow("mismatch") << QStringLiteral("abc") << QStringLiteral("abd") << false;
    QTest::newRow("one empty") << QStringLiteral("abc") << QStringLiteral("") << false;
}

void TestCategoryPassword::passwordsMatch()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(bool, match);
    QCOMPARE(PasswordsMatch(password, confirm), match);
}

void TestCategoryPassword::checkCategoryPassword_data()
{
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<QVariant>("stored"); // "#hash:" prefix: hash of the rest
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("accepted");
    const QVariant hashed(QStringLiteral("#hash:secret"));
    QTest::newRow("unprotected") << false << hashed << QStringLiteral("wrong") << false << true;
    QTest::newRow("right") << true << hashed << QStringLiteral("secret") << true << true;
    QTest::newRow("right with blanks") << true << hashed << QStringLiteral(" secret ") << true << true;
    QTest::newRow("letter case") << true << hashed << QStringLiteral("Secret") << true << false;
    QTest::newRow("cancelled") << true << hashed << QStringLiteral("") << true << false;
    QTest::newRow("older clear password") << true << QVariant(QStringLiteral("old")) << QStringLiteral("old") << true << true;
    QTest::newRow("older clear, wrong") << true << QVariant(QStringLiteral("old")) << QStringLiteral("x") << true << false;
    QTest::newRow("null password, empty entry") << true << QVariant() << QStringLiteral("") << true << true;
}

void TestCategoryPassword::checkCategoryPassword()
{
    QFETCH(bool, isProtected);
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    auto db = test::openKeyed(test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int catalog = test::addCatalog(*db, QStringLiteral("C"));
    const int category = test::addCategory(*db, catalog, QStringLiteral("K"));
    QVariant value = stored;
    if (stored.toString().startsWith(QStringLiteral("#hash:")))
        value = HashPassword(stored.toString().mid(6));
    QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET Protected = ?, Password = ? WHERE Code = ?"),
                        {isProtected ? -1 : 0, value, category}));
    QCOMPARE(CategoryIsProtected(*db, category), asks);
    QCOMPARE(CheckCategoryPassword(*db, category, typed), accepted);
    // A category that does not exist asks nothing.
    QVERIFY(!CategoryIsProtected(*db, category + 100));
    QVERIFY(CheckCategoryPassword(*db, category + 100, QStringLiteral("any")));
}

QTEST_GUILESS_MAIN(TestCategoryPassword)
#include "tst_categorypassword.moc"
