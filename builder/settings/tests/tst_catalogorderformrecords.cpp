/*
 * Tests how a catalogue's order-form figures, order e-mail and terms are checked and written to
 * its CatalogMaster row, and which keys the number boxes accept. init runs before each test and
 * opens a fresh keyed database from the template in a temporary directory, then adds two catalogue
 * rows, Garden and Kitchen. Each test calls a settings store function on Garden. It then reads the
 * columns back through the field helper or the matching catalogue reader. Kitchen and prefilled
 * "old" values show which rows and columns a store must leave alone.
 */
#include "builder/settings/CatalogOrderFormRecords.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using catalogue::AddressCheck;
using settings::FigureBox;

namespace {

// Turns a UTF-8 literal into a QString so the data rows can carry non-ASCII and control characters
// as typed text.
QString t(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Without these declarations QTest::addColumn and QFETCH could not hold the two enum types.
Q_DECLARE_METATYPE(FigureBox)
Q_DECLARE_METATYPE(AddressCheck)

// Storing a catalogue's order-form figures, order e-mail and terms in its
// CatalogMaster row, and the number boxes' key filter.
class TestCatalogOrderFormRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figureKeys_data();
    void figureKeys();
    void nullFiguresReadEmptyAndStoreZeros();
    void figuresStoredInTheirOwnRowOnly();

    void emailStoredTrimmedWithTheMessagesLines();
    void refusedAddressWritesNothing();
    void addressBreakingTheWebLinkWritesNothing_data();
    void addressBreakingTheWebLinkWritesNothing();
    void longOrNulTextsWriteNothing();
    void figureWithACommaRefused_data();
    void figureWithACommaRefused();

    void termsStoredTrimmedNeverNull();

    void missingCatalogueWritesNothing();
    void failedUpdateIsReportedAndLeavesTheRow();

private:
    QVariant field(const QString &name, int code);

    // Owns the directory that holds the database file, so it must outlive m_db.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    // Codes of the two catalogue rows from init; Kitchen is never stored to and acts as the row
    // that must stay untouched.
    int m_garden = 0;
    int m_kitchen = 0;
};

// Runs before every test, so no test sees another test's writes.
void TestCatalogOrderFormRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    // A code of zero or less means the row was not added, and every later query on it would be
    // meaningless.
    QVERIFY(m_garden > 0 && m_kitchen > 0);
}

void TestCatalogOrderFormRecords::cleanup()
{
    // The database is closed before its directory is removed, so the file is not deleted while
    // still open.
    m_db.reset();
    m_dir.reset();
}

// Reads one column of one catalogue row. When the query gives no value, it returns the text "?",
// which differs from both Null and any stored text, so a missing row fails the comparisons. The
// column name is spliced into the SQL and is only ever a fixed name here.
QVariant TestCatalogOrderFormRecords::field(const QString &name, int code)
{
    return m_db->scalar(QStringLiteral("SELECT %1 FROM CatalogMaster WHERE Code = ?").arg(name), {code})
        .value_or(QVariant(QStringLiteral("?")));
}

// Each row states whether a key press passes the filter for one box. Digits and the point pass in
// both boxes, and minus passes only in a Rate box. Editing and navigation keys pass. Any Ctrl
// combination is refused, even one whose text is a digit.
void TestCatalogOrderFormRecords::figureKeys_data()
{
    QTest::addColumn<FigureBox>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

    // The modifiers are kept as plain ints in the table and turned back into Qt::KeyboardModifiers
    // at the compare.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << FigureBox::Amount << int(Qt::Key_7) << none << t("7") << true;
    QTest::newRow("point") << FigureBox::Amount << int(Qt::Key_Period) << none << t(".") << true;
    QTest::newRow("minus in a rate") << FigureBox::Rate << int(Qt::Key_Minus) << none << t("-") << true;
    QTest::newRow("minus in the amount") << FigureBox::Amount << int(Qt::Key_Minus) << none << t("-") << false;
    QTest::newRow("letter") << FigureBox::Rate << int(Qt::Key_A) << none << t("a") << false;
    QTest::newRow("comma") << FigureBox::Rate << int(Qt::Key_Comma) << none << t(",") << false;
    QTest::newRow("blank") << FigureBox::Amount << int(Qt::Key_Space) << none << t(" ") << false;
    QTest::newRow("plus") << FigureBox::Rate << int(Qt::Key_Plus) << none << t("+") << false;
    // A digit from outside ASCII is refused even though it is a digit.
    QTest::newRow("digit of another script") << FigureBox::Amount << int(Qt::Key_unknown) << none << t("\u0663") << false;
    QTest::newRow("backspace") << FigureBox::Amount << int(Qt::Key_Backspace) << none << t("\b") << true;
    QTest::newRow("enter") << FigureBox::Amount << int(Qt::Key_Return) << none << t("\r") << true;
    QTest::newRow("esc") << FigureBox::Rate << int(Qt::Key_Escape) << none << t("\x1b") << true;
    QTest::newRow("paste shortcut") << FigureBox::Amount << int(Qt::Key_V) << ctrl << t("\x16") << false;
    QTest::newRow("copy shortcut") << FigureBox::Rate << int(Qt::Key_C) << ctrl << t("\x03") << false;
    QTest::newRow("ctrl digit") << FigureBox::Rate << int(Qt::Key_1) << ctrl << t("1") << false;
    // A key with empty text still passes, so arrows keep moving the cursor.
    QTest::newRow("arrow types nothing") << FigureBox::Amount << int(Qt::Key_Left) << none << t("") << true;
    QTest::newRow("delete types nothing") << FigureBox::Amount << int(Qt::Key_Delete) << none << t("\x7f") << true;
}

void TestCatalogOrderFormRecords::figureKeys()
{
    QFETCH(FigureBox, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    // FigureKeys gives the key set for the box, and NumberKeyPasses weighs the key code, its text
    // and the modifiers against it.
    QCOMPARE(NumberKeyPasses(key, text, Qt::KeyboardModifiers(modifiers), settings::FigureKeys(box)), passes);
}

// Null columns read back as the default, empty OrderFormFigureTexts. Storing those empty texts
// writes 0 into each figure column and an empty string, not Null, into the title.
void TestCatalogOrderFormRecords::nullFiguresReadEmptyAndStoreZeros()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = NULL, OFotherrate = NULL, "
                                         "OFTaxesRate = NULL, OFShippingBaseAmt = NULL WHERE Code = ?"),
                          {m_garden}));
    // ExistingCatalogue wraps the reader's result; it tests true only when the catalogue row was
    // found.
    const auto read = catalogue::ExistingCatalogue(catalogue::ReadOrderFormFigures(*m_db, m_garden));
    QVERIFY(read);
    QCOMPARE(read.value(), catalogue::OrderFormFigureTexts{});

    // FiguresFromBoxes turns the empty box texts into figures, which is what makes the stored
    // values zero.
    QVERIFY(settings::StoreOrderFormFigures(*m_db, m_garden, catalogue::FiguresFromBoxes(read.value())));
    for (const char *name : {"OFotherrate", "OFTaxesRate", "OFShippingBaseAmt"}) {
        const QVariant v = field(QLatin1String(name), m_garden);
        QVERIFY2(!v.isNull() && v.toDouble() == 0.0, name);
    }
    const QVariant title = field(QStringLiteral("OFTitle"), m_garden);
    QVERIFY(!title.isNull());
    QCOMPARE(title.toString(), QString());
}

void TestCatalogOrderFormRecords::figuresStoredInTheirOwnRowOnly()
{
    // The figures are title, other rate -5, taxes rate 7.5 and shipping 12.25. They read back as
    // texts "-5", "7.5" and "12.25", so a whole number shows no decimal point.
    const catalogue::OrderFormFigures figures{QStringLiteral("Garden orders"), -5, 7.5, 12.25};
    QVERIFY(settings::StoreOrderFormFigures(*m_db, m_garden, figures));
    const auto read = catalogue::ExistingCatalogue(catalogue::ReadOrderFormFigures(*m_db, m_garden));
    QVERIFY(read);
    QCOMPARE(read.value(), (catalogue::OrderFormFigureTexts{QStringLiteral("Garden orders"), QStringLiteral("-5"),
                                                           QStringLiteral("7.5"), QStringLiteral("12.25")}));
    QCOMPARE(field(QStringLiteral("OFotherrate"), m_garden).toDouble(), -5.0);
    // The other catalogue keeps its defaults.
    QCOMPARE(field(QStringLiteral("OFTaxesRate"), m_kitchen).toDouble(), 0.0);
    // Kitchen's title is still Null, the value a row holds until one of these stores writes to it.
    QVERIFY(field(QStringLiteral("OFTitle"), m_kitchen).isNull());
}

// The address is trimmed at both ends, and the subject's line break becomes a space ("New\norder"
// becomes "New order"). The message is trimmed only at its ends, so its inner lines, including the
// empty one, are kept.
void TestCatalogOrderFormRecords::emailStoredTrimmedWithTheMessagesLines()
{
    const catalogue::OrderEmail typed{QStringLiteral("  orders@example.com "), QStringLiteral("New\norder"),
                                     QStringLiteral("  Dear shop,\n\nplease send:\n  ")};
    const auto stored = settings::StoreOrderEmail(*m_db, m_garden, typed);
    QVERIFY(stored);
    QCOMPARE(stored.value(), AddressCheck::Ok);
    QCOMPARE(field(QStringLiteral("EmailAddress"), m_garden).toString(), QStringLiteral("orders@example.com"));
    QCOMPARE(field(QStringLiteral("EmailSubject"), m_garden).toString(), QStringLiteral("New order"));
    QCOMPARE(field(QStringLiteral("Emailtext"), m_garden).toString(), QStringLiteral("Dear shop,\n\nplease send:"));

    const auto read = catalogue::ExistingCatalogue(catalogue::ReadOrderEmail(*m_db, m_garden));
    QVERIFY(read);
    QCOMPARE(read.value(), (catalogue::OrderEmail{QStringLiteral("orders@example.com"), QStringLiteral("New order"),
                                                 QStringLiteral("Dear shop,\n\nplease send:")}));

    // Empty boxes store empty texts, never Null.
    QVERIFY(settings::StoreOrderEmail(*m_db, m_garden, {}));
    for (const char *name : {"EmailAddress", "EmailSubject", "Emailtext"}) {
        const QVariant v = field(QLatin1String(name), m_garden);
        QVERIFY2(!v.isNull() && v.toString().isEmpty(), name);
    }
}

// A refused address is not an error. The store succeeds and returns AddressCheck::QuestionMark,
// and it writes nothing: the subject keeps "Old" even though "New" was given.
void TestCatalogOrderFormRecords::refusedAddressWritesNothing()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = 'old@example.com', "
                                         "EmailSubject = 'Old' WHERE Code = ?"),
                          {m_garden}));
    const auto stored = settings::StoreOrderEmail(
        *m_db, m_garden, {QStringLiteral("a@example.com?cc=b@example.com"), QStringLiteral("New"), QString()});
    QVERIFY(stored);
    QCOMPARE(stored.value(), AddressCheck::QuestionMark);
    QCOMPARE(field(QStringLiteral("EmailAddress"), m_garden).toString(), QStringLiteral("old@example.com"));
    QCOMPARE(field(QStringLiteral("EmailSubject"), m_garden).toString(), QStringLiteral("Old"));
}

// Each row pairs an address that would break the web link with the check value the store must
// return for it.
void TestCatalogOrderFormRecords::addressBreakingTheWebLinkWritesNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressCheck>("check");
    QTest::newRow("hash") << t("orders@example.com#x") << AddressCheck::Hash;
    QTest::newRow("slash") << t("orders@example.com/x") << AddressCheck::Slash;
    QTest::newRow("mailto") << t("mailto:orders@example.com") << AddressCheck::MailtoPrefix;
}

void TestCatalogOrderFormRecords::addressBreakingTheWebLinkWritesNothing()
{
    QFETCH(QString, address);
    QFETCH(AddressCheck, check);
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET EmailAddress = 'old@example.com', "
                                         "EmailSubject = 'Old' WHERE Code = ?"),
                          {m_garden}));
    const auto stored = settings::StoreOrderEmail(*m_db, m_garden, {address, QStringLiteral("New"), QString()});
    QVERIFY(stored);
    QCOMPARE(stored.value(), check);
    // Every refusal also has a message to show.
    QVERIFY(!catalogue::addressCheckText(check).isEmpty());
    QCOMPARE(field(QStringLiteral("EmailAddress"), m_garden).toString(), QStringLiteral("old@example.com"));
    QCOMPARE(field(QStringLiteral("EmailSubject"), m_garden).toString(), QStringLiteral("Old"));
}

// The title limit is 40 characters, so 41 fails with kErrTextTooLong, as does 10 << 20 =
// 10,485,760 characters. A title with an embedded NUL fails with kErrTextHasNul. On each failure
// the title stays "Old", and the figures 1, 2, 3 are not written either, so OFotherrate stays 0.
void TestCatalogOrderFormRecords::longOrNulTextsWriteNothing()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = 'Old', EmailAddress = 'old@example.com', "
                                         "EmailSubject = 'Old' WHERE Code = ?"),
                          {m_garden}));
    const QString forty(40, u't');
    const QString nul = QStringLiteral("Ti") + QChar(u'\0') + QStringLiteral("tle");
    const struct {
        QString title;
        int error;
    } titles[] = {{forty + QLatin1Char('t'), catalogue::kErrTextTooLong},
                  {QString(10 << 20, u't'), catalogue::kErrTextTooLong},
                  {nul, catalogue::kErrTextHasNul}};
    for (const auto &title : titles) {
        const auto stored = settings::StoreOrderFormFigures(*m_db, m_garden, {title.title, 1, 2, 3});
        QCOMPARE(stored.error().number, title.error);
        QCOMPARE(field(QStringLiteral("OFTitle"), m_garden).toString(), QStringLiteral("Old"));
        QCOMPARE(field(QStringLiteral("OFotherrate"), m_garden).toDouble(), 0.0);
    }
    // Exactly 40 characters is still accepted.
    QVERIFY(settings::StoreOrderFormFigures(*m_db, m_garden, {forty, 1, 2, 3}));
    QCOMPARE(field(QStringLiteral("OFTitle"), m_garden).toString(), forty);

    const QString longAddress = QString(29, u'a') + QStringLiteral("@example.com"); // 41 characters
    // The same limits apply to the e-mail fields: a 41-character address, a 41-character subject
    // and a subject with a NUL. Each failure leaves both address and subject as they were.
    const struct {
        catalogue::OrderEmail email;
        int error;
    } emails[] = {{{longAddress, QStringLiteral("New"), QString()}, catalogue::kErrTextTooLong},
                  {{QStringLiteral("new@example.com"), forty + QLatin1Char('s'), QString()}, catalogue::kErrTextTooLong},
                  {{QStringLiteral("new@example.com"), nul, QString()}, catalogue::kErrTextHasNul}};
    for (const auto &email : emails) {
        const auto stored = settings::StoreOrderEmail(*m_db, m_garden, email.email);
        QCOMPARE(stored.error().number, email.error);
        QCOMPARE(field(QStringLiteral("EmailAddress"), m_garden).toString(), QStringLiteral("old@example.com"));
        QCOMPARE(field(QStringLiteral("EmailSubject"), m_garden).toString(), QStringLiteral("Old"));
    }
}

void TestCatalogOrderFormRecords::figureWithACommaRefused_data()
{
    QTest::addColumn<QStringList>("figures"); // other rate, taxes rate, shipping amount
    QTest::addColumn<QString>("refused");     // the figure the message names; empty: none refused
    // Decimal points pass. A comma anywhere in a figure is refused, including a thousands
    // separator as in "1,650". The message quotes the refused figure trimmed, so " 16,50 " is
    // named as "16,50".
    QTest::newRow("points") << QStringList{t("-5.5"), t("7.25"), t("16.50")} << QString();
    QTest::newRow("comma in the other rate") << QStringList{t("-5,5"), t("7"), t("1")} << t("-5,5");
    QTest::newRow("comma in the taxes rate") << QStringList{t("5"), t("7,25"), t("1")} << t("7,25");
    QTest::newRow("comma in the shipping amount") << QStringList{t("5"), t("7"), t(" 16,50 ")} << t("16,50");
    QTest::newRow("a thousands comma") << QStringList{t("5"), t("7"), t("1,650")} << t("1,650");
}

void TestCatalogOrderFormRecords::figureWithACommaRefused()
{
    QFETCH(QStringList, figures);
    QFETCH(QString, refused);
    // The check works on texts alone, without the database. The title carries a comma in every row
    // and never causes a refusal, so only the three figures are checked for commas.
    const auto checked =
        settings::CheckFigureTexts({t("Title, with a comma"), figures.at(0), figures.at(1), figures.at(2)});
    // The check succeeds exactly when the row names no refused figure.
    QCOMPARE(checked.ok(), refused.isEmpty());
    if (!refused.isEmpty()) {
        QCOMPARE(checked.error().number, settings::kErrFigureComma);
        QVERIFY2(checked.error().description.contains(QLatin1Char('"') + refused + QLatin1Char('"')),
                 qPrintable(checked.error().description));
    }
}

// Terms are trimmed at both ends, and their inner line break is kept. Text that is only blanks is
// stored as an empty string, never as Null.
void TestCatalogOrderFormRecords::termsStoredTrimmedNeverNull()
{
    QVERIFY(settings::StoreTerms(*m_db, m_garden, QStringLiteral("  Payment within 30 days.\nNo returns.\n\n")));
    QCOMPARE(field(QStringLiteral("Terms"), m_garden).toString(),
             QStringLiteral("Payment within 30 days.\nNo returns."));
    const auto read = catalogue::ExistingCatalogue(catalogue::ReadTerms(*m_db, m_garden));
    QVERIFY(read);
    QCOMPARE(read.value(), QStringLiteral("Payment within 30 days.\nNo returns."));

    QVERIFY(settings::StoreTerms(*m_db, m_garden, QStringLiteral("   ")));
    const QVariant v = field(QStringLiteral("Terms"), m_garden);
    QVERIFY(!v.isNull());
    QCOMPARE(v.toString(), QString());
}

void TestCatalogOrderFormRecords::missingCatalogueWritesNothing()
{
    // The code is assumed to match no row, since it lies 100 past the last catalogue added.
    const int gone = m_kitchen + 100;
    // The row count is taken first to prove that no store inserts a row for a code it cannot find.
    const int before = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")).value_or(-1).toInt();

    // Each store reports a missing catalogue with db::ErrRecordDeleted and the shared
    // missing-catalogue text.
    const auto checkMissing = [](const Error &error) {
        QCOMPARE(error.number, int(db::ErrRecordDeleted));
        QCOMPARE(error.description, catalogue::missingCatalogueText());
    };
    checkMissing(settings::StoreOrderFormFigures(*m_db, gone, {QStringLiteral("T"), 1, 2, 3}).error());
    checkMissing(settings::StoreOrderEmail(*m_db, gone, {QStringLiteral("a@b.c"), {}, {}}).error());
    checkMissing(settings::StoreTerms(*m_db, gone, QStringLiteral("Terms")).error());

    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")).value_or(-1).toInt(), before);
    // No existing row received the values written for the missing code.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE OFTitle = 'T' "
                                         "OR EmailAddress = 'a@b.c' OR Terms = 'Terms'"))
                 .value_or(-1)
                 .toInt(),
             0);
    // No transaction is left open after the three failures.
    QVERIFY(!m_db->inTransaction());
}

// The trigger makes every update of CatalogMaster abort with its own message. The store must fail
// and carry that message, with an error number other than the missing-record one, so a failed
// update can be told apart from a missing row.
void TestCatalogOrderFormRecords::failedUpdateIsReportedAndLeavesTheRow()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET Terms = 'Old terms' WHERE Code = ?"), {m_garden}));
    // The trigger is created after the setup update, because it would abort that update as well.
    QVERIFY(m_db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CatalogMaster "
                                         "BEGIN SELECT RAISE(ABORT, 'the row is locked'); END")));
    const auto stored = settings::StoreTerms(*m_db, m_garden, QStringLiteral("New terms"));
    QVERIFY(!stored);
    QVERIFY(stored.error().description.contains(QStringLiteral("the row is locked")));
    QVERIFY(stored.error().number != db::ErrRecordDeleted);
    // The old terms survive and no transaction is left open.
    QCOMPARE(field(QStringLiteral("Terms"), m_garden).toString(), QStringLiteral("Old terms"));
    QVERIFY(!m_db->inTransaction());
}

// The tests need no GUI application, and the moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestCatalogOrderFormRecords)
#include "tst_catalogorderformrecords.moc"
