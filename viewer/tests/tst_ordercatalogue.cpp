// What an order form keeps of its catalogue's row: the company fields as
// stored, the terms and order e-mail trimmed, the rates as the form prices
// with them; a catalogue that is not there reads as nothing.

#include "catalogue-db/testsupport/Fixtures.h"
#include "viewer/logic/OrderCatalogue.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::viewer;

class TestOrderCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a SET clause and the values read back: in "filled" the company name keeps its
    // blanks while terms and order e-mail are trimmed, and a stored other rate of 2.345 is
    // expected as 2.35; in "nulls read empty" NULL text reads as empty strings and the rates, left
    // unset, as 0.0.
    void read_data()
    {
        QTest::addColumn<QString>("assignments"); // SQL SET clause for the row
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("emailAddress");
        QTest::addColumn<QString>("emailText");
        QTest::addColumn<double>("otherRate");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<double>("shipping");
        QTest::newRow("filled") << QStringLiteral("compname = ' Acme ', address = 'Line 1\nLine 2', "
                                                  "Terms = '  Pay in 30 days ', EmailAddress = ' orders@example.com ', "
                                                  "Emailtext = 'Thanks', OFotherrate = 2.345, OFTaxesRate = 5, "
                                                  "OFShippingBaseAmt = 12.5")
                                << QStringLiteral(" Acme ") << QStringLiteral("Line 1\nLine 2")
                                << QStringLiteral("Pay in 30 days") << QStringLiteral("orders@example.com")
                                << QStringLiteral("Thanks") << 2.35 << 5.0 << 12.5;
        QTest::newRow("nulls read empty") << QStringLiteral("compname = NULL, address = NULL, Terms = NULL, "
                                                            "EmailAddress = NULL, Emailtext = NULL")
                                          << QString() << QString() << QString() << QString() << QString() << 0.0 << 0.0
                                          << 0.0;
    }

    // Each row gets a fresh catalogue file; "Other" is added first, so the read has to find "Shop"
    // by its code rather than take the first row.
    void read()
    {
        QFETCH(QString, assignments);
        QTemporaryDir dir;
        auto db = test::openKeyed(test::makeTemplate(dir.path()));
        QVERIFY(db);
        test::addCatalog(*db, QStringLiteral("Other"));
        const int code = test::addCatalog(*db, QStringLiteral("Shop"));
        // The row's clause is pasted into the statement text; only the catalogue code is bound as
        // a parameter.
        QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET %1 WHERE Code = ?").arg(assignments), {code}));

        const auto read = ReadOrderCatalogue(*db, code);
        // A failed read prints the error's description.
        QVERIFY2(read, qPrintable(read.error().description));
        // The result holds an optional row, which must be present for a catalogue that exists.
        QVERIFY(read.value());
        const OrderCatalogue &row = *read.value();
        QTEST(row.company.name, "company");
        QTEST(row.company.address, "address");
        QTEST(row.terms, "terms");
        QTEST(row.email.address, "emailAddress");
        QTEST(row.email.message, "emailText");
        QTEST(row.rates.otherRate, "otherRate");
        QTEST(row.rates.taxRate, "taxRate");
        QTEST(row.rates.shippingBase, "shipping");
    }

    // A code absent from a fresh file is not an error: the read succeeds but holds no row.
    void missingCatalogue()
    {
        QTemporaryDir dir;
        auto db = test::openKeyed(test::makeTemplate(dir.path()));
        QVERIFY(db);
        const auto read = ReadOrderCatalogue(*db, 4242);
        QVERIFY(read);
        QVERIFY(!read.value());
    }
};

QTEST_MAIN(TestOrderCatalogue)
#include "tst_ordercatalogue.moc"
