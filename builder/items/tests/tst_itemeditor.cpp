// The item editor and the item search on a template copy, driven through
// their controls, with the messages answered by the scripted interface.

#include "builder/items/ItemRecords.h"
#include "catalogue-db/Schema.h"
#include "platform/testsupport/Results.h"
#include "builder/items/frmEditItem.h"
#include "builder/items/frmFindItem.h"
#include "builder/items/frmImageEditor.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/AppPaths.h"
#include "platform/db/Database.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/BorderShape.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kv;

namespace {

using Act = std::function<void(frmEditItem *)>;

// Opens the editor modally and runs `act` on it once it shows; returns what
// exec() returned. `act` must close it.
int runEditor(frmEditItem &editor, Act act)
{
    // The handler is registered before exec() because exec() does not return until the editor
    // closes; the cast relies on the modal's object name being frmEditItem.
    test::whenModal(QStringLiteral("frmEditItem"), [act](QWidget *w) { act(static_cast<frmEditItem *>(w)); });
    return editor.exec();
}

// A JPEG of noise, which no encoder shrinks: some kilobytes for a small picture.
QByteArray noisyJpeg(QSize size)
{
    // Each pixel takes random bits from a generator seeded with the width, so one size always
    // gives the same picture.
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(size.width());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Random pixels leave the encoder little to discard, so 100 by 100 at quality 75 comes out
    // above the 4096-byte limit the copy test uses.
    picture.save(&buffer, "JPEG", 75);
    return bytes;
}

// The editor's controls, found by their object names.
using kv::test::button;
using kv::test::box;
using kv::test::checkBox;

} // namespace

// Each test gets the editor kept in the builder state through editor(), sets isNew or isSearch
// itself, and closes the dialog from inside the act given to runEditor().
class TestItemEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void insertTakesTwoSteps_data();
    void insertTakesTwoSteps();
    void editWritesTheItemByCode_data();
    void editWritesTheItemByCode();
    void priceThatIsNoNumberIsRefused_data();
    void priceThatIsNoNumberIsRefused();
    void rowGoneIsRefused();
    void newItemInACategoryGoneIsRefused();
    void typedDecimalCommaIsStoredAsThePoint();
    void noRowAtLoadLeavesBoxesEmptyAndWritesNothing();
    void storedPictureCopyLivesInThePrivateFolder();
    void refusedPictureCopyKeepsTheStoredPicture_data();
    void refusedPictureCopyKeepsTheStoredPicture();
    void pictureShowsAtEveryOpening();
    void enterInDetailsMakesANewLine();
    void priceBoxTakesDigitsAndPoint();
    void priceBoxHoldsWhatItCanStore_data();
    void priceBoxHoldsWhatItCanStore();
    void editImageByOption_data();
    void editImageByOption();
    void editImageStoresTheSavedEdit();
    void searchRowOnlyInSearchMode();

    void searchStepsThroughMatches();
    void noSearchOptionIsRefused_data();
    void noSearchOptionIsRefused();
    void noItemsFoundKeepsTheText();
    void cancelResetsTheSearch();

private:
    db::Database &db() { return *m_state->catalogue.gDB; }
    QVariant field(int code, const QString &name)
    {
        // When no value comes back the result is an invalid QVariant, so a missing row reads as
        // null here.
        return db().scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?").arg(name), {code})
            .value_or(QVariant());
    }
    // Every column of every ItemMaster row, in code order; compared whole to show that a refused
    // OK wrote nothing.
    QList<QVariantList> allRows();
    // The editor is kept between showings for this state and owner, so values left from one
    // showing carry into the next; tests set isNew before each run.
    frmEditItem &editor() { return ItemEditorOf(*m_state, m_owner.get()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Its click count goes up by one after each accepted OK or Finish here, and stays put on
    // Continue, Cancel and refusals.
    std::unique_ptr<test::RecordingExplorer> m_explorer;
    std::unique_ptr<QWidget> m_owner;
    // Path of the 400 by 200 picture file written by init().
    QString m_picture;
    int m_category = 0;
    // Codes of the Lamp and Shade items, both in m_category.
    int m_lamp = 0;
    int m_shade = 0;
};

void TestItemEditor::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    m_category = test::addCategory(db(), test::addCatalog(db(), QStringLiteral("Home")), QStringLiteral("Lights"));
    // Lamp costs 12.5 with part number L-1, and Shade costs 4 with S-1; several tests read these
    // back from the boxes.
    m_lamp = test::addItem(db(), m_category, QStringLiteral("Lamp"), 12.5, QStringLiteral("L-1"));
    m_shade = test::addItem(db(), m_category, QStringLiteral("Shade"), 4, QStringLiteral("S-1"));
    QVERIFY(m_lamp > 0 && m_shade > 0);
    m_picture = test::writePicture(m_dir->path(), {400, 200});
    m_explorer = std::make_unique<test::RecordingExplorer>(*m_state);
    m_owner = std::make_unique<QWidget>();
    // New items go into the selected category, as insertTakesTwoSteps checks through CategoryCode.
    m_state->selection.gCategoryCode = m_category;
}

void TestItemEditor::cleanup()
{
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Every busy indication the dialogs started must have been ended.
    QCOMPARE(m_ui->busyDepth, 0);
    // The owner widget goes first, then the explorer, before the database is closed and the state
    // and folder are dropped.
    m_owner.reset();
    m_explorer.reset();
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QList<QVariantList> TestItemEditor::allRows()
{
    QList<QVariantList> rows;
    auto rs = db().openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"), {},
                                 db::RecordsetType::Snapshot);
    // A recordset that does not open gives an empty list, so a comparison with real rows then
    // fails.
    if (!rs)
        return rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QVariantList row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row << rs->value(i);
        rows << row;
    }
    return rows;
}

void TestItemEditor::insertTakesTwoSteps_data()
{
    // Both rows press Continue first; each row then ends with either Finish or Cancel.
    QTest::addColumn<bool>("finish");
    QTest::newRow("Finish saves again and closes") << true;
    QTest::newRow("Cancel after Continue") << false;
}

void TestItemEditor::insertTakesTwoSteps()
{
    QFETCH(bool, finish);
    frmEditItem &e = editor();
    // isNew set on the kept editor puts the next showing in insert mode.
    e.isNew = true;
    // Left from an earlier showing; insert mode starts without them.
    e.strImageText = QStringLiteral("old text");
    int code = 0;
    const int result = runEditor(e, [&](frmEditItem *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Insert Item"));
        QCOMPARE(button(w, "cmdOK")->text(), QStringLiteral("C&ontinue"));
        // OK starts disabled until a name is typed; the search data, multimedia and order
        // information buttons stay off while no row exists yet.
        QVERIFY(!button(w, "cmdOK")->isEnabled());
        // Option 2, no picture, is the default for a new item, whatever an earlier showing left.
        QCOMPARE(w->intImgOption, 2);
        QVERIFY(w->strImageText.isEmpty());
        for (QPushButton *b :
             {button(w, "cmdHTMLSearchInfo"), button(w, "cmdMultimediaData"), button(w, "cmdOrderInformation")})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // The padded name is stored trimmed, as "Lantern".
        box(w, "txtName")->setText(QStringLiteral("  Lantern "));
        QVERIFY(button(w, "cmdOK")->isEnabled());
        // What the picture dialog writes back.
        w->intImgOption = 0;
        w->strImgFile = m_picture;
        // Continue inserts the row at once, with price 0 and no thumbnail, and keeps the dialog
        // open in edit mode.
        button(w, "cmdOK")->click();

        // Continue: the row is there in its category, without a thumbnail;
        // the dialog edits it now.
        QVERIFY(w->isVisible());
        code = m_state->selection.gItemCode;
        // The new code comes after the seeded items' codes.
        QVERIFY(code > m_shade);
        QCOMPARE(field(code, QStringLiteral("CategoryCode")).toInt(), m_category);
        QCOMPARE(field(code, QStringLiteral("ItemName")).toString(), QStringLiteral("Lantern"));
        QCOMPARE(field(code, QStringLiteral("Price")).toDouble(), 0.0);
        QVERIFY(field(code, QStringLiteral("Thumb")).isNull());
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("0"));
        QCOMPARE(button(w, "cmdOK")->text(), QStringLiteral("&Finish"));
        QVERIFY(!w->isNew);
        QVERIFY(button(w, "cmdHTMLSearchInfo")->isEnabled());
        QVERIFY(button(w, "cmdMultimediaData")->isEnabled());
        // rsItem's current row moves to the new item, which is the row the now-enabled dialogs
        // write into.
        QCOMPARE(m_state->catalogue.rsItem->value(QStringLiteral("Code")).toInt(), code);
        QCOMPARE(m_explorer->clicks, 0);
        if (finish)
            button(w, "cmdOK")->click();
        else
            button(w, "cmdCancel")->click();
    });
    // Finish accepts and Cancel rejects, but the row from Continue stays, so three rows remain
    // either way. The picture path was written at Continue; the thumbnail and the explorer click
    // come only with Finish.
    QCOMPARE(result, finish ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(!e.isNew);
    QCOMPARE(allRows().size(), 3);
    QCOMPARE(field(code, QStringLiteral("imagefile")).toString(), m_picture);
    QCOMPARE(field(code, QStringLiteral("Thumb")).isNull(), !finish);
    QCOMPARE(m_explorer->clicks, finish ? 1 : 0);
    // The selection holds the picture path in both cases.
    QCOMPARE(m_state->selection.gImageFile, m_picture);
}

void TestItemEditor::editWritesTheItemByCode_data()
{
    QTest::addColumn<QVariant>("partNo");
    QTest::addColumn<QString>("shownPartNo");
    // The part number is stored and shown trimmed; a NULL one shows as an empty box while the
    // other fields, the price among them, still load.
    QTest::newRow("item number") << QVariant(QStringLiteral(" L-1 ")) << QStringLiteral("L-1");
    QTest::newRow("Null item number still shows the price") << QVariant() << QString();
}

void TestItemEditor::editWritesTheItemByCode()
{
    QFETCH(QVariant, partNo);
    QFETCH(QString, shownPartNo);
    // Details are padded on both sides and the item text has a trailing space, so the checks can
    // tell which fields are trimmed.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET PartNo = ?, ItemDetails = ?, itemtext = ?, "
                                        "imgoption = 0, imagefile = ? WHERE Code = ?"),
                         {partNo, QStringLiteral("  Brass  "), QStringLiteral("A text "), m_picture, m_lamp}));
    const auto shadeBefore = field(m_shade, QStringLiteral("ItemName"));
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    e.isSearch = false;
    const int result = runEditor(e, [&](frmEditItem *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Edit Item"));
        QCOMPARE(button(w, "cmdOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(box(w, "txtName")->text(), QStringLiteral("Lamp"));
        // Details show trimmed, while the item text keeps its trailing space, as strImageText
        // shows below.
        QCOMPARE(test::child<QPlainTextEdit>(w, "txtDetails")->toPlainText(), QStringLiteral("Brass"));
        QCOMPARE(box(w, "txtPartNo")->text(), shownPartNo);
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("12.5"));
        QCOMPARE(w->intImgOption, 0);
        QCOMPARE(w->strImgFile, m_picture);
        QCOMPARE(w->strImageText, QStringLiteral("A text "));
        QVERIFY(test::child<PictureBox>(w, "imgItemImage")->hasPicture());
        QVERIFY(button(w, "cmdOK")->isEnabled());
        box(w, "txtName")->setText(QStringLiteral("Desk Lamp"));
        box(w, "txtPrice")->setText(QStringLiteral("20.25"));
        button(w, "cmdOK")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(field(m_lamp, QStringLiteral("ItemName")).toString(), QStringLiteral("Desk Lamp"));
    QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), 20.25);
    // toString() of NULL is empty, so the second row passes whether PartNo is stored as NULL or as
    // an empty string.
    QCOMPARE(field(m_lamp, QStringLiteral("PartNo")).toString(), shownPartNo);
    QCOMPARE(field(m_lamp, QStringLiteral("itemtext")).toString(), QStringLiteral("A text "));
    // OK makes a thumbnail from the picture file chosen by option 0.
    QVERIFY(!field(m_lamp, QStringLiteral("Thumb")).isNull());
    // Only the row with the lamp's code is written; the shade's name is the value it had before.
    QCOMPARE(field(m_shade, QStringLiteral("ItemName")), shadeBefore);
    QCOMPARE(m_state->selection.gItemCode, m_lamp);
    QCOMPARE(m_explorer->clicks, 1);
}

void TestItemEditor::priceThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<bool>("insert");
    QTest::newRow("insert") << true;
    QTest::newRow("edit") << false;
}

void TestItemEditor::priceThatIsNoNumberIsRefused()
{
    QFETCH(bool, insert);
    // The whole table beforehand, to show that the refusal writes nothing in either insert or edit
    // mode.
    const auto before = allRows();
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = insert;
    runEditor(e, [&](frmEditItem *w) {
        box(w, "txtName")->setText(QStringLiteral("Changed"));
        // The keys type it: digits and points.
        box(w, "txtPrice")->setText(QStringLiteral("1.2.3"));
        // setText bypasses the key filter, but the same kind of text can be typed, as
        // priceBoxTakesDigitsAndPoint shows with "12.3.5".
        button(w, "cmdOK")->click();
        QCOMPARE(m_ui->messages.size(), 1);
        // The text is compared with what items::priceNotNumberError builds for the typed price.
        QCOMPARE(m_ui->messages[0].text, items::priceNotNumberError(QStringLiteral("1.2.3")).description);
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);
        // Still open, with what was typed.
        QVERIFY(w->isVisible());
        QCOMPARE(box(w, "txtName")->text(), QStringLiteral("Changed"));
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("1.2.3"));
        // The refusal leaves insert or edit mode as it was.
        QCOMPARE(w->isNew, insert);
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(allRows(), before);
    QCOMPARE(m_explorer->clicks, 0);
}

void TestItemEditor::rowGoneIsRefused()
{
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    QList<QVariantList> afterDelete;
    runEditor(e, [&](frmEditItem *w) {
        QCOMPARE(box(w, "txtName")->text(), QStringLiteral("Lamp"));
        // Another program deletes the row while the editor is open.
        QVERIFY(db().execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {m_lamp}));
        afterDelete = allRows();
        box(w, "txtName")->setText(QStringLiteral("Changed"));
        button(w, "cmdOK")->click();
        // OK finds the row gone: one "Record is deleted." message, the dialog stays open, and
        // nothing is written or inserted, so the table still equals the rows taken right after the
        // delete.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Record is deleted."));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);
        QVERIFY(w->isVisible());
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(allRows(), afterDelete);
    QCOMPARE(field(m_shade, QStringLiteral("ItemName")).toString(), QStringLiteral("Shade"));
}

void TestItemEditor::newItemInACategoryGoneIsRefused()
{
    frmEditItem &e = editor();
    e.isNew = true;
    QList<QVariantList> afterDelete;
    runEditor(e, [&](frmEditItem *w) {
        // Another builder deletes the category while the editor is open.
        const auto other = test::openKeyed(db().path());
        QVERIFY(other);
        QVERIFY(other->execute(QStringLiteral("DELETE FROM CategoryMaster WHERE Code = ?"), {m_category}));
        // The category's items go with it: the empty row list shows both seeded items removed.
        afterDelete = allRows();
        box(w, "txtName")->setText(QStringLiteral("Lantern"));
        button(w, "cmdOK")->click();
        // OK in insert mode refuses with "Record is deleted.", stays in insert mode and inserts
        // nothing into the missing category.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Record is deleted."));
        QVERIFY(w->isVisible());
        QVERIFY(w->isNew);
        button(w, "cmdCancel")->click();
    });
    QVERIFY(afterDelete.isEmpty());
    QCOMPARE(allRows(), afterDelete);
}

void TestItemEditor::typedDecimalCommaIsStoredAsThePoint()
{
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    const int result = runEditor(e, [&](frmEditItem *w) {
        box(w, "txtPrice")->selectAll();
        // The comma key types a decimal point, so "16,50" shows as "16.50" and is stored as 16.5.
        QTest::keyClicks(box(w, "txtPrice"), QStringLiteral("16,50"));
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("16.50"));
        button(w, "cmdOK")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), 16.5);
    QVERIFY(m_ui->messages.isEmpty());
}

void TestItemEditor::noRowAtLoadLeavesBoxesEmptyAndWritesNothing()
{
    const auto before = allRows();
    // A code 100 past the shade's, which no row has.
    m_state->selection.gItemCode = m_shade + 100;
    frmEditItem &e = editor();
    e.isNew = false;
    runEditor(e, [&](frmEditItem *w) {
        for (QLineEdit *edit : {box(w, "txtName"), box(w, "txtPartNo"), box(w, "txtPrice")})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        QVERIFY(test::child<QPlainTextEdit>(w, "txtDetails")->toPlainText().isEmpty());
        // With no row loaded the boxes are empty and OK starts disabled; once a name is typed, OK
        // refuses as it does for a deleted row.
        QVERIFY(!button(w, "cmdOK")->isEnabled());
        // The dialogs that write into rsItem's current row would hit another item.
        QVERIFY(!button(w, "cmdHTMLSearchInfo")->isEnabled());
        QVERIFY(!button(w, "cmdMultimediaData")->isEnabled());
        box(w, "txtName")->setText(QStringLiteral("Typed anyway"));
        button(w, "cmdOK")->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Record is deleted."));
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(allRows(), before);
}

void TestItemEditor::storedPictureCopyLivesInThePrivateFolder()
{
    // A red 60 by 30 JPEG goes into the Image column, with option 1 and the stored-picture marker
    // as imagefile.
    const QByteArray stored = test::jpegOf({60, 30}, Qt::red);
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ? WHERE Code = ?"),
                         {catalogue::kStoredPictureMarker, stored, m_lamp}));
    // The temporary copy has a fixed name in the application's temp folder, outside the program
    // folder.
    const QString copy = kv::test::need(frmEditItem::temporaryPicturePath());
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("itmtempimage.jpg"));
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(kv::test::need(AppPaths::tempFolder())).absoluteFilePath());
    QVERIFY(!copy.startsWith(AppPaths::programFolder()));

    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    // The editor opens twice, closed first with Cancel and then with OK; the copy exists only
    // while it is open and is removed after either button.
    for (bool save : {false, true}) {
        e.isNew = false;
        runEditor(e, [&](frmEditItem *w) {
            QCOMPARE(w->intImgOption, 1);
            QCOMPARE(w->strImgFile, copy);
            QVERIFY(QFile::exists(copy));
            QVERIFY(test::child<PictureBox>(w, "imgItemImage")->hasPicture());
            QVERIFY(!QFile::exists(QDir(AppPaths::programFolder()).filePath(QStringLiteral("itmtempimage.jpg"))));
            if (save)
                button(w, "cmdOK")->click();
            else
                button(w, "cmdCancel")->click();
        });
        QVERIFY2(!QFile::exists(copy), save ? "after OK" : "after Cancel");
    }
    // OK left the picture nobody changed as it was stored, byte for byte (a
    // JPEG encoded again loses detail at every OK), and made the thumbnail
    // from the copy.
    QCOMPARE(field(m_lamp, QStringLiteral("imagefile")).toString(), catalogue::kStoredPictureMarker);
    const QByteArray saved = field(m_lamp, QStringLiteral("Image")).toByteArray();
    QVERIFY(!saved.isEmpty());
    QCOMPARE(saved, stored);
    QVERIFY(!field(m_lamp, QStringLiteral("Thumb")).isNull());
    // The selection keeps the copy's path although the file itself was removed at close.
    QCOMPARE(m_state->selection.gImageFile, copy);
}

void TestItemEditor::refusedPictureCopyKeepsTheStoredPicture_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<qint64>("limit");
    // With limit 0 not one byte of the copy can be written; with 4096 the noisy picture, which is
    // larger, is cut short.
    QTest::newRow("the temporary folder full") << test::jpegOf({60, 30}, Qt::red) << qint64(0);
    QTest::newRow("a page left, the copy cut short") << noisyJpeg({100, 100}) << qint64(4096);
}

// The editor opens on an item whose stored picture its private copy cannot
// hold: a child whose files may not grow past `limit` opens it, reads what
// it says, lets files grow again (the database's disk has room), changes the
// name and presses OK. The copy's refusal is said as the editor opens,
// naming the copy and the cause; OK saves the name and leaves the stored
// picture and its thumbnail byte for byte, with nothing left in the private
// folder.
void TestItemEditor::refusedPictureCopyKeepsTheStoredPicture()
{
    QFETCH(QByteArray, stored);
    QFETCH(qint64, limit);
    // The stored picture must be larger than the limit, so that writing the copy fails.
    QVERIFY2(stored.size() > limit && stored.size() < 16384, qPrintable(QString::number(stored.size())));
    // An explicit thumbnail, so the last checks can demand it unchanged, byte for byte.
    const QByteArray thumb = test::jpegOf({256, 128}, Qt::blue);
    QVERIFY(test::storeItemPicture(db(), m_lamp, stored, thumb));
    const QString copy = kv::test::need(frmEditItem::temporaryPicturePath());
    const QString privateFolder = QFileInfo(copy).absolutePath();
    // The folder's entries before the run, so the end can show the failed copy left nothing
    // behind.
    const QStringList before = test::entriesOf(privateFolder);

    // The callback runs under the limit with its own state; lift removes the limit, and what it
    // puts in seen comes back as run.seen. Messages shown before and after lifting come back as
    // shownLimited and shownLifted.
    const test::LimitedStateRun run = test::runUnderFileSizeLimit(
        *m_state, limit, [&](BuilderState &state, const std::function<void()> &lift, QJsonObject &seen) {
            state.selection.gCategoryCode = m_category;
            state.selection.gItemCode = m_lamp;
            // The owner and editor are local because the callback works on its own state, not
            // m_state.
            QWidget owner;
            frmEditItem &e = ItemEditorOf(state, &owner);
            e.isNew = false;
            const int result = runEditor(e, [&](frmEditItem *w) {
                // Recorded before the limit is lifted: whether the copy exists, and the name the
                // editor loaded.
                seen[QStringLiteral("copy")] = QFile::exists(copy);
                seen[QStringLiteral("name")] = box(w, "txtName")->text();
                lift();
                box(w, "txtName")->setText(QStringLiteral("Desk Lamp"));
                button(w, "cmdOK")->click();
                // If OK was refused the dialog is still open, so Cancel closes it and exec()
                // returns; the accepted flag then records the refusal.
                if (w->isVisible())
                    button(w, "cmdCancel")->click();
            });
            seen[QStringLiteral("accepted")] = result == QDialog::Accepted;
        });
    QVERIFY2(run.ran, qPrintable(run.failure));
    // Both message lists joined into one text, printed with any failing check.
    const QString outcome = QStringLiteral("at opening: %1; at OK: %2")
                                .arg(run.shownLimited.join(QLatin1String(" | ")),
                                     run.shownLifted.join(QLatin1String(" | ")));
    QVERIFY(run.lifted);
    QCOMPARE(run.seen[QStringLiteral("name")].toString(), QStringLiteral("Lamp"));
    // The refusal said as the editor opened, naming the copy and the cause.
    QVERIFY2(run.shownLimited.size() == 1, qPrintable(outcome));
    // The message names the copy with the platform's separators.
    QVERIFY2(run.shownLimited[0].contains(QDir::toNativeSeparators(copy)), qPrintable(outcome));
    QVERIFY2(run.shownLimited[0].contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(outcome));
    QVERIFY2(!run.seen[QStringLiteral("copy")].toBool(), qPrintable(outcome));
    // OK saved the rest without a word, keeping the stored picture.
    QVERIFY2(run.shownLifted.isEmpty(), qPrintable(outcome));
    QVERIFY2(run.seen[QStringLiteral("accepted")].toBool(), qPrintable(outcome));
    QCOMPARE(field(m_lamp, QStringLiteral("ItemName")).toString(), QStringLiteral("Desk Lamp"));
    QCOMPARE(field(m_lamp, QStringLiteral("imgoption")).toInt(), 1);
    QCOMPARE(field(m_lamp, QStringLiteral("imagefile")).toString(), catalogue::kStoredPictureMarker);
    QCOMPARE(field(m_lamp, QStringLiteral("Image")).toByteArray(), stored);
    QCOMPARE(field(m_lamp, QStringLiteral("Thumb")).toByteArray(), thumb);
    QCOMPARE(test::entriesOf(privateFolder), before);
}

void TestItemEditor::pictureShowsAtEveryOpening()
{
    // The editor is kept between showings; its picture box keeps its size.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"),
                         {m_picture, m_lamp}));
    // The shade holds a stored picture, so the loop over lamp, shade, lamp switches between a
    // picture file and the temporary copy.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ? WHERE Code = ?"),
                         {catalogue::kStoredPictureMarker, test::jpegOf({60, 30}, Qt::red), m_shade}));
    frmEditItem &e = editor();
    for (const int code : {m_lamp, m_shade, m_lamp}) {
        m_state->selection.gItemCode = code;
        e.isNew = false;
        bool shown = false;
        runEditor(e, [&](frmEditItem *w) {
            // What the box shows, not what it would decode when asked.
            shown = !test::child<PictureBox>(w, "imgItemImage")->pixmap().isNull();
            button(w, "cmdCancel")->click();
        });
        // The code is printed for any showing that had no picture.
        QVERIFY2(shown, qPrintable(QString::number(code)));
    }
}

void TestItemEditor::enterInDetailsMakesANewLine()
{
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    const int result = runEditor(e, [&](frmEditItem *w) {
        // Focus moves only once the window is active, so each focus change is waited for.
        w->activateWindow();
        test::child<QPlainTextEdit>(w, "txtDetails")->setFocus();
        QVERIFY(QTest::qWaitFor([w] { return test::child<QPlainTextEdit>(w, "txtDetails")->hasFocus(); }));
        // While the details box has focus OK is not the default button, so Return adds a line
        // break instead of closing.
        QVERIFY(!button(w, "cmdOK")->isDefault());
        QTest::keyClicks(test::child<QPlainTextEdit>(w, "txtDetails"), QStringLiteral("one"));
        QTest::keyClick(test::child<QPlainTextEdit>(w, "txtDetails"), Qt::Key_Return);
        QTest::keyClicks(test::child<QPlainTextEdit>(w, "txtDetails"), QStringLiteral("two"));
        QVERIFY(w->isVisible());
        QCOMPARE(test::child<QPlainTextEdit>(w, "txtDetails")->toPlainText(), QStringLiteral("one\ntwo"));
        // Elsewhere Enter is OK.
        box(w, "txtPartNo")->setFocus();
        QVERIFY(QTest::qWaitFor([w] { return box(w, "txtPartNo")->hasFocus(); }));
        // In the part number box OK is the default again, and Return accepts, storing the two-line
        // details.
        QVERIFY(button(w, "cmdOK")->isDefault());
        QTest::keyClick(box(w, "txtPartNo"), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(field(m_lamp, QStringLiteral("ItemDetails")).toString(), QStringLiteral("one\ntwo"));
}

void TestItemEditor::priceBoxTakesDigitsAndPoint()
{
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    runEditor(e, [&](frmEditItem *w) {
        box(w, "txtPrice")->clear();
        // The comma types the decimal point; the other keys are dropped.
        QTest::keyClicks(box(w, "txtPrice"), QStringLiteral("1a2,-3.5 x"));
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("12.3.5"));
        // Backspace still deletes, leaving "12.3.".
        QTest::keyClick(box(w, "txtPrice"), Qt::Key_Backspace);
        QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("12.3."));
        // At most 15 characters.
        box(w, "txtPrice")->clear();
        // Of the 20 digits typed, 15 are kept.
        QTest::keyClicks(box(w, "txtPrice"), QStringLiteral("12345678901234567890"));
        QCOMPARE(box(w, "txtPrice")->text().size(), 15);
        button(w, "cmdCancel")->click();
    });
}

void TestItemEditor::priceBoxHoldsWhatItCanStore_data()
{
    QTest::addColumn<bool>("pasted"); // else typed, key by key
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("holds");
    QTest::newRow("typed digit of another script") << false << QStringLiteral("\u0663") << QStringLiteral("12.5");
    QTest::newRow("typed among ASCII digits") << false << QStringLiteral("2\u06635") << QStringLiteral("25");
    QTest::newRow("pasted digit of another script") << true << QStringLiteral("\u0663") << QStringLiteral("12.5");
    QTest::newRow("pasted with a letter") << true << QStringLiteral("30abc") << QStringLiteral("12.5");
    QTest::newRow("pasted with a comma") << true << QStringLiteral("16,50") << QStringLiteral("12.5");
    QTest::newRow("pasted number") << true << QStringLiteral("30") << QStringLiteral("30");
}

void TestItemEditor::priceBoxHoldsWhatItCanStore()
{
    // Over the whole price 12.5, selected; what the box then holds is
    // stored at OK without a word.
    QFETCH(bool, pasted);
    QFETCH(QString, input);
    QFETCH(QString, holds);
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    const int result = runEditor(e, [&](frmEditItem *w) {
        QLineEdit *price = box(w, "txtPrice");
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        price->selectAll();
        if (pasted) {
            QGuiApplication::clipboard()->setText(input);
            price->paste();
        } else {
            for (const QChar c : input) {
                // ASCII characters get the matching digit key code and others Qt::Key_unknown; the
                // event's text carries the character either way, and sendEvent hands it straight
                // to the box.
                QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_unknown,
                                Qt::NoModifier, QString(c));
                QApplication::sendEvent(price, &press);
            }
        }
        const QString held = price->text();
        button(w, "cmdOK")->click();
        if (w->isVisible()) // refused; the checks below say why
            button(w, "cmdCancel")->click();
        // Compared only after the dialog is closed, because a failing QCOMPARE returns from the
        // lambda and would leave exec() waiting.
        QCOMPARE(held, holds);
    });
    // Whatever the box held is stored without a message, so the stored price equals holds read as
    // a number.
    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), holds.toDouble());
}

void TestItemEditor::editImageByOption_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("caption");
    // Rows give the option, whether cmdEditImage starts enabled, and the viewer title expected;
    // "file" stands for the picture's own path.
    QTest::newRow("picture file") << 0 << true << QStringLiteral("file");
    QTest::newRow("stored picture") << 1 << true << QStringLiteral("[Database Image]");
    QTest::newRow("no picture") << 2 << false << QString();
}

void TestItemEditor::editImageByOption()
{
    QFETCH(int, option);
    QFETCH(bool, enabled);
    QFETCH(QString, caption);
    // imagefile carries the path or one of the two markers, and Image is filled only for the
    // stored picture.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
                         {option,
                          option == 0   ? m_picture
                          : option == 1 ? catalogue::kStoredPictureMarker
                                        : catalogue::kNoPictureMarker,
                          option == 1 ? QVariant(test::jpegOf({60, 30}, Qt::red)) : QVariant(), m_lamp}));
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    QStringList opened;
    e.isNew = false;
    runEditor(e, [&](frmEditItem *w) {
        QCOMPARE(button(w, "cmdEditImage")->isEnabled(), enabled);
        if (!enabled) {
            // Reached only when the button lags behind the option.
            button(w, "cmdEditImage")->setEnabled(true);
        } else {
            // The viewer opens modally as frmViewer; its picture path and title are recorded, and
            // it is closed at once.
            test::whenModal(QStringLiteral("frmViewer"), [&opened](QWidget *shown) {
                auto *viewer = static_cast<frmImageEditor *>(shown);
                opened << viewer->ImageName << viewer->windowTitle();
                viewer->reject();
            });
        }
        button(w, "cmdEditImage")->click();
        button(w, "cmdCancel")->click();
    });
    // With no picture, the button that was forced on shows the information message and opens no
    // viewer.
    if (option == 2) {
        QVERIFY(opened.isEmpty());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text,
                 QStringLiteral("There is no associated Image with this Item.\nIf you want to associate an image "
                                "with this Item,\nPlease goto Edit Item and click on Image File button"));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Information);
        return;
    }
    // A picture file opens as itself; the stored picture opens through the temporary copy, with
    // the marker as title.
    const QString path = option == 0 ? m_picture : kv::test::need(frmEditItem::temporaryPicturePath());
    QCOMPARE(opened, (QStringList{path, caption == QLatin1String("file") ? m_picture : caption}));
}

void TestItemEditor::editImageStoresTheSavedEdit()
{
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = ?, Image = ? WHERE Code = ?"),
                         {catalogue::kStoredPictureMarker, test::jpegOf({60, 30}, Qt::red), m_lamp}));
    m_state->selection.gItemCode = m_lamp;
    frmEditItem &e = editor();
    e.isNew = false;
    runEditor(e, [&](frmEditItem *w) {
        QVERIFY(button(w, "cmdEditImage")->isEnabled());
        test::whenModal(QStringLiteral("frmViewer"), [&](QWidget *shown) {
            auto *viewer = static_cast<frmImageEditor *>(shown);
            QCOMPARE(viewer->ImageName, kv::test::need(frmEditItem::temporaryPicturePath()));
            QCOMPARE(viewer->windowTitle(), catalogue::kStoredPictureMarker);
            // Turning the 60 by 30 picture makes it 30 by 60; the answer to the save question is
            // scripted before Save asks it.
            viewer->ButtonClick(QStringLiteral("Rotate90"));
            m_ui->answer(ui::Answer::Yes, QStringLiteral("save the changes"));
            viewer->ButtonClick(QStringLiteral("Save"));
            viewer->reject();
        });
        button(w, "cmdEditImage")->click();
        button(w, "cmdCancel")->click();
    });
    // The item holds the turned picture and a thumbnail made from it, though
    // the item editor was cancelled.
    QImage stored;
    QVERIFY(stored.loadFromData(field(m_lamp, QStringLiteral("Image")).toByteArray()));
    // The stored picture has the turned size, so the saved edit reached the database through the
    // viewer's Save alone.
    QCOMPARE(stored.size(), QSize(30, 60));
    QImage thumbnail;
    QVERIFY(thumbnail.loadFromData(field(m_lamp, QStringLiteral("Thumb")).toByteArray()));
    QVERIFY(thumbnail.height() > thumbnail.width());
}

void TestItemEditor::searchRowOnlyInSearchMode()
{
    m_state->selection.gItemCode = m_lamp;
    // Counters left from an earlier search; the plain edit showing hides the search row all the
    // same.
    m_state->lastSearch.gFindHitIndex = 40000;
    m_state->lastSearch.gFindHitCount = 70000;
    frmEditItem &e = editor();
    QSize editSize;
    e.isNew = false;
    runEditor(e, [&](frmEditItem *w) {
        QVERIFY(!test::child<QLabel>(w, "lblSearch")->isVisible());
        QVERIFY(!button(w, "cmdSearchPrev")->isVisible());
        editSize = w->size();
        button(w, "cmdCancel")->click();
    });
    // Search mode shows the label and step buttons and makes the dialog taller; closing resets
    // isSearch, as the last check shows.
    e.isSearch = true;
    runEditor(e, [&](frmEditItem *w) {
        QVERIFY(test::child<QLabel>(w, "lblSearch")->isVisible());
        QVERIFY(button(w, "cmdSearchNext")->isVisible());
        // Counters past a 16-bit Integer read as plain decimals.
        QCOMPARE(test::child<QLabel>(w, "lblSearch")->text(), QStringLiteral("Item  40000   of   70000"));
        // Both step buttons are on, because hit 40000 has hits on either side.
        QVERIFY(button(w, "cmdSearchPrev")->isEnabled());
        QVERIFY(button(w, "cmdSearchNext")->isEnabled());
        QVERIFY(w->height() > editSize.height());
        // The frame keeps 25 twips (2 pixels) inside every edge.
        const QRect shape = test::child<QWidget>(w, "Shape1")->geometry();
        QCOMPARE(shape.topLeft(), QPoint(2, 2));
        QCOMPARE(shape.bottomRight(), QPoint(w->width() - 3, w->height() - 3));
        button(w, "cmdCancel")->click();
    });
    QVERIFY(!e.isSearch);
}

void TestItemEditor::searchStepsThroughMatches()
{
    // A second catalogue and category, so the hits come from more than one category.
    const int other = test::addCategory(db(), test::addCatalog(db(), QStringLiteral("Office")), QStringLiteral("Seats"));
    const int armchair = test::addItem(db(), m_category, QStringLiteral("Armchair"));
    QVERIFY(test::addItem(db(), other, QStringLiteral("Table")) > 0);
    // "chair" matches Armchair, CHAIR and Pushchair regardless of case, but not Table; the hits
    // show in the order the items were added.
    const int chair = test::addItem(db(), other, QStringLiteral("CHAIR"));
    const int pushchair = test::addItem(db(), m_category, QStringLiteral("Pushchair"));
    frmFindItem &find = FindItemOf(*m_state, m_owner.get());

    // Each showing records its name, checks "Item N of 3" and the step buttons, registers the next
    // handler, then steps: 1 to 2, 2 to 3, 3 back to 2, and the second visit to 2 (four names
    // seen) cancels. expectMatch is a std::function so that its body can register itself again.
    QStringList seen;
    // Each showing checks its counter and buttons, then steps on.
    std::function<void(int)> expectMatch = [&](int index) {
        test::whenModal(QStringLiteral("frmEditItem"), [&, index](QWidget *widget) {
            auto *w = static_cast<frmEditItem *>(widget);
            seen << box(w, "txtName")->text();
            QCOMPARE(test::child<QLabel>(w, "lblSearch")->text(), QStringLiteral("Item  %1   of   3").arg(index));
            QCOMPARE(button(w, "cmdSearchPrev")->isEnabled(), index != 1);
            QCOMPARE(button(w, "cmdSearchNext")->isEnabled(), index != 3);
            if (index == 1) {
                // Stepping discards what was typed.
                box(w, "txtName")->setText(QStringLiteral("Renamed"));
                // The rename typed at hit 1 is dropped by stepping on, as the Armchair check after
                // the search shows.
                expectMatch(2);
                button(w, "cmdSearchNext")->click();
            } else if (index == 2 && seen.size() == 2) {
                expectMatch(3);
                button(w, "cmdSearchNext")->click();
            } else if (index == 3) {
                expectMatch(2);
                button(w, "cmdSearchPrev")->click();
            } else {
                button(w, "cmdCancel")->click();
            }
        });
    };
    expectMatch(1);
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        // The search dialog opens at 0,0, and Search stays off until text is typed.
        QCOMPARE(find.pos(), QPoint(0, 0));
        QVERIFY(!button(&find, "cmdSearch")->isEnabled());
        box(&find, "txtFind")->setText(QStringLiteral("chair"));
        QVERIFY(button(&find, "cmdSearch")->isEnabled());
        // Only the name box stays ticked.
        for (QCheckBox *box : {checkBox(&find, "chkDetails"), checkBox(&find, "chkText"),
                               checkBox(&find, "chkPartNo"), checkBox(&find, "chkPrice")})
            box->setChecked(false);
        button(&find, "cmdSearch")->click();
    });
    find.exec();

    QCOMPARE(seen, (QStringList{QStringLiteral("Armchair"), QStringLiteral("CHAIR"), QStringLiteral("Pushchair"),
                                QStringLiteral("CHAIR")}));
    QCOMPARE(field(armchair, QStringLiteral("ItemName")).toString(), QStringLiteral("Armchair"));
    // Cancel at the second visit to CHAIR leaves it selected as hit 2 of 3, with the criteria
    // shown as "ITEMNAME LIKE '*chair*'".
    QCOMPARE(m_state->selection.gItemCode, chair);
    QVERIFY(pushchair > chair);
    QCOMPARE(m_state->lastSearch.gFindHitCount, qint64(3));
    QCOMPARE(m_state->lastSearch.gFindHitIndex, qint64(2));
    QCOMPARE(m_state->lastSearch.gFindCriteria.display, QStringLiteral("ITEMNAME LIKE '*chair*'"));
    // Hidden, with its text and boxes for the next Find.
    QVERIFY(!find.isVisible());
    QCOMPARE(box(&find, "txtFind")->text(), QStringLiteral("chair"));
    QVERIFY(!checkBox(&find, "chkPrice")->isChecked());
    QVERIFY(m_ui->messages.isEmpty());
}

void TestItemEditor::noSearchOptionIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("priceTicked");
    // Ticking only Price with letters in the text counts as no option: the same Critical message,
    // the dialog stays open, and no criteria are kept after Cancel.
    QTest::newRow("no box ticked") << QStringLiteral("lamp") << false;
    QTest::newRow("only Price, with letters") << QStringLiteral("lamp") << true;
}

void TestItemEditor::noSearchOptionIsRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, priceTicked);
    frmFindItem &find = FindItemOf(*m_state, m_owner.get());
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        box(&find, "txtFind")->setText(text);
        for (QCheckBox *box : {checkBox(&find, "chkName"), checkBox(&find, "chkDetails"), checkBox(&find, "chkText"),
                               checkBox(&find, "chkPartNo")})
            box->setChecked(false);
        checkBox(&find, "chkPrice")->setChecked(priceTicked);
        button(&find, "cmdSearch")->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please Select At least one Search Option"));
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QVERIFY(find.isVisible());
        button(&find, "cmdCancel")->click();
    });
    QCOMPARE(find.exec(), int(QDialog::Rejected));
    QVERIFY(m_state->lastSearch.gFindCriteria.isEmpty());
}

void TestItemEditor::noItemsFoundKeepsTheText()
{
    frmFindItem &find = FindItemOf(*m_state, m_owner.get());
    // A pasted megabyte is cut to the longest search text.
    box(&find, "txtFind")->setText(QString(1 << 20, u's'));
    // The box's length limit cuts text given through setText as well as typed text.
    QCOMPARE(box(&find, "txtFind")->text().size(), catalogue::kMaxSearchTextLength);
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        box(&find, "txtFind")->setText(QStringLiteral("sofa"));
        button(&find, "cmdSearch")->click();
    });
    find.exec();
    // A search with no match shows one Critical message after the dialog has closed, and the hit
    // count becomes 0.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items Found"));
    QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
    QVERIFY(!find.isVisible());
    QCOMPARE(m_state->lastSearch.gFindHitCount, qint64(0));

    // The next Find shows the same text; 12.50 finds the lamp by its price.
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        // The text of the failed search is kept for the next Find, and Search is enabled with it.
        QCOMPARE(box(&find, "txtFind")->text(), QStringLiteral("sofa"));
        QVERIFY(button(&find, "cmdSearch")->isEnabled());
        // The lamp's price 12.5 matches although its text differs from "12.50".
        box(&find, "txtFind")->setText(QStringLiteral("12.50"));
        // The editor handler is registered inside the search handler, before Search opens the
        // editor.
        test::whenModal(QStringLiteral("frmEditItem"), [&](QWidget *widget) {
            auto *w = static_cast<frmEditItem *>(widget);
            QCOMPARE(box(w, "txtName")->text(), QStringLiteral("Lamp"));
            QCOMPARE(test::child<QLabel>(w, "lblSearch")->text(), QStringLiteral("Item  1   of   1"));
            QVERIFY(!button(w, "cmdSearchPrev")->isEnabled());
            QVERIFY(!button(w, "cmdSearchNext")->isEnabled());
            button(w, "cmdCancel")->click();
        });
        button(&find, "cmdSearch")->click();
    });
    find.exec();
    // The found item becomes the selection.
    QCOMPARE(m_state->selection.gItemCode, m_lamp);
}

void TestItemEditor::cancelResetsTheSearch()
{
    frmFindItem &find = FindItemOf(*m_state, m_owner.get());
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        box(&find, "txtFind")->setText(QStringLiteral("lamp"));
        // Cancel discards what was typed and ticked: the next showing starts with empty text,
        // Search off and all five boxes ticked, whereas after a search the text is kept.
        checkBox(&find, "chkText")->setChecked(false);
        button(&find, "cmdCancel")->click();
    });
    find.exec();
    test::whenModal(QStringLiteral("frmFindItem"), [&](QWidget *) {
        QVERIFY(box(&find, "txtFind")->text().isEmpty());
        QVERIFY(!button(&find, "cmdSearch")->isEnabled());
        for (QCheckBox *box : {checkBox(&find, "chkName"), checkBox(&find, "chkDetails"), checkBox(&find, "chkText"),
                               checkBox(&find, "chkPartNo"), checkBox(&find, "chkPrice")})
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        button(&find, "cmdCancel")->click();
    });
    find.exec();
}

QTEST_MAIN(TestItemEditor)
#include "tst_itemeditor.moc"
