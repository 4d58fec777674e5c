#include "builder/workspace/transfer/ItemTransfer.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/testsupport/Watchdog.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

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
    QList<QByteArray> cells(27, " ");
    cells[0] = "9";
    cells[1] = name;
    cells[5] = price;
    cells[6] = imgOption;
    cells[7] = imageFile;
    return cells.toList().join('|') + "\r\n";
}

QStringList texts(const test::ScriptedUi &ui)
{
    QStringList list;
    for (const auto &m : ui.messages)
        list << m.text;
    return list;
}

} // namespace

class TestItemImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip();
    void sharedItemsSeeImportedRows();
    void fileProblems_data();
    void fileProblems();
    void uncheckedFieldsTakeEmptyValues();
    void yesNoCellsNeedExactTrue();
    void protectedCategoryAsksPassword();
    void thumbnailsOnlyForPictureFiles();
    void cancelStoresNothing();
    void refusedFiles_data();
    void refusedFiles();
    void encodings_data();
    void encodings();
    void splitLines();

private:
    QString writeFile(const QByteArray &bytes);
    QTemporaryDir m_dir;
    std::unique_ptr<BuilderState> m_state;
    test::TransferFixture m_f;
};

void TestItemImport::init()
{
    m_state = std::make_unique<BuilderState>();
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
    m_state->gCategoryCode = m_f.empty;
}

QString TestItemImport::writeFile(const QByteArray &bytes)
{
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
    for (const QChar delimiter : {QLatin1Char('\t'), QLatin1Char('|')}) {
        const QString path = writeFile(buildExportText(*s.gDB, m_f.tools, QStringLiteral("Tools"), delimiter,
                                                       allChecked())
                                           .toUtf8());
        test::ScriptedUi ui;
        test::RecordingExplorer explorer(*m_state);
        s.gCategoryCode = m_f.empty;
        QVERIFY(s.gDB->execute(QStringLiteral("DELETE FROM ItemMaster WHERE CategoryCode = ?"), {m_f.empty}));
        s.rsItem->requery();
        const ImportReport report = runImport(*m_state, m_state->gCategoryCode, QStringLiteral("  ") + path + QStringLiteral(" "), allChecked(), {});
        QCOMPARE(report.result, ImportResult::Imported);
        QCOMPARE(report.count, 2);
        QCOMPARE(texts(ui), QStringList{QStringLiteral("Total 2 Items imported. ")});
        QCOMPARE(explorer.calls, QStringList{QStringLiteral("Tree1_Click")});

        const QString columns = QStringLiteral(
            "coalesce(ItemName, ''), coalesce(ItemDetails, ''), coalesce(itemtext, ''), coalesce(PartNo, ''), Price, imgoption, coalesce(imagefile, ''), "
            "Shipping, Discount, coalesce(HTMLPageTitle, ''), mmaudioshowplayer, mmvideoshowplayer");
        auto original = s.gDB->openRecordset(
            QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code").arg(columns), {m_f.tools});
        auto copy = s.gDB->openRecordset(
            QStringLiteral("SELECT %1 FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code").arg(columns), {m_f.empty});
        QVERIFY(original && copy);
        QCOMPARE(copy->recordCount(), 2);
        for (original->moveFirst(), copy->moveFirst(); !original->eof(); original->moveNext(), copy->moveNext()) {
            for (int i = 0; i < original->fieldCount(); ++i)
                QCOMPARE(copy->value(i), original->value(i));
        }
        // Fields that never travel come back empty.
        QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? "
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
    const int before = s.rsItem->recordCount();
    QVERIFY(before > 0);
    test::ScriptedUi ui;
    test::RecordingExplorer explorer(*m_state);
    const ImportReport report = runImport(
        *m_state, m_state->gCategoryCode,
        writeFile(kHead + itemLine("Drill", "4.25") + itemLine("Plane", "8") + itemLine("Vice", "30.5")), allChecked(), {});
    QCOMPARE(report.count, 3);
    QCOMPARE(s.rsItem->recordCount(), before + 3);
    // It stands on the newest item; the three are the last rows, in code order.
    const QList<std::pair<QString, double>> expected{{QStringLiteral("Vice"), 30.5}, {QStringLiteral("Plane"), 8.0},
                                                     {QStringLiteral("Drill"), 4.25}};
    int previousCode = std::numeric_limits<int>::max();
    for (const auto &[name, price] : expected) {
        QVERIFY(s.rsItem->hasCurrent());
        QCOMPARE(s.rsItem->text(QStringLiteral("ItemName")), name);
        QCOMPARE(s.rsItem->value(QStringLiteral("Price")).toDouble(), price);
        QCOMPARE(s.rsItem->value(QStringLiteral("CategoryCode")).toInt(), m_f.empty);
        const int code = s.rsItem->value(QStringLiteral("Code")).toInt();
        QVERIFY(code < previousCode);
        previousCode = code;
        s.rsItem->movePrevious();
    }
    QCOMPARE(s.rsItem->value(QStringLiteral("CategoryCode")).toInt(), m_f.tools);
}

void TestItemImport::fileProblems_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("added");
    QTest::addColumn<double>("price");

    const QString failed = QStringLiteral("Un Supported File Format For Import");
    const QString invalid = QStringLiteral("Invalid File Format");
    const QByteArray good = itemLine("Saw", "2.5");

    QTest::newRow("bad line 1") << QByteArray("Category: X\r\nDelimiter = |\r\nCode\r\n") + good
                                << QStringList{invalid} << 0 << 0.0;
    QTest::newRow("delimiter word in lower case")
        << QByteArray("Category Name = X\r\nDelimiter = tab\r\nCode\r\n") + good << QStringList{invalid} << 0 << 0.0;
    QTest::newRow("comma delimiter") << QByteArray("Category Name = X\r\nDelimiter = ,\r\nCode\r\n") + good
                                     << QStringList{invalid} << 0 << 0.0;
    QTest::newRow("no delimiter line") << QByteArray("Category Name = X\r\n")
                                       << QStringList{QStringLiteral("Line 2: The file ends before this line."), failed}
                                       << 0 << 0.0;
    QByteArray shortLine = itemLine("Short");
    shortLine.remove(shortLine.indexOf("| |"), 2); // 26 cells
    QTest::newRow("short line") << kHead + good + shortLine
                                << QStringList{QStringLiteral("Line 5: The line has 26 cells; 27 are needed."), failed}
                                << 0 << 0.0;
    QTest::newRow("empty line inside") << kHead + good + "\r\n" + good
                                       << QStringList{QStringLiteral("Line 5: The line has 0 cells; 27 are needed."),
                                                      failed}
                                       << 0 << 0.0;
    QTest::newRow("small integer overflows") << kHead + good + itemLine("Big", "1", "40000")
                                             << QStringList{QStringLiteral("Line 5: Overflow (\"40000\")."), failed}
                                             << 0 << 0.0;
    QByteArray nul = itemLine(QByteArray("Sa\0w", 4));
    QTest::newRow("NUL in a cell") << kHead + good + nul
                                   << QStringList{QStringLiteral("Line 5: Cell 2 (ItemName) holds a NUL character."),
                                                  failed}
                                   << 0 << 0.0;
    QTest::newRow("trailing empty line") << kHead + good + "\r\n"
                                         << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 2.5;
    QTest::newRow("no final line end") << kHead + good.chopped(2)
                                       << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 2.5;
    QTest::newRow("comma decimals") << kHead + itemLine("Comma", "12,75")
                                    << QStringList{QStringLiteral("Total 1 Items imported. ")} << 1 << 12.0;
    QTest::newRow("head lines only") << kHead << QStringList{QStringLiteral("Total 0 Items imported. ")} << 0 << 0.0;
}

void TestItemImport::fileProblems()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    QFETCH(int, added);
    QFETCH(double, price);
    auto &s = *m_state;
    const int before = s.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster"))->toInt();
    const int seq = s.gDB->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ItemMaster'"))->toInt();

    test::ScriptedUi ui;
    runImport(*m_state, m_state->gCategoryCode, writeFile(content), allChecked(), {});
    QCOMPARE(texts(ui), messages);
    if (messages.size() == 2)
        QCOMPARE(ui.messages.at(1).title, QStringLiteral("Kestovar Import Error"));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), added);
    QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster"))->toInt(), before + added);
    if (added == 0)
        QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'ItemMaster'"))->toInt(),
                 seq);
    else
        QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT max(Price) FROM ItemMaster WHERE CategoryCode = ?"), {m_f.empty})
                     ->toDouble(),
                 price);
    // The shared recordset holds exactly the stored rows.
    QCOMPARE(s.rsItem->recordCount(), before + added);
    for (s.rsItem->moveFirst(); !s.rsItem->eof(); s.rsItem->moveNext())
        QVERIFY(!s.rsItem->value(QStringLiteral("Code")).isNull());
}

void TestItemImport::uncheckedFieldsTakeEmptyValues()
{
    CheckedFields checked = allChecked();
    checked[0] = false; // ItemName
    checked[4] = false; // Price
    test::ScriptedUi ui;
    QByteArray line = itemLine("Named", "9.5");
    runImport(*m_state, m_state->gCategoryCode, writeFile(kHead + line), checked, {});
    auto rs = m_state->gDB->openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?"),
                                                {m_f.empty});
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->value(QStringLiteral("ItemName")).toString(), QString());
    QVERIFY(!rs->value(QStringLiteral("ItemName")).isNull());
    QCOMPARE(rs->value(QStringLiteral("Price")).toDouble(), 0.0);
    QCOMPARE(rs->value(QStringLiteral("imgoption")).toInt(), 1);
}

void TestItemImport::yesNoCellsNeedExactTrue()
{
    QList<QByteArray> cells = itemLine("Flags").chopped(2).split('|');
    cells[20] = "True"; // mmaudioshowplayer
    cells[25] = "true"; // mmvideoshowplayer
    cells[26] = " True"; // mmvideofullscreen
    test::ScriptedUi ui;
    runImport(*m_state, m_state->gCategoryCode, writeFile(kHead + cells.join('|') + "\r\n"), allChecked(), {});
    auto rs = m_state->gDB->openRecordset(QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ?"),
                                                {m_f.empty});
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->value(QStringLiteral("mmaudioshowplayer")).toBool(), true);
    QCOMPARE(rs->value(QStringLiteral("mmvideoshowplayer")).toBool(), false);
    QCOMPARE(rs->value(QStringLiteral("mmvideofullscreen")).toBool(), false);
    // Stored the way Yes/No always is.
    QCOMPARE(m_state->gDB->scalar(QStringLiteral("SELECT mmaudioshowplayer FROM ItemMaster WHERE CategoryCode = ?"),
                                        {m_f.empty})
                 ->toLongLong(),
             -1);
}

void TestItemImport::protectedCategoryAsksPassword()
{
    auto &s = *m_state;
    QVERIFY(s.gDB->execute(QStringLiteral("UPDATE CategoryMaster SET Protected = -1, Password = 'hash' WHERE Code = ?"),
                           {m_f.empty}));
    s.rsCategory->requery();
    const QString path = writeFile(kHead + itemLine("Secret"));
    QList<int> asked;
    bool answer = false;
    ImportHooks hooks;
    hooks.askPassword = [&](int code) {
        asked << code;
        return answer;
    };

    test::ScriptedUi ui;
    QCOMPARE(runImport(*m_state, m_state->gCategoryCode, path, allChecked(), hooks).result, ImportResult::Stay);
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Password Does not Match")});
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
    // Without anything to ask with, a protected category stays closed.
    QCOMPARE(runImport(*m_state, m_state->gCategoryCode, path, allChecked(), {}).result, ImportResult::Stay);

    answer = true;
    QCOMPARE(runImport(*m_state, m_state->gCategoryCode, path, allChecked(), hooks).result, ImportResult::Imported);
    QCOMPARE(asked, (QList<int>{m_f.empty, m_f.empty}));
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 1);
}

void TestItemImport::thumbnailsOnlyForPictureFiles()
{
    const QString picture = m_dir.filePath(QStringLiteral("pic.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QString notPicture = m_dir.filePath(QStringLiteral("fake.jpg"));
    {
        QFile f(notPicture);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const QString folder = m_dir.filePath(QStringLiteral("folder.png"));
    QVERIFY(QDir().mkpath(folder));

    QByteArray content = kHead;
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
    hooks.makeThumbnail = [&](const QString &path) -> Result<std::optional<QByteArray>> {
        made << path;
        if (path == broken)
            return Error{Error::kUnnumbered, QStringLiteral("cannot decode")};
        return std::optional<QByteArray>(jpeg);
    };
    test::ScriptedUi ui;
    QCOMPARE(runImport(*m_state, m_state->gCategoryCode, writeFile(content), allChecked(), hooks).count, 6);
    QCOMPARE(made, (QStringList{picture, broken}));
    QCOMPARE(texts(ui), (QStringList{QStringLiteral("Error:cannot decode"), QStringLiteral("Total 6 Items imported. ")}));
    auto &s = *m_state;
    // The thumbnail went to its own item, and only there.
    QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT Thumb FROM ItemMaster WHERE CategoryCode = ? AND ItemName = 'Real'"),
                           {m_f.empty})
                 ->toByteArray(),
             jpeg);
    QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? AND Thumb IS NOT NULL"),
                           {m_f.empty})
                 ->toInt(),
             1);
    // Every path is kept as text.
    QCOMPARE(s.gDB->scalar(QStringLiteral("SELECT count(*) FROM ItemMaster WHERE CategoryCode = ? "
                                          "AND imagefile <> ''"),
                           {m_f.empty})
                 ->toInt(),
             6);
    // The last item with a picture file is the current one.
    QCOMPARE(s.gItemCode, s.gDB->scalar(QStringLiteral("SELECT Code FROM ItemMaster WHERE CategoryCode = ? AND "
                                                       "ItemName = 'Broken'"),
                                        {m_f.empty})
                              ->toInt());
    QCOMPARE(s.gImageFile, broken);
}

void TestItemImport::cancelStoresNothing()
{
    test::ScriptedUi ui;
    ui.cancelProgressAt = true;
    QCOMPARE(runImport(*m_state, m_state->gCategoryCode, writeFile(kHead + itemLine("One")), allChecked(), {}).result, ImportResult::Stay);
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
    QFile::remove(path);
    QString first;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        first = path + QStringLiteral(" is not a regular file; only item text files can be imported.");
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
        first = path + QStringLiteral(" is not a regular file; only item text files can be imported.");
    } else {
        // Sparse files: their size costs no disk and no time.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kHead);
        if (kind == QLatin1String("large")) {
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
        report = runImport(*m_state, m_state->gCategoryCode, path, allChecked(), {});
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
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9") << QByteArray("Cr\xC3\xA8me")
                           << QByteArray("\xE2\x82\xAC 5 \xE2\x80\x9C" "fresh\xE2\x80\x9D");
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9") << QByteArray("Cr\xE8me")
                                  << QByteArray("\x80 5 \x93" "fresh\x94");
}

void TestItemImport::encodings()
{
    QFETCH(QByteArray, name1);
    QFETCH(QByteArray, name2);
    QFETCH(QByteArray, details);
    QList<QByteArray> cells = itemLine(name2).chopped(2).split('|');
    cells[2] = details;
    test::ScriptedUi ui;
    runImport(*m_state, m_state->gCategoryCode, writeFile(kHead + itemLine(name1) + cells.join('|') + "\r\n"), allChecked(), {});
    QCOMPARE(texts(ui), QStringList{QStringLiteral("Total 2 Items imported. ")});
    auto rs = m_state->gDB->openRecordset(
        QStringLiteral("SELECT ItemName, ItemDetails FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"), {m_f.empty});
    QCOMPARE(rs->recordCount(), 2);
    rs->moveFirst();
    QCOMPARE(rs->value(0).toString(), QStringLiteral("Caf\u00E9"));
    rs->moveNext();
    QCOMPARE(rs->value(0).toString(), QStringLiteral("Cr\u00E8me"));
    QCOMPARE(rs->value(1).toString(), QStringLiteral("\u20AC 5 \u201Cfresh\u201D"));
}

void TestItemImport::splitLines()
{
    QCOMPARE(splitItemFileLines("a\r\nb\rc\nd\r\n\r\n"), (QList<QByteArray>{"a", "b", "c\nd"}));
    QCOMPARE(splitItemFileLines(""), QList<QByteArray>{});
}

QTEST_MAIN(TestItemImport)
#include "tst_itemimport.moc"
