#include "builder/workspace/transfer/ItemTransfer.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "platform/testsupport/ScriptedUi.h"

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
    void safeFileName_data();
    void safeFileName();
    void pathStaysInFolder();
    void existingFileAskedAndReplacedWhole();
    void writeFailureIsReported();
    void invalidFolderAndEmptyCategory();

private:
    QByteArray readFile(const QString &path);
    QTemporaryDir m_dir;
    std::unique_ptr<BuilderState> m_state;
    test::TransferFixture m_f;
};

void TestItemExport::init()
{
    m_state = std::make_unique<BuilderState>();
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
    const QString target = m_dir.filePath(QStringLiteral("Tools.txt"));
    QDir(target).removeRecursively();
    QFile::remove(target);
}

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
    QCOMPARE(captions.size(), 19);
    QCOMPARE(captions.first(), QStringLiteral("Item Name"));
    QCOMPARE(captions.at(7), QStringLiteral("Shipping Base Coast"));
    QCOMPARE(captions.last(), QStringLiteral("Multimedia Video Full Screen"));
    QVERIFY(!captions.contains(QStringLiteral("Image Display Option")));
    QCOMPARE(ItemFieldCaption(12), QStringLiteral("Discount "));
    QCOMPARE(ItemFieldCaption(16), QString());
    QCOMPARE(ItemFieldCaption(29), QString());
}

void TestItemExport::exactBytes_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray names = "Code|ItemName|ItemDetails|itemtext|PartNo|Price|imgoption|imagefile|DisplayOption|Shipping|"
                             "Discount|HTMLPageTitle|HTMLPageDesc|HTMLPageKeywords|Image|Thumb|mmaudiofilename|"
                             "mmaudioType|Audio|mmaudiobuttonlabel|mmaudioshowplayer|mmvideofilename|mmvideoType|Video|"
                             "mmvideobuttonlabel|mmvideoshowplayer|mmvideofullscreen";
    // Item 1 after its name; item 2 holds a name and zeros only.
    const QByteArray rest1 = "|Line1<BR>Line2| |P-1|12.5|1| | |0.25|3| | | | | | | | | |True| | | | |False|False";
    const QByteArray rest2 = "| | | |0|0| | |0|0| | | | | | | | | |False| | | | |False|False";

    QByteArray pipe = "Category Name = Tools\r\nDelimiter = |\r\n" + names + "\r\n";
    pipe += "1|Saw@*@blade\tx" + rest1 + "\r\n";
    pipe += "2|Hammer" + rest2 + "\r\n";
    QTest::newRow("pipe") << QStringLiteral("|") << pipe;

    QByteArray tab = pipe;
    tab.replace('|', '\t');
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
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Export Complete"));
}

void TestItemExport::uncheckedFieldsAreBlank()
{
    const QString text = buildExportText(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), QLatin1Char('|'),
                                         CheckedFields(26, false));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6); // three head lines, two items, the final line end
    QCOMPARE(lines.at(3), QStringLiteral("1") + QStringLiteral("| ").repeated(26));
    QCOMPARE(lines.at(2).count(QLatin1Char('|')), 26);
}

void TestItemExport::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("Garden Tools") << QStringLiteral("Garden Tools");
    QTest::newRow("separators") << QStringLiteral("../../etc/passwd") << QStringLiteral(".._.._etc_passwd");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
    QTest::newRow("wildcards") << QStringLiteral("Sale*?") << QStringLiteral("Sale__");
    QTest::newRow("control") << QStringLiteral("a\tb\nc") << QStringLiteral("a_b_c");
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
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    QCOMPARE(exportFilePath(QString(), QStringLiteral("Tools")), QString());
}

void TestItemExport::existingFileAskedAndReplacedWhole()
{
    const QString path = m_dir.filePath(QStringLiteral("Tools.txt"));
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    const QString other = m_dir.filePath(QStringLiteral("Tools.txt.bak"));
    QVERIFY(QFile(other).open(QIODevice::WriteOnly));

    test::ScriptedUi ui;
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
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"),
                       m_dir.filePath(QStringLiteral("none")), QLatin1Char('\t'), allChecked()),
             ExportResult::Stay);
    QCOMPARE(runExport(*m_state->catalogue.gDB, m_f.empty, QStringLiteral("Empty"), m_dir.path(), QLatin1Char('\t'),
                       allChecked()),
             ExportResult::Stay);
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("Please Select Valid Path"));
    QCOMPARE(ui.messages.at(1).text, QStringLiteral("No Items Found..."));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Empty.txt"))));
}

QTEST_GUILESS_MAIN(TestItemExport)
#include "tst_itemexport.moc"
