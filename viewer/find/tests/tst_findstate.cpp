// The viewer's search of the open category: which items it finds and in what
// order, the hit shown first, the count past a 16-bit counter, the price
// read the same in a comma-decimal locale, and a refused text leaving no
// state of an earlier search behind.

#include "catalogue-db/testsupport/Fixtures.h"
#include "viewer/find/FindState.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kv;
using namespace kv::viewer;

namespace {

// Starts with every field off and turns on one field for each letter present in `boxes`.
catalogue::ItemSearchFields only(const QString &boxes)
{
    // N name, D details, T text, P item number, R price
    catalogue::ItemSearchFields f{false, false, false, false, false};
    f.name = boxes.contains(QLatin1Char('N'));
    f.details = boxes.contains(QLatin1Char('D'));
    f.text = boxes.contains(QLatin1Char('T'));
    f.partNo = boxes.contains(QLatin1Char('P'));
    f.price = boxes.contains(QLatin1Char('R'));
    return f;
}

} // namespace

// Drives SearchCategory directly with a FindState and no dialog. Each test gets a new temporary
// database from init.
class TestFindState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void finds_data();
    void finds();
    void priceInCommaLocale_data();
    void priceInCommaLocale();
    void nothingFound();
    void refusedTextClearsTheLastSearch();
    void countsPast32767();

private:
    // Maps hit codes to names in hit order. A code that init did not add gives an empty string.
    QStringList namesOf(const FindState &state) const
    {
        QStringList out;
        for (const qint64 code : state.hits)
            out << m_names.value(code);
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_db;
    QHash<qint64, QString> m_names;
    // m_open is the category searched. m_other is a category in another catalogue whose look-alike
    // items must never appear.
    int m_open = 0, m_other = 0;
};

void TestFindState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    const int catalogue = test::addCatalog(*m_db, QStringLiteral("Garden"));
    m_open = test::addCategory(*m_db, catalogue, QStringLiteral("Tools"));
    // Another catalogue's category with look-alike items, never found.
    m_other = test::addCategory(*m_db, test::addCatalog(*m_db, QStringLiteral("Kitchen")), QStringLiteral("Pans"));
    // `open` picks the category for each item. addItem takes only the category, name, price and
    // part number. The UPDATE below then sets details and text.
    const struct {
        bool open;
        const char *name;
        double price;
        const char *partNo;
        const char *details;
        const char *text;
    } items[] = {
        {true, "Spade", 12.5, "SP-1", "Steel blade", ""},
        {false, "Spade pan", 12.5, "SP-1", "", ""},
        {true, "O'Neill's rake", 30, "RK-2", "", ""},
        {true, "äpfelpflücker", 45, "AP-3", "", ""},
        {true, "50% off hoe", 8, "HO_4", "", ""},
        {true, "Hose 2000", 20, "HS-5", "", "Rubber, 20 m"},
        {true, "Shears", 15, "SH-6", "Sharp blade", "For hedges"},
        {false, "ÄPFEL bowl", 9, "BW-1", "", ""},
    };
    m_names.clear();
    for (const auto &item : items) {
        const int code = test::addItem(*m_db, item.open ? m_open : m_other, QString::fromUtf8(item.name), item.price,
                                       QString::fromUtf8(item.partNo));
        QVERIFY(code > 0);
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemDetails = ?, itemtext = ? WHERE Code = ?"),
                              {QString::fromUtf8(item.details), QString::fromUtf8(item.text), code}));
        m_names.insert(code, QString::fromUtf8(item.name));
    }
}

void TestFindState::finds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QStringList>("names");

    const QString all = QStringLiteral("NDTPR");
    QTest::newRow("name, any case") << "SPADE" << all << QStringList{QStringLiteral("Spade")};
    // "blade" appears only in the details of Spade and Shears, and they come back in code order.
    // The next row shows that without Details ticked neither is found.
    QTest::newRow("details and text, in code order")
        << "blade" << all << QStringList{QStringLiteral("Spade"), QStringLiteral("Shears")};
    QTest::newRow("details box not ticked") << "blade" << "NTPR" << QStringList();
    QTest::newRow("quote") << "o'neill's" << all << QStringList{QStringLiteral("O'Neill's rake")};
    // A lone quote is plain text and matches only the name that contains one.
    QTest::newRow("a lone quote") << "'" << "N" << QStringList{QStringLiteral("O'Neill's rake")};
    QTest::newRow("quote and SQL") << "' OR 1=1 --" << all << QStringList();
    QTest::newRow("percent as typed") << "50%" << "N" << QStringList{QStringLiteral("50% off hoe")};
    QTest::newRow("percent is no wildcard") << "%" << "P" << QStringList();
    QTest::newRow("underscore as typed") << "o_4" << "P" << QStringList{QStringLiteral("50% off hoe")};
    // "P_1" finds nothing, though SP-1 would match if the underscore were a wildcard.
    QTest::newRow("underscore is no wildcard") << "P_1" << "P" << QStringList();
    // "s*e" needs an s followed later by an e. Spade, O'Neill's rake, Hose 2000 and Shears have
    // one. Neither 50% off hoe nor äpfelpflücker contains an s.
    QTest::newRow("star is any run")
        << "s*e" << "N"
        << QStringList{QStringLiteral("Spade"), QStringLiteral("O'Neill's rake"), QStringLiteral("Hose 2000"),
                       QStringLiteral("Shears")};
    QTest::newRow("question mark is one character") << "h?se" << "N" << QStringList{QStringLiteral("Hose 2000")};
    QTest::newRow("capitals beyond ASCII") << "ÄPFEL" << "N" << QStringList{QStringLiteral("äpfelpflücker")};
    QTest::newRow("mixed case beyond ASCII") << "PflÜcker" << "N" << QStringList{QStringLiteral("äpfelpflücker")};
    QTest::newRow("item number") << "hs-" << "P" << QStringList{QStringLiteral("Hose 2000")};
    QTest::newRow("price 12.50") << "12.50" << "R" << QStringList{QStringLiteral("Spade")};
    // Hose 2000 matches "20" through both its price and its text but is listed once.
    QTest::newRow("price and text") << "20" << all << QStringList{QStringLiteral("Hose 2000")};
    // A single blank is searched as typed. It matches only the three names that contain a space.
    QTest::newRow("a blank") << " " << "N" << QStringList{QStringLiteral("O'Neill's rake"), QStringLiteral("50% off hoe"),
                                                            QStringLiteral("Hose 2000")};
}

// SearchCategory returns true exactly when there are hits. It then sets the index to 1 and the
// current code to the first hit. With no hits both are 0. It also keeps the query's display text.
void TestFindState::finds()
{
    QFETCH(QString, text);
    QFETCH(QString, boxes);
    QFETCH(QStringList, names);

    FindState state;
    const catalogue::ItemQuery criteria = catalogue::buildItemQuery(text, only(boxes));
    const auto found = SearchCategory(*m_db, m_open, criteria, state);
    QVERIFY2(found, qPrintable(found.error().description));
    QCOMPARE(found.value(), !names.isEmpty());
    QCOMPARE(namesOf(state), names);
    QCOMPARE(state.gFindHitCount(), qint64(names.size()));
    QCOMPARE(state.gFindHitIndex, qint64(names.isEmpty() ? 0 : 1));
    QCOMPARE(state.currentCode(), names.isEmpty() ? qint64(0) : state.hits.front());
    QCOMPARE(state.gFindCriteria.display, criteria.display);
}

// All rows search only the price field under the German default locale.
void TestFindState::priceInCommaLocale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("point") << "12.50" << QStringList{QStringLiteral("Spade")};
    QTest::newRow("whole number") << "15" << QStringList{QStringLiteral("Shears")};
    // The locale's own decimal comma is no number to the search.
    QTest::newRow("comma") << "12,50" << QStringList();
}

void TestFindState::priceInCommaLocale()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FindState state;
    const auto found = SearchCategory(*m_db, m_open, catalogue::buildItemQuery(text, only(QStringLiteral("R"))), state);
    QVERIFY2(found, qPrintable(found.error().description));
    QCOMPARE(namesOf(state), names);
}

// A second search on the same state replaces the earlier hits. With none found, the count, the
// index and the current code all drop to 0.
void TestFindState::nothingFound()
{
    FindState state;
    QVERIFY(SearchCategory(*m_db, m_open, catalogue::buildItemQuery(QStringLiteral("spade"), only(QStringLiteral("N"))),
                           state));
    QCOMPARE(state.gFindHitIndex, qint64(1));
    // The next search replaces the hits and the position.
    const auto found =
        SearchCategory(*m_db, m_open, catalogue::buildItemQuery(QStringLiteral("bowl"), only(QStringLiteral("N"))), state);
    QVERIFY(found);
    QVERIFY(!found.value());
    QCOMPARE(state.gFindHitCount(), qint64(0));
    QCOMPARE(state.gFindHitIndex, qint64(0));
    QCOMPARE(state.currentCode(), qint64(0));
}

// A text one character longer than kMaxSearchTextLength fails with kErrSearchTextTooLong. The
// failure still empties the hits left by the earlier search.
void TestFindState::refusedTextClearsTheLastSearch()
{
    FindState state;
    QVERIFY(SearchCategory(*m_db, m_open, catalogue::buildItemQuery(QStringLiteral("s"), only(QStringLiteral("N"))),
                           state));
    QVERIFY(state.gFindHitCount() > 0);
    const QString tooLong(catalogue::kMaxSearchTextLength + 1, QLatin1Char('s'));
    const auto found = SearchCategory(*m_db, m_open, catalogue::buildItemQuery(tooLong, only(QStringLiteral("N"))), state);
    QVERIFY(!found);
    QCOMPARE(found.error().number, catalogue::kErrSearchTextTooLong);
    QCOMPARE(state.gFindHitCount(), qint64(0));
    QCOMPARE(state.gFindHitIndex, qint64(0));
}

// Adds 33000 trowels to the open category, more than 32767, the largest signed 16-bit value. The
// count must reach 33000 and the hits must come in ascending order. The last hit must name the
// last trowel, Trowel 32999.
void TestFindState::countsPast32767()
{
    constexpr int kMany = 33000;
    {
        // Wraps all the inserts in one transaction that is committed once.
        db::Transaction tx(*m_db);
        for (int i = 0; i < kMany; ++i)
            QVERIFY(m_db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName) VALUES (?, ?)"),
                                  {m_open, QStringLiteral("Trowel %1").arg(i)}));
        QVERIFY(tx.commit());
    }
    FindState state;
    const auto found =
        SearchCategory(*m_db, m_open, catalogue::buildItemQuery(QStringLiteral("TROWEL"), only(QStringLiteral("N"))), state);
    QVERIFY2(found, qPrintable(found.error().description));
    QCOMPARE(state.gFindHitCount(), qint64(kMany));
    QVERIFY(std::is_sorted(state.hits.begin(), state.hits.end()));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT ItemName FROM ItemMaster WHERE Code = ?"), {state.hits.back()})
                 ->toString(),
             QStringLiteral("Trowel %1").arg(kMany - 1));
}

QTEST_GUILESS_MAIN(TestFindState)
#include "tst_findstate.moc"
