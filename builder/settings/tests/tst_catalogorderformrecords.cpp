#include "builder/settings/CatalogOrderFormRecords.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using settings::AddressCheck;
using settings::FigureBox;

Q_DECLARE_METATYPE(AddressCheck)

namespace {

QString t(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

Q_DECLARE_METATYPE(FigureBox)

// The rules of a catalogue's order-form figures, order e-mail and terms, and
// their reading and storing in its CatalogMaster row.
class TestCatalogOrderFormRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figureKeys_data();
    void figureKeys();
    void figuresReadFromBoxes_data();
    void figuresReadFromBoxes();
    void storedFigureShown_data();
    void storedFigureShown();
    void nullFiguresReadEmptyAndStoreZeros();
    void figuresStoredInTheirOwnRowOnly();

    void addressCheck_data();
    void addressCheck();
    void subjectBecomesOneLine_data();
    void subjectBecomesOneLine();
    void emailStoredTrimmedWithTheMessagesLines();
    void refusedAddressWritesNothing();

    void termsStoredTrimmedNeverNull();

    void missingCatalogueWritesNothing();
    void failedUpdateIsReportedAndLeavesTheRow();

private:
    QVariant field(const QString &name, int code);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    int m_garden = 0;
    int m_kitchen = 0;
};

void TestCatalogOrderFormRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    QVERIFY(m_garden > 0 && m_kitchen > 0);
}

void TestCatalogOrderFormRecords::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

QVariant TestCatalogOrderFormRecords::field(const QString &name, int code)
{
    return m_db->scalar(QStringLiteral("SELECT %1 FROM CatalogMaster WHERE Code = ?").arg(name), {code})
        .value_or(QVariant(QStringLiteral("?")));
}

void TestCatalogOrderFormRecords::figureKeys_data()
{
    QTest::addColumn<FigureBox>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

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
    QTest::newRow("backspace") << FigureBox::Amount << int(Qt::Key_Backspace) << none << t("\b") << true;
    QTest::newRow("enter") << FigureBox::Amount << int(Qt::Key_Return) << none << t("\r") << true;
    QTest::newRow("esc") << FigureBox::Rate << int(Qt::Key_Escape) << none << t("\x1b") << true;
    QTest::newRow("paste shortcut") << FigureBox::Amount << int(Qt::Key_V) << ctrl << t("\x16") << false;
    QTest::newRow("copy shortcut") << FigureBox::Rate << int(Qt::Key_C) << ctrl << t("\x03") << false;
    QTest::newRow("ctrl digit") << FigureBox::Rate << int(Qt::Key_1) << ctrl << t("1") << false;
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
    QCOMPARE(settings::FigureKeyPasses(box, key, Qt::KeyboardModifiers(modifiers), text), passes);
}

void TestCatalogOrderFormRecords::figuresReadFromBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("stored");

    QTest::newRow("empty") << t("") << 0.0;
    QTest::newRow("minus only") << t("-") << 0.0;
    QTest::newRow("point only") << t(".") << 0.0;
    QTest::newRow("negative rate") << t("-5") << -5.0;
    QTest::newRow("two points") << t("1.2.3") << 1.2;
    QTest::newRow("pasted letters after") << t("12abc") << 12.0;
    QTest::newRow("leading blanks") << t("  7.25") << 7.25;
    QTest::newRow("letters first") << t("abc12") << 0.0;
}

void TestCatalogOrderFormRecords::figuresReadFromBoxes()
{
    QFETCH(QString, box);
    QFETCH(double, stored);
    const settings::OrderFormFigures figures =
        settings::FiguresFromBoxes({QStringLiteral("  Spring order  "), box, box, box});
    QCOMPARE(figures.title, QStringLiteral("Spring order"));
    QCOMPARE(figures.otherRate, stored);
    QCOMPARE(figures.taxesRate, stored);
    QCOMPARE(figures.shipBaseAmount, stored);
}

void TestCatalogOrderFormRecords::storedFigureShown_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("null") << QVariant() << t("");
    QTest::newRow("zero") << QVariant(0.0) << t("0");
    QTest::newRow("no added zeros") << QVariant(12.5) << t("12.5");
    QTest::newRow("negative") << QVariant(-5.0) << t("-5");
    QTest::newRow("no exponent") << QVariant(0.0001) << t("0.0001");
    QTest::newRow("large") << QVariant(1e16) << t("10000000000000000");
}

void TestCatalogOrderFormRecords::storedFigureShown()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(settings::FigureText(stored), shown);
}

void TestCatalogOrderFormRecords::nullFiguresReadEmptyAndStoreZeros()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = NULL, OFotherrate = NULL, "
                                         "OFTaxesRate = NULL, OFShippingBaseAmt = NULL WHERE Code = ?"),
                          {m_garden}));
    const auto read = settings::ReadOrderFormFigures(*m_db, m_garden);
    QVERIFY(read);
    QCOMPARE(read.value(), settings::OrderFormFigureTexts{});

    QVERIFY(settings::StoreOrderFormFigures(*m_db, m_garden, settings::FiguresFromBoxes(read.value())));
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
    const settings::OrderFormFigures figures{QStringLiteral("Garden orders"), -5, 7.5, 12.25};
    QVERIFY(settings::StoreOrderFormFigures(*m_db, m_garden, figures));
    const auto read = settings::ReadOrderFormFigures(*m_db, m_garden);
    QVERIFY(read);
    QCOMPARE(read.value(), (settings::OrderFormFigureTexts{QStringLiteral("Garden orders"), QStringLiteral("-5"),
                                                           QStringLiteral("7.5"), QStringLiteral("12.25")}));
    QCOMPARE(field(QStringLiteral("OFotherrate"), m_garden).toDouble(), -5.0);
    // The other catalogue keeps its defaults.
    QCOMPARE(field(QStringLiteral("OFTaxesRate"), m_kitchen).toDouble(), 0.0);
    QVERIFY(field(QStringLiteral("OFTitle"), m_kitchen).isNull());
}

void TestCatalogOrderFormRecords::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressCheck>("check");

    QTest::newRow("plain") << t("orders@example.com") << AddressCheck::Ok;
    QTest::newRow("blanks around") << t("  orders@example.com  ") << AddressCheck::Ok;
    QTest::newRow("plus and dots") << t("first.last+shop@mail.example.co.uk") << AddressCheck::Ok;
    QTest::newRow("dash inside") << t("sales-desk@example.com") << AddressCheck::Ok;
    QTest::newRow("empty: no mailed orders") << t("") << AddressCheck::Ok;
    QTest::newRow("line break") << t("orders@example.com\nBcc: x@y.z") << AddressCheck::LineBreak;
    QTest::newRow("carriage return") << t("orders@example.com\rx") << AddressCheck::LineBreak;
    QTest::newRow("line separator") << QStringLiteral("a@b.c") + QChar(0x2028) + QStringLiteral("x")
                                    << AddressCheck::LineBreak;
    QTest::newRow("blank inside") << t("orders @example.com") << AddressCheck::Blank;
    QTest::newRow("tab inside") << t("orders\t@example.com") << AddressCheck::Blank;
    QTest::newRow("double quote") << t("\"orders\"@example.com") << AddressCheck::Quote;
    QTest::newRow("single quote") << t("o'brien@example.com") << AddressCheck::Quote;
    QTest::newRow("question mark") << t("orders@example.com?subject=x") << AddressCheck::QuestionMark;
    QTest::newRow("ampersand") << t("orders@example.com&cc=x@y.z") << AddressCheck::Ampersand;
    QTest::newRow("leading dash") << t("-oProxyCommand=x@y.z") << AddressCheck::LeadingDash;
    QTest::newRow("leading dash after blanks") << t("  --help@example.com") << AddressCheck::LeadingDash;
    QTest::newRow("comma list") << t("a@example.com,b@example.com") << AddressCheck::SeveralAddresses;
    QTest::newRow("semicolon list") << t("a@example.com;b@example.com") << AddressCheck::SeveralAddresses;
    QTest::newRow("no at") << t("orders.example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("two ats") << t("a@b@example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("nothing before the at") << t("@example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("nothing after the at") << t("orders@") << AddressCheck::NotAnAddress;
    QTest::newRow("angle brackets") << t("<orders@example.com>") << AddressCheck::NotAnAddress;
    QTest::newRow("domain ends in a point") << t("orders@example.") << AddressCheck::NotAnAddress;
}

void TestCatalogOrderFormRecords::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(AddressCheck, check);
    QCOMPARE(settings::CheckOrderEmailAddress(address), check);
    // Every refusal has its own sentence; acceptance has none.
    QCOMPARE(settings::addressCheckText(check).isEmpty(), check == AddressCheck::Ok);
}

void TestCatalogOrderFormRecords::subjectBecomesOneLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("one line") << t("  Order from the catalogue ") << t("Order from the catalogue");
    QTest::newRow("line feed") << t("Order\nBcc: x@y.z") << t("Order Bcc: x@y.z");
    QTest::newRow("CR LF is one break") << t("Order\r\nnow") << t("Order now");
    QTest::newRow("several breaks") << t("Order\n\n\nnow") << t("Order now");
    QTest::newRow("breaks at the ends") << t("\r\nOrder\n") << t("Order");
    QTest::newRow("paragraph separator") << QStringLiteral("A") + QChar(0x2029) + QStringLiteral("B") << t("A B");
}

void TestCatalogOrderFormRecords::subjectBecomesOneLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(settings::HeaderLine(typed), stored);
}

void TestCatalogOrderFormRecords::emailStoredTrimmedWithTheMessagesLines()
{
    const settings::OrderEmail typed{QStringLiteral("  orders@example.com "), QStringLiteral("New\norder"),
                                     QStringLiteral("  Dear shop,\n\nplease send:\n  ")};
    const auto stored = settings::StoreOrderEmail(*m_db, m_garden, typed);
    QVERIFY(stored);
    QCOMPARE(stored.value(), AddressCheck::Ok);
    QCOMPARE(field(QStringLiteral("EmailAddress"), m_garden).toString(), QStringLiteral("orders@example.com"));
    QCOMPARE(field(QStringLiteral("EmailSubject"), m_garden).toString(), QStringLiteral("New order"));
    QCOMPARE(field(QStringLiteral("Emailtext"), m_garden).toString(), QStringLiteral("Dear shop,\n\nplease send:"));

    const auto read = settings::ReadOrderEmail(*m_db, m_garden);
    QVERIFY(read);
    QCOMPARE(read.value(), (settings::OrderEmail{QStringLiteral("orders@example.com"), QStringLiteral("New order"),
                                                 QStringLiteral("Dear shop,\n\nplease send:")}));

    // Empty boxes store empty texts, never Null.
    QVERIFY(settings::StoreOrderEmail(*m_db, m_garden, {}));
    for (const char *name : {"EmailAddress", "EmailSubject", "Emailtext"}) {
        const QVariant v = field(QLatin1String(name), m_garden);
        QVERIFY2(!v.isNull() && v.toString().isEmpty(), name);
    }
}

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

void TestCatalogOrderFormRecords::termsStoredTrimmedNeverNull()
{
    QVERIFY(settings::StoreTerms(*m_db, m_garden, QStringLiteral("  Payment within 30 days.\nNo returns.\n\n")));
    QCOMPARE(field(QStringLiteral("Terms"), m_garden).toString(),
             QStringLiteral("Payment within 30 days.\nNo returns."));
    const auto read = settings::ReadTerms(*m_db, m_garden);
    QVERIFY(read);
    QCOMPARE(read.value(), QStringLiteral("Payment within 30 days.\nNo returns."));

    QVERIFY(settings::StoreTerms(*m_db, m_garden, QStringLiteral("   ")));
    const QVariant v = field(QStringLiteral("Terms"), m_garden);
    QVERIFY(!v.isNull());
    QCOMPARE(v.toString(), QString());
}

void TestCatalogOrderFormRecords::missingCatalogueWritesNothing()
{
    const int gone = m_kitchen + 100;
    const int before = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")).value_or(-1).toInt();

    const auto checkMissing = [](const Error &error) {
        QCOMPARE(error.number, int(db::ErrRecordDeleted));
        QCOMPARE(error.description, settings::missingCatalogueText());
    };
    checkMissing(settings::ReadOrderFormFigures(*m_db, gone).error());
    checkMissing(settings::ReadOrderEmail(*m_db, gone).error());
    checkMissing(settings::ReadTerms(*m_db, gone).error());
    checkMissing(settings::StoreOrderFormFigures(*m_db, gone, {QStringLiteral("T"), 1, 2, 3}).error());
    checkMissing(settings::StoreOrderEmail(*m_db, gone, {QStringLiteral("a@b.c"), {}, {}}).error());
    checkMissing(settings::StoreTerms(*m_db, gone, QStringLiteral("Terms")).error());

    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")).value_or(-1).toInt(), before);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster WHERE OFTitle = 'T' "
                                         "OR EmailAddress = 'a@b.c' OR Terms = 'Terms'"))
                 .value_or(-1)
                 .toInt(),
             0);
    QVERIFY(!m_db->inTransaction());
}

void TestCatalogOrderFormRecords::failedUpdateIsReportedAndLeavesTheRow()
{
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET Terms = 'Old terms' WHERE Code = ?"), {m_garden}));
    QVERIFY(m_db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CatalogMaster "
                                         "BEGIN SELECT RAISE(ABORT, 'the row is locked'); END")));
    const auto stored = settings::StoreTerms(*m_db, m_garden, QStringLiteral("New terms"));
    QVERIFY(!stored);
    QVERIFY(stored.error().description.contains(QStringLiteral("the row is locked")));
    QVERIFY(stored.error().number != db::ErrRecordDeleted);
    QCOMPARE(field(QStringLiteral("Terms"), m_garden).toString(), QStringLiteral("Old terms"));
    QVERIFY(!m_db->inTransaction());
}

QTEST_GUILESS_MAIN(TestCatalogOrderFormRecords)
#include "tst_catalogorderformrecords.moc"
