/*
 * Checks the catalogue and category record stores against a fresh keyed database for every case.
 * Before each slot, init builds the template database in a temporary directory and opens it;
 * cleanup closes the connection and then removes the directory. Each slot calls the stores and
 * creators of CatalogueRecords.h, then reads the rows back through the field and count helpers,
 * which run bound scalar queries on the same connection. The slots ending in _data supply the rows
 * of the slot of the same name. The runStore helper lets one slot drive all five editor stores
 * with the same text, so the deleted-row and length rules are checked for each store.
 */
#include "builder/records/CatalogueRecords.h"
#include "catalogue-db/CategoryPassword.h"
#include "catalogue-db/Schema.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::catalogue;

// QTest runs init before and cleanup after every private slot, so no slot sees rows that another
// slot wrote.
class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createCatalogue_data();
    void createCatalogue();
    void createCatalogueFromWizard();
    void createCatalogueWithoutMasterLabels();
    void createCatalogueIsOneTransaction();

    void createCategoryOnEmptyCompanyTable();
    void createCategoryCopiesFirstCompanyRow();
    void createCategoryIsOneTransaction();
    void createCategoryRefusesProtectedWithoutPassword();


    void storeCatalogueDetails();
    void companyDefaults();
    void catalogueCompany();
    void categoryPasswordRules_data();
    void categoryPasswordRules();
    void categoryRename();
    void wizardRecords();
    void storeOfRowDeletedElsewhere_data();
    void storeOfRowDeletedElsewhere();
    void longOrNulTextsStoreNothing_data();
    void longOrNulTextsStoreNothing();
    void newRowsRefusedOverLongOrNulNames();
    void categoryInACatalogueDeletedElsewhere();
    void listsAndDeletes();

private:
    // Reads one column of the row with this Code. A failed query or a missing row gives a null
    // QVariant, so a NULL column and a missing row read alike.
    QVariant field(const char *table, const char *column, int code);
    // Gives -1 when the query fails, so a failed count can never pass for an expected 0.
    int count(const QString &sql, const QVariantList &params = {});

    // Holds the database file. The slots that open a second connection open it again as main.mdb
    // in this directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
};

void TestCatalogueRecords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each case starts from the template database, which holds the label master rows but no
    // CompanyDefault row.
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
}

void TestCatalogueRecords::cleanup()
{
    // The connection is closed first, so the directory is removed while no connection holds its
    // file.
    m_db.reset();
    m_dir.reset();
}

QVariant TestCatalogueRecords::field(const char *table, const char *column, int code)
{
    // The column name is quoted because some columns, such as "Order", are SQL keywords. The Code
    // is bound rather than pasted into the text.
    return m_db
        ->scalar(QStringLiteral("SELECT \"%1\" FROM %2 WHERE Code = ?").arg(QLatin1StringView(column), QLatin1StringView(table)),
                 {code})
        .value_or(QVariant());
}

int TestCatalogueRecords::count(const QString &sql, const QVariantList &params)
{
    // A failed query falls back to -1 before the conversion to int.
    return m_db->scalar(sql, params).value_or(-1).toInt();
}

void TestCatalogueRecords::createCatalogue_data()
{
    QTest::addColumn<bool>("withCompany");
    QTest::addColumn<QString>("name");
    // Three cases: a company row to copy from, none at all, and a name with blanks to show that
    // names are stored as typed.
    QTest::newRow("company defaults") << true << QStringLiteral("Spring");
    QTest::newRow("no company defaults") << false << QStringLiteral("Spring");
    QTest::newRow("blanks kept as typed") << true << QStringLiteral("  Spring  ");
}

void TestCatalogueRecords::createCatalogue()
{
    QFETCH(bool, withCompany);
    QFETCH(QString, name);
    if (withCompany) {
        // A single company default row, which CreateCatalogue copies into the new catalogue's
        // company fields.
        QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Name, address, telephone, fax, email, internet) "
                                             "VALUES ('Acme', 'Main St', '123', '456', 'a@b.c', 'acme.example')")));
    }
    NewCatalogue c;
    c.name = name;
    c.allowCopy = true;
    // Only the logo is set, so the banner keeps the struct's single-blank default.
    c.logoImage = QStringLiteral("/pics/logo.png");
    const auto created = CreateCatalogue(*m_db, c);
    QVERIFY2(created, qPrintable(created.error().description));
    const int code = created.value();
    QVERIFY(code > 0);

    QCOMPARE(field("CatalogMaster", "catalogname", code).toString(), name);
    QCOMPARE(field("CatalogMaster", "bannerimage", code).toString(), QStringLiteral(" "));
    QCOMPARE(field("CatalogMaster", "LogoImage", code).toString(), QStringLiteral("/pics/logo.png"));
    // A true flag is stored as -1 and a false one as 0, as the Protected and allowcopy checks
    // below also show.
    QCOMPARE(field("CatalogMaster", "allowcopy", code).toInt(), -1);
    if (withCompany) {
        QCOMPARE(field("CatalogMaster", "compname", code).toString(), QStringLiteral("Acme"));
        QCOMPARE(field("CatalogMaster", "address", code).toString(), QStringLiteral("Main St"));
        QCOMPARE(field("CatalogMaster", "telephone", code).toString(), QStringLiteral("123"));
        QCOMPARE(field("CatalogMaster", "fax", code).toString(), QStringLiteral("456"));
        QCOMPARE(field("CatalogMaster", "email", code).toString(), QStringLiteral("a@b.c"));
        QCOMPARE(field("CatalogMaster", "internetaddress", code).toString(), QStringLiteral("acme.example"));
        // The order recipient comes from the company e-mail. The subject is "Order for Catalogue "
        // plus the name as typed, blanks included in the third case.
        QCOMPARE(field("CatalogMaster", "EmailAddress", code).toString(), QStringLiteral("a@b.c"));
        QCOMPARE(field("CatalogMaster", "EmailSubject", code).toString(), QStringLiteral("Order for Catalogue ") + name);
        const QVariant text = field("CatalogMaster", "Emailtext", code);
        // The order text is an empty string, not NULL, whenever a company row was copied.
        QVERIFY(!text.isNull() && text.toString().isEmpty());
    } else {
        // With no company row, every company column and every order e-mail column stays NULL.
        for (const char *column : {"compname", "address", "email", "internetaddress", "EmailAddress", "EmailSubject",
                                   "Emailtext"})
            QVERIFY2(field("CatalogMaster", column, code).isNull(), column);
    }

    // One label row per master row, in the master's order, name and default alike.
    for (const auto &[master, target] : {std::pair{"LabelMaster", "OrderLabel"}, std::pair{"WebLabelMaster", "WebOrderLabel"}}) {
        // Master rows are read in their stored order and label rows by ID, so the walk in step
        // checks that the labels were written in the master's order.
        auto masterRs = m_db->openRecordset(QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(master)));
        auto rows = m_db->openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE CatalogCode = ? ORDER BY ID").arg(QLatin1StringView(target)), {code});
        QVERIFY(masterRs && rows);
        QCOMPARE(rows->recordCount(), masterRs->recordCount());
        // An empty master table would let the loop pass without checking anything, so at least one
        // row is required.
        QVERIFY(rows->recordCount() > 0);
        for (; !masterRs->eof(); masterRs->moveNext(), rows->moveNext()) {
            QCOMPARE(rows->text(QStringLiteral("LabelName")), masterRs->text(QStringLiteral("LabelName")));
            // A new label's default name is the master's LabelName, the same value as its name.
            QCOMPARE(rows->text(QStringLiteral("DefaultName")), masterRs->text(QStringLiteral("LabelName")));
        }
    }
}

void TestCatalogueRecords::createCatalogueFromWizard()
{
    // The company row has only a name and an e-mail, enough to show which fields the wizard path
    // copies.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (Name, email) VALUES ('Acme', 'a@b.c')")));
    NewCatalogue c;
    c.name = QStringLiteral("Wizard");
    c.fromWizard = true;
    c.allowCopy = true; // ignored: the wizard's dialog has no such choice
    const int code = CreateCatalogue(*m_db, c).value();
    QVERIFY(code > 0);
    // On the wizard path the picture columns stay NULL instead of holding the blank. allowcopy is
    // 0 even though it was set, and the order e-mail fields are never filled, while the company
    // fields are still copied.
    QVERIFY(field("CatalogMaster", "bannerimage", code).isNull());
    QVERIFY(field("CatalogMaster", "LogoImage", code).isNull());
    QCOMPARE(field("CatalogMaster", "allowcopy", code).toInt(), 0);
    QCOMPARE(field("CatalogMaster", "compname", code).toString(), QStringLiteral("Acme"));
    QCOMPARE(field("CatalogMaster", "email", code).toString(), QStringLiteral("a@b.c"));
    QVERIFY(field("CatalogMaster", "EmailAddress", code).isNull());
    QVERIFY(field("CatalogMaster", "EmailSubject", code).isNull());
    // The order and web order labels are still written for a wizard catalogue.
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM OrderLabel WHERE CatalogCode = ?"), {code}) > 0);
    QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM WebOrderLabel WHERE CatalogCode = ?"), {code}) > 0);
}

void TestCatalogueRecords::createCatalogueWithoutMasterLabels()
{
    // With no LabelMaster rows, no OrderLabel row is written. The web labels are unaffected and
    // still number as many as webLabelNames().
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM LabelMaster")));
    const int code = CreateCatalogue(*m_db, NewCatalogue{QStringLiteral("X")}).value();
    QVERIFY(code > 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OrderLabel")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM WebOrderLabel WHERE CatalogCode = ?"), {code}),
             int(catalogue::webLabelNames().size()));
}

void TestCatalogueRecords::createCatalogueIsOneTransaction()
{
    // The web labels cannot be written: nothing of the catalogue stays.
    QVERIFY(m_db->execute(QStringLiteral("DROP TABLE WebOrderLabel")));
    // WebOrderLabel was dropped, so the last write of the creation fails after the master row and
    // the order labels were already written.
    const auto created = CreateCatalogue(*m_db, NewCatalogue{QStringLiteral("X")});
    QVERIFY(!created);
    QVERIFY(!created.error().description.isEmpty());
    // A count of 0 shows that the master row and the order labels were rolled back together with
    // the failed step.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM OrderLabel")), 0);
    // No transaction is left open after the failure, so a later write cannot be caught in it.
    QVERIFY(!m_db->inTransaction());
}

void TestCatalogueRecords::createCategoryOnEmptyCompanyTable()
{
    const int catalog = test::addCatalog(*m_db, QStringLiteral("C"));
    // The template has no company row, which forces the factory row to be added.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 0);
    NewCategory c;
    c.catalogCode = catalog;
    // The name's blanks are kept: CreateCategory stores the name as typed, as checked below.
    c.name = QStringLiteral(" Tools ");
    c.details = QStringLiteral("d");
    c.logoImage = QStringLiteral("/l.png");
    const int code = CreateCategory(*m_db, c).value();
    QVERIFY(code > 0);

    // Exactly one factory row was added, and CompanyDefault's only Code is read back through
    // count.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
    const int company = count(QStringLiteral("SELECT Code FROM CompanyDefault"));
    QCOMPARE(field("CompanyDefault", "Name", company).toString(), QStringLiteral("Your Company Name"));
    QCOMPARE(field("CompanyDefault", "Title1", company).toString(), QStringLiteral("Your Company Title1"));
    QCOMPARE(field("CompanyDefault", "Title2", company).toString(), QStringLiteral("Your Company Title2"));
    // The factory row sets only the name and the two titles; the address stays NULL.
    QVERIFY(field("CompanyDefault", "address", company).isNull());

    // The factory settings are thumbsize 1, five items per page and four flags; every other field
    // keeps the CategorySettings default.
    CategorySettings factory;
    factory.thumbsize = 1;
    factory.order = true;
    factory.printcitemdetails = true;
    factory.printcallowwhole = true;
    factory.printcitemsperpage = 5;
    factory.printpallowwhole = true;
    QVERIFY(FactoryCategorySettings() == factory);
    // The new category received the factory settings of the row that was just added.
    QVERIFY(ReadCategorySettings(*m_db, code).value() == factory);
    QCOMPARE(field("CategoryMaster", "CategoryName", code).toString(), QStringLiteral(" Tools "));
    QCOMPARE(field("CategoryMaster", "CatalogCode", code).toInt(), catalog);
    QCOMPARE(field("CategoryMaster", "CategoryDetails", code).toString(), QStringLiteral("d"));
    QCOMPARE(field("CategoryMaster", "LogoImage", code).toString(), QStringLiteral("/l.png"));
    // An unprotected category stores Protected 0 and no password.
    QCOMPARE(field("CategoryMaster", "Protected", code).toInt(), 0);
    QCOMPARE(field("CategoryMaster", "Password", code).toString(), QString());
}

void TestCatalogueRecords::createCategoryCopiesFirstCompanyRow()
{
    const int catalog = test::addCatalog(*m_db, QStringLiteral("C"));
    // The first row sets all twelve settings, with -1 and 0 as the flags. The second row is added
    // later and must not be the one copied.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (thumbsize, sortby, display, \"Order\", printborder, "
                                         "printcitemdetails, printcitemtext, printcallowwhole, printctitle, "
                                         "printcitemsperpage, printpallowwhole, printptitle) "
                                         "VALUES (2, 3, 1, 0, -1, 0, -1, 0, -1, 9, 0, -1)")));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO CompanyDefault (thumbsize) VALUES (0)")));
    NewCategory c;
    c.catalogCode = catalog;
    c.name = QStringLiteral("K");
    c.isProtected = true;
    // The blanks are trimmed before hashing: the stored hash verifies "pw", not " pw ".
    c.password = QStringLiteral(" pw ");
    const int code = CreateCategory(*m_db, c).value();
    QVERIFY(code > 0);
    // Existing rows prevent the factory row, so the count stays 2.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 2);
    // Nonzero numbers land in the number fields, -1 flags read as true and 0 flags keep the false
    // default.
    CategorySettings expected;
    expected.thumbsize = 2;
    expected.sortby = 3;
    expected.display = 1;
    expected.printborder = true;
    expected.printcitemtext = true;
    expected.printctitle = true;
    expected.printcitemsperpage = 9;
    expected.printptitle = true;
    QVERIFY(ReadCategorySettings(*m_db, code).value() == expected);
    const QString stored = field("CategoryMaster", "Password", code).toString();
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(VerifyPassword(stored, QStringLiteral("pw")));
    // The protected category stores Protected as -1 next to its hash.
    QCOMPARE(field("CategoryMaster", "Protected", code).toInt(), -1);
}

void TestCatalogueRecords::createCategoryIsOneTransaction()
{
    // A category of a catalogue that does not exist is refused by the
    // database; the factory row written before it goes too.
    NewCategory c;
    // 4711 matches no catalogue in the fresh database, so the category insert is refused.
    c.catalogCode = 4711;
    c.name = QStringLiteral("K");
    const auto created = CreateCategory(*m_db, c);
    QVERIFY(!created);
    QVERIFY(!created.error().description.isEmpty());
    // The factory row written earlier in the same transaction is gone too, so the company table is
    // empty again.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 0);
}

void TestCatalogueRecords::createCategoryRefusesProtectedWithoutPassword()
{
    const int catalog = test::addCatalog(*m_db, QStringLiteral("C"));
    NewCategory c;
    c.catalogCode = catalog;
    c.name = QStringLiteral("K");
    c.isProtected = true;
    // A password of blanks only counts as empty, since it is trimmed before the check.
    c.password = QStringLiteral("   ");
    const auto created = CreateCategory(*m_db, c);
    QVERIFY(!created);
    // The error's description is the dialog text itself, so callers can show it unchanged.
    QCOMPARE(created.error().description, emptyProtectedPasswordText());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 0);
}

void TestCatalogueRecords::storeCatalogueDetails()
{
    const int a = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    test::addCatalog(*m_db, QStringLiteral("Beta"));
    // Catalogues made by the fixture start with the single-blank banner, which the details read
    // reports as empty.
    QCOMPARE(ReadCatalogueDetails(*m_db, a).value()->bannerImage, QString()); // a single blank reads as no path
    // " BETA " matches "Beta" because the duplicate check works on the trimmed name and ignores
    // case.
    QCOMPARE(StoreCatalogueDetails(*m_db, a, {QStringLiteral(" BETA "), QString(), QString(), false}).value(),
             NameCheck::Duplicate);
    // A name of blanks only is empty once trimmed.
    QCOMPARE(StoreCatalogueDetails(*m_db, a, {QStringLiteral("  "), QString(), QString(), false}).value(),
             NameCheck::Empty);
    // Neither refusal wrote anything, so the name is still the original.
    QCOMPARE(field("CatalogMaster", "catalogname", a).toString(), QStringLiteral("Alpha"));
    // A change of case on the row's own name is no duplicate, because the row being stored is left
    // out of the check. The banner path is stored trimmed.
    QCOMPARE(StoreCatalogueDetails(*m_db, a, {QStringLiteral(" ALPHA "), QStringLiteral(" /b.png "), QStringLiteral(""), true})
                 .value(),
             NameCheck::Ok);
    const auto d = ReadCatalogueDetails(*m_db, a).value();
    QVERIFY(d);
    QCOMPARE(d->name, QStringLiteral("ALPHA"));
    QCOMPARE(field("CatalogMaster", "bannerimage", a).toString(), QStringLiteral("/b.png"));
    // The empty logo is stored without the single blank.
    QCOMPARE(field("CatalogMaster", "LogoImage", a).toString(), QString());
    QVERIFY(d->allowCopy);
    // An unknown Code gives an empty optional, not an error.
    QVERIFY(!ReadCatalogueDetails(*m_db, 999).value());
}

void TestCatalogueRecords::companyDefaults()
{
    // There is no company row yet, so the read gives nothing.
    QVERIFY(!ReadCompanyDefaults(*m_db).value());
    const CompanyTexts texts{QStringLiteral(" Acme "), QStringLiteral("Line 1\nLine 2"), QStringLiteral("1"),
                             QStringLiteral("2"), QStringLiteral("e@x"), QStringLiteral(" www ")};
    QVERIFY(StoreCompanyDefaults(*m_db, texts));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
    // All six texts are stored trimmed, and the line break inside the address is kept.
    QVERIFY(*ReadCompanyDefaults(*m_db).value() == texts.trimmed());
    // The second store updates the same row instead of adding one. The texts it leaves out, such
    // as the internet address, become empty.
    QVERIFY(StoreCompanyDefaults(*m_db, CompanyTexts{QStringLiteral("New")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CompanyDefault")), 1);
    QCOMPARE(ReadCompanyDefaults(*m_db).value()->name, QStringLiteral("New"));
    QCOMPARE(ReadCompanyDefaults(*m_db).value()->internet, QString());
    // Stored blanks are shown as stored in the defaults.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CompanyDefault SET fax = ' 9 '")));
    // The defaults read does not trim, unlike the catalogue company read below with trimming on.
    QCOMPARE(ReadCompanyDefaults(*m_db).value()->fax, QStringLiteral(" 9 "));
}

void TestCatalogueRecords::catalogueCompany()
{
    const int code = test::addCatalog(*m_db, QStringLiteral("C"));
    // Writes a name with blanks and an order recipient that the store must leave untouched.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CatalogMaster SET compname = ' Acme ', EmailAddress = 'orders@x' "
                                         "WHERE Code = ?"),
                          {code}));
    // The third argument chooses trimming on read: true gives "Acme", false gives the text as
    // stored.
    QCOMPARE(ReadCatalogueCompany(*m_db, code, true).value()->name, QStringLiteral("Acme"));
    QCOMPARE(ReadCatalogueCompany(*m_db, code, false).value()->name, QStringLiteral(" Acme "));
    // A NULL telephone reads as an empty text.
    QVERIFY(ReadCatalogueCompany(*m_db, code, true).value()->telephone.isEmpty());
    // The fifth text is the company e-mail, which is stored trimmed.
    QVERIFY(StoreCatalogueCompany(*m_db, code, {QStringLiteral("B"), {}, {}, {}, QStringLiteral(" new@x "), {}}));
    QCOMPARE(field("CatalogMaster", "email", code).toString(), QStringLiteral("new@x"));
    // EmailAddress keeps the order recipient that was written directly.
    QCOMPARE(field("CatalogMaster", "EmailAddress", code).toString(), QStringLiteral("orders@x"));
    // An unknown catalogue gives an empty optional.
    QVERIFY(!ReadCatalogueCompany(*m_db, 999, true).value());
}

void TestCatalogueRecords::categoryPasswordRules_data()
{
    // Each row states the stored state, the ticked box, any new password, whether the store
    // accepts, and which clear text the stored value then verifies.
    QTest::addColumn<bool>("storedProtected");
    QTest::addColumn<QString>("storedClear"); // hashed before storing unless "legacy:"
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QVariant>("newPassword"); // null: none set
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("verifies"); // the password the stored value then accepts; empty: none stored
    // Ticking with nothing stored and nothing set, or with an empty new password, is refused. A
    // set password is trimmed. A stored hash is kept or replaced. Unticking clears even when a new
    // password was given, and clear text stored unhashed is hashed when the row is stored.
    QTest::newRow("tick without any password") << false << QString() << true << QVariant() << false << QString();
    QTest::newRow("set empty password while ticked") << false << QString() << true << QVariant(QString()) << false << QString();
    QTest::newRow("set password") << false << QString() << true << QVariant(QStringLiteral(" pw ")) << true << QStringLiteral("pw");
    QTest::newRow("keep stored password") << true << QStringLiteral("old") << true << QVariant() << true << QStringLiteral("old");
    QTest::newRow("replace stored password") << true << QStringLiteral("old") << true << QVariant(QStringLiteral("new")) << true
                                             << QStringLiteral("new");
    QTest::newRow("untick clears") << true << QStringLiteral("old") << false << QVariant(QStringLiteral("new")) << true << QString();
    QTest::newRow("older clear password is hashed") << true << QStringLiteral("legacy:old") << true << QVariant() << true
                                                    << QStringLiteral("old");
}

void TestCatalogueRecords::categoryPasswordRules()
{
    QFETCH(bool, storedProtected);
    QFETCH(QString, storedClear);
    QFETCH(bool, ticked);
    QFETCH(QVariant, newPassword);
    QFETCH(bool, accepted);
    QFETCH(QString, verifies);
    const int catalog = test::addCatalog(*m_db, QStringLiteral("C"));
    const int code = test::addCategory(*m_db, catalog, QStringLiteral("K"));
    QString stored;
    // A "legacy:" prefix writes the clear text unhashed; any other non-empty text is hashed, and
    // an empty one stays empty.
    if (storedClear.startsWith(QStringLiteral("legacy:")))
        stored = storedClear.mid(7);
    else if (!storedClear.isEmpty())
        stored = HashPassword(storedClear);
    QVERIFY(m_db->execute(QStringLiteral("UPDATE CategoryMaster SET Protected = ?, Password = ? WHERE Code = ?"),
                          {storedProtected ? -1 : 0, stored, code}));

    // The edit is built from the row as read, so only the protection and the password differ from
    // what is stored.
    const auto details = ReadCategoryDetails(*m_db, code).value();
    QVERIFY(details);
    CategoryEdit edit{details->name, details->details, details->logoImage,
                      {ticked, details->storedPassword,
                       newPassword.isNull() ? std::nullopt : std::optional<QString>(newPassword.toString())}};
    const auto result = StoreCategoryDetails(*m_db, catalog, code, edit);
    // A refusal is not an error: the Result holds a check, and only a database failure would fail
    // here.
    QVERIFY2(result, qPrintable(result.error().description));
    QCOMPARE(result->stored(), accepted);
    // The name was read from the row, so it always passes and the password is the only rule
    // tested.
    QCOMPARE(result->name, NameCheck::Ok);
    QCOMPARE(result->password == PasswordCheck::Ok, accepted);
    const QString after = field("CategoryMaster", "Password", code).toString();
    if (!accepted) {
        QCOMPARE(result->password, PasswordCheck::EmptyProtected);
        // A refused store leaves the Password column exactly as it was.
        QCOMPARE(after, stored);
        return;
    }
    // An accepted store writes the ticked state as -1 or 0.
    QCOMPARE(field("CategoryMaster", "Protected", code).toInt(), ticked ? -1 : 0);
    if (verifies.isEmpty()) {
        QVERIFY(after.isEmpty());
    } else {
        QVERIFY(IsPasswordHash(after));
        QVERIFY(VerifyPassword(after, verifies));
    }
}

void TestCatalogueRecords::categoryRename()
{
    // Two catalogues show that a category name is unique only within its own catalogue.
    const int first = test::addCatalog(*m_db, QStringLiteral("One"));
    const int second = test::addCatalog(*m_db, QStringLiteral("Two"));
    const int a = test::addCategory(*m_db, first, QStringLiteral("Alpha"));
    test::addCategory(*m_db, first, QStringLiteral("Beta"));
    test::addCategory(*m_db, second, QStringLiteral("Gamma"));
    // Every store gives details and logo with blanks and a default password choice, which is
    // unprotected.
    const auto store = [&](const QString &name) {
        return StoreCategoryDetails(*m_db, first, a, {name, QStringLiteral(" d "), QStringLiteral(" l "), {}}).value().name;
    };
    QCOMPARE(store(QStringLiteral("beta")), NameCheck::Duplicate);
    QCOMPARE(store(QStringLiteral("Beta ")), NameCheck::Duplicate); // stored trimmed, so tested trimmed
    // Blanks only, trimmed, leave the name empty.
    QCOMPARE(store(QStringLiteral("  ")), NameCheck::Empty);
    // The refused stores left the original name in place.
    QCOMPARE(field("CategoryMaster", "CategoryName", a).toString(), QStringLiteral("Alpha"));
    // "Gamma" exists only in the other catalogue, so it is accepted and stored trimmed, details
    // and logo included.
    QCOMPARE(store(QStringLiteral(" Gamma ")), NameCheck::Ok);
    QCOMPARE(field("CategoryMaster", "CategoryName", a).toString(), QStringLiteral("Gamma"));
    QCOMPARE(field("CategoryMaster", "CategoryDetails", a).toString(), QStringLiteral("d"));
    QCOMPARE(field("CategoryMaster", "LogoImage", a).toString(), QStringLiteral("l"));
    // Changing the case of the row's own name is accepted.
    QCOMPARE(store(QStringLiteral("GAMMA")), NameCheck::Ok);
}

void TestCatalogueRecords::wizardRecords()
{
    const int a = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    test::addCatalog(*m_db, QStringLiteral("Beta"));
    auto record = ReadCatalogueWizardRecord(*m_db, a).value();
    QVERIFY(record);
    // The wizard read gives the banner's single blank as stored, unlike the details read.
    QCOMPARE(record->bannerImage, QStringLiteral(" "));
    // "BETA" matches the other catalogue "Beta" regardless of case.
    record->name = QStringLiteral("BETA");
    QCOMPARE(StoreCatalogueWizardRecord(*m_db, a, *record).value(), NameCheck::Duplicate);
    record->name = QString();
    QCOMPARE(StoreCatalogueWizardRecord(*m_db, a, *record).value(), NameCheck::Empty);
    // The wizard store writes the name and the page description as given, blanks included.
    record->name = QStringLiteral(" Alpha 2 ");
    record->company.internet = QStringLiteral("www.example");
    record->htmlDesc = QStringLiteral(" desc ");
    QCOMPARE(StoreCatalogueWizardRecord(*m_db, a, *record).value(), NameCheck::Ok);
    QCOMPARE(field("CatalogMaster", "catalogname", a).toString(), QStringLiteral(" Alpha 2 "));
    QCOMPARE(field("CatalogMaster", "internetaddress", a).toString(), QStringLiteral("www.example"));
    QCOMPARE(field("CatalogMaster", "HTMLPageDesc", a).toString(), QStringLiteral(" desc "));

    const int k = test::addCategory(*m_db, a, QStringLiteral("K"));
    test::addCategory(*m_db, a, QStringLiteral("L"));
    // The first field is the name: "l" matches the other category "L" in the same catalogue,
    // ignoring case.
    CategoryWizardRecord cr{QStringLiteral("l"), QStringLiteral("d"), {}, QStringLiteral("t"), {}, {}};
    QCOMPARE(StoreCategoryWizardRecord(*m_db, a, k, cr).value(), NameCheck::Duplicate);
    cr.name = QStringLiteral("K2");
    QCOMPARE(StoreCategoryWizardRecord(*m_db, a, k, cr).value(), NameCheck::Ok);
    // The third text is the page title, read back through the wizard record.
    QCOMPARE(ReadCategoryWizardRecord(*m_db, k).value()->htmlTitle, QStringLiteral("t"));
}

namespace {
// The five editor stores that runStore can call by number, so data rows can carry a store.
enum class Store { CatalogueCompany, CatalogueDetails, CategoryDetails, CatalogueWizard, CategoryWizard };

// Runs one of the editors' stores on catalogue `catalog` and its category
// `category`, each field set to `text`; the Result's error, or none.
Error runStore(db::Database &db, Store store, int catalog, int category, const QString &text)
{
    // A success maps to a default Error, whose number the callers compare with 0.
    const auto errorOf = [](const auto &result) { return result ? Error{} : result.error(); };
    switch (store) {
    case Store::CatalogueCompany:
        // Every field, names and telephone alike, gets the same text, so the shortest column sets
        // the length that is refused.
        return errorOf(StoreCatalogueCompany(db, catalog, {text, text, text, text, text, text}));
    case Store::CatalogueDetails:
        return errorOf(StoreCatalogueDetails(db, catalog, {text, text, text, true}));
    case Store::CategoryDetails:
        return errorOf(StoreCategoryDetails(db, catalog, category, {text, text, text, {}}));
    case Store::CatalogueWizard:
        return errorOf(StoreCatalogueWizardRecord(
            db, catalog, {text, text, text, {text, text, text, text, text, text}, text, text, text}));
    case Store::CategoryWizard:
        return errorOf(StoreCategoryWizardRecord(db, catalog, category, {text, text, text, text, text, text}));
    }
    // Reached only for a value outside the enumeration, since every enumerator returns inside the
    // switch.
    return Error{Error::kUnnumbered, QStringLiteral("unknown store")};
}
} // namespace

void TestCatalogueRecords::storeOfRowDeletedElsewhere_data()
{
    // Each row names a store and the table of the row it writes, which is the row deleted through
    // the second connection.
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("table"); // the table of the row the store writes
    const QString catalogues = QStringLiteral("CatalogMaster");
    const QString categories = QStringLiteral("CategoryMaster");
    QTest::newRow("company of a catalogue") << int(Store::CatalogueCompany) << catalogues;
    QTest::newRow("catalogue details") << int(Store::CatalogueDetails) << catalogues;
    QTest::newRow("category details") << int(Store::CategoryDetails) << categories;
    QTest::newRow("catalogue wizard") << int(Store::CatalogueWizard) << catalogues;
    QTest::newRow("category wizard") << int(Store::CategoryWizard) << categories;
}

void TestCatalogueRecords::storeOfRowDeletedElsewhere()
{
    QFETCH(int, store);
    QFETCH(QString, table);
    const int catalog = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    const int category = test::addCategory(*m_db, catalog, QStringLiteral("K"));
    const int other = test::addCatalog(*m_db, QStringLiteral("Beta"));
    const int otherCategory = test::addCategory(*m_db, other, QStringLiteral("L"));
    // A Code of 0 would mean a fixture insert failed.
    QVERIFY(catalog && category && other && otherCategory);

    // Storing the values a row already holds changes nothing, yet is no failure.
    for (const char *text : {"Same", "Same"})
        QCOMPARE(runStore(*m_db, Store(store), catalog, category, QLatin1String(text)).number, 0);

    // Another builder deletes the record while it is being edited here.
    auto second = test::openKeyed(m_dir->path() + QStringLiteral("/main.mdb"));
    QVERIFY(second);
    // Catalogue stores lose their catalogue and category stores their category; deleting a
    // catalogue also takes its categories.
    const int deleted = table == QLatin1String("CatalogMaster") ? catalog : category;
    QVERIFY(second->execute(QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(table), {deleted}));
    // One changed row confirms that the record really existed before it was deleted.
    QCOMPARE(second->changes(), 1);
    // The count is taken after the delete, so any row a store brought back would raise it.
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));

    // The store runs on the first connection, which still holds the Codes of the deleted row.
    const Error error = runStore(*m_db, Store(store), catalog, category, QStringLiteral("Edited"));
    QCOMPARE(error.number, int(db::ErrRecordDeleted));
    QCOMPARE(error.description, QStringLiteral("Record is deleted."));
    // Nothing written: no row came back, and the other rows kept their values.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), rows);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Code = ?").arg(table), {deleted}), 0);
    // The other catalogue and its category keep their names, so no write spread to other rows.
    QCOMPARE(field("CatalogMaster", "catalogname", other).toString(), QStringLiteral("Beta"));
    QCOMPARE(field("CategoryMaster", "CategoryName", otherCategory).toString(), QStringLiteral("L"));
    // The second connection sees no row either, so nothing was left in an open transaction.
    QCOMPARE(second->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Code = ?").arg(table), {deleted})->toInt(), 0);
}

void TestCatalogueRecords::longOrNulTextsStoreNothing_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("text"); // every field of the store
    QTest::addColumn<int>("error");    // 0: stored
    QTest::addColumn<QString>("says");

    // hasTelephone marks the stores with a telephone or fax field, whose 20-character column is
    // the shortest they write.
    const struct {
        const char *name;
        Store store;
        bool hasTelephone;
    } stores[] = {{"company of a catalogue", Store::CatalogueCompany, true},
                  {"catalogue details", Store::CatalogueDetails, false},
                  {"category details", Store::CategoryDetails, false},
                  {"catalogue wizard", Store::CatalogueWizard, true},
                  {"category wizard", Store::CategoryWizard, false}};
    const int tooLong = kErrTextTooLong;
    for (const auto &st : stores) {
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", st.name, what); };
        // Twenty characters fit every column, so every store accepts them.
        row("20 characters") << int(st.store) << QString(20, u'w') << 0 << QString();
        // A telephone or fax number takes 20; names take 40.
        if (st.hasTelephone)
            row("21 characters") << int(st.store) << QString(21, u'w') << tooLong
                                 << QStringLiteral("telephone number may hold at most 20");
        else
            row("40 characters") << int(st.store) << QString(40, u'w') << 0 << QString();
        // 41 characters overflow a name column in every store.
        row("41 characters") << int(st.store) << QString(41, u'w') << tooLong << QStringLiteral("at most");
        // 10 << 20 makes 10,485,760 characters, far beyond any column, and it must be refused with
        // the same error.
        row("10 MB") << int(st.store) << QString(10 << 20, u'w') << tooLong << QStringLiteral("at most");
        // The NUL sits inside the text, so the check must look at every character and not only at
        // the end.
        row("a NUL") << int(st.store) << QStringLiteral("Alp") + QChar(u'\0') + QStringLiteral("ha")
                     << int(kErrTextHasNul) << QStringLiteral("NUL");
    }
}

void TestCatalogueRecords::longOrNulTextsStoreNothing()
{
    QFETCH(int, store);
    QFETCH(QString, text);
    QFETCH(int, error);
    QFETCH(QString, says);
    const int catalog = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    const int category = test::addCategory(*m_db, catalog, QStringLiteral("K"));
    QVERIFY(catalog && category);
    // Five columns, at least one of which each store writes, compared as a whole before and after.
    const auto snapshot = [&] {
        return QVariantList{field("CatalogMaster", "catalogname", catalog), field("CatalogMaster", "compname", catalog),
                            field("CatalogMaster", "telephone", catalog), field("CategoryMaster", "CategoryName", category),
                            field("CategoryMaster", "HTMLPageTitle", category)};
    };
    const QVariantList before = snapshot();
    const Error refused = runStore(*m_db, Store(store), catalog, category, text);
    QCOMPARE(refused.number, error);
    QVERIFY2(refused.description.contains(says), qPrintable(refused.description));
    // A refusal changes none of the five columns; an accepted store changes at least one, since
    // the fixture names differ from the runs of 'w'.
    if (error != 0)
        QCOMPARE(snapshot(), before);
    else
        QVERIFY(snapshot() != before);
}

void TestCatalogueRecords::newRowsRefusedOverLongOrNulNames()
{
    const int catalogues = count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster"));
    NewCatalogue catalogue;
    // 41 characters are one over the name limit, and the creation is refused before anything is
    // written.
    catalogue.name = QString(41, u'c');
    QCOMPARE(CreateCatalogue(*m_db, catalogue).error().number, kErrTextTooLong);
    // A NUL at the very end is also refused.
    catalogue.name = QStringLiteral("Al") + QChar(u'\0');
    QCOMPARE(CreateCatalogue(*m_db, catalogue).error().number, kErrTextHasNul);
    // Neither refused creation added a catalogue.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CatalogMaster")), catalogues);
    // Exactly 40 characters are accepted, so the limit is inclusive.
    catalogue.name = QString(40, u'c');
    const auto made = CreateCatalogue(*m_db, catalogue);
    QVERIFY2(made, qPrintable(made.error().description));

    NewCategory category;
    category.catalogCode = made.value();
    category.name = QString(41, u'k');
    QCOMPARE(CreateCategory(*m_db, category).error().number, kErrTextTooLong);
    category.name = QStringLiteral("Shoes");
    category.isProtected = true;
    // Eleven characters are one over the password limit of 10, counted on the clear text before
    // hashing.
    category.password = QString(11, u'p');
    const auto longPassword = CreateCategory(*m_db, category);
    QCOMPARE(longPassword.error().number, kErrTextTooLong);
    QVERIFY2(longPassword.error().description.contains(QStringLiteral("password may hold at most 10")),
             qPrintable(longPassword.error().description));
    // Neither refused category was written.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 0);
    category.password = QString(10, u'p');
    QVERIFY(CreateCategory(*m_db, category));

    // A new password given in the editor is held to the same length.
    const int code = count(QStringLiteral("SELECT MAX(Code) FROM CategoryMaster"));
    const QVariant stored = field("CategoryMaster", "Password", code);
    // The editor keeps the protection and gives an 11-character new password, which is one too
    // many.
    CategoryEdit edit{QStringLiteral("Shoes"), {}, {}, {true, stored.toString(), QString(11, u'q')}};
    QCOMPARE(StoreCategoryDetails(*m_db, made.value(), code, edit).error().number, kErrTextTooLong);
    // The refused edit leaves the stored hash unchanged.
    QCOMPARE(field("CategoryMaster", "Password", code), stored);
}

void TestCatalogueRecords::categoryInACatalogueDeletedElsewhere()
{
    const int catalog = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    // A second connection to the same file stands for another program.
    auto second = test::openKeyed(m_dir->path() + QStringLiteral("/main.mdb"));
    QVERIFY(second);
    QVERIFY(second->execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {catalog}));
    NewCategory category;
    category.catalogCode = catalog;
    category.name = QStringLiteral("Shoes");
    // The catalogue the category belongs to is gone, so the insert meets the foreign key.
    const auto made = CreateCategory(*m_db, category);
    QVERIFY(!made);
    // In the program's words, not the engine's ("FOREIGN KEY constraint failed").
    QCOMPARE(made.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(made.error().description, QStringLiteral("Record is deleted."));
    // No category row was left behind.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 0);
}

void TestCatalogueRecords::listsAndDeletes()
{
    const int a = test::addCatalog(*m_db, QStringLiteral("Zeta"));
    // The catalogue names are in reverse order of their Codes, so the list's order shows what it
    // sorts by.
    const int b = test::addCatalog(*m_db, QStringLiteral("Alpha"));
    const int k1 = test::addCategory(*m_db, a, QStringLiteral("Zed"));
    const int k2 = test::addCategory(*m_db, a, QStringLiteral("Ant"));
    test::addCategory(*m_db, b, QStringLiteral("Other"));
    // An item under k1 shows that deleting a category removes its items.
    test::addItem(*m_db, k1, QStringLiteral("item"));
    const auto catalogues = CatalogueList(*m_db).value();
    QCOMPARE(catalogues.size(), 2);
    // Zeta comes first because the catalogue list follows Code, not name.
    QCOMPARE(catalogues[0].code, a);
    QCOMPARE(catalogues[1].text, QStringLiteral("Alpha"));
    const auto categories = CategoryList(*m_db, a).value();
    QCOMPARE(categories.size(), 2);
    QCOMPARE(categories[0].code, k1); // by Code: the newest is last
    QCOMPARE(categories[1].code, k2);

    QVERIFY(DeleteCategory(*m_db, k1).value());
    // A second delete of the same row gives false, not an error.
    QVERIFY(!DeleteCategory(*m_db, k1).value());
    // The item went with its category.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ItemMaster")), 0);
    QVERIFY(DeleteCatalogue(*m_db, a).value());
    QVERIFY(!DeleteCatalogue(*m_db, a).value());
    // Deleting the catalogue also removed its remaining category, k2, so only the other
    // catalogue's category is left.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CategoryMaster")), 1);
}

// Runs the slots with no GUI application object.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_cataloguerecords.moc"
