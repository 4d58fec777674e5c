/*
 * Qt Test cases that drive the export, import and backup dialogs and the export menu command
 * against a fresh BuilderState and transfer fixture built in init. Each test creates a
 * test::ScriptedUi before the dialog it drives, queues a file path with choose where the import
 * file button will ask for one, and counts the entries in its messages list. Widgets are found by
 * object name. Several boxes or buttons can share one name, so findChildren returns them as a
 * list. Results are checked through dialog.result(), the written or imported data and the
 * fixture's item count.
 */
#include "builder/workspace/transfer/TransferCommands.h"
#include "builder/workspace/transfer/tests/TransferFixtures.h"
#include "builder/workspace/transfer/frmBackup.h"
#include "builder/workspace/transfer/frmExport.h"
#include "builder/workspace/transfer/frmImport.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;
using namespace kv::transfer;

// One QTemporaryDir serves every test function, so files written by one test stay behind for the
// next unless removed.
class TestTransferWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exportDialogWritesFile();
    void importDialogImports();
    void failedImportKeepsDialogAndTicks_data();
    void failedImportKeepsDialogAndTicks();
    void backupDialogShowsPath();
    void exportOfEmptyCategoryIsAnnounced();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BuilderState> m_state;
    test::TransferFixture m_f;
};

// QTest runs this before every test function, so each test gets a new BuilderState and fixture in
// the shared temporary folder.
void TestTransferWindows::init()
{
    m_state = std::make_unique<BuilderState>();
    m_f = test::makeTransferFixture(*m_state, m_dir.path());
    // The export test checks what it writes to Tools.txt, and this removal keeps an earlier run's
    // file from being read in its place.
    QFile::remove(m_dir.filePath(QStringLiteral("Tools.txt")));
}

void TestTransferWindows::exportDialogWritesFile()
{
    test::ScriptedUi ui;
    frmExport dialog(m_state->catalogue, m_f.tools, QStringLiteral("Tools"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Category"));
    // Nineteen field boxes share the object name chkFields, one for each field the export can
    // include.
    QCOMPARE(dialog.findChildren<QCheckBox *>(QStringLiteral("chkFields")).size(), 19);
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("lblExpPath"));
    QCOMPARE(path->text(), m_dir.filePath(QStringLiteral("Tools.txt")));
    const auto options = dialog.findChildren<QRadioButton *>(QStringLiteral("optExport"));
    QCOMPARE(options.size(), 2);
    // With the second of the two optExport buttons checked, the file written below is expected to
    // name "|" as its delimiter.
    options.at(1)->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("cmdExport"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QFile file(path->text());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The header lines end in CRLF, and the delimiter line follows the category name line
    // directly.
    QVERIFY(file.readAll().startsWith("Category Name = Tools\r\nDelimiter = |\r\n"));
}

void TestTransferWindows::importDialogImports()
{
    const QString path = m_dir.filePath(QStringLiteral("in.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The input is the Tools category exported with a tab delimiter and every field ticked, so
        // importing it gives a known number of items.
        file.write(buildExportText(*m_state->catalogue.gDB, m_f.tools, QStringLiteral("Tools"), QLatin1Char('\t'),
                                   allChecked())
                       .toUtf8());
    }
    // The selected category must be set before the dialog is built, because the dialog is expected
    // to show that category's name as soon as it is constructed.
    m_state->selection.gCategoryCode = m_f.empty;
    // The name contains markup and an ampersand, so the check on the label shows whether the text
    // is rendered literally or interpreted as rich text.
    const QString name = QStringLiteral("<b>Pots</b> & Pans");
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("UPDATE CategoryMaster SET CategoryName = ? WHERE Code = ?"),
                                            {name, m_f.empty}));
    test::ScriptedUi ui;
    ui.choose(path);
    frmImport dialog(m_state->catalogue, m_state->selection, m_state->explorerLink, {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import "));
    QCOMPARE(dialog.findChildren<QCheckBox *>(QStringLiteral("chkFields")).size(), 19);
    // The category the items go into, shown as it is named.
    auto *category = dialog.findChild<QLabel *>(QStringLiteral("lblCategoryName"));
    QCOMPARE(category->text(), name);
    QCOMPARE(category->textFormat(), Qt::PlainText);
    // The file box takes no typing and looks like the export dialog's path box.
    auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("txtImportFile"));
    QVERIFY(box->isReadOnly());
    frmExport exportDialog(m_state->catalogue, m_f.tools, QStringLiteral("Tools"));
    // Only the Base colour is compared: the read-only import box must have the same background as
    // the export dialog's path box.
    QCOMPARE(box->palette().color(QPalette::Base),
             exportDialog.findChild<QLineEdit *>(QStringLiteral("lblExpPath"))->palette().color(QPalette::Base));
    dialog.findChild<QPushButton *>(QStringLiteral("cmdImportFile"))->click();
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("txtImportFile"))->text(), path);
    dialog.findChild<QPushButton *>(QStringLiteral("cmdImport"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The empty category now holds two items, the ones carried by the exported file.
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 2);
}

void TestTransferWindows::failedImportKeepsDialogAndTicks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("messages");
    // Both rows expect two messages: an item line with too few fields, and a file with bare LF
    // endings that stops after its first line.
    QTest::newRow("short item line") << QByteArray("Category Name = X\r\nDelimiter = |\r\nCode\r\n9|Saw\r\n") << 2;
    QTest::newRow("LF file that ends too soon") << QByteArray("Category Name = X\n") << 2;
}

void TestTransferWindows::failedImportKeepsDialogAndTicks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, messages);
    const QString path = m_dir.filePath(QStringLiteral("bad.txt"));
    {
        QFile file(path);
        // Truncate is needed because both data rows write bad.txt in the same shared folder.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    m_state->selection.gCategoryCode = m_f.empty;
    test::ScriptedUi ui;
    ui.choose(path);
    frmImport dialog(m_state->catalogue, m_state->selection, m_state->explorerLink, {});
    const auto boxes = dialog.findChildren<QCheckBox *>(QStringLiteral("chkFields"));
    QVERIFY(boxes.size() > 2);
    // The second box is unticked before the import and the first is left ticked, so the checks
    // afterwards can see that the dialog kept the user's choices.
    boxes.at(1)->setChecked(false);
    dialog.findChild<QPushButton *>(QStringLiteral("cmdImportFile"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("cmdImport"))->click();
    QCOMPARE(ui.messages.size(), messages);
    // Still open, as the user left it: the file can be mended and imported again.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("txtImportFile"))->text(), path);
    QVERIFY(!boxes.at(1)->isChecked());
    QVERIFY(boxes.at(0)->isChecked());
    // Nothing from the bad file is stored, not even the lines before the failure.
    QCOMPARE(test::itemCount(*m_state, m_f.empty), 0);
}

void TestTransferWindows::backupDialogShowsPath()
{
    test::ScriptedUi ui;
    frmBackup dialog(m_state->catalogue);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Backup"));
    // The backup path shown is mainback.mdb in the fixture's folder.
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lblBuildPath"))->text(),
             m_dir.filePath(QStringLiteral("mainback.mdb")));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("Shape1")));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("arFolder1")));
}

void TestTransferWindows::exportOfEmptyCategoryIsAnnounced()
{
    test::ScriptedUi ui;
    m_state->selection.gCategoryCode = m_f.empty;
    // Called with a null parent and the empty category selected, the command reports through
    // exactly one message and writes no dialog.
    mnuFileExport_Click(nullptr, m_state->catalogue, m_state->selection);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Kestovar Exoprt "));
}

// QTEST_MAIN supplies main and a QApplication. The moc include is required because the test class
// declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(TestTransferWindows)
#include "tst_transferwindows.moc"
