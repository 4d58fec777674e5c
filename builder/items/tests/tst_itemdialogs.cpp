/*
 * Drives the item editor's picture details, item text and web page search dialogs through their
 * controls, and checks what each hands back or writes. init() builds a fresh database in a
 * temporary folder with a Garden catalogue, its Tools category and its Spade item, each with
 * sibling rows added around it. It also makes a ScriptedUi that records shown messages and
 * questions and supplies prepared answers and file choices. Dialogs opened from a dialog are
 * answered by handlers registered with test::whenModal before the click that opens them. Results
 * are read back with plain SQL through field(), and cleanup() fails any test whose scripted
 * answers were not all used.
 */
#include "builder/items/frmHTMLSearchInfo.h"
#include "builder/items/frmImageBrowser.h"
#include "builder/items/frmImageDetails.h"
#include "builder/items/frmImageText.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainPasteTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;
using ui::Icon;

// The item editor's picture, text and web page search dialogs.
class TestItemDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureDetailsOpenByOption_data();
    void pictureDetailsOpenByOption();
    void pictureDetailsOptionsChangeThePathBox();
    void fileOptionWithoutFileAsksForOne();
    void storedPictureWriteOut_data();
    void storedPictureWriteOut();
    void pickedFileStoredInTheDatabase();
    void cancelLeavesThePicture();

    void textComesBackPlain();
    void pasteIsPlainAndKeepsTheClipboard();
    void importFile_data();
    void importFile();
    void importCancelledOrUnreadableChangesNothing_data();
    void importCancelledOrUnreadableChangesNothing();

    void searchInfoWritesTheCurrentRow_data();
    void searchInfoWritesTheCurrentRow();
    void searchInfoLimits();
    void searchInfoCancelWritesNothing();
    void searchInfoRefusedWriteIsShown();

private:
    QString writePicture(const QString &name, QColor colour, QSize size = {40, 30});
    QString writeFile(const QString &name, const QByteArray &bytes);
    QVariant field(const QString &table, const QString &name, int code);
    // Picks `path` in the image browser that `open` shows, and presses its OK.
    void pickInBrowser(const QString &path);

    // Owns the folder that holds the database and written files; cleanup() drops it only after the
    // database is closed and m_state is gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    // Records messages and questions and hands out scripted answers and file choices; it is made
    // first in init() and dropped last in cleanup().
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Codes of the seeded Garden catalogue, Tools category and Spade item that the dialogs are
    // opened on; they stay zero until init() sets them.
    int m_catalog = 0;
    int m_category = 0;
    int m_item = 0;
};

void TestItemDialogs::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    // The database lives in the per-test folder, so every test starts from the same rows; a failed
    // check here stops init() before anything is seeded.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    db::Database &db = *m_state->catalogue.gDB;
    // A catalogue made ahead of Garden, so Garden's code is not the first one; codes the test does
    // not keep are still checked to be positive.
    QVERIFY(test::addCatalog(db, QStringLiteral("Before")) > 0);
    m_catalog = test::addCatalog(db, QStringLiteral("Garden"));
    m_category = test::addCategory(db, m_catalog, QStringLiteral("Tools"));
    // Siblings added after Tools and Spade, so another row follows each of them in the same table.
    QVERIFY(test::addCategory(db, m_catalog, QStringLiteral("After")) > 0);
    m_item = test::addItem(db, m_category, QStringLiteral("Spade"));
    QVERIFY(test::addItem(db, m_category, QStringLiteral("After")) > 0);
    // Pipe-separated description and pattern filters for opening and saving pictures; the save
    // filter offers .jpg first.
    m_state->images.gOpenImageFilter = QStringLiteral("Image Files|*.jpg;*.png");
    m_state->images.gSaveImageFilter = QStringLiteral("(*.jpg)|*.jpg|(*.png)|*.png");
}

void TestItemDialogs::cleanup()
{
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Reverses init(): the database is closed while the state still exists, then the state, the
    // folder and the scripted interface go in that order.
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QString TestItemDialogs::writePicture(const QString &name, QColor colour, QSize size)
{
    // A 32-bit RGB picture filled with one colour; QImage::save picks the format from the name's
    // extension, so "p.png" is written as a PNG.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = m_dir->filePath(name);
    // A failed write only warns and still returns the path; the later checks that read the file
    // fail instead.
    if (!image.save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QString TestItemDialogs::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QVariant TestItemDialogs::field(const QString &table, const QString &name, int code)
{
    // Table and column names are spliced in with arg() because bound parameters carry only values,
    // so only the code is bound. When scalar yields no value the result is the text "?", which is
    // not null, so a missing row never passes an isNull() check.
    return m_state->catalogue.gDB->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Code = ?").arg(name, table), {code})
        .value_or(QVariant(QStringLiteral("?")));
}

void TestItemDialogs::pickInBrowser(const QString &path)
{
    // The browser's chooser gets this path; the handler waits until that answer has been taken and
    // Text1 shows the path, and only then presses OK.
    m_ui->choose(path);
    test::whenModal(QStringLiteral("frmImageBrowser"), [path, ui = m_ui.get()](QWidget *w) {
        // The cast relies on the modal's object name being frmImageBrowser.
        auto *browser = static_cast<frmImageBrowser *>(w);
        QTRY_VERIFY(!ui->unanswered());
        QTRY_COMPARE(test::child<QLineEdit>(browser, "Text1")->text(), path);
        test::child<QPushButton>(browser, "cmdOK")->click();
    });
}

// --- Picture details ---

void TestItemDialogs::pictureDetailsOpenByOption_data()
{
    // Options 0, 1 and 2 are a picture file, the stored picture and no picture; an empty pathBox
    // means the box must show the file path itself.
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("pathBox");
    QTest::newRow("no picture") << 2 << false << QStringLiteral("[No Image]");
    QTest::newRow("picture file") << 0 << true << QString();
    QTest::newRow("stored picture") << 1 << true << QStringLiteral("[Database Image]");
}

void TestItemDialogs::pictureDetailsOpenByOption()
{
    QFETCH(int, option);
    QFETCH(bool, withFile);
    QFETCH(QString, pathBox);
    const QString file = withFile ? writePicture(QStringLiteral("p.png"), Qt::red) : QString();
    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    // setPicture takes the option and path as the item editor holds them; for option 1 the path is
    // the editor's temporary copy.
    dialog.setPicture(option, file);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Image Details"));
    // Exactly one radio button is checked: the one at the option's index.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dialog.optImgOption[i]->isChecked(), i == option);
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), pathBox.isEmpty() ? file : pathBox);
    // The path box is never editable; the browse button fills it, and these rows show that button
    // enabled for option 0 alone.
    QVERIFY(!test::child<QLineEdit>(&dialog, "txtImageFile")->isEnabled());
    QCOMPARE(test::child<QPushButton>(&dialog, "cmdImageFile")->isEnabled(), option == 0);
    // A stored picture previews the editor's temporary copy of it.
    QCOMPARE(test::child<PictureBox>(&dialog, "imgItemImage")->hasPicture(), withFile);
}

void TestItemDialogs::pictureDetailsOptionsChangeThePathBox()
{
    const QString file = writePicture(QStringLiteral("p.png"), Qt::red);
    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    dialog.setPicture(1, file);
    dialog.show();
    // Each step clicks an option, then expects a path box text and a browse button state. Starting
    // from option 1: choosing 0 enables browse but keeps the [Database Image] marker, as no file
    // has been picked; 2 shows [No Image] and disables browse; 1 brings the stored marker back.
    const struct {
        int choose;
        QString pathBox;
        bool browseEnabled;
    } steps[] = {{0, QStringLiteral("[Database Image]"), true},
                 {2, QStringLiteral("[No Image]"), false},
                 {1, QStringLiteral("[Database Image]"), false}};
    for (const auto &step : steps) {
        dialog.optImgOption[step.choose]->click();
        QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), step.pathBox);
        QCOMPARE(test::child<QPushButton>(&dialog, "cmdImageFile")->isEnabled(), step.browseEnabled);
    }
    // The markers never replace the path.
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    // Back on option 1, OK accepts and returns option 1 with the path given to setPicture, not the
    // marker text shown in the box.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.intImgOption(), 1);
    QCOMPARE(dialog.strImgFile(), file);
}

void TestItemDialogs::fileOptionWithoutFileAsksForOne()
{
    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    dialog.setPicture(2, QString());
    dialog.show();
    // Choosing the file option with no file keeps the [No Image] marker, with no path behind it.
    dialog.optImgOption[0]->click();
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), QStringLiteral("[No Image]"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    // OK without a file shows one plain message, with no icon or title, and leaves the dialog
    // open; the option still reads 2, because nothing is committed before the dialog accepts.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please Select Image"));
    QCOMPARE(m_ui->messages[0].icon, Icon::None);
    QCOMPARE(m_ui->messages[0].title, QString());
    QVERIFY(dialog.isVisible()); // stays open
    QCOMPARE(dialog.intImgOption(), 2);
}

void TestItemDialogs::storedPictureWriteOut_data()
{
    // Each row gives the answer to the write-to-disk question, the name given in the save dialog,
    // and the option the dialog must end on; "no" and a cancelled save both fall back to option 1,
    // and only a named save ends on 0.
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("saveAs"); // empty: the save dialog is cancelled
    QTest::addColumn<int>("option");
    QTest::newRow("no") << false << QString() << 1;
    QTest::newRow("yes, named") << true << QStringLiteral("out.jpg") << 0;
    QTest::newRow("yes, save cancelled") << true << QString() << 1;
}

void TestItemDialogs::storedPictureWriteOut()
{
    QFETCH(bool, yes);
    QFETCH(QString, saveAs);
    QFETCH(int, option);
    // The item editor's temporary copy of the stored picture.
    const QString copy = writePicture(QStringLiteral("copy.png"), Qt::blue, {64, 48});
    // An empty saveAs makes the queued choice empty, which is how a cancelled save dialog is
    // scripted.
    const QString target = saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs);
    // The answer is scripted for the question known by its opening words; the save dialog's choice
    // is queued only after Yes, because an unused choice would fail cleanup().
    m_ui->answer(yes ? ui::Answer::Yes : ui::Answer::No, QStringLiteral("Image is saved in database"));
    if (yes)
        m_ui->choose(target);

    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    dialog.setPicture(1, copy);
    dialog.show();
    // Leaving the stored picture for the file option is what makes OK ask whether to write the
    // picture out.
    dialog.optImgOption[0]->click();
    test::child<QPushButton>(&dialog, "cmdOK")->click();

    QCOMPARE(m_ui->questions, QStringList{QStringLiteral("Image is saved in database do you want to save it on disk ?")});
    // The question is listed in messages as well, with the Save Image title and the question icon.
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Save Image"));
    QCOMPARE(m_ui->messages[0].icon, Icon::Question);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.intImgOption(), option);
    QCOMPARE(dialog.optImgOption[option]->isChecked(), true);
    if (option == 0) {
        QCOMPARE(dialog.strImgFile(), target);
        QImageReader written(target);
        // The written file is a JPEG although the copy is a PNG, matching the .jpg name chosen.
        QCOMPARE(written.format(), QByteArray("jpeg"));
        QCOMPARE(written.size(), QSize(64, 48)); // the stored picture whole, not the preview
    } else {
        // After No or a cancelled save the dialog stays on the stored picture: the copy's path
        // comes back unchanged and the box shows the marker.
        QCOMPARE(dialog.strImgFile(), copy);
        QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), QStringLiteral("[Database Image]"));
    }
}

void TestItemDialogs::pickedFileStoredInTheDatabase()
{
    const QString picked = writePicture(QStringLiteral("new.png"), Qt::green);
    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    dialog.setPicture(2, QString());
    dialog.show();
    dialog.optImgOption[0]->click();
    // The browser handler is registered before cmdImageFile is clicked, because the browser opens
    // modally from that click.
    pickInBrowser(picked);
    test::child<QPushButton>(&dialog, "cmdImageFile")->click();
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), picked);
    // The picked file is previewed at once, before OK.
    QVERIFY(test::child<PictureBox>(&dialog, "imgItemImage")->hasPicture());
    // Switching to the stored option after picking a file asks nothing at OK, and the picked path
    // is returned with option 1.
    dialog.optImgOption[1]->click();
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.intImgOption(), 1);
    QCOMPARE(dialog.strImgFile(), picked);
}

void TestItemDialogs::cancelLeavesThePicture()
{
    const QString before = writePicture(QStringLiteral("before.png"), Qt::red);
    const QString picked = writePicture(QStringLiteral("picked.png"), Qt::green);
    frmImageDetails dialog(m_state->selection, m_state->images, m_state->remembered);
    dialog.setPicture(0, before);
    dialog.show();
    pickInBrowser(picked);
    test::child<QPushButton>(&dialog, "cmdImageFile")->click();
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtImageFile")->text(), picked);
    // A file is picked and the option changed before Cancel, but the getters still give option 0
    // and the path passed to setPicture.
    dialog.optImgOption[2]->click();
    test::child<QPushButton>(&dialog, "cmdCancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.intImgOption(), 0);
    QCOMPARE(dialog.strImgFile(), before);
}

// --- Item text ---

void TestItemDialogs::textComesBackPlain()
{
    frmImageText dialog;
    // setText puts plain text in the box and keeps its line breaks.
    dialog.setText(QStringLiteral("First line\nSecond"));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Item Text"));
    QCOMPARE(dialog.txtImageText->toPlainText(), QStringLiteral("First line\nSecond"));
    // Formatting in the box is not handed back.
    dialog.txtImageText->setHtml(QStringLiteral("<p><b>Bold</b> and <i>plain</i></p>"));
    // The cursor goes to the end, so the typed words follow the HTML content that replaced the
    // earlier text.
    dialog.txtImageText->moveCursor(QTextCursor::End);
    QTest::keyClicks(dialog.txtImageText, QStringLiteral(" typed"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // text() gives only the box's plain text, so the bold and italic markup plus " typed" comes
    // back as "Bold and plain typed".
    QCOMPARE(dialog.text(), QStringLiteral("Bold and plain typed"));
}

void TestItemDialogs::pasteIsPlainAndKeepsTheClipboard()
{
    // The clipboard holds HTML with bold and a plain form of the same words;
    // QClipboard::setMimeData takes ownership of the data.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b> word"));
    mime->setText(QStringLiteral("bold word"));
    QApplication::clipboard()->setMimeData(mime);

    frmImageText dialog;
    dialog.show();
    // Key events reach the box only once the window is shown and exposed and the box has focus.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.txtImageText->setFocus();
    // Ctrl+Home then Ctrl+V pastes at the start of the empty box.
    QTest::keyClick(dialog.txtImageText, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(dialog.txtImageText, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dialog.txtImageText->toPlainText(), QStringLiteral("bold word"));
    // Nothing bold arrived.
    QTextCursor cursor(dialog.txtImageText->document());
    // A cursor's charFormat is the format of the character before it, so one step forward reads
    // the first pasted character.
    cursor.movePosition(QTextCursor::NextCharacter);
    QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);
    // The clipboard still holds what it held, formatting included.
    const QMimeData *after = QApplication::clipboard()->mimeData();
    QVERIFY(after && after->hasHtml());
    QCOMPARE(after->html(), QStringLiteral("<b>bold</b> word"));
}

void TestItemDialogs::importFile_data()
{
    // Each row writes a file under name and gives the text the box must show after the import.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Carriage return and line feed pairs come back as single line feeds, as the expected text
    // shows.
    QTest::newRow("text file") << QStringLiteral("notes.txt") << QByteArray("Caf\xc3\xa9 notes\r\nline two\n")
                               << QStringLiteral("Caf\u00e9 notes\nline two\n");
    // A byte form different from the first row's, which must import as the same accented word.
    QTest::newRow("older text file") << QStringLiteral("old.txt") << QByteArray("Caf\xe9") << QStringLiteral("Caf\u00e9");
    // The font table and control words are dropped and the bold group keeps its text; each \par
    // becomes a line break except the last, giving "Dear customer\nThanks".
    QTest::newRow("rich-text file") << QStringLiteral("letter.rtf")
                                    << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear {\\b customer}\\par Thanks\\par}")
                                    << QStringLiteral("Dear customer\nThanks");
}

void TestItemDialogs::importFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = writeFile(name, bytes);
    frmImageText dialog;
    // The import replaces whatever the box held, here "replaced".
    dialog.setText(QStringLiteral("replaced"));
    dialog.show();
    // The chooser's answer is queued before the import button asks for it.
    m_ui->choose(path);
    dialog.cmdImportFile->click();
    // The chosen path shows in the disabled file name box.
    QCOMPARE(dialog.txtTextFileName->text(), path);
    QVERIFY(!dialog.txtTextFileName->isEnabled());
    QCOMPARE(dialog.txtImageText->toPlainText(), text);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestItemDialogs::importCancelledOrUnreadableChangesNothing_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancelled") << true;
    QTest::newRow("unreadable") << false;
}

void TestItemDialogs::importCancelledOrUnreadableChangesNothing()
{
    QFETCH(bool, cancelled);
    frmImageText dialog;
    dialog.setText(QStringLiteral("kept"));
    dialog.show();
    // An empty choice stands for a cancelled chooser; a path in the folder that was never written
    // stands for an unreadable file.
    m_ui->choose(cancelled ? QString() : m_dir->filePath(QStringLiteral("missing.txt")));
    dialog.cmdImportFile->click();
    // In both cases the text and the empty file name box stay as they were, and no message is
    // shown.
    QCOMPARE(dialog.txtImageText->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(dialog.txtTextFileName->text(), QString());
    QVERIFY(m_ui->messages.isEmpty());
}

// --- Web page search data ---

void TestItemDialogs::searchInfoWritesTheCurrentRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("catalogue") << QStringLiteral("CatalogMaster");
    QTest::newRow("category") << QStringLiteral("CategoryMaster");
    QTest::newRow("item") << QStringLiteral("ItemMaster");
}

void TestItemDialogs::searchInfoWritesTheCurrentRow()
{
    QFETCH(QString, table);
    // The recordset for the row's table, and below it the code of the seeded row in that table.
    db::Recordset *rs = table == QLatin1String("CatalogMaster") ? m_state->catalogue.rsCatalog.get()
        : table == QLatin1String("CategoryMaster")              ? m_state->catalogue.rsCategory.get()
                                                                : m_state->catalogue.rsItem.get();
    const int code = table == QLatin1String("CatalogMaster")    ? m_catalog
                     : table == QLatin1String("CategoryMaster") ? m_category
                                                                : m_item;
    // The description is written with spaces around it straight through SQL, so the recordset is
    // requeried to see it and then moved onto the seeded row the dialog edits.
    QVERIFY(m_state->catalogue.gDB->execute(
        QStringLiteral("UPDATE %1 SET HTMLPageDesc = '  Was here ' WHERE Code = ?").arg(table), {code}));
    QVERIFY(rs->requery());
    QVERIFY(rs->findFirst(QStringLiteral("Code = ?"), {code}));

    frmHTMLSearchInfo dialog(*rs);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("HTML Search Engine Information"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtHTMLPageTitle")->text(), QString());
    // The dialog shows the description trimmed.
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtHTMLPageDesc")->text(), QStringLiteral("Was here"));
    QCOMPARE(test::child<QLineEdit>(&dialog, "txtHTMLKeyword")->text(), QString());
    // The title's surrounding spaces are trimmed when stored; OK also writes back the trimmed
    // description in place of the padded one.
    test::child<QLineEdit>(&dialog, "txtHTMLPageTitle")->setText(QStringLiteral("  Garden tools "));
    test::child<QLineEdit>(&dialog, "txtHTMLKeyword")->setText(QStringLiteral("spade,fork"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field(table, QStringLiteral("HTMLPageTitle"), code).toString(), QStringLiteral("Garden tools"));
    QCOMPARE(field(table, QStringLiteral("HTMLPageDesc"), code).toString(), QStringLiteral("Was here"));
    QCOMPARE(field(table, QStringLiteral("HTMLPageKeywords"), code).toString(), QStringLiteral("spade,fork"));
    // The neighbour after it is untouched.
    QVERIFY(field(table, QStringLiteral("HTMLPageTitle"), code + 1).isNull());
}

void TestItemDialogs::searchInfoLimits()
{
    // The title box holds 40 characters and the description and keyword boxes 255 each; typing one
    // more than the limit leaves exactly the limit.
    QVERIFY(m_state->catalogue.rsItem->findFirst(QStringLiteral("Code = ?"), {m_item}));
    frmHTMLSearchInfo dialog(*m_state->catalogue.rsItem);
    dialog.show();
    const struct {
        QLineEdit *box;
        int limit;
    } boxes[] = {{test::child<QLineEdit>(&dialog, "txtHTMLPageTitle"), 40},
                 {test::child<QLineEdit>(&dialog, "txtHTMLPageDesc"), 255},
                 {test::child<QLineEdit>(&dialog, "txtHTMLKeyword"), 255}};
    for (const auto &b : boxes) {
        b.box->setFocus();
        QTest::keyClicks(b.box, QString(b.limit + 1, QLatin1Char('x')));
        QCOMPARE(b.box->text().size(), b.limit);
    }
}

void TestItemDialogs::searchInfoCancelWritesNothing()
{
    QVERIFY(m_state->catalogue.rsCategory->findFirst(QStringLiteral("Code = ?"), {m_category}));
    frmHTMLSearchInfo dialog(*m_state->catalogue.rsCategory);
    dialog.show();
    // Cancel after typing leaves the category's title NULL, as it was when the row was added.
    test::child<QLineEdit>(&dialog, "txtHTMLPageTitle")->setText(QStringLiteral("Not stored"));
    test::child<QPushButton>(&dialog, "cmdCancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(field(QStringLiteral("CategoryMaster"), QStringLiteral("HTMLPageTitle"), m_category).isNull());
}

void TestItemDialogs::searchInfoRefusedWriteIsShown()
{
    // The trigger aborts every update of CatalogMaster with the message "catalogue refused".
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON CatalogMaster "
                                                           "BEGIN SELECT RAISE(ABORT, 'catalogue refused'); END")));
    QVERIFY(m_state->catalogue.rsCatalog->requery());
    QVERIFY(m_state->catalogue.rsCatalog->findFirst(QStringLiteral("Code = ?"), {m_catalog}));
    frmHTMLSearchInfo dialog(*m_state->catalogue.rsCatalog);
    dialog.show();
    test::child<QLineEdit>(&dialog, "txtHTMLPageTitle")->setText(QStringLiteral("Refused"));
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    // The refused OK gives one message that starts with "Error:" and carries the database's
    // message; the dialog stays open and no title is stored.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")));
    QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("catalogue refused")));
    QVERIFY(dialog.isVisible()); // the user can try again or cancel
    QVERIFY(field(QStringLiteral("CatalogMaster"), QStringLiteral("HTMLPageTitle"), m_catalog).isNull());
    // The recordset is usable: after the refusal is lifted the same OK stores.
    QVERIFY(m_state->catalogue.gDB->execute(QStringLiteral("DROP TRIGGER refuse")));
    // OK pressed again with nothing retyped stores the title still in the box, and the dialog
    // accepts.
    test::child<QPushButton>(&dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field(QStringLiteral("CatalogMaster"), QStringLiteral("HTMLPageTitle"), m_catalog).toString(),
             QStringLiteral("Refused"));
}

QTEST_MAIN(TestItemDialogs)
#include "tst_itemdialogs.moc"
