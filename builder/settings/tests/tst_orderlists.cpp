/*
 * A GUI-less Qt Test suite for the storing functions behind the label editor and the choice lists:
 * RenameOrderLabel, AddOrderChoice, RenameOrderChoice, DeleteOrderChoice, IsStorableChoiceName and
 * ChoiceIndexAfter. It calls them on a keyed database made from a template that holds two
 * catalogues with order labels, then reads the rows back through ReadOrderLabels and
 * ReadOrderChoices to show each change was written at once. Failures come back as results carrying
 * error().number. Renaming or deleting a choice yields a bool value that is false when the row was
 * not found.
 */
#include "builder/settings/OrderLists.h"
#include "catalogue-db/TextColumns.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::settings;


namespace {

// Builds a QStringList from UTF-8 literals for brace-list expectations.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

// The changes the label editor and the choice lists write, each at once.
class TestOrderLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionIsStoredAsTyped_data();
    void captionIsStoredAsTyped();
    void captionOfAGoneRowIsAnError();
    void choiceChanges_data();
    void choiceChanges();
    void changesStayWithTheirCatalogueAndList();
    void longOrNulTextsRefused_data();
    void longOrNulTextsRefused();
    void choiceForACatalogueDeletedElsewhere();
    void positionAfterAChange_data();
    void positionAfterAChange();

private:
    // Choice names of one list and catalogue, in read order.
    QStringList names(ChoiceTable table, int catalog);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset before m_dir in cleanup, so the database closes before its directory is removed.
    std::unique_ptr<db::Database> m_db;
    int m_garden = 0;
    int m_kitchen = 0;
};

void TestOrderLists::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = test::openKeyed(test::makeTemplate(m_dir->path()));
    QVERIFY(m_db);
    m_garden = test::addCatalog(*m_db, QStringLiteral("Garden"));
    m_kitchen = test::addCatalog(*m_db, QStringLiteral("Kitchen"));
    QVERIFY(test::addOrderLabels(*m_db, m_garden));
    QVERIFY(test::addOrderLabels(*m_db, m_kitchen));
}

void TestOrderLists::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

QStringList TestOrderLists::names(ChoiceTable table, int catalog)
{
    QStringList list;
    const auto choices = catalogue::ReadOrderChoices(*m_db, table, catalog);
    for (const catalogue::OrderChoice &choice : choices.value())
        list << choice.name;
    return list;
}

void TestOrderLists::captionIsStoredAsTyped_data()
{
    // table holds a LabelTable cast to int so that both tables share one column.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("caption");
    const int order = int(LabelTable::Order), web = int(LabelTable::Web);
    QTest::newRow("order form") << order << "Bill To";
    QTest::newRow("web page") << web << "Bill To";
    QTest::newRow("blanks kept") << order << "  Bill To ";
    QTest::newRow("empty") << order << "";
    QTest::newRow("apostrophe") << web << "Customer's Name";
    // Quotes of both kinds must be stored as text, not spliced into a query.
    QTest::newRow("quotes that would end a criteria text") << order << "A\" OR 1=1 OR \"'";
}

void TestOrderLists::captionIsStoredAsTyped()
{
    QFETCH(int, table);
    QFETCH(QString, caption);
    const auto before = catalogue::ReadOrderLabels(*m_db, LabelTable(table), m_garden);
    QVERIFY(before);
    const catalogue::OrderLabel fifth = before->at(4);
    // Renames the fifth row by id; its default name, its id and every other row must stay as they
    // were.
    QVERIFY(RenameOrderLabel(*m_db, LabelTable(table), fifth.id, caption));

    const auto after = catalogue::ReadOrderLabels(*m_db, LabelTable(table), m_garden);
    QVERIFY(after);
    QCOMPARE(after->at(4).labelName, caption);
    QCOMPARE(after->at(4).defaultName, fifth.defaultName);
    QCOMPARE(after->at(4).id, fifth.id);
    // Every other caption, and the other catalogue's, is unchanged.
    for (size_t i = 0; i < after->size(); ++i) {
        if (i != 4)
            QCOMPARE(after->at(i), before->at(i));
    }
    const auto kitchen = catalogue::ReadOrderLabels(*m_db, LabelTable(table), m_kitchen);
    // The kitchen's fifth row still shows its default, since fresh captions equal their defaults.
    QCOMPARE(kitchen->at(4).labelName, fifth.defaultName);
}

void TestOrderLists::captionOfAGoneRowIsAnError()
{
    // 99999 is an id no row has, so the rename reports ErrRecordDeleted.
    const auto stored = RenameOrderLabel(*m_db, LabelTable::Order, 99999, QStringLiteral("Bill To"));
    QVERIFY(!stored);
    QCOMPARE(stored.error().number, int(db::ErrRecordDeleted));
}

void TestOrderLists::choiceChanges_data()
{
    // Each step: "+name" adds, "=N name" renames the entry at N, "-N" deletes the entry at N
    // (counted from 0),
    // "!name" is an addition refused before anything is written.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("added at the end, trimmed") << texts({"+Post", "+  Courier  "}) << texts({"Post", "Courier"});
    QTest::newRow("equal names kept apart")
        << texts({"+Post", "+Post", "=1 Airmail"}) << texts({"Post", "Airmail"});
    QTest::newRow("renamed in place, trimmed")
        << texts({"+Post", "+Courier", "+Van", "=1  Express "}) << texts({"Post", "Express", "Van"});
    QTest::newRow("deleted") << texts({"+Post", "+Courier", "+Van", "-1"}) << texts({"Post", "Van"});
    QTest::newRow("blank name refused") << texts({"+Post", "!   "}) << texts({"Post"});
    QTest::newRow("quotes") << texts({"+Bob's \"Express\"", "=0 O'Neil's"}) << texts({"O'Neil's"});
}

void TestOrderLists::choiceChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    // The same steps run for the payment list and then the shipping list, and each list is
    // compared separately.
    for (const ChoiceTable table : {ChoiceTable::Payment, ChoiceTable::Ship}) {
        for (const QString &step : steps) {
            const QChar op = step.at(0);
            const QString rest = step.mid(1);
            // Re-read before every step, so N in "=N" and "-N" counts entries as they stand after
            // the earlier steps.
            const auto choices = catalogue::ReadOrderChoices(*m_db, table, m_garden).value();
            if (op == QLatin1Char('+')) {
                QVERIFY(AddOrderChoice(*m_db, table, m_garden, rest));
            } else if (op == QLatin1Char('!')) {
                QVERIFY(!IsStorableChoiceName(rest));
                QVERIFY(!AddOrderChoice(*m_db, table, m_garden, rest));
            } else if (op == QLatin1Char('=')) {
                const int index = rest.section(QLatin1Char(' '), 0, 0).toInt();
                // section 1 with IncludeLeadingSep keeps the space after N, and mid(1) removes
                // only that one; "=1  Express " gives " Express ", which must be stored trimmed.
                const QString name = rest.section(QLatin1Char(' '), 1, -1, QString::SectionIncludeLeadingSep).mid(1);
                const auto renamed = RenameOrderChoice(*m_db, table, choices.at(index).id, name);
                // The result must succeed and report that a row was found.
                QVERIFY(renamed && renamed.value());
            } else {
                const auto deleted = DeleteOrderChoice(*m_db, table, choices.at(rest.toInt()).id);
                QVERIFY(deleted && deleted.value());
            }
        }
        QCOMPARE(names(table, m_garden), listed);
    }
}

void TestOrderLists::longOrNulTextsRefused_data()
{
    QTest::addColumn<QString>("text");
    // The error number is compared even on success, where 0 is expected.
    QTest::addColumn<int>("error"); // 0: stored
    QTest::newRow("25 characters") << QString(25, u'x') << 0;
    QTest::newRow("26 characters") << QString(26, u'x') << int(catalogue::kErrTextTooLong);
    QTest::newRow("10 MB") << QString(10 << 20, u'x') << int(catalogue::kErrTextTooLong);
    // A NUL inside the text is refused with its own error, apart from the length limit.
    QTest::newRow("a NUL") << QStringLiteral("Post") + QChar(u'\0') + QStringLiteral("x") << int(catalogue::kErrTextHasNul);
}

void TestOrderLists::longOrNulTextsRefused()
{
    QFETCH(QString, text);
    QFETCH(int, error);
    const auto labels = catalogue::ReadOrderLabels(*m_db, LabelTable::Order, m_garden).value();
    // The same text goes through the label rename, a shipping add and a payment rename, and each
    // must accept or refuse it alike, leaving the old value when it refuses.
    const auto caption = RenameOrderLabel(*m_db, LabelTable::Order, labels.at(0).id, text);
    QCOMPARE(caption.error().number, error);
    QCOMPARE(catalogue::ReadOrderLabels(*m_db, LabelTable::Order, m_garden)->at(0).labelName,
             error ? labels.at(0).labelName : text);

    const auto added = AddOrderChoice(*m_db, ChoiceTable::Ship, m_garden, text);
    QCOMPARE(added.error().number, error);
    QCOMPARE(names(ChoiceTable::Ship, m_garden), error ? QStringList() : QStringList{text});
    QVERIFY(AddOrderChoice(*m_db, ChoiceTable::Payment, m_garden, QStringLiteral("Card")));
    const int id = catalogue::ReadOrderChoices(*m_db, ChoiceTable::Payment, m_garden)->at(0).id;
    const auto renamed = RenameOrderChoice(*m_db, ChoiceTable::Payment, id, text);
    QCOMPARE(renamed.error().number, error);
    QCOMPARE(names(ChoiceTable::Payment, m_garden), QStringList{error ? QStringLiteral("Card") : text});
}

void TestOrderLists::choiceForACatalogueDeletedElsewhere()
{
    // A second connection to the same file deletes the garden catalogue without the first
    // connection knowing.
    auto second = test::openKeyed(m_db->path());
    QVERIFY(second);
    QVERIFY(second->execute(QStringLiteral("DELETE FROM CatalogMaster WHERE Code = ?"), {m_garden}));
    const auto added = AddOrderChoice(*m_db, ChoiceTable::Ship, m_garden, QStringLiteral("Post"));
    QVERIFY(!added);
    // In the program's words, not the engine's ("FOREIGN KEY constraint failed").
    QCOMPARE(added.error().number, int(db::ErrRecordDeleted));
    QCOMPARE(added.error().description, QStringLiteral("Record is deleted."));
    // The failed add leaves no shipping row at all.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ShipChoices"))->toInt(), 0);
}

void TestOrderLists::changesStayWithTheirCatalogueAndList()
{
    const auto added = AddOrderChoice(*m_db, ChoiceTable::Payment, m_garden, QStringLiteral("Cheque"));
    QVERIFY(added);
    QCOMPARE(names(ChoiceTable::Payment, m_garden), QStringList{QStringLiteral("Cheque")});
    QVERIFY(names(ChoiceTable::Ship, m_garden).isEmpty());
    QVERIFY(names(ChoiceTable::Payment, m_kitchen).isEmpty());

    // A row that is gone is reported, not written, and not deleted twice.
    const auto deleted = DeleteOrderChoice(*m_db, ChoiceTable::Payment, added.value());
    QVERIFY(deleted && deleted.value());
    // Renaming or deleting the gone row still succeeds as a call, but its value is false.
    const auto renamed = RenameOrderChoice(*m_db, ChoiceTable::Payment, added.value(), QStringLiteral("Card"));
    QVERIFY(renamed);
    QVERIFY(!renamed.value());
    const auto again = DeleteOrderChoice(*m_db, ChoiceTable::Payment, added.value());
    QVERIFY(again);
    QVERIFY(!again.value());
    QVERIFY(names(ChoiceTable::Payment, m_garden).isEmpty());
}

void TestOrderLists::positionAfterAChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("after");
    // Added resets to the first entry whatever is remembered, Renamed keeps the selected entry,
    // and Deleted returns to the remembered position.
    QTest::newRow("added: first entry") << int(ChoiceChange::Added) << 3 << 2 << 0;
    QTest::newRow("renamed: the renamed entry") << int(ChoiceChange::Renamed) << 0 << 2 << 2;
    QTest::newRow("deleted: remembered position") << int(ChoiceChange::Deleted) << 1 << 2 << 1;
}

void TestOrderLists::positionAfterAChange()
{
    QFETCH(int, change);
    QFETCH(int, remembered);
    QFETCH(int, selected);
    QFETCH(int, after);
    // ChoiceIndexAfter takes the change, the remembered position and the selected index; none of
    // these rows runs past the end of a list.
    QCOMPARE(ChoiceIndexAfter(ChoiceChange(change), remembered, selected), after);
}

QTEST_GUILESS_MAIN(TestOrderLists)
#include "tst_orderlists.moc"
