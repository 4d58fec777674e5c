/*
 * Tests the item search over ITEMMASTER. A search text and a set of ticked fields go through
 * buildItemQuery into an ItemQuery. The tests check that query's display text, bound values and
 * condition, then use it in three ways: stepping through a recordset with startItemSearch,
 * nextItemMatch and previousItemMatch, counting with countItemMatches, and listing one category's
 * codes with categoryItemMatches. Before each test, init builds a fresh keyed database with two
 * catalogues of one category each. It adds fourteen items that test letter case, quotes, wildcard
 * characters and non-ASCII letters, and fills m_names so results can be compared as names. cleanup
 * restores the C locale, so the German locale set by displayAndValues does not carry into later
 * tests.
 */
#include "catalogue-db/ItemSearch.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QLocale>
#include <algorithm>
#include <optional>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::catalogue;

namespace {

// Each letter found anywhere in the string ticks one box; order, repeats and other characters make
// no difference. For example, "NP" ticks name and item number, and an empty string ticks nothing.
ItemSearchFields only(const QString &boxes)
{
    // N name, D details, T text, P item number, R price
    ItemSearchFields f{false, false, false, false, false};
    f.name = boxes.contains(QLatin1Char('N'));
    f.details = boxes.contains(QLatin1Char('D'));
    f.text = boxes.contains(QLatin1Char('T'));
    f.partNo = boxes.contains(QLatin1Char('P'));
    f.price = boxes.contains(QLatin1Char('R'));
    return f;
}

// Ticks every box, so a row using it searches every field.
const QString kAll = QStringLiteral("NDTPR");

// Reads each literal as UTF-8 so that expected names such as "Äpfelkorb" compare equal to the
// stored ones.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

// Builds the expected bound values: one pattern string for each text clause, then the price as a
// double, added last and only when one is given.
QVariantList texts(std::initializer_list<const char *> list, std::optional<double> price = std::nullopt)
{
    QVariantList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    if (price)
        out << *price;
    return out;
}

} // namespace

class TestItemSearch : public QObject
{
    Q_OBJECT

private:
    // Declared before m_db, so on destruction the database goes first and the directory holding
    // its file is removed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<kv::db::Database> m_db;
    QHash<int, QString> m_names; // code -> name
    int m_home = 0, m_shop = 0;  // the two categories

    // The names of the items matching, in the order of their codes, as the
    // item recordset's finds step through them; checked against the count.
    QStringList stepThrough(const ItemQuery &query)
    {
        // The CODE order is what lets every expected list in the data functions be compared as an
        // ordered list.
        auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
        if (!rs)
            return {QStringLiteral("<no recordset>")};
        ItemSearchState state;
        const auto started = startItemSearch(*m_db, *rs, query, state);
        // A failure becomes a one-string list that carries its description, so the QCOMPARE in the
        // caller prints the reason.
        if (!started)
            return {QStringLiteral("<error> ") + started.error().description};
        QStringList names;
        // True when the recordset has been placed on the first match; false leaves the loop empty.
        bool more = started.value();
        while (more) {
            names << rs->text(QStringLiteral("ItemName"));
            // hitIndex counts from 1: after the first name is taken it must be 1, after the third
            // 3.
            if (state.hitIndex != names.size())
                return {QStringLiteral("<position %1 at match %2>").arg(state.hitIndex).arg(names.size())};
            const auto next = nextItemMatch(*rs, state);
            if (!next)
                return {QStringLiteral("<error> ") + next.error().description};
            more = next.value();
        }
        // The total set by startItemSearch must equal the number of matches actually stepped
        // through.
        if (state.hitCount != names.size())
            return {QStringLiteral("<count %1 for %2 stepped>").arg(state.hitCount).arg(names.size())};
        return names;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Each test gets its own file, so rows inserted by one test (such as the bulk chairs)
        // never reach another.
        m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir->path()));
        QVERIFY(m_db);
        // Two catalogues: the search spans them all.
        const int home = kv::test::addCategory(*m_db, kv::test::addCatalog(*m_db, QStringLiteral("Home")),
                                               QStringLiteral("Rooms"));
        const int shop = kv::test::addCategory(*m_db, kv::test::addCatalog(*m_db, QStringLiteral("Shop")),
                                               QStringLiteral("Stock"));
        m_home = home;
        m_shop = shop;
        // Details and text are empty except for "Table", which finds "chair" only through its
        // details, and "Night light", which is found only through its text.
        const struct {
            int category;
            const char *name;
            double price;
            const char *partNo;
            const char *details;
            const char *text;
        } items[] = {
            {home, "Armchair", 12.5, "A-1", "", ""},
            {shop, "CHAIR", 30, "C-7", "", ""},
            {home, "Table", 99, "T-1", "Goes with a chair.", ""},
            {shop, "O'Brien's stool", 15, "S-2", "", ""},
            {home, "100% wool rug", 45, "R-9", "", ""},
            {shop, "snake_case lamp", 8, "L-5", "", ""},
            {home, "C:\\lamps\\desk", 11, "L-6", "", ""},
            {shop, "Äpfelkorb", 6, "K-1", "", ""},
            {home, "ÖLLAMPE", 25, "O-1", "", ""},
            {shop, "СТУЛ дубовый", 40, "U-1", "", ""},
            {home, "ΚΟΣΜΟΣ vase", 17, "V-1", "", ""},
            {shop, "[draft] shelf", 5, "F-1", "", ""},
            {home, "Lamp 2000", 20, "L-2000", "", ""},
            {shop, "Night light", 9, "N#1", "", "Soft glow for a child's room."},
        };
        m_names.clear();
        for (const auto &item : items) {
            // addItem takes the name, price and item number; the details and text are filled in by
            // the UPDATE that follows.
            const int code = kv::test::addItem(*m_db, item.category, QString::fromUtf8(item.name), item.price,
                                               QString::fromUtf8(item.partNo));
            // A QVERIFY in init fails the test that is about to run.
            QVERIFY(code > 0);
            QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET ItemDetails = ?, itemtext = ? WHERE Code = ?"),
                                  {QString::fromUtf8(item.details), QString::fromUtf8(item.text), code}));
            m_names.insert(code, QString::fromUtf8(item.name));
        }
    }

    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
    }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QStringList>("names");

        // "Table" is left out because its "chair" sits in the details, and only the name box is
        // ticked.
        QTest::newRow("name in any case, any catalogue") << "chair" << "N" << names({"Armchair", "CHAIR"});
        QTest::newRow("details too") << "chair" << kAll << names({"Armchair", "CHAIR", "Table"});
        QTest::newRow("text only") << "GLOW" << "T" << names({"Night light"});
        // "glow" exists only in the item text, so without T nothing matches.
        QTest::newRow("text box not ticked") << "glow" << "NDPR" << QStringList();
        QTest::newRow("quote") << "o'b" << kAll << names({"O'Brien's stool"});
        QTest::newRow("quote in text") << "child's" << kAll << names({"Night light"});
        // If "%" were passed on as a LIKE wildcard, every item would match instead of one.
        QTest::newRow("percent is a letter") << "%" << kAll << names({"100% wool rug"});
        QTest::newRow("percent after digits") << "100%" << "N" << names({"100% wool rug"});
        // Likewise, "_" would otherwise match any single character in every name.
        QTest::newRow("underscore is a letter") << "_" << kAll << names({"snake_case lamp"});
        QTest::newRow("backslash is a letter") << "\\" << kAll << names({"C:\\lamps\\desk"});
        QTest::newRow("backslash before a letter") << "\\d" << "N" << names({"C:\\lamps\\desk"});
        QTest::newRow("bracket is a letter") << "[d" << kAll << names({"[draft] shelf"});
        QTest::newRow("hash is a letter") << "#1" << kAll << names({"Night light"});
        // "l*p" matches an "l", any run, then a "p", regardless of case; "Armchair" and "Night
        // light" have no such pair.
        QTest::newRow("star is any run")
            << "l*p" << "N" << names({"snake_case lamp", "C:\\lamps\\desk", "ÖLLAMPE", "Lamp 2000"});
        QTest::newRow("question mark is one letter") << "c?air" << "N" << names({"Armchair", "CHAIR"});
        // "stool" needs two letters between "st" and "l", so a single "?" finds nothing.
        QTest::newRow("question mark, one letter only") << "st?l" << "N" << QStringList();
        // The "?" has to match "Ä" as one character, not as the bytes of its encoding.
        QTest::newRow("question marks beyond ASCII") << "?pfel" << "N" << names({"Äpfelkorb"});
        QTest::newRow("German, capitals found by small") << "äpfel" << "N" << names({"Äpfelkorb"});
        QTest::newRow("German, small found by capitals") << "ÄPFELKORB" << "N" << names({"Äpfelkorb"});
        QTest::newRow("German O umlaut") << "öl" << "N" << names({"ÖLLAMPE"});
        QTest::newRow("Cyrillic") << "стул" << "N" << names({"СТУЛ дубовый"});
        // The text ends in a final sigma while the name has capital sigmas, so matching needs case
        // folding that treats both small forms as one letter.
        QTest::newRow("Greek with final sigma") << "κοσμος" << "N" << names({"ΚΟΣΜΟΣ vase"});
        QTest::newRow("item number") << "l-2" << "P" << names({"Lamp 2000"});
        // "12.50" is read as the number 12.5, which equals the armchair's price.
        QTest::newRow("price from 12.50") << "12.50" << "R" << names({"Armchair"});
        // "Lamp 2000" matches through its name, its item number "L-2000" and its price 20, yet
        // appears only once.
        QTest::newRow("price and name and item number") << "20" << kAll << names({"Lamp 2000"});
        // For the price the blanks are trimmed before the text is read as a number; text fields
        // keep them (see "text untrimmed").
        QTest::newRow("price with blanks around") << " 9 " << "R" << names({"Night light"});
        QTest::newRow("nothing matches") << "zzz" << kAll << QStringList();
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, boxes);
        QFETCH(QStringList, names);

        const ItemQuery query = buildItemQuery(text, only(boxes));
        // Every row here yields at least one clause; the empty cases are tested by noClause.
        QVERIFY(!query.isEmpty());
        QCOMPARE(stepThrough(query), names);
        // The separate count must agree with the number of names stepped through.
        const auto count = countItemMatches(*m_db, query);
        QVERIFY2(count, qPrintable(count.error().description));
        QCOMPARE(count.value(), qint64(names.size()));
    }

    // A search of one category: its own matches only, in code order, the
    // same rules for the text as the search over every catalogue.
    void categoryMatches_data()
    {
        QTest::addColumn<bool>("home");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QStringList>("names");

        // "Armchair" matches by name and "Table" by its details; "CHAIR" belongs to the shop.
        QTest::newRow("home's chairs only") << true << "chair" << kAll << names({"Armchair", "Table"});
        QTest::newRow("shop's chair only") << false << "chair" << kAll << names({"CHAIR"});
        QTest::newRow("quote, other category") << true << "o'b" << kAll << QStringList();
        QTest::newRow("quote, own category") << false << "O'B" << "N" << names({"O'Brien's stool"});
        QTest::newRow("percent is a letter") << true << "0%" << "N" << names({"100% wool rug"});
        QTest::newRow("underscore is a letter") << false << "e_c" << "N" << names({"snake_case lamp"});
        QTest::newRow("star is any run") << true << "l*p" << "N" << names({"C:\\lamps\\desk", "ÖLLAMPE", "Lamp 2000"});
        QTest::newRow("question mark is one letter") << false << "?hair" << "N" << names({"CHAIR"});
        QTest::newRow("capitals beyond ASCII") << false << "ÄPFEL" << "N" << names({"Äpfelkorb"});
        QTest::newRow("small letters beyond ASCII") << true << "öllampe" << "N" << names({"ÖLLAMPE"});
        QTest::newRow("price") << true << "12.50" << "R" << names({"Armchair"});
        // The only 12.5 price is the armchair's, which is in the home category.
        QTest::newRow("price of the other category") << false << "12.5" << "R" << QStringList();
    }

    void categoryMatches()
    {
        QFETCH(bool, home);
        QFETCH(QString, text);
        QFETCH(QString, boxes);
        QFETCH(QStringList, names);

        const auto codes = categoryItemMatches(*m_db, home ? m_home : m_shop, buildItemQuery(text, only(boxes)));
        QVERIFY2(codes, qPrintable(codes.error().description));
        // Sortedness is checked apart from the names, so a list that only happened to map to the
        // right names in the wrong order still fails.
        QVERIFY(std::is_sorted(codes.value().begin(), codes.value().end()));
        QStringList found;
        for (const qint64 code : codes.value())
            found << m_names.value(int(code));
        QCOMPARE(found, names);
    }

    void categoryMatchesOfAnEmptyQuery()
    {
        // With no box ticked the query has no clause; the call still succeeds, and returns no
        // codes rather than the whole category.
        const auto codes = categoryItemMatches(*m_db, m_home, buildItemQuery(QStringLiteral("chair"), only(QString())));
        QVERIFY(codes);
        QVERIFY(codes.value().empty());
    }

    void noClause_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boxes");
        QTest::newRow("no box ticked") << "chair" << "";
        // With only the price box ticked, text that does not read as a number leaves no clause at
        // all.
        QTest::newRow("only price, letters") << "chair" << "R";
        // Exponent form, thousands grouping, a second point and a lone point are all refused as
        // prices.
        QTest::newRow("only price, exponent") << "1e3" << "R";
        QTest::newRow("only price, grouping") << "1,000" << "R";
        QTest::newRow("only price, two points") << "1.2.3" << "R";
        QTest::newRow("only price, lone point") << "." << "R";
    }

    void noClause()
    {
        QFETCH(QString, text);
        QFETCH(QString, boxes);
        const ItemQuery query = buildItemQuery(text, only(boxes));
        // An empty query also has empty display text and no bound values.
        QVERIFY(query.isEmpty());
        QVERIFY(query.display.isEmpty());
        QVERIFY(query.params.isEmpty());
    }

    // The filter text as the user knows it, kept for display; the user's text
    // only ever reaches the engine as a bound value.
    void displayAndValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QVariantList>("params");

        // The display shows the raw text in "*" wildcards and the price as "=12.5", while the
        // bound values use "%" wildcards and the price as a double.
        QTest::newRow("every box, a price")
            << "12.50" << kAll
            << "ITEMNAME LIKE '*12.50*' OR ITEMDETAILS LIKE '*12.50*' OR ITEMTEXT LIKE '*12.50*' OR "
               "PARTNO LIKE '*12.50*' OR PRICE =12.5"
            << texts({"%12.50%", "%12.50%", "%12.50%", "%12.50%"}, 12.5);
        // Traced: "*" becomes "%", "?" becomes "_", a literal "%" becomes "\%", "_" becomes "\_",
        // "\" becomes "\\", and the quote stays as it is, giving "%a%b_c\%d\_e\\f'g%". The display
        // keeps the user's text unchanged.
        QTest::newRow("wildcards and escapes")
            << "a*b?c%d_e\\f'g" << "NP"
            << "ITEMNAME LIKE '*a*b?c%d_e\\f'g*' OR PARTNO LIKE '*a*b?c%d_e\\f'g*'"
            << texts({"%a%b_c\\%d\\_e\\\\f'g%", "%a%b_c\\%d\\_e\\\\f'g%"});
        // Text clauses keep the blanks around the text, unlike the price.
        QTest::newRow("text untrimmed") << " x " << "D" << "ITEMDETAILS LIKE '* x *'" << texts({"% x %"});
        // Sixteen digits must appear as digits in the display, not in exponent form.
        QTest::newRow("large price in plain notation")
            << "1234567890123456" << "R" << "PRICE =1234567890123456" << texts({}, 1234567890123456.0);
        QTest::newRow("negative price") << "-3" << "R" << "PRICE =-3" << texts({}, -3.0);
    }

    void displayAndValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, boxes);
        QFETCH(QString, display);
        QFETCH(QVariantList, params);

        // The price is written and read the same under a comma locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const ItemQuery query = buildItemQuery(text, only(boxes));
        QCOMPARE(query.display, display);
        QCOMPARE(query.params, params);
        // Because the condition holds none of the user's text, any "?" in it is a placeholder,
        // which makes the count on the next line exact.
        QVERIFY(!query.condition.contains(text.trimmed()));
        QCOMPARE(query.condition.count(QLatin1Char('?')), params.size());
    }

    void stepsBothWays()
    {
        auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
        QVERIFY(rs);
        ItemSearchState state;
        const auto started = startItemSearch(*m_db, *rs, buildItemQuery(QStringLiteral("lamp"), only(QStringLiteral("N"))),
                                             state);
        QVERIFY(started && started.value());
        // Name-only "lamp" matches these four items in code order; "ÖLLAMPE" matches through case
        // folding.
        const QStringList lamps = names({"snake_case lamp", "C:\\lamps\\desk", "ÖLLAMPE", "Lamp 2000"});
        QCOMPARE(state.hitCount, qint64(lamps.size()));

        // Each step: direction, whether it moves, the position and the item after it.
        const struct {
            int direction;
            bool moves;
            int index;
        } steps[] = {{-1, false, 1}, {1, true, 2}, {1, true, 3}, {-1, true, 2}, {1, true, 3},
                     {1, true, 4}, {1, false, 4}, {-1, true, 3}};
        QCOMPARE(rs->text(QStringLiteral("ItemName")), lamps.at(0));
        for (const auto &s : steps) {
            const auto moved = s.direction > 0 ? nextItemMatch(*rs, state) : previousItemMatch(*rs, state);
            QVERIFY2(moved, qPrintable(moved.error().description));
            QCOMPARE(moved.value(), s.moves);
            // noMatch is set exactly when a step fails to move.
            QCOMPARE(rs->noMatch(), !s.moves);
            QCOMPARE(state.hitIndex, qint64(s.index));
            // After a failed step the recordset still sits on the current match, not past either
            // end.
            QCOMPARE(rs->text(QStringLiteral("ItemName")), lamps.at(s.index - 1));
        }
    }

    void noMatchLeavesNoPosition()
    {
        auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
        QVERIFY(rs);
        // The state starts filled with a stale query and nonzero counters, so the test shows that
        // a new start clears them.
        ItemSearchState state{buildItemQuery(QStringLiteral("old"), ItemSearchFields{}), 5, 3};
        const auto started = startItemSearch(*m_db, *rs, buildItemQuery(QStringLiteral("zzz"), ItemSearchFields{}), state);
        QVERIFY(started);
        QVERIFY(!started.value());
        QVERIFY(rs->noMatch());
        QCOMPARE(state.hitCount, qint64(0));
        QCOMPARE(state.hitIndex, qint64(0));
        // The state takes the new query even when nothing matches, so later steps use the new
        // search.
        QCOMPARE(state.query.display, buildItemQuery(QStringLiteral("zzz"), ItemSearchFields{}).display);
    }

    // A search text is held to a sane length before the engine sees it: a
    // 10 MB pattern took seconds and hundreds of megabytes.
    void overlongTextRefused()
    {
        // Five letters plus kMaxSearchTextLength - 5 signs give exactly the maximum length, which
        // is accepted.
        const QString longest = QStringLiteral("chair") + QString(kMaxSearchTextLength - 5, u'%');
        QVERIFY(CheckSearchText(longest));
        QVERIFY(countItemMatches(*m_db, buildItemQuery(longest, ItemSearchFields{})));
        // One character over the limit, and 10 << 20 = 10,485,760 characters; both must be
        // refused.
        for (const QString &text : {QString(longest + QLatin1Char('%')), QString(10 << 20, u'a')}) {
            QVERIFY(!CheckSearchText(text));
            const ItemQuery query = buildItemQuery(text, ItemSearchFields{});
            const auto counted = countItemMatches(*m_db, query);
            QVERIFY(!counted);
            QCOMPARE(counted.error().number, kErrSearchTextTooLong);
            QVERIFY2(counted.error().description.contains(QStringLiteral("at most %1 characters").arg(kMaxSearchTextLength)),
                     qPrintable(counted.error().description));
            auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
            QVERIFY(rs);
            ItemSearchState state;
            const auto started = startItemSearch(*m_db, *rs, query, state);
            QVERIFY(!started);
            QCOMPARE(started.error().number, kErrSearchTextTooLong);
            // A refused start leaves the counter at zero, not at a stale value.
            QCOMPARE(state.hitCount, qint64(0));
            // The category search refuses the same text with the same error number.
            const auto inCategory = categoryItemMatches(*m_db, m_home, query);
            QVERIFY(!inCategory);
            QCOMPARE(inCategory.error().number, kErrSearchTextTooLong);
        }
    }

    // More matches than a 16-bit counter holds.
    void countsPast32767()
    {
        const int category = kv::test::addCategory(*m_db, kv::test::addCatalog(*m_db, QStringLiteral("Bulk")),
                                                   QStringLiteral("Bulk"));
        const int extra = 40000;
        {
            // One transaction holds the 40,000 inserts, so they are committed together.
            kv::db::Transaction tx(*m_db);
            for (int i = 0; i < extra; ++i)
                QVERIFY(m_db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName) VALUES (?, ?)"),
                                      {category, QStringLiteral("Bulk chair %1").arg(i)}));
            QVERIFY(tx.commit());
        }
        const ItemQuery query = buildItemQuery(QStringLiteral("CHAIR"), only(QStringLiteral("N")));
        auto rs = m_db->openRecordset(QStringLiteral("SELECT * FROM ITEMMASTER ORDER BY CODE"));
        QVERIFY(rs);
        ItemSearchState state;
        const auto started = startItemSearch(*m_db, *rs, query, state);
        QVERIFY(started && started.value());
        // 40,002 matches: the bulk chairs plus "Armchair" and "CHAIR" from init.
        QCOMPARE(state.hitCount, qint64(extra + 2)); // Armchair and CHAIR besides
        // The bulk rows are added after init's items, so the first match in code order is still
        // "Armchair".
        QCOMPARE(rs->text(QStringLiteral("ItemName")), QStringLiteral("Armchair"));

        // The category's own hits, the other chairs left out.
        const auto codes = categoryItemMatches(*m_db, category, query);
        QVERIFY2(codes, qPrintable(codes.error().description));
        // The category list counts only the 40,000 bulk items.
        QCOMPARE(qint64(codes.value().size()), qint64(extra));
    }
};

QTEST_GUILESS_MAIN(TestItemSearch)
#include "tst_itemsearch.moc"
