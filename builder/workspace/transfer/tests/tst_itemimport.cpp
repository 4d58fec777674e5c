/*
 * Tests the import of item text files into the selected category. init gives each test a fresh
 * BuilderState and fixture, and writeFile puts the bytes to import into the shared temporary
 * folder. Most tests then call runImport and check four things: the ImportReport, the messages the
 * ScriptedUi collected in order, the rows in ItemMaster, and the shared rsItem recordset. The
 * data-driven tests cover broken heads, bad lines, number limits, line ends, encodings and refused
 * files. The last pair calls the line splitter directly, both on a whole buffer and fed in pieces.
 */
#include "builder/workspace/transfer/ImportPictures.h"
#include "builder/workspace/transfer/ItemTransfer.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/Watchdog.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

using namespace kv;
using namespace kv::transfer;

namespace {

const QByteArray kHead = "Category Name = Anything\r\nDelimiter = |\r\nCode|names are not read\r\n";

// An item line with 27 cells: the code, then the 26 fields of the range.
QByteArray itemLine(const QByteArray &name, const QByteArray &price = "1.5", const QByteArray &imgOption = "1",
                    const QByteArray &imageFile = " ")
{
    // Every cell starts as a single space, so no cell is empty unless a test makes it so. The
    // checked-field index of a cell is its position minus one, so cell 5 (Price) is checked[4].
    QList<QByteArray> cells(27, " ");
    // Every line carries the same code "9", yet sharedItemsSeeImportedRows gets three distinct
    // codes back, so the file's code cell is not stored as Code.
    cells[0] = "9";
    cells[1] = name;
    cells[5] = price;
    cells[6] = imgOption;
    cells[7] = imageFile;
    // Lines end in CR LF; tests that want LF or no line end chop the last two bytes.
    return cells.toList().join('|') + "\r\n";
}

// The texts of all messages the scripted UI was shown, in the order they came; titles are checked
// separately where they matter.
QStringList texts(const test::ScriptedUi &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.text;
    return list;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestItemImport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and before every data row.
    void init();
    void roundTrip();
    void sharedItemsSeeImportedRows();
    void fileProblems_data();
    void fileProblems();
    void numberLimits_data();
    void numberLimits();
    void failureOutsideTheFileIsToldOnce();
    void categoryDeletedByAnotherProgramIsTold();
    void readsAsAStream();
    void uncheckedFieldsTakeEmptyValues();
    void yesNoCellsNeedExactTrue();
    void protectedCategoryAsksPassword();
    void unreadableProtectionKeepsCategoryClosed_data();
    void unreadableProtectionKeepsCategoryClosed();
    void thumbnailsOnlyForPictureFiles();
    void cancelStoresNothing();
    void refusedFiles_data();
    void refusedFiles();
    void encodings_data();
    void encodings();
    void splitLines_data();
    void splitLines();

private:
    QString writeFile(const QByteArray &bytes);
    // One folder for the whole run, so writeFile and refusedFiles overwrite or remove their files
    // before reuse.
    QTemporaryDir m_dir;
    // Rebuilt by init, so the database rows and selection of one test never reach the next.
    std::unique_ptr<BuilderState> m_state;
    // Holds the category codes the tests use: tools, which is exported in roundTrip, and empty,
    // the import target.
    test::TransferFixture m_f;
};

void TestItemImport::init()
{
    m_state = std::make_unique<BuilderState>();
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
    // The empty category is the import target, so test::itemCount on it counts only what the
    // import stored.
    m_state->selection.gCategoryCode = m_f.empty;
}

QString TestItemImport::writeFile(const QByteArray &bytes)
{
    // Always the same name, truncated on open. An empty string is returned if the file cannot be
    // opened, and runImport then gets that as its path.
    const QString path = m_dir.filePath(QStringLiteral("import.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

void TestItemImport::roundTrip()
{
    auto &s = *m_state;
    // Two passes, one per delimiter the head may name: TAB and '|'.
    for (const QChar delimiter : {QLatin1Char('\t'), QLatin1Char('|')}) {
        const QString path = writeFile(
            buildExportText(*s.catalogue.gDB, m_f.tools, QStringLiteral("Tools"), delimiter, allChecked()).toUtf8());
        test::ScriptedUi ui;
        test::RecordingExplorer explorer(*m_state);
        // The previous pass stored rows in the empty category. They are deleted and rsItem is
        // requeried so that the count of 2 and the column comparison see only this pass.
        s.selection.gCategoryCode = m_f.empty;
        QVERIFY(s.catalogue.gDB->execute(QStringLiteral("DELETE FROM ItemMaster WHERE CategoryCode = ?"), {m_f.empty}));
        s.catalogue.rsItem->requery();
        // Spaces around the path check that the import trims the path before opening it.
        const ImportReport report = runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                                              m_state->selection.gCategoryCode,
                                              QStringLiteral("  ") + path + QStringLiteral(" "), allChecked(), {});
        QCOMPARE(report.result, ImportResult::Imported);
        // The tools fixture holds two items, so exporting and importing it must give exactly two
        // rows.
        QCOMPARE(report.count, 2);
        QCOMPARE(texts(ui), QStringList{QStringLiteral("Total 2 Items imported. ")});
        // After a successful import the explorer receives exactly one Tree1_Click call.
        QCOMPARE(explorer.calls, QStringList{QStringLiteral("Tree1_Click")});

        // coalesce maps NULL to '', so a column that is NULL in the original and '' in the copy
        // still compares equal.
        const QString columns = QStringLiteral(
            "coalesce(ItemName, ''), coalesce(ItemDetails, ''), coalesce(itemtext, ''), coalesce(PartNo, ''), Price, imgoption, coalesce(imagefile, ''), "
            "Shipping, Discount, coalesce(HTMLPageTitle, ''), mmaudioshowplayer, mmvideoshowplayer");
        // Both sides are ordered by Code, so the rows pair up in the order they were exported and
        // imported.
        auto original = s.catalogue.gDB->openRecordset(
            QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code").arg(columns), {m_f.tools});
        auto copy = s.catalogue.gDB->openRecordset(
            QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code").arg(columns), {m_f.empty});
        QVERIFY(original && copy);
        QCOMPARE(copy->recordCount(), 2);
        // Both recordsets are walked in step; the loop ends on the original's end, and the copy
        // was already shown to hold two rows.
        for (original->moveFirst(), copy->moveFirst(); !original->eof(); original->moveNext(), copy->moveNext()) {
            for (int i = 0; i < original->fieldCount(); ++i)
                QCOMPARE(copy->value(i), original->value(i));
        }
        // Fields that never travel come back empty.
        QCOMPARE(s.catalogue.gDB
                     ->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? "
                                             "AND (DisplayOption <> 0 OR mmaudioType <> '')"),
                              {m_f.empty})
                     ->toInt(),
                 0);
    }
}

void TestItemImport::sharedItemsSeeImportedRows()
{
    auto &s = *m_state;
    // The shared recordset as the program left it: no requery here.
    const int before = s.catalogue.rsItem->recordCount();
    QVERIFY(before > 0);
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    // Three lines with different prices, so each row can be told apart by name and price when
    // walking backwards.
    const ImportReport report = runImport(
        m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
        writeFile(kHead + itemLine("Drill", "4.25") + itemLine("Plane", "8") + itemLine("Vice", "30.5")), allChecked(),
        {});
    QCOMPARE(report.count, 3);
    // rsItem grows by exactly the three stored rows even though this test never requeried it, so
    // the import keeps the shared recordset in step itself.
    QCOMPARE(s.catalogue.rsItem->recordCount(), before + 3);
    // It stands on the newest item; the three are the last rows, in code order.
    const QList<std::pair<QString, double>> expected{{QStringLiteral("Vice"), 30.5}, {QStringLiteral("Plane"), 8.0},
                                                     {QStringLiteral("Drill"), 4.25}};
    // Starts above any real code so the first comparison always passes; each later code must be
    // lower, which proves newest-first order while stepping back.
    int previousCode = std::numeric_limits<int>::max();
    for (const auto &[name, price] : expected) {
        QVERIFY(s.catalogue.rsItem->hasCurrent());
        QCOMPARE(s.catalogue.rsItem->text(QStringLiteral("ItemName")), name);
        QCOMPARE(s.catalogue.rsItem->value(QStringLiteral("Price")).toDouble(), price);
        QCOMPARE(s.catalogue.rsItem->value(QStringLiteral("CategoryCode")).toInt(), m_f.empty);
        const int code = s.catalogue.rsItem->value(QStringLiteral("Code")).toInt();
        QVERIFY(code < previousCode);
        previousCode = code;
        // Stepping back from the newest row walks Vice, Plane, Drill in turn.
        s.catalogue.rsItem->movePrevious();
    }
    // After three steps back the cursor is on a tools row, so the three imported rows form the
    // tail of the recordset with nothing of the empty category before them.
    QCOMPARE(s.catalogue.rsItem->value(QStringLiteral("CategoryCode")).toInt(), m_f.tools);
}

// Each row gives the file bytes, the exact messages expected, how many rows must be added, and the
// highest price expected when rows are added.
void TestItemImport::fileProblems_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("added");
    QTest::addColumn<double>("price");

    // Second message of every fault found inside a file; header faults are told in a single
    // message instead.
    const QString failed = QStringLiteral("Un Supported File Format For Import");
    // Appended to both header messages, so the user learns the whole layout whichever head line is
    // wrong.
    const QString layout = QStringLiteral(
        "\nAn item file starts with the lines \"Category Name = \" and the category's name, then \"Delimiter = TAB\" "
        "or \"Delimiter = |\", then the field names; every further line holds one item in 27 cells.");
    const QString invalidLine1 = QStringLiteral(
                                     "Invalid File Format\nLine 1: \"Category Name = \" and the category's name were "
                                     "expected.")
                                 + layout;
    const QString invalid = QStringLiteral("Invalid File Format\nLine 2: \"Delimiter = TAB\" or \"Delimiter = |\" was "
                                           "expected.")
                            + layout;
    const QByteArray good = itemLine("Saw", "2.5");
    // The same item line with LF alone: chopped(2) removes the CR LF.
    const QByteArray goodLf = good.chopped(2) + "\n";
    const QByteArray headLf = QByteArray(kHead).replace("\r\n", "\n");

    QTest::newRow("bad line 1") << QByteArray("Category: X\r\nDelimiter = |\r\nCode\r\n") + good
                                << QStringList{invalidLine1} << 0 << 0.0;
    // The delimiter word is matched by case: "tab" is refused where "TAB" is accepted.
    QTest::newRow("delimiter word in lower case")
        << QByteArray("Category Name = X\r\nDelimiter = tab\r\nCode\r\n") + good << QStringList{invalid} << 0 << 0.0;
    QTest::newRow("comma delimiter") << QByteArray("Category Name = X\r\nDelimiter = ,\r\nCode\r\n") + good
                                     << QStringList{invalid} << 0 << 0.0;
    QTest::newRow("no delimiter line") << QByteArray("Category Name = X\r\n")
                                       << QStringList{QStringLiteral("Line 2: The file ends before this line."), failed}
                                       << 0 << 0.0;
    QByteArray shortLine = itemLine("Short");
    // Removes the first "| " after the name, which drops one space cell and leaves 26.
    shortLine.remove(shortLine.indexOf("| |"), 2); // 26 cells
    QTest::newRow("short line") << kHead + good + shortLine
                                << QStringList{QStringLiteral("Line 5: The line has 26 cells; 27 are needed."), failed}
                                << 0 << 0.0;
    // An empty line between items counts as a line of 0 cells and fails, unlike the empty lines at
    // the end in the rows further down.
    QTest::newRow("empty line inside") << kHead + good + "\r\n" + good
                                       << QStringList{QStringLiteral("Line 5: The line has 0 cells; 27 are needed."),
                                                      failed}
                                       << 0 << 0.0;
    // 40000 is put in cell 6, imgoption, which holds 16 bits, so the line overflows.
    QTest::newRow("small integer overflows") << kHead + good + itemLine("Big", "1", "40000")
                                             << QStringList{QStringLiteral("Line 5: Overflow (\"40000\")."), failed}
                                             << 0 << 0.0;
    // The explicit length 4 keeps the NUL inside the name; the message counts cells from 1 and
    // names the field.
    QByteArray nul = itemLine(QByteArray("Sa\0w", 4));
    QTest::newRow("NUL in a cell") << kHead + good + nul
                                   << QStringList{QStringLiteral("Line 5: Cell 2 (ItemName) holds a NUL character."),
                                                  failed}
                                   << 0 << 0.0;
    // 41 ASCII letters against a 40-character column; the message gives both numbers.
    QTest::newRow("name longer than its column")
        << kHead + good + itemLine(QByteArray(41, 'n'))
        << QStringList{QStringLiteral("Line 5: The ItemName may hold at most 40 characters; this one has 41. "
                                      "Please shorten it."),
                       failed}
        << 0 << 0.0;
    // 40 letters of two bytes each: the column counts characters, not bytes.
    QTest::newRow("name as long as its column") << kHead + itemLine(QString(40, QChar(0xe9)).toUtf8(), "2.5")
                                                << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 2.5;
    QTest::newRow("trailing empty line") << kHead + good + "\r\n"
                                         << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 2.5;
    // The last item may lack its line end.
    QTest::newRow("no final line end") << kHead + good.chopped(2)
                                       << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 2.5;
    // "12,75" is stored as 12: the part after the comma is dropped, and the comma is read neither
    // as a decimal point nor as a thousands separator.
    QTest::newRow("comma decimals") << kHead + itemLine("Comma", "12,75")
                                    << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 12.0;
    // Only the head, no items: a success message with a count of 0 and no error.
    QTest::newRow("head lines only") << kHead << QStringList{QStringLiteral("Total 0 Items imported. ")} << 0 << 0.0;

    const QStringList one{QStringLiteral("Total 1 Items imported. ")};
    QTest::newRow("two empty lines at the end") << kHead + good + "\r\n\r\n" << one << 1 << 2.5;
    // Two lone CRs at the end act as two empty line ends and are dropped like CR LF ones.
    QTest::newRow("two empty lines at the end, CR alone") << kHead + good + "\r\r" << one << 1 << 2.5;
    QTest::newRow("stops after the delimiter line")
        << QByteArray("Category Name = X\r\nDelimiter = |\r\n")
        << QStringList{QStringLiteral("Line 3: The file ends before this line."), failed} << 0 << 0.0;
    QTest::newRow("delimiter line without its end")
        << QByteArray("Category Name = X\nDelimiter = |")
        << QStringList{QStringLiteral("Line 3: The file ends before this line."), failed} << 0 << 0.0;
    QTest::newRow("no header line") << QByteArray("9|Saw|x\r\n") << QStringList{invalidLine1} << 0 << 0.0;
    QTest::newRow("delimiter line missing")
        << QByteArray("Category Name = X\r\nCode|Name\r\n") + good << QStringList{invalid} << 0 << 0.0;
    // Files made on Linux end their lines in LF alone.
    QTest::newRow("LF line ends") << headLf + goodLf + goodLf << QStringList{QStringLiteral("Total 2 Items imported. ")}
                                  << 2 << 2.5;
    QTest::newRow("LF line ends, no final line end") << headLf + goodLf.chopped(1) << one << 1 << 2.5;
    QTest::newRow("LF line ends, two empty lines at the end") << headLf + goodLf + "\n\n" << one << 1 << 2.5;
    // With LF as the first line end, a later CR LF and a lone CR also end lines, which gives three
    // items.
    QTest::newRow("LF first, then CR LF and CR") << headLf + good + good.chopped(2) + "\r" + goodLf
                                                 << QStringList{QStringLiteral("Total 3 Items imported. ")} << 3 << 2.5;
    QTest::newRow("LF line ends, short line")
        << headLf + goodLf + QByteArray("9|Short\n")
        << QStringList{QStringLiteral("Line 5: The line has 2 cells; 27 are needed."), failed} << 0 << 0.0;
    // Only TAB and '|' are accepted, whatever the line ends are.
    QTest::newRow("LF line ends, bad delimiter") << QByteArray("Category Name = X\nDelimiter = ;\nCode\n") + goodLf
                                                 << QStringList{invalid} << 0 << 0.0;
    QByteArray nulLast = itemLine("Saw");
    // Puts "x" and a NUL just before the CR LF, so the NUL lands in the last cell.
    nulLast.insert(nulLast.size() - 2, QByteArray("x\0", 2));
    QTest::newRow("NUL in the last cell")
        << kHead + good + nulLast
        << QStringList{QStringLiteral("Line 5: Cell 27 (mmvideofullscreen) holds a NUL character."), failed} << 0
        << 0.0;
    QTest::newRow("NUL at the very end, no line end")
        << kHead + nulLast.chopped(4) + QByteArray("\0", 1)
        << QStringList{QStringLiteral("Line 4: Cell 27 (mmvideofullscreen) holds a NUL character."), failed} << 0
        << 0.0;
}

void TestItemImport::fileProblems()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    QFETCH(int, added);
    QFETCH(double, price);
    auto &s = *m_state;
    // Counted over every category, to prove that no row reached any other category either.
    const int before = s.catalogue.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster"))->toInt();
    // The AUTOINCREMENT counter for ItemMaster. If it is unchanged after a refused file, no insert
    // from the run survived.
    const int seq =
        s.catalogue.gDB->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ItemMaster'"))->toInt();

    test::ScriptedUi ui;
    runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
              writeFile(content), allChecked(), {});
    QCOMPARE(texts(ui), messages);
    // When there are two messages, the second one, the format failure, must carry the import error
    // title.
    if (messages.size() == 2)
        QCOMPARE(ui.messages.at(1).title, QStringLiteral("Kestovar Import Error"));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), added);
    QCOMPARE(s.catalogue.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster"))->toInt(), before + added);
    // Without added rows the counter must not have moved; with added rows, max(Price) checks how
    // the price cell was read.
    if (added == 0)
        QCOMPARE(s.catalogue.gDB->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ItemMaster'"))
                     ->toInt(),
                 seq);
    else
        QCOMPARE(s.catalogue.gDB
                     ->scalar(QStringLiteral("SELECT max(Price) FROM ItemMaster WHERE CategoryCode = ?"), {m_f.empty})
                     ->toDouble(),
                 price);
    // The shared recordset holds exactly the stored rows.
    QCOMPARE(s.catalogue.rsItem->recordCount(), before + added);
    // No row without a Code, so the recordset holds no half-made rows from a refused run.
    for (s.catalogue.rsItem->moveFirst(); !s.catalogue.rsItem->eof(); s.catalogue.rsItem->moveNext())
        QVERIFY(!s.catalogue.rsItem->value(QStringLiteral("Code")).isNull());
}

void TestItemImport::numberLimits_data()
{
    // Position of the cell in the item line: 6 is imgoption and 10 is Discount.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<qlonglong>("value");

    // imgoption is an Integer (16 bits), Discount a Long (32 bits).
    QTest::newRow("largest Integer") << 6 << QByteArray("32767") << QStringLiteral("imgoption") << true << 32767LL;
    QTest::newRow("smallest Integer") << 6 << QByteArray("-32768") << QStringLiteral("imgoption") << true << -32768LL;
    QTest::newRow("one past the largest Integer") << 6 << QByteArray("32768") << QStringLiteral("imgoption") << false
                                                  << 0LL;
    QTest::newRow("one below the smallest Integer")
        << 6 << QByteArray("-32769") << QStringLiteral("imgoption") << false << 0LL;
    // Halves round to the even neighbour: 32767.5 becomes 32768, which overflows; 32766.5 becomes
    // 32766, which fits.
    QTest::newRow("Integer half rounds to even, past the largest")
        << 6 << QByteArray("32767.5") << QStringLiteral("imgoption") << false << 0LL;
    QTest::newRow("Integer half rounds to even, within") << 6 << QByteArray("32766.5") << QStringLiteral("imgoption")
                                                         << true << 32766LL;
    QTest::newRow("largest Long") << 10 << QByteArray("2147483647") << QStringLiteral("Discount") << true
                                  << 2147483647LL;
    QTest::newRow("smallest Long") << 10 << QByteArray("-2147483648") << QStringLiteral("Discount") << true
                                   << -2147483648LL;
    QTest::newRow("one past the largest Long") << 10 << QByteArray("2147483648") << QStringLiteral("Discount")
                                               << false << 0LL;
    QTest::newRow("one below the smallest Long") << 10 << QByteArray("-2147483649") << QStringLiteral("Discount")
                                                 << false << 0LL;
    // A "&H" prefix is read as hexadecimal, so 7FFFFFFF is stored as 2147483647.
    QTest::newRow("hex Long") << 10 << QByteArray("&H7FFFFFFF") << QStringLiteral("Discount") << true << 2147483647LL;
}

void TestItemImport::numberLimits()
{
    QFETCH(int, cell);
    QFETCH(QByteArray, text);
    QFETCH(QString, column);
    QFETCH(bool, stored);
    QFETCH(qlonglong, value);
    // The item line is split back into its 27 cells without the CR LF, so one cell can be
    // replaced.
    QList<QByteArray> cells = itemLine("Limit").chopped(2).split('|');
    cells[cell] = text;
    test::ScriptedUi ui;
    const ImportReport report = runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                                          m_state->selection.gCategoryCode, writeFile(kHead + cells.join('|') + "\r\n"),
                                          allChecked(), {});
    if (stored) {
        QCOMPARE(report.result, ImportResult::Imported);
        QCOMPARE(texts(ui), QStringList{QStringLiteral("Total 1 Items imported. ")});
        QCOMPARE(
            m_state->catalogue.gDB
                ->scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ?").arg(column), {m_f.empty})
                ->toLongLong(),
            value);
    } else {
        // The line is refused, and with it the file.
        QCOMPARE(report.result, ImportResult::Failed);
        QCOMPARE(texts(ui), (QStringList{QStringLiteral("Line 4: Overflow (\"%1\").").arg(QString::fromLatin1(text)),
                                         QStringLiteral("Un Supported File Format For Import")}));
        QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
    }
}

void TestItemImport::failureOutsideTheFileIsToldOnce()
{
    // Another program holds the database for longer than the import waits.
    auto other = test::openKeyed(m_state->catalogue.gDB->path());
    QVERIFY(other);
    // Holds an exclusive lock on the other connection, so every write the import tries fails.
    QVERIFY(other->execute(QStringLiteral("BEGIN EXCLUSIVE")));
    test::ScriptedUi ui;
    const ImportReport report = runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                                          m_state->selection.gCategoryCode, writeFile(kHead + itemLine("Locked")),
                                          allChecked(), {});
    // Rolled back right after the import and before any check that could end the test early, so
    // the lock is always released.
    QVERIFY(other->execute(QStringLiteral("ROLLBACK")));
    QCOMPARE(report.result, ImportResult::Failed);
    // The cause alone, never followed by a word about the file's format.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Kestovar Import Error"));
    // The engine's wording may vary, so only "lock" or "in use" is looked for, and the actual text
    // is printed if neither is found.
    QVERIFY2(ui.messages.at(0).text.contains(QLatin1String("lock"), Qt::CaseInsensitive)
                 || ui.messages.at(0).text.contains(QLatin1String("in use"), Qt::CaseInsensitive),
             qPrintable(ui.messages.at(0).text));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
}

void TestItemImport::categoryDeletedByAnotherProgramIsTold()
{
    const int items = test::itemCount(*m_state, m_f.empty);
    {
        auto other = test::openKeyed(m_state->catalogue.gDB->path());
        QVERIFY(other);
        // Deleted behind the state's back: neither rsCategory nor the selection is refreshed, so
        // the import still targets the old code.
        QVERIFY(other->execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {m_f.empty}));
    }
    // The deleted category had no items, so nothing was orphaned before the import.
    QCOMPARE(items, 0);
    test::ScriptedUi ui;
    const ImportReport report = runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                                          m_state->selection.gCategoryCode, writeFile(kHead + itemLine("Orphan")),
                                          allChecked(), {});
    QCOMPARE(report.result, ImportResult::Failed);
    // In the program's words, not the engine's ("FOREIGN KEY constraint failed").
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Record is deleted."));
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Kestovar Import Error"));
    // The refused insert leaves no row named Orphan anywhere.
    QCOMPARE(m_state->catalogue.gDB->scalar(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE ItemName = 'Orphan'"))
                 ->toInt(),
             0);
}

void TestItemImport::readsAsAStream()
{
    // A file at the size limit whose fourth line is short: the fault is found
    // without reading the gigabyte behind it, and memory stays far below it.
    const QString path = m_dir.filePath(QStringLiteral("stream.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(kHead + itemLine("Good") + "9|Short\r\n") > 0);
        // Sparse: the hole costs no disk and reads as NULs.
        QVERIFY(file.resize(kMaxItemFileBytes));
    }
    // The peak resident size before the run, to be compared with the peak after it.
    rusage before{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &before), 0);
    test::ScriptedUi ui;
    {
        // Scoped around the import call alone.
        const test::Watchdog watchdog("The streamed import");
        QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                           m_state->selection.gCategoryCode, path, allChecked(), {})
                     .result,
                 ImportResult::Failed);
    }
    rusage after{};
    QCOMPARE(::getrusage(RUSAGE_SELF, &after), 0);
    QCOMPARE(texts(ui), (QStringList{QStringLiteral("Line 5: The line has 2 cells; 27 are needed."),
                                     QStringLiteral("Un Supported File Format For Import")}));
    // ru_maxrss is in KiB; reading the whole file would add a GiB.
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 200 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 KiB").arg(after.ru_maxrss - before.ru_maxrss)));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
}

void TestItemImport::uncheckedFieldsTakeEmptyValues()
{
    CheckedFields checked = allChecked();
    // Index 0 is cell 1 (ItemName) and index 4 is cell 5 (Price), as checked index is cell
    // position minus one.
    checked[0] = false; // ItemName
    checked[4] = false; // Price
    test::ScriptedUi ui;
    QByteArray line = itemLine("Named", "9.5");
    runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
              writeFile(kHead + line), checked, {});
    auto rs = m_state->catalogue.gDB->openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?"),
                                                    {m_f.empty});
    QCOMPARE(rs->recordCount(), 1);
    // An unchecked text field is stored as an empty string, not as NULL.
    QCOMPARE(rs->value(QStringLiteral("ItemName")).toString(), QString());
    QVERIFY(!rs->value(QStringLiteral("ItemName")).isNull());
    // An unchecked number is stored as 0 even though the file says 9.5; the still-checked
    // imgoption keeps its 1.
    QCOMPARE(rs->value(QStringLiteral("Price")).toDouble(), 0.0);
    QCOMPARE(rs->value(QStringLiteral("imgoption")).toInt(), 1);
}

void TestItemImport::yesNoCellsNeedExactTrue()
{
    QList<QByteArray> cells = itemLine("Flags").chopped(2).split('|');
    // Only the exact text "True" counts: lower case "true" and " True" with a leading space both
    // give false.
    cells[20] = "True"; // mmaudioshowplayer
    cells[25] = "true"; // mmvideoshowplayer
    cells[26] = " True"; // mmvideofullscreen
    test::ScriptedUi ui;
    runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
              writeFile(kHead + cells.join('|') + "\r\n"), allChecked(), {});
    auto rs = m_state->catalogue.gDB->openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?"),
                                                    {m_f.empty});
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->value(QStringLiteral("mmaudioshowplayer")).toBool(), true);
    QCOMPARE(rs->value(QStringLiteral("mmvideoshowplayer")).toBool(), false);
    QCOMPARE(rs->value(QStringLiteral("mmvideofullscreen")).toBool(), false);
    // Stored the way Yes/No always is.
    QCOMPARE(
        m_state->catalogue.gDB
            ->scalar(QStringLiteral("SELECT mmaudioshowplayer FROM ItemMaster WHERE CategoryCode = ?"), {m_f.empty})
            ->toLongLong(),
        -1);
}

void TestItemImport::protectedCategoryAsksPassword()
{
    auto &s = *m_state;
    // Marks the target category as protected, with a password value.
    QVERIFY(s.catalogue.gDB->execute(
        QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = 'hash' WHERE Code = ?"), {m_f.empty}));
    // The import reads protection through rsCategory, which must be requeried to see the change.
    s.catalogue.rsCategory->requery();
    const QString path = writeFile(kHead + itemLine("Secret"));
    QList<int> asked;
    bool answer = false;
    ImportHooks hooks;
    // Records every code it is asked about and returns whatever answer holds at the time.
    hooks.askPassword = [&](int code) {
        asked << code;
        return answer;
    };

    test::ScriptedUi ui;
    // A wrong password ends in Stay rather than Failed, with a single mismatch message and nothing
    // stored.
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       path, allChecked(), hooks)
                 .result,
             ImportResult::Stay);
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Password Does not Match")});
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
    // Without anything to ask with, a protected category stays closed.
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       path, allChecked(), {})
                 .result,
             ImportResult::Stay);

    // Same file and hooks, now with the right answer, so the protected category is opened and the
    // item stored.
    answer = true;
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       path, allChecked(), hooks)
                 .result,
             ImportResult::Imported);
    // Asked twice, in the first and third runs; the run without hooks asked nothing.
    QCOMPARE(asked, (QList<int>{m_f.empty, m_f.empty}));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 1);
}

void TestItemImport::unreadableProtectionKeepsCategoryClosed_data()
{
    QTest::addColumn<bool>("tableGone");
    QTest::newRow("the password cannot be read") << false;
    QTest::newRow("the category's protection cannot be read") << true;
}

void TestItemImport::unreadableProtectionKeepsCategoryClosed()
{
    QFETCH(bool, tableGone);
    auto &s = *m_state;
    QVERIFY(s.catalogue.gDB->execute(
        QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = 'hash' WHERE Code = ?"), {m_f.empty}));
    s.catalogue.rsCategory->requery();
    const QString path = writeFile(kHead + itemLine("Secret"));
    int asked = 0;
    ImportHooks hooks;
    // The hook fails with a lock error instead of answering yes or no.
    hooks.askPassword = [&](int) -> Result<bool> {
        ++asked;
        return Error{db::ErrLocked, QStringLiteral("The category could not be read.")};
    };
    QString expected = QStringLiteral("The category could not be read.");
    if (tableGone) {
        // Every read of the category table fails from here on.
        QVERIFY(s.catalogue.gDB->execute(QStringLiteral("ALTER TABLE CategoryMaster RENAME TO CategoryGone")));
        // With the table renamed, the expected message names the database by its native path.
        expected = QStringLiteral("The database '%1' has no table CategoryMaster: the file is damaged or belongs to "
                                  "another program.")
                       .arg(QDir::toNativeSeparators(s.catalogue.gDB->path()));
    }

    test::ScriptedUi ui;
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       path, allChecked(), hooks)
                 .result,
             ImportResult::Failed);
    // Told once, as a failure outside the file, and never as a wrong password.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Kestovar Import Error"));
    // Compared without regard to case, and the actual text is printed on a mismatch.
    QVERIFY2(ui.messages.at(0).text.compare(expected, Qt::CaseInsensitive) == 0, qPrintable(ui.messages.at(0).text));
    // With the table gone, the protection cannot be read, so the hook is never reached.
    QCOMPARE(asked, tableGone ? 0 : 1);
    QCOMPARE(m_state->catalogue.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE ItemName = 'Secret'"))
                 ->toInt(),
             0);
}

void TestItemImport::thumbnailsOnlyForPictureFiles()
{
    const QString picture = m_dir.filePath(QStringLiteral("pic.png"));
    // A real 40 by 20 PNG, so that it reaches the thumbnail maker.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    // A .jpg name over plain text, to show that the extension alone does not make a picture.
    const QString notPicture = m_dir.filePath(QStringLiteral("fake.jpg"));
    {
        QFile f(notPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // A folder with a picture name, which must not reach the maker either.
    const QString folder = m_dir.filePath(QStringLiteral("folder.png"));
    QVERIFY(QDir().mkpath(folder));

    QByteArray content = kHead;
    // imgoption "0" is passed for the first four items; Embedded below uses "1" with the same real
    // picture and gets no thumbnail.
    content += itemLine("Real", "1", "0", picture.toUtf8());
    content += itemLine("Missing", "1", "0", m_dir.filePath(QStringLiteral("missing.png")).toUtf8());
    content += itemLine("Fake", "1", "0", notPicture.toUtf8());
    content += itemLine("Folder", "1", "0", folder.toUtf8());
    content += itemLine("Embedded", "1", "1", picture.toUtf8());

    // A second real picture whose thumbnail fails: the user is told, the run goes on.
    const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
    QVERIFY(image.save(broken));
    content += itemLine("Broken", "1", "0", broken.toUtf8());

    QStringList made;
    const QByteArray jpeg = "made from pic.png";
    ImportHooks hooks;
    // The builder's maker, its thumbnails made here: only picture files reach them.
    hooks.makeThumbnail = pictureThumbnails([&](const QString &path) -> Result<std::optional<QByteArray>> {
        made << path;
        // Only the broken picture fails; every other call gets the same bytes back.
        if (path == broken)
            return Error{Error::kUnnumbered, QStringLiteral("cannot decode")};
        return std::optional<QByteArray>(jpeg);
    });
    test::ScriptedUi ui;
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       writeFile(content), allChecked(), hooks)
                 .count,
             6);
    // Only the two real picture files with imgoption 0 reached the maker, in file order.
    QCOMPARE(made, (QStringList{picture, broken}));
    // The thumbnail error is told with an "Error:" prefix before the total, and all six items are
    // still stored.
    QCOMPARE(texts(ui), (QStringList{QStringLiteral("Error:cannot decode"), QStringLiteral("Total 6 Items imported. ")}));
    auto &s = *m_state;
    // The thumbnail went to its own item, and only there.
    QCOMPARE(s.catalogue.gDB
                 ->scalar(QStringLiteral("SELECT Thumb FROM ItemMaster WHERE CategoryCode = ? AND ItemName = 'Real'"),
                          {m_f.empty})
                 ->toByteArray(),
             jpeg);
    // Exactly one row has a thumbnail: the failed one stored none.
    QCOMPARE(
        s.catalogue.gDB
            ->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? AND Thumb IS NOT NULL"),
                     {m_f.empty})
            ->toInt(),
        1);
    // Every path is kept as text.
    QCOMPARE(s.catalogue.gDB
                 ->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? "
                                         "AND imagefile <> ''"),
                          {m_f.empty})
                 ->toInt(),
             6);
    // The last item with a picture file is the current one.
    QCOMPARE(s.selection.gItemCode,
             s.catalogue.gDB
                 ->scalar(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? AND "
                                         "ItemName = 'Broken'"),
                          {m_f.empty})
                 ->toInt());
    // The selection follows the last picture file, even though its thumbnail failed.
    QCOMPARE(s.selection.gImageFile, broken);
}

void TestItemImport::cancelStoresNothing()
{
    test::ScriptedUi ui;
    // The scripted UI cancels the progress, which must give Stay, no message and no row.
    ui.cancelProgressAt = true;
    QCOMPARE(runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
                       writeFile(kHead + itemLine("One")), allChecked(), {})
                 .result,
             ImportResult::Stay);
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
}

void TestItemImport::refusedFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("device") << QStringLiteral("device");
    QTest::newRow("larger than the limit") << QStringLiteral("large");
    QTest::newRow("line longer than the limit") << QStringLiteral("long line");
}

void TestItemImport::refusedFiles()
{
    QFETCH(QString, kind);
    QString path = m_dir.filePath(QStringLiteral("refused"));
    // Every row uses the same path in the shared folder, so a leftover from an earlier row is
    // removed first.
    QFile::remove(path);
    QString first;
    if (kind == QLatin1String("fifo")) {
        // A FIFO. Opening it for reading would wait for a writer, so it must be refused before it
        // is opened for reading.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        first = path + QStringLiteral(" is not a regular file; only item text files can be imported.");
    } else if (kind == QLatin1String("device")) {
        // An endless device that never reaches end of file; it too must be refused as not a
        // regular file.
        path = QStringLiteral("/dev/zero");
        first = path + QStringLiteral(" is not a regular file; only item text files can be imported.");
    } else {
        // Sparse files: their size costs no disk and no time.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHead);
        if (kind == QLatin1String("large")) {
            // One byte over the file size limit, refused before any line is read.
            QVERIFY(file.resize(kMaxItemFileBytes + 1));
            first = QStringLiteral("The file %1 is larger than 1 GiB, the most an item text file may hold.").arg(path);
        } else {
            QVERIFY(file.resize(kHead.size() + kMaxItemLineBytes + 1));
            first = QStringLiteral("Line 4: The file %1 has a line longer than 64 MiB, the longest an item text file "
                                   "may hold.")
                        .arg(path);
        }
    }

    test::ScriptedUi ui;
    ImportReport report;
    {
        const test::Watchdog watchdog("The import");
        report = runImport(m_state->catalogue, m_state->selection, m_state->explorerLink,
                           m_state->selection.gCategoryCode, path, allChecked(), {});
    }
    QCOMPARE(report.result, ImportResult::Failed);
    QCOMPARE(texts(ui), (QStringList{first, QStringLiteral("Un Supported File Format For Import")}));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
}

void TestItemImport::encodings_data()
{
    QTest::addColumn<QByteArray>("name1");
    QTest::addColumn<QByteArray>("name2");
    QTest::addColumn<QByteArray>("details");
    QTest::addColumn<QString>("read1");
    QTest::addColumn<QString>("read2");
    QTest::addColumn<QString>("readDetails");
    QTest::addColumn<QString>("closing");

    const QString cafe = QStringLiteral("Caf\u00E9");
    const QString creme = QStringLiteral("Cr\u00E8me");
    const QString fresh = QStringLiteral("\u20AC 5 \u201Cfresh\u201D");
    const QString two = QStringLiteral("Total 2 Items imported. ");
    // Valid UTF-8 everywhere, so no note follows the total.
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9") << QByteArray("Cr\xC3\xA8me")
                           << QByteArray("\xE2\x82\xAC 5 \xE2\x80\x9C" "fresh\xE2\x80\x9D") << cafe << creme << fresh
                           << two;
    // Both item lines are in Windows-1252, so both are counted in the note appended to the total.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9") << QByteArray("Cr\xE8me")
                                  << QByteArray("\x80 5 \x93" "fresh\x94") << cafe << creme << fresh
                                  << two + QStringLiteral("2 lines were not valid UTF-8 and were read as Windows-1252.");
    // One stray byte no longer turns the right-to-left and emoji lines around it.
    const QByteArray hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x98\x80";
    // The choice is made per line. name1 stays UTF-8. name2's line has one Windows-1252 byte, so
    // its valid UTF-8 details are read byte by byte as Windows-1252 too. The unassigned 0x9D reads
    // as U+FFFD.
    QTest::newRow("one Windows-1252 line among UTF-8")
        << hebrew << QByteArray("Cr\xE8me") << QByteArray("\xE2\x82\xAC 5 \xE2\x80\x9C" "fresh\xE2\x80\x9D")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \U0001F600") << creme << QStringLiteral("\u00E2\u201A\u00AC 5 \u00E2\u20AC\u0153fresh\u00E2\u20AC\uFFFD")
        << two + QStringLiteral("1 line was not valid UTF-8 and was read as Windows-1252.");
    // C0 and C1 would start overlong forms of ASCII: never UTF-8.
    QTest::newRow("overlong lead C0") << QByteArray("a\xC0\xAF" "b") << hebrew << QByteArray("x")
                                      << QStringLiteral("a\u00C0\u00AF" "b")
                                      << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \U0001F600") << QStringLiteral("x")
                                      << two + QStringLiteral("1 line was not valid UTF-8 and was read as Windows-1252.");
    // Both lines start with C1 and are read as Windows-1252; 0x81 has no character there and
    // becomes U+FFFD.
    QTest::newRow("overlong lead C1") << QByteArray("\xC1\xBF") << QByteArray("\xC1\x81") << QByteArray("y")
                                      << QStringLiteral("\u00C1\u00BF") << QStringLiteral("\u00C1\uFFFD")
                                      << QStringLiteral("y")
                                      << two + QStringLiteral("2 lines were not valid UTF-8 and were read as Windows-1252.");
}

void TestItemImport::encodings()
{
    QFETCH(QByteArray, name1);
    QFETCH(QByteArray, name2);
    QFETCH(QByteArray, details);
    QFETCH(QString, read1);
    QFETCH(QString, read2);
    QFETCH(QString, readDetails);
    QFETCH(QString, closing);
    // The second item line, with name2 as its name and details in cell 2 (ItemDetails).
    QList<QByteArray> cells = itemLine(name2).chopped(2).split('|');
    cells[2] = details;
    test::ScriptedUi ui;
    runImport(m_state->catalogue, m_state->selection, m_state->explorerLink, m_state->selection.gCategoryCode,
              writeFile(kHead + itemLine(name1) + cells.join('|') + "\r\n"), allChecked(), {});
    // Only the closing message is shown, so the encoding note is part of the same message.
    QCOMPARE(texts(ui), QStringList{closing});
    auto rs = m_state->catalogue.gDB->openRecordset(
        QStringLiteral("SELECT ItemName, ItemDetails FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"),
        {m_f.empty});
    QCOMPARE(rs->recordCount(), 2);
    rs->moveFirst();
    QCOMPARE(rs->value(0).toString(), read1);
    rs->moveNext();
    QCOMPARE(rs->value(0).toString(), read2);
    QCOMPARE(rs->value(1).toString(), readDetails);
}

void TestItemImport::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");
    using Lines = QList<QByteArray>;
    // The first line end decides: after CR or CR LF a lone LF stays in its line.
    QTest::newRow("CR LF, CR, LF kept") << QByteArray("a\r\nb\rc\nd\r\n\r\n") << Lines{"a", "b", "c\nd"};
    // Empty input gives no lines at all, not one empty line.
    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("LF first, then CR LF and CR") << QByteArray("a\nb\r\nc\rd") << Lines{"a", "b", "c", "d"};
    // Empty lines inside are kept; those at the end are dropped.
    QTest::newRow("LF, empty lines inside and at the end") << QByteArray("a\n\nb\n\n\n") << Lines{"a", "", "b"};
    QTest::newRow("CR LF, empty line inside") << QByteArray("a\r\n\r\nb") << Lines{"a", "", "b"};
    // Only line ends, all of them trailing, so the result is empty.
    QTest::newRow("only line ends") << QByteArray("\n\r\n\r") << Lines{};
    QTest::newRow("no line end") << QByteArray("abc") << Lines{"abc"};
    // Because CR LF came first, the final lone LF is kept as part of "b".
    QTest::newRow("CR LF then lone LF at the end") << QByteArray("a\r\nb\n") << Lines{"a", "b\n"};
}

void TestItemImport::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);
    // The whole-buffer splitter gives the expected lines directly.
    QCOMPARE(splitItemFileLines(bytes), lines);
    // Read in pieces of every size, a CR LF torn between two pieces included,
    // the lines are the same.
    for (qsizetype piece = 1; piece <= bytes.size(); ++piece) {
        QList<QByteArray> got;
        ItemLineSplitter splitter;
        // Collects each line the splitter hands over and returns true.
        const auto add = [&got](QByteArray line) {
            got << std::move(line);
            return true;
        };
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            QVERIFY(splitter.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)), add));
        // finish hands over a last line that has no line end.
        QVERIFY(splitter.finish(add));
        // The streamed splitter may hand over trailing empty lines, so they are dropped here
        // before comparing with splitItemFileLines.
        while (!got.isEmpty() && got.constLast().isEmpty())
            got.removeLast();
        QCOMPARE(got, lines);
    }
}

// Creates the application object and runs every test slot of TestItemImport.
QTEST_MAIN(TestItemImport)
#include "tst_itemimport.moc"
