/*
 * Tests the category password helpers at three levels. Pbkdf2Sha256 is checked against fixed known
 * answers, and ConstantTimeEquals against rows that differ in a single byte or in length.
 * HashPassword writes salted "pbkdf2-sha256$count$salt$hash" text, which IsPasswordHash and
 * VerifyPassword read back, and VerifyPassword also takes a stored value that is not a hash as
 * clear text. PasswordsMatch compares two entries. CategoryIsProtected and CheckCategoryPassword
 * read a real CategoryMaster row, built fresh in a temporary directory for each data row.
 */
#include "catalogue-db/CategoryPassword.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::catalogue;

// QtTest runs each private slot as a test function; a slot named X_data fills the rows that the
// slot X then reads with QFETCH, once per row.
class TestCategoryPassword : public QObject
{
    Q_OBJECT

private slots:
    void pbkdf2Vectors_data();
    void pbkdf2Vectors();
    void hashIsSaltedAndVerifies();
    void constantTimeEquals();
    void constantTimeEqualsEveryByte_data();
    void constantTimeEqualsEveryByte();
    void storedHashDifferingInOneByte_data();
    void storedHashDifferingInOneByte();
    void storedHashNotOurs_data();
    void storedHashNotOurs();
    void nonAsciiPasswords_data();
    void nonAsciiPasswords();
    void verifyPasswordEveryByte_data();
    void verifyPasswordEveryByte();
    void passwordsMatch_data();
    void passwordsMatch();
    void checkCategoryPassword_data();
    void checkCategoryPassword();
};

// Each row gives a password, a salt and an iteration count, with the derived key expected as hex;
// the hex length also sets how many bytes the test asks for.
void TestCategoryPassword::pbkdf2Vectors_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("expectedHex");
    QTest::newRow("one iteration") << QByteArray("password") << QByteArray("salt") << 1
                                   << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // The expected output is 128 hex digits, which is 64 bytes: two 32-byte SHA-256 blocks. The
    // derivation must therefore compute and join a second block.
    QTest::newRow("two blocks") << QByteArray("passwd") << QByteArray("salt") << 1
                                << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // Django 2.1's published vector: "lètmein" as UTF-8, salt "seasalt",
    // 120000 iterations (its hashers' test, in base64 there).
    QTest::newRow("non-ASCII, UTF-8") << QByteArray("l\xc3\xa8tmein") << QByteArray("seasalt") << 120000
                                      << QByteArray("7ec8163293978a7ed90268b88feed78ca099e090afc494c68b0c03adac11a927");
}

void TestCategoryPassword::pbkdf2Vectors()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, expectedHex);
    // The requested length is half the hex length, so 64 hex digits ask for 32 bytes; toHex writes
    // lowercase, as the rows do.
    QCOMPARE(Pbkdf2Sha256(password, salt, iterations, int(expectedHex.size() / 2)).toHex(), expectedHex);
}

void TestCategoryPassword::hashIsSaltedAndVerifies()
{
    const QString a = HashPassword(QStringLiteral("secret"));
    const QString b = HashPassword(QStringLiteral("secret"));
    QVERIFY(IsPasswordHash(a));
    // Two hashes of one password differ, so each HashPassword call draws its own salt; both must
    // still verify.
    QVERIFY(a != b);
    // The clear password must not appear anywhere in the stored text.
    QVERIFY(!a.contains(QStringLiteral("secret")));
    QVERIFY(VerifyPassword(a, QStringLiteral("secret")));
    QVERIFY(VerifyPassword(b, QStringLiteral("secret")));
    // Letter case counts: a hash of "secret" refuses "Secret".
    QVERIFY(!VerifyPassword(a, QStringLiteral("Secret")));
    // An empty typed password is refused against a hash.
    QVERIFY(!VerifyPassword(a, QString()));
    QVERIFY(!IsPasswordHash(QStringLiteral("secret")));
    // A value with the hash prefix and the $ layout, but a count that is not a number, is not
    // taken as a hash.
    QVERIFY(!IsPasswordHash(QStringLiteral("pbkdf2-sha256$x$AA==$AA==")));
}

void TestCategoryPassword::constantTimeEquals()
{
    QVERIFY(ConstantTimeEquals("abc", "abc"));
    QVERIFY(!ConstantTimeEquals("abc", "abd"));
    // A prefix is not equal to the longer array, so length is part of the comparison.
    QVERIFY(!ConstantTimeEquals("abc", "abcd"));
    // Two empty arrays compare equal.
    QVERIFY(ConstantTimeEquals({}, {}));
}

void TestCategoryPassword::constantTimeEqualsEveryByte_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    // Every mismatch keeps the last byte equal unless the row says otherwise,
    // so a comparison that looks at fewer bytes than all lets it through.
    QTest::newRow("equal") << QByteArray("secret") << QByteArray("secret") << true;
    QTest::newRow("first byte") << QByteArray("secret") << QByteArray("Secret") << false;
    QTest::newRow("middle byte") << QByteArray("secret") << QByteArray("secRet") << false;
    QTest::newRow("last byte") << QByteArray("secret") << QByteArray("secreT") << false;
    QTest::newRow("one byte, differs") << QByteArray("a") << QByteArray("b") << false;
    // Here the first bytes differ only in their top bit, so a comparison that looked at the low
    // seven bits alone would pass them. The explicit size 4 keeps the bytes after a leading
    // control byte as content.
    QTest::newRow("high bit only") << QByteArray("\x01xyz", 4) << QByteArray("\x81xyz", 4) << false;
    // A zero byte against 0xff differs in all eight bits. Without the size argument, the zero byte
    // would end the first array at length 0.
    QTest::newRow("zero against high") << QByteArray("\x00xyz", 4) << QByteArray("\xffxyz", 4) << false;
    // The shorter text is the longer one's tail, so a comparison aligned on the end would see only
    // equal bytes.
    QTest::newRow("longer, same end") << QByteArray("secret") << QByteArray("xsecret") << false;
    QTest::newRow("shorter, same end") << QByteArray("secret") << QByteArray("ecret") << false;
    // Here "secret" is a prefix of the longer text, so a comparison over the shorter length alone
    // would accept it.
    QTest::newRow("prefix") << QByteArray("secret") << QByteArray("secretx") << false;
    QTest::newRow("empty against one") << QByteArray() << QByteArray("t") << false;
    // Thirty-two bytes, the size of a stored hash here, differing only in the first byte and
    // sharing the last one.
    QTest::newRow("32 bytes, first") << QByteArray(31, 'h') + 'z' << QByteArray(1, 'g') + QByteArray(30, 'h') + 'z'
                                     << false;
    // The same 32 bytes, differing at index 15 only, halfway through.
    QTest::newRow("32 bytes, 16th") << QByteArray(31, 'h') + 'z' << QByteArray(15, 'h') + 'g' + QByteArray(15, 'h') + 'z'
                                    << false;
}

void TestCategoryPassword::constantTimeEqualsEveryByte()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(ConstantTimeEquals(a, b), equal);
    // Both argument orders are tried, so a comparison that walks only one side's length is caught
    // whichever side is shorter.
    QCOMPARE(ConstantTimeEquals(b, a), equal);
}

void TestCategoryPassword::storedHashDifferingInOneByte_data()
{
    QTest::addColumn<int>("flipped"); // the byte of the stored hash changed; -1: none
    QTest::addColumn<bool>("accepted");
    QTest::newRow("unchanged") << -1 << true;
    QTest::newRow("first byte") << 0 << false;
    // Indices 0, 15 and 31 are the first, a middle and the last byte of the 32-byte hash derived
    // below.
    QTest::newRow("middle byte") << 15 << false;
    QTest::newRow("last byte") << 31 << false;
}

void TestCategoryPassword::storedHashDifferingInOneByte()
{
    // A stored hash that differs from the typed password's in a single byte,
    // so only a comparison of every byte refuses it.
    QFETCH(int, flipped);
    QFETCH(bool, accepted);
    const QByteArray salt("0123456789abcdef");
    const int iterations = kPasswordHashIterations;
    // The right hash for "secret" is derived with the count the builder uses and a fixed 16-byte
    // salt.
    QByteArray hash = Pbkdf2Sha256("secret", salt, iterations, 32);
    if (flipped >= 0)
        hash[flipped] = char(hash[flipped] ^ 0x01);
    // The stored text is built by hand in the hash layout: prefix, decimal count, base64 salt and
    // base64 hash, joined by $.
    const QString stored = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                               .arg(iterations)
                               .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    // The altered value must still pass the shape check, so any refusal comes from the byte
    // comparison alone.
    QVERIFY(IsPasswordHash(stored));
    QCOMPARE(VerifyPassword(stored, QStringLiteral("secret")), accepted);
}

void TestCategoryPassword::storedHashNotOurs_data()
{
    QTest::addColumn<QString>("count");  // as the stored value writes it
    QTest::addColumn<int>("derivedWith"); // the count the stored hash was really made with
    QTest::addColumn<int>("hashBytes");
    QTest::addColumn<bool>("accepted");
    // Only this count, written in plain decimal, and a 32-byte hash are accepted below.
    const int ours = kPasswordHashIterations;
    const QString written = QString::number(ours);
    // Each stored hash is the right one for "secret" at its own count and
    // length: only the check's refusal of what the builder never writes
    // keeps them out.
    QTest::newRow("the builder's count") << written << ours << 32 << true;
    // A tiny count would make a check cheap to repeat; it is refused even though the hash is right
    // for it.
    QTest::newRow("fewer iterations") << QStringLiteral("2") << 2 << 32 << false;
    QTest::newRow("one iteration more") << QString::number(ours + 1) << ours + 1 << 32 << false;
    // The same number written with a leading zero is refused, so reading the count as an integer
    // alone would not be enough.
    QTest::newRow("the count with a leading zero") << QLatin1Char('0') + written << ours << 32 << false;
    // A 64-byte hash at the right count is refused, as is a 16-byte one in the next row; only 32
    // bytes pass.
    QTest::newRow("a longer hash") << written << ours << 64 << false;
    QTest::newRow("a shorter hash") << written << ours << 16 << false;
}

void TestCategoryPassword::storedHashNotOurs()
{
    // A catalogue file is not trusted to say how much work a check is: a
    // count or hash length the builder does not write is refused, never
    // derived with.
    QFETCH(QString, count);
    QFETCH(int, derivedWith);
    QFETCH(int, hashBytes);
    QFETCH(bool, accepted);
    const QByteArray salt("0123456789abcdef");
    // Each hash is derived with the row's real count and length, so it would verify if the check
    // derived with what the text says.
    const QByteArray hash = Pbkdf2Sha256("secret", salt, derivedWith, hashBytes);
    const QString stored = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                               .arg(count, QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    QCOMPARE(IsPasswordHash(stored), accepted);
    // VerifyPassword agrees with IsPasswordHash on every row: a value the shape check refuses
    // never verifies as a hash.
    QCOMPARE(VerifyPassword(stored, QStringLiteral("secret")), accepted);
    // Nor is such a value an older file's clear password.
    QVERIFY(!VerifyPassword(stored, stored));
}

void TestCategoryPassword::nonAsciiPasswords_data()
{
    QTest::addColumn<QString>("stored"); // "#hash:" prefix: HashPassword of the rest
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // This is "lètmein", with è as a single code point, U+00E8.
    const QString letmein = QStringLiteral("l\u00e8tmein");
    // Six Cyrillic letters, all outside Latin-1.
    const QString password = QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c");
    // Six letters too, none of them Latin-1, like the password.
    const QString otherWord = QStringLiteral("\u043a\u043b\u044e\u0447\u0438\u043a");
    const QString hashed = QStringLiteral("#hash:");
    QTest::newRow("accented, set and checked") << hashed + letmein << letmein << true;
    // Typing the word without the accent must fail, so a conversion that dropped or folded the
    // accent would be caught.
    QTest::newRow("accented, typed without the accent") << hashed + letmein << QStringLiteral("letmein") << false;
    QTest::newRow("Cyrillic, set and checked") << hashed + password << password << true;
    QTest::newRow("Cyrillic, another word as long") << hashed + password << otherWord << false;
    // Django 2.1's published vector: "lètmein" as UTF-8, salt "seasalt"
    // (base64 here), 120000 iterations.
    const QString published =
        QStringLiteral("pbkdf2-sha256$120000$c2Vhc2FsdA==$fsgWMpOXin7ZAmi4j+7XjKCZ4JCvxJTGiwwDrawRqSc=");
    // This value is accepted through VerifyPassword, so its count and 32-byte hash must be ones
    // the check allows, as storedHashNotOurs requires.
    QTest::newRow("published vector") << published << letmein << true;
    QTest::newRow("published vector, a letter more") << published << letmein + QLatin1Char('z') << false;
    // A stored value that is not a hash is compared as clear text, and that holds for non-ASCII
    // letters too.
    QTest::newRow("older clear password, accented") << letmein << letmein << true;
    QTest::newRow("older clear password, another word") << password << otherWord << false;
}

void TestCategoryPassword::nonAsciiPasswords()
{
    // A password is hashed over its UTF-8 bytes, when it is set and when it
    // is typed; a narrower encoding would make letters beyond it unequal to
    // themselves or equal to each other.
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    if (stored.startsWith(QStringLiteral("#hash:")))
        stored = HashPassword(stored.mid(6));
    QCOMPARE(VerifyPassword(stored, typed), accepted);
}

void TestCategoryPassword::verifyPasswordEveryByte_data()
{
    QTest::addColumn<bool>("hashed"); // stored as a hash, or as an older file's clear text
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    const struct {
        const char *name;
        const char *typed;
        bool accepted;
    } rows[] = {{"right", "secret", true},
                {"first byte", "xecret", false},
                {"middle byte", "secxet", false},
                {"last byte", "secrex", false},
                {"longer, same start", "secrets", false},
                {"longer, same end", "ssecret", false},
                {"shorter, same end", "ecret", false},
                {"shorter, same start", "secre", false},
                {"empty", "", false}};
    // Every typed variant runs against a hashed and a clear stored "secret": 9 rows times 2 forms
    // gives 18 rows, named like "hashed, first byte".
    for (bool hashed : {true, false}) {
        for (const auto &r : rows)
            QTest::addRow("%s, %s", hashed ? "hashed" : "clear", r.name)
                << hashed << QString::fromLatin1(r.typed) << r.accepted;
    }
}

void TestCategoryPassword::verifyPasswordEveryByte()
{
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const QString stored = hashed ? HashPassword(QStringLiteral("secret")) : QStringLiteral("secret");
    // The clear form must not pass as a hash, or it would be verified by derivation rather than
    // compared as text.
    QCOMPARE(IsPasswordHash(stored), hashed);
    QCOMPARE(VerifyPassword(stored, typed), accepted);
}

void TestCategoryPassword::passwordsMatch_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("match");
    QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << true;
    QTest::newRow("letter case counts") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
    // Blanks around an entry are trimmed before comparing, so " abc " matches "abc"; letters
    // inside still count case.
    QTest::newRow("blanks around are trimmed") << QStringLiteral(" abc ") << QStringLiteral("abc") << true;
    // Two empty entries count as matching.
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
    // "asks" is what CategoryIsProtected must report; "accepted" is the result of
    // CheckCategoryPassword for the typed text.
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("accepted");
    const QVariant hashed(QStringLiteral("#hash:secret"));
    // An unprotected category accepts any typed text, even while a password is stored.
    QTest::newRow("unprotected") << false << hashed << QStringLiteral("wrong") << false << true;
    QTest::newRow("right") << true << hashed << QStringLiteral("secret") << true << true;
    // Blanks around the typed text are trimmed before the check, so " secret " passes.
    QTest::newRow("right with blanks") << true << hashed << QStringLiteral(" secret ") << true << true;
    QTest::newRow("letter case") << true << hashed << QStringLiteral("Secret") << true << false;
    // An empty entry, as from a cancelled prompt, is refused when a password is set.
    QTest::newRow("cancelled") << true << hashed << QStringLiteral("") << true << false;
    QTest::newRow("older clear password") << true << QVariant(QStringLiteral("old")) << QStringLiteral("old") << true << true;
    QTest::newRow("older clear, wrong") << true << QVariant(QStringLiteral("old")) << QStringLiteral("x") << true << false;
    // A Null stored password with an empty entry is accepted.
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
    // Each data row gets a fresh database from the template, so the UPDATE below touches only this
    // row's category.
    auto db = test::openKeyed(test::makeTemplate(dir.path()));
    QVERIFY(db);
    const int catalog = test::addCatalog(*db, QStringLiteral("C"));
    const int category = test::addCategory(*db, catalog, QStringLiteral("K"));
    QVariant value = stored;
    // toString of a Null QVariant gives an empty string, so the Null row skips hashing and is
    // written as Null.
    if (stored.toString().startsWith(QStringLiteral("#hash:")))
        value = HashPassword(stored.toString().mid(6));
    QVERIFY(db->execute(QStringLiteral("UPDATE CategoryMaster SET Protected = ?, Password = ? WHERE Code = ?"),
                        {isProtected ? -1 : 0, value, category}));
    QCOMPARE(CategoryIsProtected(*db, category).value(), asks);
    QCOMPARE(CheckCategoryPassword(*db, category, typed).value(), accepted);
    // A category that does not exist asks nothing.
    QVERIFY(!CategoryIsProtected(*db, category + 100).value());
    QVERIFY(CheckCategoryPassword(*db, category + 100, QStringLiteral("any")).value());
}

// QTEST_GUILESS_MAIN builds a main() with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCategoryPassword)
#include "tst_categorypassword.moc"
