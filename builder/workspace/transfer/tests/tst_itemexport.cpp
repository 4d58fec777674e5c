/*
 * Qt Test suite that drives runExport, buildExportText and writeExportText against the fixture
 * database and compares the written files byte for byte. init rebuilds the fixture before every
 * test and deletes any Tools.txt or Empty.txt that an earlier test left, whether as a file or as a
 * folder. Prompts and messages pass through a ScriptedUi, whose answers are set per prompt text
 * and whose shown messages are recorded. Write failures come either from a hook that refuses a
 * chosen write call or from a child process run under a file size limit. Several tests check that
 * a failed export leaves the earlier file untouched and adds no other file.
 */
#include "builder/workspace/transfer/ItemTransfer.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "platform/testsupport/FileSizeLimit.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/WriteFaults.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::transfer;

class TestItemExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void captionsAndBoxes();
    void exactBytes_data();
    void exactBytes();
    void uncheckedFieldsAreBlank();
    void manyItemsGiveTheirRowsBytes_data();
    void manyItemsGiveTheirRowsBytes();
    void refusalPartwayKeepsTheEarlierFile_data();
    void refusalPartwayKeepsTheEarlierFile();
    void refusedBlockEndsTheExport();
    void safeFileName_data();
    void safeFileName();
    void pathStaysInFolder();
    void existingFileAskedAndReplacedWhole();
    void writeFailureIsReported();
    void invalidFolderAndEmptyCategory();

private:
    QByteArray readFile(const QString &path);
    QByteArray fillEmptyCategory(char delimiter);
    QTemporaryDir m_dir;
    std::unique_ptr<BuilderState> m_state;
    test::TransferFixture m_f;
};

void TestItemExport::init()
{
    m_state = std::make_unique<BuilderState>();
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
    // Tools.txt may be left as a folder by writeFailureIsReported, so both removeRecursively and
    // remove run; each does nothing when the other kind of entry is there.
    for (const QString &name : {QStringLiteral("Tools.txt"), QStringLiteral("Empty.txt")}) {
        const QString target = m_dir.filePath(name);
        QDir(target).removeRecursively();
        QFile::remove(target);
    }
}

// A path that cannot be opened reads as an empty array, which never matches a non-empty expected
// file.
QByteArray TestItemExport::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestItemExport::captionsAndBoxes()
{
    const auto choices = fieldChoices(*m_state->catalogue.gDB);
    QStringList captions;
    for (const auto &c : choices)
        captions << c.caption;
    // There are nineteen captions because the caption table holds entries that the box list leaves
    // out, such as the image display option.
    QCOMPARE(captions.size(), 19);
    QCOMPARE(captions.first(), QStringLiteral("Item Name"));
    QCOMPARE(captions.at(7), QStringLiteral("Shipping Base Coast"));
    QCOMPARE(captions.last(), QStringLiteral("Multimedia Video Full Screen"));
    QVERIFY(!captions.contains(QStringLiteral("Image Display Option")));
    QCOMPARE(ItemFieldCaption(12), QStringLiteral("Discount "));
    // Codes with no caption, such as 16 and 29, give a null string.
    QCOMPARE(ItemFieldCaption(16), QString());
    QCOMPARE(ItemFieldCaption(29), QString());
}

void TestItemExport::exactBytes_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QByteArray>("expected");

    // The header row holds 27 column names, which 26 delimiters separate.
    const QByteArray names = "Code|ItemName|ItemDetails|itemtext|PartNo|Price|imgoption|imagefile|DisplayOption|Shipping|"
                             "Discount|HTMLPageTitle|HTMLPageDesc|HTMLPageKeywords|Image|Thumb|mmaudiofilename|"
                             "mmaudioType|Audio|mmaudiobuttonlabel|mmaudioshowplayer|mmvideofilename|mmvideoType|Video|"
                             "mmvideobuttonlabel|mmvideoshowplayer|mmvideofullscreen";
    // Item 1 after its name; item 2 holds a name and zeros only.
    const QByteArray rest1 = "|Line1<BR>Line2| |P-1|12.5|1| | |0.25|3| | | | | | | | | |True| | | | |False|False";
    const QByteArray rest2 = "| | | |0|0| | |0|0| | | | | | | | | |False| | | | |False|False";

    QByteArray pipe = "Category Name = Tools\r\nDelimiter = |\r\n" + names + "\r\n";
    // In a pipe file the value's pipe becomes @*@ while its TAB stays.
    pipe += "1|Saw@*@blade\tx" + rest1 + "\r\n";
    pipe += "2|Hammer" + rest2 + "\r\n";
    QTest::newRow("pipe") << QStringLiteral("|") << pipe;

    QByteArray tab = pipe;
    tab.replace('|', '\t');
    // The blanket replace also turns the header's pipe into a TAB, so the Delimiter line is set
    // back to the word TAB.
    tab.replace("Delimiter = \t", "Delimiter = TAB");
    // In a TAB file the value's pipe stays and its TAB is escaped.
    tab.replace("Saw@*@blade\tx", "Saw|blade@*@x");
    QTest::newRow("tab") << QStringLiteral("\t") << tab;
}

void TestItemExport::exactBytes()
{
    QFETCH(QString, delimiter);
    QFETCH(QByteArray, expected);
    // Numbers are written with "." whatever the user's locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    test::ScriptedUi ui;
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), m_dir.path(), delimiter.at(0),
                       allChecked()),
             ExportResult::Done);
    QLocale::setDefault(previous);
    QCOMPARE(readFile(m_dir.filePath(QStringLiteral("Tools.txt"))), expected);
    // Since init removed Tools.txt, there is no overwrite question, and the completion notice is
    // the only message.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Export Complete"));
}

void TestItemExport::uncheckedFieldsAreBlank()
{
    // CheckedFields(26, false) ticks none of the 26 fields after the code, so each of them becomes
    // a single-space cell while the code still appears.
    const QString text = buildExportText(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), QLatin1Char('|'),
                                         CheckedFields(26, false));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6); // three head lines, two items, the final line end
    QCOMPARE(lines.at(3), QStringLiteral("1") + QStringLiteral("| ").repeated(26));
    QCOMPARE(lines.at(2).count(QLatin1Char('|')), 26);
}

namespace {

// Where two byte strings first differ, for a failure's message.
QByteArray firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    // i stops at the first differing byte or at the shorter length. The message shows up to 40
    // bytes around that point, percent-encoded so that control bytes print.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    return QByteArray("sizes ") + QByteArray::number(actual.size()) + " and " + QByteArray::number(expected.size())
           + ", first difference at " + QByteArray::number(i) + ": " + actual.mid(i - 20, 40).toPercentEncoding()
           + " against " + expected.mid(i - 20, 40).toPercentEncoding();
}

} // namespace

// Fills "Empty" with 2,600 items whose names are stored as the bytes of the
// table below (as another program may have stored them), their prices
// counting up by halves, and one item with a 100,000-byte text; returns the
// file the export must write for them, 360 KB in several blocks.
QByteArray TestItemExport::fillEmptyCategory(char delimiter)
{
    // Each stored value is paired with the exact cell it must export as for this delimiter, and
    // the eleven names repeat in turn over the 2,600 items.
    const QByteArray d(1, delimiter);
    struct Name {
        QVariant stored; // bytes stored as text; null: no value
        QByteArray cell;
    };
    const std::vector<Name> names{
        {QByteArray("Plain name"), "Plain name"},
        {QByteArray(""), " "},
        {QVariant(), " "},
        {QByteArray("Caf\xc3\xa9 cr\xc3\xa8me"), "Caf\xc3\xa9 cr\xc3\xa8me"},
        {QByteArray("bad \xff\xfe bytes"), "bad \xef\xbf\xbd\xef\xbf\xbd bytes"},
        {QByteArray("\xef\xbb\xbf" "marked"), "marked"},
        {QByteArray("two\r\nlines"), "two<BR>lines"},
        {QByteArray("cr\ralone lf\nalone"), "cr\ralone lf\nalone"},
        {QByteArray("\r\r\n\n"), "\r<BR>\n"},
        {QByteArray("a|b\tc"), delimiter == '|' ? "a@*@b\tc" : "a|b@*@c"},
        {QByteArray("<BR>@*@"), "<BR>@*@"},
    };
    // Renders i * 0.5 the way the export prints it: i = 7 gives "3.5" and i = 8 gives "4".
    const auto price = [](int i) -> QByteArray {
        return QByteArray::number(i / 2) + (i % 2 ? ".5" : "");
    };
    // The cells after the name: the fields this test leaves at their defaults.
    const auto rest = [&](const QByteArray &details, const QByteArray &price) -> QByteArray {
        // Unset numbers come out as 0 and unset flags as False, the same pattern as the second
        // item in exactBytes.
        return d + details + d + " " + d + " " + d + price + d + "0" + d + " " + d + " " + d + "0" + d + "0"
               + QByteArray(d + " ").repeated(9) + d + "False" + QByteArray(d + " ").repeated(4) + d + "False" + d
               + "False\r\n";
    };

    db::Database &db = *m_state->catalogue.gDB;
    QByteArray expected = "Category Name = Empty\r\nDelimiter = " + (delimiter == '\t' ? QByteArray("TAB") : d)
                          + "\r\nCode|ItemName|ItemDetails|itemtext|PartNo|Price|imgoption|imagefile|DisplayOption|"
                            "Shipping|Discount|HTMLPageTitle|HTMLPageDesc|HTMLPageKeywords|Image|Thumb|"
                            "mmaudiofilename|mmaudioType|Audio|mmaudiobuttonlabel|mmaudioshowplayer|"
                            "mmvideofilename|mmvideoType|Video|mmvideobuttonlabel|mmvideoshowplayer|"
                            "mmvideofullscreen\r\n";
    // The header is built with pipes and then switched to the chosen delimiter; the Delimiter line
    // already holds TAB or the delimiter itself.
    expected.replace('|', delimiter);
    // All 2,601 inserts share one transaction. If any insert fails, the function returns an empty
    // array, which the callers' size and isEmpty checks reject.
    db::Transaction tx(db);
    for (int i = 0; i < 2600; ++i) {
        const Name &name = names[std::size_t(i) % names.size()];
        // CAST(? AS TEXT) stores the byte arrays as text values rather than blobs, and a null
        // QVariant stays NULL through the cast.
        if (!db.execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price) "
                                       "VALUES (?, CAST(? AS TEXT), ?)"),
                        {m_f.empty, name.stored, i * 0.5}))
            return {};
        // The codes come from lastInsertRowId, so the expected file follows insertion order, which
        // the export has to match.
        expected += QByteArray::number(db.lastInsertRowId()) + d + name.cell + rest(" ", price(i));
        // The long item goes in right after item 1300, placing it in the middle of the export.
        if (i == 1300) {
            // One value longer than a block.
            const QByteArray longText = QByteArray(50000, 'a') + "\r\n" + QByteArray(49998, 'b');
            if (!db.execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, ItemDetails) "
                                           "VALUES (?, 'Long', CAST(? AS TEXT))"),
                            {m_f.empty, longText}))
                return {};
            expected += QByteArray::number(db.lastInsertRowId()) + d + "Long"
                        + rest(QByteArray(50000, 'a') + "<BR>" + QByteArray(49998, 'b'), "0");
        }
    }
    return tx.commit() ? expected : QByteArray();
}

void TestItemExport::manyItemsGiveTheirRowsBytes_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("pipe") << QStringLiteral("|");
    QTest::newRow("tab") << QStringLiteral("\t");
}

void TestItemExport::manyItemsGiveTheirRowsBytes()
{
    QFETCH(QString, delimiter);
    const QByteArray expected = fillEmptyCategory(char(delimiter.at(0).unicode()));
    // Checks that the fill worked and that the file is large enough to span several blocks.
    QVERIFY(expected.size() > 300000);
    test::ScriptedUi ui;
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.empty, QStringLiteral("Empty"), m_dir.path(), delimiter.at(0),
                       allChecked()),
             ExportResult::Done);
    const QByteArray written = readFile(m_dir.filePath(QStringLiteral("Empty.txt")));
    // QVERIFY2 is used rather than QCOMPARE, so a mismatch prints where the bytes first differ
    // instead of two huge arrays.
    QVERIFY2(written == expected, firstDifference(written, expected).constData());
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Export Complete"));
}

void TestItemExport::refusalPartwayKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("refusedWrite"); // the writer's write refused (ENOSPC) by the seam; 0: none
    QTest::addColumn<qint64>("sizeLimit");  // the most the system lets a file hold; 0: no limit
    QTest::newRow("the first block refused") << 1 << qint64(0);
    QTest::newRow("a later block refused") << 3 << qint64(0);
    QTest::newRow("the disk full partway") << 0 << qint64(150000);
}

void TestItemExport::refusalPartwayKeepsTheEarlierFile()
{
    QFETCH(int, refusedWrite);
    QFETCH(qint64, sizeLimit);
    // The filled category makes a file far larger than one block, so a refusal can strike at the
    // first block or partway through.
    QVERIFY(!fillEmptyCategory('\t').isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("Empty.txt"));
    const QByteArray earlier = "the earlier export\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), earlier.size());
    }
    // The folder listing includes hidden files, so a leftover temporary file from the failed write
    // would show up in the final comparison.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    int writes = 0;
    QStringList messages;
    if (sizeLimit > 0) {
        // A child of its own with its own connection, the limit set once it
        // has opened the database.
        auto state = std::make_shared<std::unique_ptr<BuilderState>>();
        const test::LimitedRun run = test::runWithFileSizeLimit(
            sizeLimit,
            [&, state](QString &report) {
                test::ScriptedUi ui;
                // The file already exists, so the export first asks to overwrite, and Yes lets it
                // go on to the write that fails.
                ui.answer(ui::Answer::Yes, QStringLiteral("Overwrite?"));
                const auto result = runExport(*(*state)->catalogue.gDB, m_f.empty, QStringLiteral("Empty"),
                                              m_dir.path(), QLatin1Char('\t'), allChecked());
                // Messages are passed back to the parent in report, one per line.
                for (const auto &m : ui.messages)
                    report += m.text + QLatin1Char('\n');
                return result == ExportResult::Stay ? 1 : 0;
            },
            [state] {
                *state = std::make_unique<BuilderState>();
                if (!OpenMainDatabase((*state)->catalogue, false))
                    qFatal("open in the child");
            });
        QVERIFY(run.exited);
        QCOMPARE(run.status, 1);
        messages = run.report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else {
        platform::writecalls::setHook([&](platform::writecalls::Step step, const QString &) {
            // Counts only Write steps and answers ENOSPC on the refusedWrite-th one; every other
            // step gets 0.
            return step == platform::writecalls::Step::Write && ++writes == refusedWrite ? ENOSPC : 0;
        });
        test::ScriptedUi ui;
        ui.answer(ui::Answer::Yes, QStringLiteral("Overwrite?"));
        const auto result = runExport(*m_state->catalogue.gDB, m_f.empty, QStringLiteral("Empty"), m_dir.path(),
                                      QLatin1Char('\t'), allChecked());
        // The hook is removed before any QCOMPARE can return early, so later tests write normally.
        platform::writecalls::setHook({});
        QCOMPARE(result, ExportResult::Stay);
        // The export stops at the refusal: nothing more is read or written.
        QCOMPARE(writes, refusedWrite);
        for (const auto &m : ui.messages)
            messages << m.text;
    }
    // The question, then the failure naming the file.
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages.at(1).startsWith(QStringLiteral("Error:")), qPrintable(messages.at(1)));
    QVERIFY2(messages.at(1).contains(QStringLiteral("Empty.txt")), qPrintable(messages.at(1)));
    QCOMPARE(readFile(path), earlier);
    // No temporary or partial file is left beside the target.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestItemExport::refusedBlockEndsTheExport()
{
    QVERIFY(!fillEmptyCategory('|').isEmpty());
    int blocks = 0;
    // This sink refuses the second block with code 28 and the description checked below.
    const auto refuseSecond = [&blocks](QByteArrayView) -> Result<void> {
        if (++blocks == 2)
            return Error{28, QStringLiteral("refused")};
        return {};
    };
    // writeExportText hands the text to the sink block by block and returns the first error it
    // gets.
    const Result<void> done = writeExportText(*m_state->catalogue.gDB, m_f.empty, QStringLiteral("Empty"),
                                              QLatin1Char('|'), allChecked(), refuseSecond);
    QVERIFY(!done);
    QCOMPARE(done.error().description, QStringLiteral("refused"));
    // Nothing more is read or handed on after the refusal.
    QCOMPARE(blocks, 2);
}

void TestItemExport::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("Garden Tools") << QStringLiteral("Garden Tools");
    // Path separators become underscores while the dots stay, so the name cannot climb out of the
    // folder.
    QTest::newRow("separators") << QStringLiteral("../../etc/passwd") << QStringLiteral(".._.._etc_passwd");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
    QTest::newRow("wildcards") << QStringLiteral("Sale*?") << QStringLiteral("Sale__");
    QTest::newRow("control") << QStringLiteral("a\tb\nc") << QStringLiteral("a_b_c");
    // A name made only of dots, or an empty name, becomes a single underscore.
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("_");
    QTest::newRow("empty") << QString() << QStringLiteral("_");
    QTest::newRow("unicode kept") << QStringLiteral("Café") << QStringLiteral("Café");
}

void TestItemExport::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeFileNameComponent(name), safe);
}

void TestItemExport::pathStaysInFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : {QStringLiteral("../x"), QStringLiteral("/etc/x"), QStringLiteral(".."),
                               QStringLiteral("a/../../b")}) {
        const QString path = exportFilePath(folder, name);
        // Whatever the name, the file's parent is the chosen folder itself.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    // An empty folder gives an empty path.
    QCOMPARE(exportFilePath(QString(), QStringLiteral("Tools")), QString());
}

void TestItemExport::existingFileAskedAndReplacedWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("Tools.txt"));
    // The first open creates the file, and the second fills it with 20,000 bytes that the export
    // must replace entirely.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    // An unrelated file beside the target, which the overwrite must leave in place.
    const QString other = m_dir.filePath(QStringLiteral("Tools.txt.bak"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));

    test::ScriptedUi ui;
    // No keeps the old file whole and returns Stay.
    ui.answer(ui::Answer::No, QStringLiteral("Overwrite?"));
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), m_dir.path(), QLatin1Char('\t'),
                       allChecked()),
             ExportResult::Stay);
    QCOMPARE(readFile(path).size(), 20000);

    ui.answer(ui::Answer::Yes, QStringLiteral("Overwrite?"));
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), m_dir.path(), QLatin1Char('\t'),
                       allChecked()),
             ExportResult::Done);
    const QByteArray written = readFile(path);
    QVERIFY(written.startsWith("Category Name = Tools\r\n"));
    // A run of eleven x's would mean old bytes outlived the new, shorter text.
    QVERIFY(!written.contains(QByteArray(11, 'x')));
    QVERIFY(QFile::exists(other));
}

void TestItemExport::writeFailureIsReported()
{
    // A folder where the file should go makes the write fail.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Tools.txt"))));
    test::ScriptedUi ui;
    ui.answer(ui::Answer::Yes, QStringLiteral("Overwrite?"));
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), m_dir.path(), QLatin1Char('\t'),
                       allChecked()),
             ExportResult::Stay);
    // The messages are the overwrite question, then a critical error, and the folder is left as it
    // was.
    QCOMPARE(ui.messages.size(), 2);
    QVERIFY(ui.messages.at(1).text.startsWith(QStringLiteral("Error:")));
    QCOMPARE(ui.messages.at(1).icon, ui::Icon::Critical);
    for (const auto &m : ui.messages)
        QVERIFY(m.text != QStringLiteral("Export Complete"));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("Tools.txt"))).isDir());
}

void TestItemExport::invalidFolderAndEmptyCategory()
{
    test::ScriptedUi ui;
    // A folder that does not exist is refused with a request for a valid path.
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"),
                       m_dir.filePath(QStringLiteral("none")), QLatin1Char('\t'), allChecked()),
             ExportResult::Stay);
    // A category with no items is refused as well, and no file is created for it.
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.empty, QStringLiteral("Empty"), m_dir.path(), QLatin1Char('\t'),
                       allChecked()),
             ExportResult::Stay);
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Please Select Valid Path"));
    QCOMPARE(ui.messages.at(1).text, QStringLiteral("No Items Found..."));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Empty.txt"))));
}

// The suite needs no widgets, since all messages and questions go through ScriptedUi.
QTEST_GUILESS_MAIN(TestItemExport)
#include "tst_itemexport.moc"
