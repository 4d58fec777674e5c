/*
 * Checks the schema a new template database gets: which tables start with rows and which start
 * empty, the exact order, names and types of the ItemMaster columns, the values a row reads back
 * with when only a few columns were set, the deletes that cascade from a catalogue or a category
 * to the rows that hang on them, and that a deleted code is not handed out again. Qt Test runs
 * init before every slot, so each slot works on its own fresh keyed template and no rows carry
 * over from one slot to the next.
 */
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/Schema.h"

#include <QTest>

using namespace kv;

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void templateRows();
    void itemFieldsInFixedOrder();
    void partialRowsReadBackWithDefaults();
    void cascades();
    void codesNeverReused();

private:
    // Lives for the whole run; only the main.mdb file inside it is replaced before each slot.
    QTemporaryDir m_dir;
    // The keyed connection each slot works on, opened anew by init.
    std::unique_ptr<db::Database> m_db;
};

void TestSchema::init()
{
    // The old connection is closed before its file is removed, so makeTemplate writes a new
    // main.mdb rather than one still held open.
    m_db.reset();
    QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
    m_db = test::openKeyed(test::makeTemplate(m_dir.path()));
    QVERIFY(m_db);
}

void TestSchema::templateRows()
{
    QVERIFY(m_db->isKeyed());
    // A keyed file must not read as a plaintext database on disk.
    QVERIFY(!db::isPlaintextDatabaseFile(m_db->path()));

    auto labels = m_db->openRecordset(QStringLiteral("SELECT * FROM LabelMaster"));
    QStringList names;
    for (; !labels->eof(); labels->moveNext())
        names << labels->text(QStringLiteral("LabelName"));
    // The template holds 24 label rows, in exactly the order orderLabelNames gives.
    QCOMPARE(names.size(), 24);
    QCOMPARE(names, catalogue::orderLabelNames());
    QVERIFY(names.contains(QStringLiteral("Item No")) && names.contains(QStringLiteral("Other Discount")));

    // WebLabelMaster and Colors also start with rows; every table in the list below must start
    // empty.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM WebLabelMaster"))->toInt(), 27);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Colors"))->toInt(), 2);
    for (const char *table : {"CatalogMaster", "CategoryMaster", "ItemMaster", "CompanyDefault", "DiscountMaster",
                              "OrderLabel", "WebOrderLabel", "PaymentChoices", "ShipChoices", "SetMaster", "SetDetail",
                              "SetUsed"}) {
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM ") + QString::fromLatin1(table))->toInt(), 0);
    }
}

void TestSchema::itemFieldsInFixedOrder()
{
    auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"));
    QVERIFY(rs);
    // Names are compared position by position, so a column moved or renamed anywhere, even only in
    // letter case, fails here.
    QCOMPARE(rs->fieldCount(), catalogue::kItemFieldCount);
    for (int i = 0; i < rs->fieldCount(); ++i)
        QCOMPARE(rs->fieldName(i), catalogue::itemFieldNames().at(i)); // letter case included
    // Spot checks of the type at fixed column positions, starting with the AutoNumber code in
    // position 0.
    QCOMPARE(rs->fieldType(0), db::FieldType::AutoNumber);
    QCOMPARE(rs->fieldType(4), db::FieldType::Memo);
    QCOMPARE(rs->fieldType(6), db::FieldType::Text);
    QCOMPARE(rs->fieldType(7), db::FieldType::Double);
    QCOMPARE(rs->fieldType(8), db::FieldType::Integer);
    QCOMPARE(rs->fieldType(12), db::FieldType::Long);
    QCOMPARE(rs->fieldType(16), db::FieldType::Binary);
    QCOMPARE(rs->fieldType(17), db::FieldType::Binary);
    QCOMPARE(rs->fieldType(22), db::FieldType::Boolean);
    QCOMPARE(rs->fieldType(30), db::FieldType::Boolean);

    auto cat = m_db->openRecordset(QStringLiteral("SELECT * FROM CategoryMaster ORDER BY Code"));
    QCOMPARE(cat->fieldName(0), QStringLiteral("Code"));
    QCOMPARE(cat->fieldName(1), QStringLiteral("CatalogCode"));
}

void TestSchema::partialRowsReadBackWithDefaults()
{
    const int catalog = test::addCatalog(*m_db, QStringLiteral("Spring"));
    const int category = test::addCategory(*m_db, catalog, QStringLiteral("Shoes"));
    auto items = m_db->openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"));
    // Only CategoryCode and ItemName are set, so every other column must come back with its
    // default.
    QVERIFY(items->addNew());
    QVERIFY(items->setValue(QStringLiteral("CategoryCode"), category));
    QVERIFY(items->setValue(QStringLiteral("ItemName"), QStringLiteral("Boot")));
    QVERIFY(items->update());
    // lastModified is the row update just wrote; standing on it makes the checks below read that
    // row.
    QVERIFY(items->setBookmark(items->lastModified()));
    // Numeric columns left unset read as 0 rather than null.
    for (const char *zero : {"imgoption", "Discount", "Shipping", "Price", "DisplayOption", "catalogcode"})
        QCOMPARE(items->value(QString::fromLatin1(zero)).toDouble(), 0.0);
    // Boolean columns left unset read as false rather than null.
    for (const char *flag : {"mmaudioshowplayer", "mmvideoshowplayer", "mmvideofullscreen", "mminccdrom", "mminchtml"})
        QCOMPARE(items->value(QString::fromLatin1(flag)), QVariant(false));
    // The Thumb column, unlike the others, stays null.
    QVERIFY(items->isNull(QStringLiteral("Thumb")));

    // The catalogue from addCatalog is the only row here, so the recordset already stands on it.
    auto catalogs = m_db->openRecordset(QStringLiteral("SELECT * FROM CatalogMaster ORDER BY Code"));
    for (const char *zero : {"OFotherrate", "OFTaxesRate", "OFShippingBaseAmt"})
        QCOMPARE(catalogs->value(QString::fromLatin1(zero)).toDouble(), 0.0);
    QCOMPARE(catalogs->value(QStringLiteral("allowcopy")), QVariant(false));
    // An unset text column reads as an empty string.
    QCOMPARE(catalogs->text(QStringLiteral("Terms")), QString());
}

void TestSchema::cascades()
{
    // Two catalogues, each with a category, items, order labels, payment and ship choices and set
    // usage, so deleting one shows both what goes with it and what the other keeps.
    const int keep = test::addCatalog(*m_db, QStringLiteral("Keep"));
    const int gone = test::addCatalog(*m_db, QStringLiteral("Gone"));
    const int keepCategory = test::addCategory(*m_db, keep, QStringLiteral("A"));
    const int goneCategory = test::addCategory(*m_db, gone, QStringLiteral("B"));
    const int keepItem = test::addItem(*m_db, keepCategory, QStringLiteral("a1"));
    const int goneItem = test::addItem(*m_db, goneCategory, QStringLiteral("b1"));
    test::addItem(*m_db, goneCategory, QStringLiteral("b2"));
    QVERIFY(test::addOrderLabels(*m_db, keep) && test::addOrderLabels(*m_db, gone));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO PaymentChoices (CatalogCode, Name) VALUES (?, 'Cash'), (?, 'Card')"), {keep, gone}));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO ShipChoices (CatalogCode, Name) VALUES (?, 'Post'), (?, 'Air')"), {keep, gone}));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetMaster (SetName) VALUES ('Size')")));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetDetail (SetCode, SetElement) VALUES (1, 'L')")));
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, 1), (?, 1)"), {keepItem, goneItem}));

    // The catalogue's category, both its items, its labels and choices and its item's SetUsed row
    // all go; SetDetail hangs on SetMaster, not on a catalogue, so its row stays.
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {gone}));
    const auto count = [this](const char *sql) { return m_db->scalar(QString::fromLatin1(sql))->toInt(); };
    QCOMPARE(count("SELECT count(*) FROM CategoryMaster"), 1);
    QCOMPARE(count("SELECT count(*) FROM ItemMaster"), 1);
    // What remains is one catalogue's labels, the same counts as the LabelMaster and
    // WebLabelMaster rows in templateRows.
    QCOMPARE(count("SELECT count(*) FROM OrderLabel"), 24);
    QCOMPARE(count("SELECT count(*) FROM WebOrderLabel"), 27);
    QCOMPARE(count("SELECT count(*) FROM PaymentChoices"), 1);
    QCOMPARE(count("SELECT count(*) FROM ShipChoices"), 1);
    QCOMPARE(count("SELECT count(*) FROM SetUsed"), 1);
    QCOMPARE(count("SELECT count(*) FROM SetDetail"), 1);

    // Deleting a category takes its item and that item's SetUsed row but leaves the catalogue
    // above it.
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {keepCategory}));
    QCOMPARE(count("SELECT count(*) FROM ItemMaster"), 0);
    QCOMPARE(count("SELECT count(*) FROM SetUsed"), 0);
    QCOMPARE(count("SELECT count(*) FROM CatalogMaster"), 1);
    QCOMPARE(count("SELECT count(*) FROM OrderLabel"), 24); // the catalogue's own labels stay

    // A category must belong to an existing catalogue.
    QVERIFY(!m_db->execute(QStringLiteral("INSERT INTO CategoryMaster (CatalogCode, CategoryName) VALUES (999, 'x')")));
}

void TestSchema::codesNeverReused()
{
    // The first two catalogues get codes 1 and 2; after 2, the highest, is deleted, the next
    // catalogue gets 3, so a code once given is never given again.
    const int first = test::addCatalog(*m_db, QStringLiteral("One"));
    const int second = test::addCatalog(*m_db, QStringLiteral("Two"));
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {second}));
    const int third = test::addCatalog(*m_db, QStringLiteral("Three"));
    QCOMPARE(first, 1);
    QCOMPARE(third, 3);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
