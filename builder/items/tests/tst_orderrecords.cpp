/*
 * Tests the item-record operations of the builder against a real database file: creating, renaming
 * and deleting discount schemes, option sets and set elements, storing and reading discount
 * ladders, storing order information (shipping cost and discount code) and linking items to option
 * sets. initTestCase builds a template file once. Before each test, init copies it into a fresh
 * temporary directory, opens the copy and adds two items in two catalogues and one option set
 * named "Size", so every test starts from the same rows. The helpers in the anonymous namespace
 * send one of three kinds of named row to the matching items:: call and read table contents back
 * with plain SQL, so data-driven tests run the same cases for every kind.
 */
#include "builder/items/DiscountSchemes.h"
#include "builder/items/ItemRecords.h"
#include "builder/items/OptionSets.h"
#include "builder/items/OrderInformation.h"
#include "catalogue-db/OrderData.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace kv;
using items::DeleteCheck;
using items::NameCheck;

namespace {

// The three kinds of named rows, tested from one table.
enum class Kind { Discount, Set, Element };

// Only Kind::Element uses setCode, as the set the new element joins; the other two kinds ignore it
// and get a fixed label. The return after the switch is reached only if kind holds a value that is
// none of the three enumerators.
Result<items::NameStore> create(Kind kind, db::Database &db, int setCode, const QString &name)
{
    switch (kind) {
    case Kind::Discount:
        return items::CreateDiscountScheme(db, name, QStringLiteral("label"));
    case Kind::Set:
        return items::CreateOptionSet(db, name, QStringLiteral("label"));
    case Kind::Element:
        return items::AddSetElement(db, setCode, name);
    }
    return Error{Error::kUnnumbered, QStringLiteral("unknown kind")};
}

// Renames the row with this code; for elements, the code is looked up within setCode. Returns the
// name check, or an error when the rename could not be carried out at all.
Result<NameCheck> rename(Kind kind, db::Database &db, int setCode, int code, const QString &name)
{
    switch (kind) {
    case Kind::Discount:
        return items::RenameDiscountScheme(db, code, name, QStringLiteral("label"));
    case Kind::Set:
        return items::ModifyOptionSet(db, code, name, QStringLiteral("label"));
    case Kind::Element:
        return items::ModifySetElement(db, setCode, code, name);
    }
    return Error{Error::kUnnumbered, QStringLiteral("unknown kind")};
}

// Creates or renames a row with this label (elements have none), giving the
// error number (0 when stored) and the refusal's text.
std::pair<int, QString> storeLabelled(Kind kind, db::Database &db, int setCode, int code, const QString &name,
                                      const QString &label)
{
    // A nonzero code selects a rename. Zero selects a create, whose Result<NameStore> each lambda
    // narrows to its check so both branches yield Result<NameCheck>.
    Result<NameCheck> result = NameCheck::Ok;
    switch (kind) {
    case Kind::Discount:
        result = code ? items::RenameDiscountScheme(db, code, name, label)
                      : [&]() -> Result<NameCheck> {
                            const auto made = items::CreateDiscountScheme(db, name, label);
                            return made ? Result<NameCheck>(made->check) : Result<NameCheck>(made.error());
                        }();
        break;
    case Kind::Set:
        result = code ? items::ModifyOptionSet(db, code, name, label)
                      : [&]() -> Result<NameCheck> {
                            const auto made = items::CreateOptionSet(db, name, label);
                            return made ? Result<NameCheck>(made->check) : Result<NameCheck>(made.error());
                        }();
        break;
    case Kind::Element:
        result = code ? items::ModifySetElement(db, setCode, code, name)
                      : [&]() -> Result<NameCheck> {
                            const auto made = items::AddSetElement(db, setCode, name);
                            return made ? Result<NameCheck>(made->check) : Result<NameCheck>(made.error());
                        }();
        break;
    }
    // A failed call reports its own error number and text, for example catalogue::kErrTextTooLong
    // with a message naming the 25-character limit.
    if (!result)
        return {result.error().number, result.error().description};
    // A name refusal such as Duplicate or Empty is not an error, so it maps to -1 with no text,
    // apart from 0 for a stored row.
    return {result.value() == NameCheck::Ok ? 0 : -1, QString()};
}

// The names as the table holds them, in order.
QStringList storedNames(Kind kind, db::Database &db, int setCode)
{
    // Discounts and sets are listed in code order. Elements have no code ordering here and are
    // listed by rowid, which follows insertion order within the set.
    QString sql;
    QVariantList params;
    switch (kind) {
    case Kind::Discount:
        sql = QStringLiteral("SELECT DiscountName FROM DiscountMaster ORDER BY DiscountCode");
        break;
    case Kind::Set:
        sql = QStringLiteral("SELECT SetName FROM SetMaster ORDER BY SetCode");
        break;
    case Kind::Element:
        sql = QStringLiteral("SELECT SetElement FROM SetDetail WHERE SetCode = ? ORDER BY rowid");
        params = {setCode};
        break;
    }
    QStringList names;
    // If the recordset cannot be opened, rs is false and the loop never runs, so the result is an
    // empty list rather than a failure.
    auto rs = db.openRecordset(sql, params, db::RecordsetType::Snapshot);
    for (; rs && !rs->eof(); rs->moveNext())
        names << rs->value(0).toString();
    return names;
}

QVariant field(db::Database &db, const QString &sql, const QVariantList &params)
{
    // A failed query yields a text that matches no expected value. Through count it becomes 0,
    // because that text does not parse as a number.
    const auto value = db.scalar(sql, params);
    return value ? *value : QVariant(QStringLiteral("<query failed>"));
}

int count(db::Database &db, const QString &sql, const QVariantList &params = {})
{
    return field(db, sql, params).toInt();
}

} // namespace

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(NameCheck)

class TestOrderRecords : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once for the whole run; init and cleanup wrap every test function and
    // every data row separately.
    void initTestCase();
    void init();
    void cleanup();

    void createRefusesBlankAndDuplicate_data();
    void createRefusesBlankAndDuplicate();
    void renameKeepsOwnName_data();
    void renameKeepsOwnName();
    void renameOfRowGone_data();
    void renameOfRowGone();
    void codesNeverReused();
    void longOrNulTextsRefused_data();
    void longOrNulTextsRefused();
    void sameElementInTwoSets();

    void discountInUseRefused();
    void setInUseRefused();
    void setDeletionTakesElementsAndLeftLinks();
    void setDeletionIsOneTransaction();
    void deleteElement();

    void ladderStoredAndRead();
    void emptyStepStoresNothing();
    void listSchemesInCodeOrder();

    void shipping_data();
    void shipping();
    void orderInformationOfItemGone();
    void discountChoices();
    void itemSetLinks();
    void linkToSetGoneRefused();
    void choicesDeletedByAnotherProgramRefused();
    void itemNamingAGoneSchemeKeepsIt();

private:
    // Lives as long as the test object, so the template file outlasts all tests that copy it.
    QTemporaryDir m_templateDir;
    QString m_template; // made once; each test works on a copy
    // Recreated by init for each test and destroyed by cleanup, which removes the copied file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset before m_dir in cleanup, so the file is closed before its directory is deleted.
    std::unique_ptr<db::Database> m_db;
    int m_item = 0;  // in the first catalogue
    int m_other = 0; // in another catalogue
    int m_set = 0;   // holds the elements of the Element rows
};

void TestOrderRecords::initTestCase()
{
    // Builds the template inside m_templateDir; the QVERIFY fails the whole run early if no file
    // was produced.
    m_template = test::makeTemplate(m_templateDir.path());
    QVERIFY(QFile::exists(m_template));
}

void TestOrderRecords::init()
{
    // A new temporary directory per test means no row written by one test is visible to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = QDir(m_dir->path()).filePath(QStringLiteral("main.mdb"));
    QVERIFY(QFile::copy(m_template, path));
    // openKeyed returns a null pointer on failure, which the next QVERIFY catches before any item
    // is added.
    m_db = test::openKeyed(path);
    QVERIFY(m_db);
    // Each item gets its own catalogue and category, so tests can show that an operation on m_item
    // leaves m_other, in another catalogue, alone.
    m_item = test::addItem(*m_db, test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("Home")),
                                                     QStringLiteral("Lights")),
                           QStringLiteral("Lamp"), 20);
    m_other = test::addItem(*m_db, test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("Garden")),
                                                      QStringLiteral("Tools")),
                            QStringLiteral("Spade"), 30);
    QVERIFY(m_item > 0 && m_other > 0);
    // "Size" is created before any test runs, so it holds the lowest set code and always comes
    // first in SetMaster listings; tests of the Set kind expect it there.
    const auto set = items::CreateOptionSet(*m_db, QStringLiteral("Size"), QStringLiteral("Size"));
    QVERIFY(set && set->stored());
    m_set = set->code;
}

void TestOrderRecords::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestOrderRecords::createRefusesBlankAndDuplicate_data()
{
    // Each row creates first, then tries to create second with the same kind, and states the check
    // expected for the second.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<NameCheck>("check");
    QTest::addColumn<QString>("stored"); // what the table holds for the second; empty when refused

    // A name with both quote kinds checks that quotes neither break the SQL nor are changed when
    // stored.
    const QString quoted = QStringLiteral("O'Brien \"Big\"");
    const struct {
        const char *name;
        Kind kind;
    } kinds[] = {{"discount", Kind::Discount}, {"set", Kind::Set}, {"element", Kind::Element}};
    for (const auto &k : kinds) {
        // Row names are prefixed with the kind, for example "set: blanks only", so one failing
        // kind can be told apart.
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", k.name, what); };
        row("same name") << k.kind << quoted << quoted << NameCheck::Duplicate << QString();
        row("other case") << k.kind << quoted << QStringLiteral("o'brien \"BIG\"") << NameCheck::Duplicate
                          << QString();
        // Leading and trailing blanks are trimmed before the duplicate check, so this name equals
        // first.
        row("blanks around") << k.kind << quoted << QStringLiteral("  O'Brien \"Big\" ") << NameCheck::Duplicate
                             << QString();
        // The engine's NOCASE alone folds only ASCII letters.
        row("other case beyond ASCII") << k.kind << QStringLiteral("\u00e4rmel") << QStringLiteral("\u00c4RMEL")
                                       << NameCheck::Duplicate << QString();
        // A name that is blank after trimming counts as empty, just like a null QString.
        row("blanks only") << k.kind << quoted << QStringLiteral("   ") << NameCheck::Empty << QString();
        row("empty") << k.kind << quoted << QString() << NameCheck::Empty << QString();
        // " O'Brien " trims to "O'Brien", which differs from first, so it is stored in trimmed
        // form with its quote intact.
        row("another name, trimmed, quote kept") << k.kind << quoted << QStringLiteral(" O'Brien ") << NameCheck::Ok
                                                 << QStringLiteral("O'Brien");
    }
}

void TestOrderRecords::createRefusesBlankAndDuplicate()
{
    QFETCH(Kind, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(NameCheck, check);
    QFETCH(QString, stored);

    // For the Element kind both names go into m_set; the other kinds ignore that argument.
    const auto made = create(kind, *m_db, m_set, first);
    QVERIFY2(made && made->stored(), qPrintable(made.error().description));
    QVERIFY(made->code > 0);
    QStringList before = storedNames(kind, *m_db, m_set);
    QVERIFY(before.contains(first)); // quotes stored as typed

    // A refused name still comes back as a successful Result; only the check inside it tells of
    // the refusal.
    const auto result = create(kind, *m_db, m_set, second);
    QVERIFY2(result, qPrintable(result.error().description));
    QCOMPARE(result->check, check);
    if (check == NameCheck::Ok) {
        // A stored row gets a higher code than the earlier one, and its trimmed text is appended
        // to the expected listing, since both listings follow code or insertion order.
        QVERIFY(result->code > made->code);
        before << stored;
    } else {
        // A refusal stores nothing, and its code is 0.
        QCOMPARE(result->code, 0);
    }
    // Comparing whole listings also proves that a refusal leaves the table as it was.
    QCOMPARE(storedNames(kind, *m_db, m_set), before);
}

void TestOrderRecords::renameKeepsOwnName_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<NameCheck>("check");
    QTest::addColumn<QString>("stored");

    const struct {
        const char *name;
        Kind kind;
    } kinds[] = {{"discount", Kind::Discount}, {"set", Kind::Set}, {"element", Kind::Element}};
    for (const auto &k : kinds) {
        const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", k.name, what); };
        // Each row renames "Red" while "Blue's" exists. Renaming a row to its own name, even in
        // another case or with blanks, is not a duplicate, and the new spelling is stored trimmed.
        row("own name") << k.kind << QStringLiteral("Red") << NameCheck::Ok << QStringLiteral("Red");
        row("own name in other case") << k.kind << QStringLiteral(" RED ") << NameCheck::Ok << QStringLiteral("RED");
        // "blue's" matches "Blue's" apart from case, so the rename is refused and "Red" keeps its
        // name.
        row("the other row's name") << k.kind << QStringLiteral("blue's") << NameCheck::Duplicate
                                    << QStringLiteral("Red");
        row("blanks only") << k.kind << QStringLiteral("  ") << NameCheck::Empty << QStringLiteral("Red");
        row("a new name with a quote") << k.kind << QStringLiteral("Rose \"red\"") << NameCheck::Ok
                                       << QStringLiteral("Rose \"red\"");
    }
}

void TestOrderRecords::renameKeepsOwnName()
{
    QFETCH(Kind, kind);
    QFETCH(QString, newName);
    QFETCH(NameCheck, check);
    QFETCH(QString, stored);

    // Red is made before Blue's, so it has the lower code or rowid and is listed first.
    const auto red = create(kind, *m_db, m_set, QStringLiteral("Red"));
    const auto blue = create(kind, *m_db, m_set, QStringLiteral("Blue's"));
    QVERIFY(red && red->stored() && blue && blue->stored());
    const auto result = rename(kind, *m_db, m_set, red->code, newName);
    QVERIFY2(result, qPrintable(result.error().description));
    QCOMPARE(result.value(), check);
    // Only the renamed row changes, and it keeps its place.
    QStringList expected{stored, QStringLiteral("Blue's")};
    // For sets, the table also holds "Size" from init, which has the lowest code.
    if (kind == Kind::Set)
        expected.prepend(QStringLiteral("Size"));
    QCOMPARE(storedNames(kind, *m_db, m_set), expected);
}

void TestOrderRecords::renameOfRowGone_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("discount") << Kind::Discount;
    QTest::newRow("set") << Kind::Set;
    QTest::newRow("element") << Kind::Element;
}

void TestOrderRecords::renameOfRowGone()
{
    QFETCH(Kind, kind);
    const auto made = create(kind, *m_db, m_set, QStringLiteral("Red"));
    QVERIFY(made && made->stored());
    const QStringList before = storedNames(kind, *m_db, m_set);
    // Adding 100 to the newest code gives a code that no row holds, since each test starts with
    // only a few rows.
    const auto result = rename(kind, *m_db, m_set, made->code + 100, QStringLiteral("Green"));
    // A rename of a missing row fails as an error with db::ErrRecordDeleted rather than returning
    // a NameCheck, and the table stays unchanged.
    QVERIFY(!result);
    QCOMPARE(result.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(storedNames(kind, *m_db, m_set), before);
}

void TestOrderRecords::longOrNulTextsRefused_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("isRename");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // The said column must occur in the error text; an empty value matches any text, including the
    // empty text of a stored row.
    QTest::addColumn<int>("error"); // 0: stored
    QTest::addColumn<QString>("says");

    const int tooLong = catalogue::kErrTextTooLong;
    const int nul = catalogue::kErrTextHasNul;
    const QString label = QStringLiteral("label");
    const struct {
        const char *name;
        Kind kind;
    } kinds[] = {{"discount", Kind::Discount}, {"set", Kind::Set}, {"element", Kind::Element}};
    for (const auto &k : kinds) {
        // Each case runs both as a create (code 0) and as a rename of "Red".
        for (const bool isRename : {false, true}) {
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s %s: %s", k.name, isRename ? "rename" : "create", what);
            };
            // Exactly 25 characters is the longest name accepted; 26 is refused.
            row("25 characters") << k.kind << isRename << QString(25, QLatin1Char('z')) << label << 0 << QString();
            row("26 characters") << k.kind << isRename << QString(26, QLatin1Char('z')) << label << tooLong
                                 << QStringLiteral("at most 25 characters");
            // 10 << 20 is 10,485,760 characters, a far larger length that must be refused with the
            // same error as 26.
            row("10 MB") << k.kind << isRename << QString(10 << 20, QLatin1Char('z')) << label << tooLong
                         << QStringLiteral("at most 25 characters");
            // 25 characters with two blanks on each side are accepted, because the limit is
            // checked after trimming.
            row("blanks around count not") << k.kind << isRename << QStringLiteral("  %1  ").arg(QString(25, u'z'))
                                           << label << 0 << QString();
            // An embedded NUL is refused with its own error number, even in a short name.
            row("a NUL") << k.kind << isRename << QStringLiteral("Green") + QChar(u'\0') + QStringLiteral("Blue")
                         << label << nul << QStringLiteral("NUL");
            // Only discounts and sets have a label, so the label limits apply to those two kinds
            // only.
            if (k.kind != Kind::Element) {
                row("label of 26") << k.kind << isRename << QStringLiteral("Green") << QString(26, QLatin1Char('y'))
                                   << tooLong << QStringLiteral("label may hold at most 25");
                row("label with a NUL") << k.kind << isRename << QStringLiteral("Green")
                                        << QStringLiteral("a") + QChar(u'\0') << nul << QStringLiteral("label");
            }
        }
    }
}

void TestOrderRecords::longOrNulTextsRefused()
{
    QFETCH(Kind, kind);
    QFETCH(bool, isRename);
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, error);
    QFETCH(QString, says);

    // Every row starts with "Red" stored; a rename case acts on this row.
    const auto red = create(kind, *m_db, m_set, QStringLiteral("Red"));
    QVERIFY(red && red->stored());
    QStringList expected = storedNames(kind, *m_db, m_set);
    const auto [number, description] = storeLabelled(kind, *m_db, m_set, isRename ? red->code : 0, name, label);
    QCOMPARE(number, error);
    QVERIFY2(description.contains(says), qPrintable(description));
    // A rename keeps the row's place but a create appends, so on success both lists are sorted
    // before comparing. For the Set kind, a renamed "Red" becomes [Size, zzz…], and "S" sorts
    // before "z".
    if (error == 0) {
        if (isRename)
            expected.removeAll(QStringLiteral("Red"));
        expected << name.trimmed();
        std::sort(expected.begin(), expected.end());
    }
    QStringList names = storedNames(kind, *m_db, m_set);
    // On refusal the lists are compared unsorted, so the table must be unchanged in content and
    // order.
    if (error == 0)
        std::sort(names.begin(), names.end());
    QCOMPARE(names, expected);
}

void TestOrderRecords::codesNeverReused()
{
    // Each new row holds the highest code so far, and so does each replacement below.
    const auto firstSet = items::CreateOptionSet(*m_db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    const auto firstScheme = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    QVERIFY(firstSet && firstScheme);
    QCOMPARE(items::DeleteOptionSet(*m_db, firstSet->code).value(), DeleteCheck::Deleted);
    QCOMPARE(items::DeleteDiscountScheme(*m_db, firstScheme->code).value(), DeleteCheck::Deleted);
    // With the old rows deleted, the same names are free again. The new codes must still be higher
    // than the deleted ones, so codes are not handed out again.
    const auto nextSet = items::CreateOptionSet(*m_db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    const auto nextScheme = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    QVERIFY(nextSet && nextSet->stored() && nextScheme && nextScheme->stored());
    QVERIFY(nextSet->code > firstSet->code);
    QVERIFY(nextScheme->code > firstScheme->code);
}

void TestOrderRecords::sameElementInTwoSets()
{
    const auto colour = items::CreateOptionSet(*m_db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    QVERIFY(colour && colour->stored());
    // The duplicate check on elements applies within one set. "large" may join Colour although
    // Size holds "Large", but "LARGE" is refused inside Colour.
    QVERIFY(items::AddSetElement(*m_db, m_set, QStringLiteral("Large"))->stored());
    QVERIFY(items::AddSetElement(*m_db, colour->code, QStringLiteral("large"))->stored());
    QCOMPARE(items::AddSetElement(*m_db, colour->code, QStringLiteral("LARGE"))->check, NameCheck::Duplicate);
    // Each set lists only its own elements, with the case each was stored in.
    const auto sizes = catalogue::ListSetElements(*m_db, m_set);
    const auto colours = catalogue::ListSetElements(*m_db, colour->code);
    QVERIFY(sizes && colours);
    QCOMPARE(sizes->size(), std::size_t(1));
    QCOMPARE(sizes->front().text, QStringLiteral("Large"));
    QCOMPARE(colours->size(), std::size_t(1));
    QCOMPARE(colours->front().text, QStringLiteral("large"));
    // An element of a set that is gone is not added.
    const auto orphan = items::AddSetElement(*m_db, colour->code + 100, QStringLiteral("Tiny"));
    QVERIFY(!orphan);
    QCOMPARE(orphan.error().number, int(db::ErrRecordDeleted));
}

void TestOrderRecords::discountInUseRefused()
{
    const auto scheme = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Buy more"));
    QVERIFY(scheme && scheme->stored());
    // Used by an item of another catalogue than the first.
    QVERIFY(items::StoreOrderInformation(*m_db, m_other, QStringLiteral("0"), scheme->code));
    // An in-use scheme is refused with DeleteCheck::InUse, a result rather than an error, and its
    // row stays.
    QCOMPARE(items::DeleteDiscountScheme(*m_db, scheme->code).value(), DeleteCheck::InUse);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM DiscountMaster WHERE DiscountCode = ?"),
                   {scheme->code}),
             1);

    // Setting the item's discount to 0 ("[None]") releases the scheme.
    QVERIFY(items::StoreOrderInformation(*m_db, m_other, QStringLiteral("0"), 0));
    QCOMPARE(items::DeleteDiscountScheme(*m_db, scheme->code).value(), DeleteCheck::Deleted);
    // This scheme was the only one, since init creates none.
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM DiscountMaster")), 0);
    // Deleting it a second time reports Missing, not an error.
    QCOMPARE(items::DeleteDiscountScheme(*m_db, scheme->code).value(), DeleteCheck::Missing);
}

void TestOrderRecords::setInUseRefused()
{
    QVERIFY(items::AddSetElement(*m_db, m_set, QStringLiteral("Large"))->stored());
    // Only an item link makes a set count as in use; its element alone does not.
    QVERIFY(items::AddItemSetLink(*m_db, m_other, m_set));
    QCOMPARE(items::DeleteOptionSet(*m_db, m_set).value(), DeleteCheck::InUse);
    // A refused deletion leaves the set row, its element and its link in place.
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {m_set}), 1);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetDetail WHERE SetCode = ?"), {m_set}), 1);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE SetCode = ?"), {m_set}), 1);
    // A code that no set holds gives Missing rather than an error.
    QCOMPARE(items::DeleteOptionSet(*m_db, m_set + 100).value(), DeleteCheck::Missing);
}

void TestOrderRecords::setDeletionTakesElementsAndLeftLinks()
{
    const auto colour = items::CreateOptionSet(*m_db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    QVERIFY(colour && colour->stored());
    for (const char *e : {"Small", "Large"})
        QVERIFY(items::AddSetElement(*m_db, m_set, QString::fromLatin1(e))->stored());
    QVERIFY(items::AddSetElement(*m_db, colour->code, QStringLiteral("Large"))->stored());
    // A link an older file left behind when its item was deleted: written
    // with the engine's own link check switched off.
    QVERIFY(items::AddItemSetLink(*m_db, m_other, m_set));
    QVERIFY(items::AddItemSetLink(*m_db, m_other, colour->code));
    QVERIFY(m_db->execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
    QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {m_other}));
    QVERIFY(m_db->execute(QStringLiteral("PRAGMA foreign_keys = ON")));
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 2);

    // A link whose item no longer exists does not count as use, so the deletion proceeds and
    // removes the set, its elements and its links.
    QCOMPARE(items::DeleteOptionSet(*m_db, m_set).value(), DeleteCheck::Deleted);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {m_set}), 0);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetDetail WHERE SetCode = ?"), {m_set}), 0);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE SetCode = ?"), {m_set}), 0);
    // The other set keeps its element and its link.
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetDetail WHERE SetCode = ?"), {colour->code}), 1);
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed WHERE SetCode = ?"), {colour->code}), 1);
}

void TestOrderRecords::setDeletionIsOneTransaction()
{
    QVERIFY(items::AddSetElement(*m_db, m_set, QStringLiteral("Large"))->stored());
    // The last of the three deletions fails: the elements must come back.
    QVERIFY(m_db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON SetMaster "
                                         "BEGIN SELECT RAISE(ABORT, 'refused here'); END")));
    const auto result = items::DeleteOptionSet(*m_db, m_set);
    QVERIFY(!result);
    // The text raised by the trigger reaches the caller's error description.
    QVERIFY2(result.error().description.contains(QStringLiteral("refused here")),
             qPrintable(result.error().description));
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetMaster WHERE SetCode = ?"), {m_set}), 1);
    // The element deleted earlier in the same operation is back, which shows that the deletions
    // were rolled back together.
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetDetail WHERE SetCode = ?"), {m_set}), 1);
    // The failed deletion must also leave no transaction open on the connection.
    QVERIFY(!m_db->inTransaction());
}

void TestOrderRecords::deleteElement()
{
    const auto small = items::AddSetElement(*m_db, m_set, QStringLiteral("Small"));
    const auto large = items::AddSetElement(*m_db, m_set, QStringLiteral("Large"));
    QVERIFY(small && large);
    // Another set's code does not reach the element.
    QCOMPARE(items::DeleteSetElement(*m_db, m_set + 100, small->code).value(), false);
    QCOMPARE(items::DeleteSetElement(*m_db, m_set, small->code).value(), true);
    // A second deletion of the same element also gives false.
    QCOMPARE(items::DeleteSetElement(*m_db, m_set, small->code).value(), false);
    QCOMPARE(storedNames(Kind::Element, *m_db, m_set), QStringList{QStringLiteral("Large")});
}

void TestOrderRecords::ladderStoredAndRead()
{
    // The blanks around both the name and the label are trimmed when stored, as the reads below
    // show.
    const auto made = items::CreateDiscountScheme(*m_db, QStringLiteral(" Bulk "), QStringLiteral(" Buy more "));
    QVERIFY(made && made->stored());
    auto scheme = catalogue::ReadDiscountScheme(*m_db, made->code);
    QVERIFY(scheme && scheme->has_value());
    QCOMPARE(scheme.value()->name, QStringLiteral("Bulk"));
    QCOMPARE(scheme.value()->label, QStringLiteral("Buy more"));
    QCOMPARE(scheme.value()->displayAsPrice, false);
    // A scheme whose ladder was never saved has no display flag set and a ladder of Null steps.
    QCOMPARE(scheme.value()->ladder, discount::StoredLadder{}); // never saved: all Null

    // Shown, 10 typed over the open top, values typed, saved as prices.
    discount::LadderBoxes boxes = discount::ShowStoredLadder(discount::InitialLadderBoxes(), scheme.value()->ladder);
    boxes[0].to = QStringLiteral("10");
    boxes[0].value = QStringLiteral("12.5");
    // After 10 is typed as the first step's upper end, the rule fills in the steps that follow.
    // The stored ladder below shows the second step's end as "+" and the rest as "0".
    boxes = discount::ApplyLadderRule(boxes);
    boxes[1].value = QStringLiteral("11");
    // The last argument, true, stores the values as prices, which the read below returns as
    // displayAsPrice.
    QVERIFY(items::StoreDiscountLadder(*m_db, made->code, boxes, true));

    scheme = catalogue::ReadDiscountScheme(*m_db, made->code);
    QVERIFY(scheme && scheme->has_value());
    QCOMPARE(scheme.value()->displayAsPrice, true);
    discount::StoredLadder expected;
    expected.to = {QStringLiteral("10"), QStringLiteral("+"), QStringLiteral("0"), QStringLiteral("0"),
                   QStringLiteral("0")};
    // Five steps are stored: up to 10 at 12.5, from there up with "+" at 11, and three unused
    // steps with 0.
    expected.value = {12.5, 11.0, 0.0, 0.0, 0.0};
    QCOMPARE(scheme.value()->ladder, expected);
    const auto steps = discount::DiscountSteps(scheme.value()->ladder);
    // A quantity of 11 is above the first step's end of 10, so it falls into the second step,
    // whose value is 11.
    const auto step = discount::StepForQuantity(steps, 11);
    QVERIFY(step);
    // With the price flag set, the unit price for a base of 20 equals the step's value of 11,
    // rather than being worked out from 20.
    QCOMPARE(discount::UnitPrice(20, discount::AppliedDiscount{steps[size_t(*step)].value, true}), 11.0);
    // In the stored row, true is held as -1.
    QCOMPARE(field(*m_db, QStringLiteral("SELECT DisplayAsPrice FROM DiscountMaster WHERE DiscountCode = ?"),
                   {made->code})
                 .toInt(),
             -1);

    // Storing a ladder for a missing scheme fails with db::ErrRecordDeleted. Reading it succeeds
    // but holds no scheme.
    const auto gone = items::StoreDiscountLadder(*m_db, made->code + 100, boxes, true);
    QVERIFY(!gone);
    QCOMPARE(gone.error().number, int(db::ErrRecordDeleted));
    QVERIFY(catalogue::ReadDiscountScheme(*m_db, made->code + 100)->has_value() == false);
}

void TestOrderRecords::emptyStepStoresNothing()
{
    const auto made = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    QVERIFY(made && made->stored());
    discount::LadderBoxes boxes = discount::InitialLadderBoxes();
    boxes[0].to = QStringLiteral("10");
    // Both steps end at 10, so the second step would have to cover quantities from 11 up to 10,
    // which is none.
    boxes[1].to = QStringLiteral("10");
    boxes = discount::ApplyLadderRule(boxes);
    const auto result = items::StoreDiscountLadder(*m_db, made->code, boxes, false);
    QVERIFY(!result);
    // The refusal carries its own error number and names the smallest end the step would need, 11.
    QCOMPARE(result.error().number, discount::kErrEmptyLadderStep);
    QVERIFY(result.error().description.contains(QStringLiteral("at least 11")));
    // Nothing of the ladder was written: it still reads as all Null.
    QCOMPARE(catalogue::ReadDiscountScheme(*m_db, made->code).value()->ladder, discount::StoredLadder{});
}

void TestOrderRecords::listSchemesInCodeOrder()
{
    const auto bulk = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    const auto trade = items::CreateDiscountScheme(*m_db, QStringLiteral("Trade's"), QStringLiteral("Trade"));
    QVERIFY(bulk && trade);
    // Schemes come back in code order, so the one created first is listed first, and a name with a
    // quote reads back as stored.
    const auto list = catalogue::ListDiscountSchemes(*m_db);
    QVERIFY(list);
    QCOMPARE(list->size(), std::size_t(2));
    QCOMPARE(list->at(0).code, bulk->code);
    QCOMPARE(list->at(1).code, trade->code);
    QCOMPARE(list->at(1).name, QStringLiteral("Trade's"));
}

void TestOrderRecords::shipping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    // shipping is the value the ItemMaster row holds afterwards; readBack is the text
    // ReadOrderInformation returns for it.
    QTest::addColumn<double>("shipping"); // in the row afterwards
    QTest::addColumn<QString>("readBack");

    // An empty or blank text stores 0, which then reads back as "0", not as an empty box.
    QTest::newRow("empty stores 0") << QString() << true << 0.0 << QStringLiteral("0");
    QTest::newRow("blanks store 0") << QStringLiteral("   ") << true << 0.0 << QStringLiteral("0");
    QTest::newRow("a decimal number") << QStringLiteral(" 2.5 ") << true << 2.5 << QStringLiteral("2.5");
    QTest::newRow("a whole number") << QStringLiteral("12") << true << 12.0 << QStringLiteral("12");
    // Text that is not a number is refused. The row keeps the 7 the test writes first, and "7"
    // reads back.
    QTest::newRow("two decimal points") << QStringLiteral("1.2.3") << false << 7.0 << QStringLiteral("7");
    QTest::newRow("a lone point") << QStringLiteral(".") << false << 7.0 << QStringLiteral("7");
}

void TestOrderRecords::shipping()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    QFETCH(double, shipping);
    QFETCH(QString, readBack);

    const auto scheme = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    QVERIFY(scheme && scheme->stored());
    // Known starting values make it visible whether a refused store changed either field.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = 7, Discount = 0 WHERE Code = ?"), {m_item}));

    const auto result = items::StoreOrderInformation(*m_db, m_item, text, scheme->code);
    QCOMPARE(result.ok(), stored);
    if (!stored) {
        QCOMPARE(result.error().number, items::kErrPriceNotNumber);
        // The message quotes the text in trimmed form inside its opening sentence; later text may
        // follow.
        QVERIFY2(result.error().description.startsWith(
                     QStringLiteral("The shipping base cost \"%1\" is not a number.").arg(text.trimmed())),
                 qPrintable(result.error().description));
    }
    // A refusal writes neither field.
    const auto info = catalogue::ReadOrderInformation(*m_db, m_item);
    QVERIFY(info && info->has_value());
    QCOMPARE(info.value()->shippingText, readBack);
    // On refusal the discount code also stays at its starting 0, so both fields are written
    // together or not at all.
    QCOMPARE(info.value()->discountCode, stored ? scheme->code : 0);
    QCOMPARE(field(*m_db, QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(),
             shipping);
    // The other item is untouched.
    QCOMPARE(catalogue::ReadOrderInformation(*m_db, m_other).value()->discountCode, 0);
}

void TestOrderRecords::orderInformationOfItemGone()
{
    // An item code that no row holds fails with db::ErrRecordDeleted. A read of it succeeds but
    // holds no value.
    const auto stored = items::StoreOrderInformation(*m_db, m_other + 100, QStringLiteral("5"), 0);
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, int(db::ErrRecordDeleted));
    QVERIFY(!catalogue::ReadOrderInformation(*m_db, m_other + 100)->has_value());
    // A Null shipping cost reads as an empty box.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = NULL WHERE Code = ?"), {m_item}));
    // A Null shipping cost reads as an empty text, unlike a stored 0, which reads as "0".
    QCOMPARE(catalogue::ReadOrderInformation(*m_db, m_item).value()->shippingText, QString());
}

void TestOrderRecords::discountChoices()
{
    const auto bulk = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    const auto trade = items::CreateDiscountScheme(*m_db, QStringLiteral("Trade"), QStringLiteral("Trade"));
    QVERIFY(bulk && trade);
    const auto choices = items::DiscountChoices(*m_db);
    QVERIFY(choices);
    // The choices hold "[None]" with code 0 first, then both schemes in code order, so Trade is at
    // index 2.
    QCOMPARE(choices->size(), std::size_t(3));
    QCOMPARE(choices->at(0).name, QStringLiteral("[None]"));
    QCOMPARE(choices->at(0).code, 0);
    QCOMPARE(choices->at(2).name, QStringLiteral("Trade"));
    QCOMPARE(items::DiscountChoiceIndex(choices.value(), trade->code), 2);
    QCOMPARE(items::DiscountChoiceIndex(choices.value(), 0), 0);
    // A scheme that no longer exists shows as "[None]".
    QCOMPARE(items::DiscountChoiceIndex(choices.value(), trade->code + 100), 0);
}

void TestOrderRecords::itemSetLinks()
{
    const auto colour = items::CreateOptionSet(*m_db, QStringLiteral("Colour"), QStringLiteral("Colour"));
    QVERIFY(colour && colour->stored());
    QVERIFY(items::AddItemSetLink(*m_db, m_item, m_set));
    QVERIFY(items::AddItemSetLink(*m_db, m_item, colour->code));
    // Linking the same set twice stores two links, and both are listed.
    QVERIFY(items::AddItemSetLink(*m_db, m_item, m_set)); // twice: listed twice
    QVERIFY(items::AddItemSetLink(*m_db, m_other, m_set));
    // A link naming a set that is not there is not listed.
    QVERIFY(m_db->execute(QStringLiteral("INSERT INTO SetUsed (ItemCode, SetCode) VALUES (?, ?)"),
                          {m_item, colour->code + 100}));

    const auto names = [&] {
        QStringList out;
        const auto links = catalogue::ItemSetLinks(*m_db, m_item);
        // Links come back in the order they were added, with each set's name; the dangling link is
        // left out.
        for (const auto &l : links.value())
            out << l.setName;
        return out;
    };
    QCOMPARE(names(), (QStringList{QStringLiteral("Size"), QStringLiteral("Colour"), QStringLiteral("Size")}));
    // Each call removes one link, the earliest of the matching ones. After it, Colour comes first
    // and one Size link remains.
    QCOMPARE(items::RemoveItemSetLink(*m_db, m_item, m_set).value(), true);
    QCOMPARE(names(), (QStringList{QStringLiteral("Colour"), QStringLiteral("Size")}));
    QCOMPARE(items::RemoveItemSetLink(*m_db, m_item, m_set).value(), true);
    // With no link to Size left, the call gives false, not an error.
    QCOMPARE(items::RemoveItemSetLink(*m_db, m_item, m_set).value(), false);
    QCOMPARE(names(), QStringList{QStringLiteral("Colour")});
    // The other item's link stays.
    QCOMPARE(catalogue::ItemSetLinks(*m_db, m_other)->size(), std::size_t(1));
}

void TestOrderRecords::linkToSetGoneRefused()
{
    // Neither a missing set nor a missing item can be linked. Both give db::ErrRecordDeleted, and
    // no link row is written.
    const auto result = items::AddItemSetLink(*m_db, m_item, m_set + 100);
    QVERIFY(!result);
    QCOMPARE(result.error().number, int(db::ErrRecordDeleted));
    const auto noItem = items::AddItemSetLink(*m_db, m_other + 100, m_set);
    QVERIFY(!noItem);
    QCOMPARE(noItem.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 0);
}

void TestOrderRecords::choicesDeletedByAnotherProgramRefused()
{
    // A second builder on the same file deletes what this one's lists still offer.
    const auto other = test::openKeyed(m_db->path());
    QVERIFY(other);
    const auto scheme = items::CreateDiscountScheme(*m_db, QStringLiteral("Bulk"), QStringLiteral("Bulk"));
    QVERIFY(scheme && scheme->stored());
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = 7, Discount = 0 WHERE Code = ?"), {m_item}));
    // The scheme is not in use yet, since m_item's discount was set to 0 above, so the other
    // connection can delete it.
    QCOMPARE(items::DeleteDiscountScheme(*other, scheme->code).value(), DeleteCheck::Deleted);
    QCOMPARE(items::DeleteOptionSet(*other, m_set).value(), DeleteCheck::Deleted);

    // The store checks the scheme at write time, so the code deleted through the other connection
    // is refused.
    const auto stored = items::StoreOrderInformation(*m_db, m_item, QStringLiteral("5"), scheme->code);
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(stored.error().description, QStringLiteral("Record is deleted."));
    // Neither field was written.
    QCOMPARE(catalogue::ReadOrderInformation(*m_db, m_item).value()->discountCode, 0);
    // Shipping stays at 7 rather than 5, so a refused discount also blocks the shipping text
    // passed with it.
    QCOMPARE(field(*m_db, QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 7.0);

    // The same check applies to links: the Size set was deleted through the other connection.
    const auto linked = items::AddItemSetLink(*m_db, m_item, m_set);
    QVERIFY(!linked);
    QCOMPARE(linked.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(linked.error().description, QStringLiteral("Record is deleted."));
    QCOMPARE(count(*m_db, QStringLiteral("SELECT COUNT(*) FROM SetUsed")), 0);

    // "[None]" is always there to choose.
    QVERIFY(items::StoreOrderInformation(*m_db, m_item, QStringLiteral("5"), 0));
    QCOMPARE(field(*m_db, QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 5.0);
}

void TestOrderRecords::itemNamingAGoneSchemeKeepsIt()
{
    // An older file's item may name a scheme that is gone; storing what was
    // read (the item wizard's Finish) keeps it, and changes the shipping.
    QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET Shipping = 7, Discount = 999 WHERE Code = ?"), {m_item}));
    // Storing the code the item already holds is accepted even though the scheme is missing, and
    // the new shipping of 3 is written.
    QVERIFY(items::StoreOrderInformation(*m_db, m_item, QStringLiteral("3"), 999));
    QCOMPARE(catalogue::ReadOrderInformation(*m_db, m_item).value()->discountCode, 999);
    QCOMPARE(field(*m_db, QStringLiteral("SELECT Shipping FROM ItemMaster WHERE Code = ?"), {m_item}).toDouble(), 3.0);
    // Another item may not be pointed at it.
    const auto other = items::StoreOrderInformation(*m_db, m_other, QStringLiteral("3"), 999);
    QVERIFY(!other);
    QCOMPARE(other.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(catalogue::ReadOrderInformation(*m_db, m_other).value()->discountCode, 0);
}

// Supplies a main that runs the test object without a GUI application; the .moc include that
// follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOrderRecords)
#include "tst_orderrecords.moc"
