/*
 * Checks the order-form settings helpers against a keyed template database that holds two
 * catalogues, Garden and Kitchen. Table-driven tests cover the pure helpers: reading figures typed
 * into boxes, showing a stored figure, checking an order e-mail address and folding a subject onto
 * one line. The database tests read one catalogue's figures, e-mail and terms after plain SQL
 * updates. They show that a missing catalogue reads as an empty value, which ExistingCatalogue
 * turns into a window's error. A database lacking the CatalogMaster table gives an error for every
 * read.
 */
#include "catalogue-db/OrderFormSettings.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"
#include "platform/testsupport/Results.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using catalogue::AddressCheck;

// Registers AddressCheck so it can serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(AddressCheck)

namespace {

// Shorthand that turns a UTF-8 literal into a QString for the data rows.
QString t(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// What every program reads of a catalogue's order-form settings: the
// figures, the order e-mail and the terms, with the address check and the
// one-line subject.
class TestOrderFormSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void figuresReadFromBoxes_data();
    void figuresReadFromBoxes();
    void storedFigureShown_data();
    void storedFigureShown();
    void addressCheck_data();
    void addressCheck();
    void subjectBecomesOneLine_data();
    void subjectBecomesOneLine();

    void fieldsReadTrimmedFromTheirOwnRow();
    void missingCatalogueReadsNothing();
    void failedReadIsAnError();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    // Catalogue codes made in init, which checks that both are positive;
    // missingCatalogueReadsNothing builds an unused code from m_kitchen.
    int m_garden = 0;
    int m_kitchen = 0;
};

void TestOrderFormSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    QVERIFY(m_garden > 0 && m_kitchen > 0);
}

void TestOrderFormSettings::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestOrderFormSettings::figuresReadFromBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("stored");

    // Each box is read as its leading number: text with nothing readable gives 0, and a second
    // point or trailing letters end the number.
    QTest::newRow("empty") << t("") << 0.0;
    QTest::newRow("minus only") << t("-") << 0.0;
    QTest::newRow("point only") << t(".") << 0.0;
    // A negative rate is kept as it is, not clamped.
    QTest::newRow("negative rate") << t("-5") << -5.0;
    // 1.2.3 stops at the second point, giving 1.2.
    QTest::newRow("two points") << t("1.2.3") << 1.2;
    QTest::newRow("pasted letters after") << t("12abc") << 12.0;
    QTest::newRow("leading blanks") << t("  7.25") << 7.25;
    // Letters before any digit leave no number, so 0 is stored.
    QTest::newRow("letters first") << t("abc12") << 0.0;
}

void TestOrderFormSettings::figuresReadFromBoxes()
{
    QFETCH(QString, box);
    QFETCH(double, stored);
    // All three figure boxes get the same text, so each figure field is checked against the one
    // expected value.
    const catalogue::OrderFormFigures figures =
        catalogue::FiguresFromBoxes({QStringLiteral("  Spring order  "), box, box, box});
    // The title comes back without its surrounding blanks.
    QCOMPARE(figures.title, QStringLiteral("Spring order"));
    QCOMPARE(figures.otherRate, stored);
    QCOMPARE(figures.taxesRate, stored);
    QCOMPARE(figures.shipBaseAmount, stored);
}

void TestOrderFormSettings::storedFigureShown_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    // A null stored value shows as an empty box, while a stored zero shows as 0.
    QTest::newRow("null") << QVariant() << t("");
    QTest::newRow("zero") << QVariant(0.0) << t("0");
    QTest::newRow("no added zeros") << QVariant(12.5) << t("12.5");
    QTest::newRow("negative") << QVariant(-5.0) << t("-5");
    // In these rows, small and large values are written in plain digits with no added zeros and no
    // exponent.
    QTest::newRow("no exponent") << QVariant(0.0001) << t("0.0001");
    QTest::newRow("large") << QVariant(1e16) << t("10000000000000000");
}

void TestOrderFormSettings::storedFigureShown()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QCOMPARE(catalogue::FigureText(stored), shown);
}

void TestOrderFormSettings::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressCheck>("check");

    QTest::newRow("plain") << t("orders@example.com") << AddressCheck::Ok;
    QTest::newRow("blanks around") << t("  orders@example.com  ") << AddressCheck::Ok;
    QTest::newRow("plus and dots") << t("first.last+shop@mail.example.co.uk") << AddressCheck::Ok;
    QTest::newRow("dash inside") << t("sales-desk@example.com") << AddressCheck::Ok;
    // An empty address is accepted: orders are simply not mailed.
    QTest::newRow("empty: no mailed orders") << t("") << AddressCheck::Ok;
    // A line break wins over every other fault: this text also has a blank and two at signs, yet
    // LineBreak is expected. CR and the Unicode line separator count as breaks too.
    QTest::newRow("line break") << t("orders@example.com\nBcc: x@y.z") << AddressCheck::LineBreak;
    QTest::newRow("carriage return") << t("orders@example.com\rx") << AddressCheck::LineBreak;
    QTest::newRow("line separator") << QStringLiteral("a@b.c") + QChar(0x2028) + QStringLiteral("x")
                                    << AddressCheck::LineBreak;
    // Blanks and tabs inside the address are refused, though blanks around it are trimmed first.
    QTest::newRow("blank inside") << t("orders @example.com") << AddressCheck::Blank;
    QTest::newRow("tab inside") << t("orders\t@example.com") << AddressCheck::Blank;
    QTest::newRow("double quote") << t("\"orders\"@example.com") << AddressCheck::Quote;
    QTest::newRow("single quote") << t("o'brien@example.com") << AddressCheck::Quote;
    // Each character that means something in a mailto link has its own result. With the ampersand,
    // the two at signs in this text still give Ampersand, not NotAnAddress.
    QTest::newRow("question mark") << t("orders@example.com?subject=x") << AddressCheck::QuestionMark;
    QTest::newRow("ampersand") << t("orders@example.com&cc=x@y.z") << AddressCheck::Ampersand;
    QTest::newRow("hash in the domain") << t("orders@example.com#top") << AddressCheck::Hash;
    QTest::newRow("hash in the name") << t("or#ders@example.com") << AddressCheck::Hash;
    QTest::newRow("slash in the domain") << t("orders@example.com/shop") << AddressCheck::Slash;
    QTest::newRow("slash in the name") << t("sales/orders@example.com") << AddressCheck::Slash;
    // A mailto: prefix is found in any letter case and after leading blanks.
    QTest::newRow("mailto prefix") << t("mailto:orders@example.com") << AddressCheck::MailtoPrefix;
    QTest::newRow("mailto prefix in capitals") << t(" MAILTO:orders@example.com") << AddressCheck::MailtoPrefix;
    // A dash is refused as the first character left after trimming.
    QTest::newRow("leading dash") << t("-oProxyCommand=x@y.z") << AddressCheck::LeadingDash;
    QTest::newRow("leading dash after blanks") << t("  --help@example.com") << AddressCheck::LeadingDash;
    // A list split by a comma or semicolon gives SeveralAddresses, not NotAnAddress, though it
    // holds two at signs.
    QTest::newRow("comma list") << t("a@example.com,b@example.com") << AddressCheck::SeveralAddresses;
    QTest::newRow("semicolon list") << t("a@example.com;b@example.com") << AddressCheck::SeveralAddresses;
    // NotAnAddress covers a missing or doubled at sign, nothing on either side of it, angle
    // brackets and a domain ending in a point.
    QTest::newRow("no at") << t("orders.example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("two ats") << t("a@b@example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("nothing before the at") << t("@example.com") << AddressCheck::NotAnAddress;
    QTest::newRow("nothing after the at") << t("orders@") << AddressCheck::NotAnAddress;
    QTest::newRow("angle brackets") << t("<orders@example.com>") << AddressCheck::NotAnAddress;
    QTest::newRow("domain ends in a point") << t("orders@example.") << AddressCheck::NotAnAddress;
}

void TestOrderFormSettings::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(AddressCheck, check);
    QCOMPARE(catalogue::CheckOrderEmailAddress(address), check);
    // Every refusal has its own sentence; acceptance has none.
    QCOMPARE(catalogue::addressCheckText(check).isEmpty(), check == AddressCheck::Ok);
}

void TestOrderFormSettings::subjectBecomesOneLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("one line") << t("  Order from the catalogue ") << t("Order from the catalogue");
    QTest::newRow("line feed") << t("Order\nBcc: x@y.z") << t("Order Bcc: x@y.z");
    // CR LF counts as one break, and a run of breaks becomes a single space.
    QTest::newRow("CR LF is one break") << t("Order\r\nnow") << t("Order now");
    QTest::newRow("several breaks") << t("Order\n\n\nnow") << t("Order now");
    // Breaks at either end are dropped along with the surrounding blanks.
    QTest::newRow("breaks at the ends") << t("\r\nOrder\n") << t("Order");
    // The Unicode paragraph separator counts as a break too.
    QTest::newRow("paragraph separator") << QStringLiteral("A") + QChar(0x2029) + QStringLiteral("B") << t("A B");
}

void TestOrderFormSettings::subjectBecomesOneLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(catalogue::HeaderLine(typed), stored);
}

void TestOrderFormSettings::fieldsReadTrimmedFromTheirOwnRow()
{
    // Garden gets padded text, a negative rate and NULL for the ship base and subject; Kitchen
    // gets other values, so a read from the wrong row would show.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = '  Spring order ', OFotherrate = -5, "
                                         "OFTaxesRate = 7.5, OFShippingBaseAmt = NULL, "
                                         "EmailAddress = ' orders@example.com ', EmailSubject = NULL, "
                                         "Emailtext = '  Dear shop,\n\nplease send:\n', "
                                         "Terms = ' Net 30 days. ' WHERE Code = ?"),
                          {m_garden}));
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET OFTitle = 'Kitchen', Terms = 'Cash' WHERE Code = ?"),
                          {m_kitchen}));

    // The outer result says whether the query worked; has_value says whether the catalogue exists.
    const auto figures = catalogue::ReadOrderFormFigures(*m_db, m_garden);
    QVERIFY2(figures, qPrintable(figures.error().description));
    QVERIFY(figures->has_value());
    // Figures come back as texts: -5 and 7.5 as FigureText shows them, the NULL ship base as
    // empty, and the title trimmed.
    QCOMPARE(*figures.value(), (catalogue::OrderFormFigureTexts{t("Spring order"), t("-5"), t("7.5"), t("")}));

    const auto email = catalogue::ReadOrderEmail(*m_db, m_garden);
    QVERIFY2(email, qPrintable(email.error().description));
    QVERIFY(email->has_value());
    // The NULL subject reads as empty text, and the body is trimmed at both ends while its inner
    // blank line is kept.
    QCOMPARE(*email.value(), (catalogue::OrderEmail{t("orders@example.com"), t(""), t("Dear shop,\n\nplease send:")}));

    const auto terms = catalogue::ReadTerms(*m_db, m_garden);
    QVERIFY2(terms, qPrintable(terms.error().description));
    QCOMPARE(terms.value(), std::optional<QString>(t("Net 30 days.")));
    // Kitchen's own terms come back, so each read uses the code it is given.
    QCOMPARE(catalogue::ReadTerms(*m_db, m_kitchen).value(), std::optional<QString>(t("Cash")));
}

void TestOrderFormSettings::missingCatalogueReadsNothing()
{
    // m_kitchen + 100 is taken as a code that no catalogue has.
    const int gone = m_kitchen + 100;
    const auto figures = catalogue::ReadOrderFormFigures(*m_db, gone);
    const auto email = catalogue::ReadOrderEmail(*m_db, gone);
    const auto terms = catalogue::ReadTerms(*m_db, gone);
    // A missing catalogue is a successful read of an empty value, not an error.
    QVERIFY(figures && email && terms);
    QVERIFY(!figures->has_value());
    QVERIFY(!email->has_value());
    QVERIFY(!terms->has_value());

    // As a window takes it: the failure a window reports, with its own sentence.
    const auto checkMissing = [](const Error &error) {
        QCOMPARE(error.number, int(db::ErrRecordDeleted));
        QCOMPARE(error.description, catalogue::missingCatalogueText());
    };
    // ExistingCatalogue turns that empty value into an error carrying ErrRecordDeleted and the
    // text of missingCatalogueText.
    checkMissing(catalogue::ExistingCatalogue(catalogue::ReadOrderFormFigures(*m_db, gone)).error());
    checkMissing(catalogue::ExistingCatalogue(catalogue::ReadOrderEmail(*m_db, gone)).error());
    checkMissing(catalogue::ExistingCatalogue(catalogue::ReadTerms(*m_db, gone)).error());
}

void TestOrderFormSettings::failedReadIsAnError()
{
    // A database without the catalogue table: every read fails, and that is
    // an error, never a catalogue that is not there.
    Error error;
    // A new database file with none of the template's tables, made in the same temporary folder.
    auto bare = test::take(db::Database::create(m_dir->filePath(QStringLiteral("bare.mdb")), QByteArray()), &error);
    QVERIFY2(bare, qPrintable(error.description));
    // Code 1 is used for every read; with the table absent, the code makes no difference.
    const Error errors[] = {catalogue::ReadOrderFormFigures(*bare, 1).error(),
                            catalogue::ReadOrderEmail(*bare, 1).error(), catalogue::ReadTerms(*bare, 1).error()};
    for (const Error &e : errors) {
        QVERIFY(e);
        // Each error names the CatalogMaster table, which tells a failed query apart from a
        // missing catalogue.
        QVERIFY2(e.description.contains(QStringLiteral("CatalogMaster")), qPrintable(e.description));
    }
}

QTEST_GUILESS_MAIN(TestOrderFormSettings)
#include "tst_orderformsettings.moc"
