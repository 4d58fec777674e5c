// The item wizard on a template copy, driven through its buttons, with the
// messages and the image browser's file choice answered by the scripted
// interface.

#include "builder/items/frmImageText.h"
#include "platform/testsupport/Results.h"
#include "builder/items/frmItemWizard.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/RecordingExplorer.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/db/Database.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/PictureBox.h"
#include "platform/widgets/PlainPasteTextEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace kv;

namespace {

// The wizard's controls, found by their object names.
using kv::test::button;
using kv::test::box;

// Looks the item list up by its object name on each call rather than keeping a pointer. That lets
// it work on whichever wizard runWizard has just built.
QComboBox *itemList(QWidget *w)
{
    return test::child<QComboBox>(w, "cmbSelectItem");
}

} // namespace

// Each test gets a fresh main database in a temporary folder, holding catalog Home, category
// Lights and the items Lamp, Shade and Bulb in that order. It then drives one modal wizard through
// runWizard and checks the rows, the selection and the explorer afterwards. ScriptedUi supplies
// the message answers and file choices queued before a click and records every message shown.
// cleanup fails the test if any queued answer was never used.
class TestItemWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void walkThroughPagesAndFinish();
    void backAndReloadDropsUnsavedEdits();
    void numbersAtFinish_data();
    void numbersAtFinish();
    void typedDecimalCommaIsThePoint();
    void cancelWritesNothing();
    void emptyCategoryThenNewItem();
    void itemWithEmptyNameCannotBeLoaded();
    void pictureOptionsAtFinish_data();
    void pictureOptionsAtFinish();
    void refusedPictureCopyKeepsTheStoredPicture();
    void imageBrowserCancelKeepsThePath();
    void deleteItem_data();
    void deleteItem();
    void deleteOfAnItemAlreadyGone();
    void importTextFile();

private:
    // Dereferences the catalogue database held by m_state. It is valid only between init and
    // cleanup, because cleanup closes the database and resets the state.
    db::Database &db() { return *m_state->catalogue.gDB; }
    // Reads one column of one ItemMaster row. The column name is spliced into the SQL text, so it
    // must be a real column. A missing row comes back as a null QVariant through value_or, which
    // is how deleteItem tells that a row is gone.
    QVariant field(int code, const QString &name)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM ItemMaster WHERE Code = ?").arg(name), {code})
            .value_or(QVariant());
    }
    // Reads every ItemMaster row ordered by Code, with each row as a list of its field values.
    // Comparing two such lists shows whether anything at all was written, including columns that
    // field() is never asked about.
    QList<QVariantList> allRows();
    // Opens the wizard and runs `act` on it once it shows; `act` must close it.
    int runWizard(std::function<void(frmItemWizard *)> act);
    // Clicks Next once and leaves it to the caller to check whether the page moved or a message
    // was shown instead.
    static void next(frmItemWizard *w) { button(w, "cmdNext")->click(); }
    // Keeps clicking Next until the wizard reports the given step. The selected item must load,
    // because a refused Next leaves step() unchanged and this loop would then keep clicking.
    static void nextTo(frmItemWizard *w, int page)
    {
        while (w->step() < page)
            button(w, "cmdNext")->click();
    }
    static void selectItem(frmItemWizard *w, const QString &name)
    {
        itemList(w)->setCurrentIndex(itemList(w)->findText(name));
    }

    // The temporary folder holds both the database and the picture written in init, so cleanup
    // removes it only after the database is closed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BuilderState> m_state;
    std::unique_ptr<test::ScriptedUi> m_ui;
    std::unique_ptr<test::RecordingExplorer> m_explorer;
    // Path of the 400 x 200 picture written in init. Tests hand it to the image browser or store
    // it as a file path.
    QString m_picture;
    QString m_browserPath; // what the image browser returns; empty: cancelled

    // The next image browser is answered with m_browserPath: the file it asks
    // for as it opens, then OK, or Cancel when there is none.
    void answerImageBrowser()
    {
        // The lambda captures this value, so changing m_browserPath after arming does not alter an
        // answer already queued.
        const QString path = m_browserPath;
        // Queues the file the browser requests as it opens. An empty path is queued as well, so
        // the request is still answered and cleanup's unanswered check passes.
        m_ui->choose(path);
        test::whenModal(QStringLiteral("frmImageBrowser"), [ui = m_ui.get(), path](QWidget *w) {
            // Waits until the browser has taken the queued choice before pressing a button.
            // Without this, OK could close the browser before it had read the file.
            QTRY_VERIFY(!ui->unanswered());
            test::child<QPushButton>(w, path.isEmpty() ? "cmdCancel" : "cmdOK")->click();
        });
    }
    // Codes of the category and rows created in init. addItem must return a positive code for
    // each, as checked there.
    int m_category = 0;
    int m_lamp = 0;
    int m_shade = 0;
    int m_bulb = 0;
};

void TestItemWizard::init()
{
    m_ui = std::make_unique<test::ScriptedUi>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<BuilderState>();
    // The database lives inside m_dir, so every test starts from an empty catalogue.
    QVERIFY(test::openFreshMainDatabase(*m_state, m_dir->path()));
    m_category = test::addCategory(db(), test::addCatalog(db(), QStringLiteral("Home")), QStringLiteral("Lights"));
    m_lamp = test::addItem(db(), m_category, QStringLiteral("Lamp"), 12.5, QStringLiteral("L-1"));
    m_shade = test::addItem(db(), m_category, QStringLiteral("Shade"), 4, QStringLiteral("S-1"));
    m_bulb = test::addItem(db(), m_category, QStringLiteral("Bulb"), 1, QStringLiteral("B-1"));
    QVERIFY(m_lamp > 0 && m_shade > 0 && m_bulb > 0);
    // Gives Lamp values that the details page must show (shipping, title, text) plus a Discount
    // that no page edits. walkThroughPagesAndFinish checks that Finish keeps all of them.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET Shipping = 3, Discount = 7, HTMLPageTitle = 'Lamp page', "
                                        "itemtext = 'Bright' WHERE Code = ?"),
                         {m_lamp}));
    m_picture = test::writePicture(m_dir->path(), {400, 200});
    // Records the explorer's clicks and refreshes for the wizard's side effects. It is built on
    // m_state, so it must be destroyed before m_state is.
    m_explorer = std::make_unique<test::RecordingExplorer>(*m_state);
    // The wizard lists the items of this category, which is Lights unless a test points it
    // elsewhere.
    m_state->selection.gCategoryCode = m_category;
    m_browserPath.clear();
}

void TestItemWizard::cleanup()
{
    // Any queued answer left unused means the dialog asked fewer questions than the test expected.
    QVERIFY2(!m_ui->unanswered(), "every scripted answer was used");
    // Resets run in dependency order: the explorer before the state it refers to, the database
    // closed before its state is destroyed, and the folder removed last but one.
    m_explorer.reset();
    CloseMainDatabase(m_state->catalogue);
    m_state.reset();
    m_dir.reset();
    m_ui.reset();
}

QList<QVariantList> TestItemWizard::allRows()
{
    QList<QVariantList> rows;
    auto rs = db().openRecordset(QStringLiteral("SELECT * FROM ItemMaster ORDER BY Code"), {},
                                 db::RecordsetType::Snapshot);
    // If the recordset cannot be opened, the result is an empty list.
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

int TestItemWizard::runWizard(std::function<void(frmItemWizard *)> act)
{
    // The wizard is built on the stack. The handler below must close it, or exec never returns.
    frmItemWizard wizard(*m_state);
    // Registered before exec so that it runs once the wizard is shown modally. The lambda owns a
    // copy of act.
    test::whenModal(QStringLiteral("frmItemWizard"), [act](QWidget *w) {
        act(static_cast<frmItemWizard *>(w));
        // A failed check leaves `act` early: the wizard is closed for it.
        if (w->isVisible())
            static_cast<QDialog *>(w)->reject();
    });
    return wizard.exec();
}

// Walks pages 0 to 4 on Lamp, editing on each page, then finishes. It checks the stored row, the
// selection, and what the explorer was told.
void TestItemWizard::walkThroughPagesAndFinish()
{
    // The image browser opened on page 2 answers OK with this file.
    m_browserPath = m_picture;
    const int result = runWizard([&](frmItemWizard *w) {
        // Page 0: the category's items in the order they were added.
        QCOMPARE(w->windowTitle(), QStringLiteral("Item Wizard"));
        QCOMPARE(itemList(w)->count(), 3);
        QCOMPARE(itemList(w)->itemText(0), QStringLiteral("Lamp"));
        // Each list entry carries the item's Code as its data; index 2 is Bulb, the third item
        // added.
        QCOMPARE(itemList(w)->itemData(2).toInt(), m_bulb);
        QVERIFY(!button(w, "cmdBack")->isEnabled());
        QVERIFY(button(w, "cmdNext")->isEnabled());
        QVERIFY(!button(w, "cmdFinish")->isEnabled());

        selectItem(w, QStringLiteral("Lamp"));
        struct Page {
            int index;
            const char *caption;
        };
        // The last page keeps the caption of the page before it.
        const Page pages[] = {{1, "Item Wizard - Item Details"},
                              {2, "Item Wizard - Item Image"},
                              {3, "Item Wizard - Item Text"},
                              {4, "Item Wizard - Item Text"}};
        // Each page is checked the same way: only its own frameWizardN is visible, Back is
        // enabled, Next is enabled only before page 4, and Finish only on it.
        for (const Page &p : pages) {
            next(w);
            QCOMPARE(w->step(), p.index);
            QCOMPARE(w->windowTitle(), QString::fromLatin1(p.caption));
            QVERIFY(test::child<QWidget>(w, qPrintable(QStringLiteral("frameWizard%1").arg(p.index)))->isVisible());
            const QString before = QStringLiteral("frameWizard%1").arg(p.index - 1);
            QVERIFY(!test::child<QWidget>(w, qPrintable(before))->isVisible());
            QVERIFY(button(w, "cmdBack")->isEnabled());
            QCOMPARE(button(w, "cmdNext")->isEnabled(), p.index < 4);
            QCOMPARE(button(w, "cmdFinish")->isEnabled(), p.index == 4);
            if (p.index == 1) {
                QCOMPARE(box(w, "txtItemName")->text(), QStringLiteral("Lamp"));
                QCOMPARE(box(w, "txtPartNo")->text(), QStringLiteral("L-1"));
                // A stored 12.5 shows as "12.5" and a stored 3 as "3", with no trailing zeros.
                QCOMPARE(box(w, "txtPrice")->text(), QStringLiteral("12.5"));
                QCOMPARE(box(w, "txtShipping")->text(), QStringLiteral("3"));
                QCOMPARE(box(w, "txtHTMLPageTitle")->text(), QStringLiteral("Lamp page"));
                QCOMPARE(test::child<PlainPasteTextEdit>(w, "txtItemText")->toPlainText(), QStringLiteral("Bright"));
                box(w, "txtItemName")->setText(QStringLiteral("Desk Lamp"));
                box(w, "txtPrice")->setText(QStringLiteral("20"));
                box(w, "txtShipping")->setText(QStringLiteral("2.5"));
                test::child<QPlainTextEdit>(w, "txtItemDetails")->setPlainText(QStringLiteral("Brass"));
            } else if (p.index == 2) {
                // Armed before the click because the browser runs its own modal loop, and the
                // click does not return until the browser closes.
                answerImageBrowser();
                button(w, "cmdItemImage")->click();
                QCOMPARE(box(w, "txtItemImage")->text(), m_picture);
                // Choosing a file fills the read-only path box and loads the picture into the
                // preview.
                QVERIFY(test::child<PictureBox>(w, "picItemImage")->hasPicture());
            } else if (p.index == 3) {
                test::child<PlainPasteTextEdit>(w, "txtItemText")->setPlainText(QStringLiteral("Warm light"));
            } else {
                box(w, "txtHTMLPageKeywords")->setText(QStringLiteral("lamp, brass"));
            }
        }
        button(w, "cmdFinish")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(field(m_lamp, QStringLiteral("ItemName")).toString(), QStringLiteral("Desk Lamp"));
    QCOMPARE(field(m_lamp, QStringLiteral("ItemDetails")).toString(), QStringLiteral("Brass"));
    QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), 20.0);
    QCOMPARE(field(m_lamp, QStringLiteral("Shipping")).toDouble(), 2.5);
    // Discount is not on any page, yet Finish keeps the stored 7.
    QCOMPARE(field(m_lamp, QStringLiteral("Discount")).toInt(), 7);
    QCOMPARE(field(m_lamp, QStringLiteral("imagefile")).toString(), m_picture);
    // A chosen file is stored as option 0 together with its path. pictureOptionsAtFinish covers
    // options 1 and 2.
    QCOMPARE(field(m_lamp, QStringLiteral("imgoption")).toInt(), 0);
    // Finish stores a thumbnail for the chosen picture.
    QVERIFY(!field(m_lamp, QStringLiteral("Thumb")).isNull());
    QCOMPARE(field(m_lamp, QStringLiteral("itemtext")).toString(), QStringLiteral("Warm light"));
    QCOMPARE(field(m_lamp, QStringLiteral("HTMLPageTitle")).toString(), QStringLiteral("Lamp page"));
    QCOMPARE(field(m_lamp, QStringLiteral("HTMLPageKeywords")).toString(), QStringLiteral("lamp, brass"));
    // The other items are untouched.
    QCOMPARE(field(m_shade, QStringLiteral("ItemName")).toString(), QStringLiteral("Shade"));
    // Finish makes the edited item and its picture the current selection and clicks it in the
    // explorer once.
    QCOMPARE(m_state->selection.gItemCode, m_lamp);
    QCOMPARE(m_state->selection.gImageFile, m_picture);
    QCOMPARE(m_explorer->clicks, 1);
    // Closing refreshes the explorer keeping its selection.
    QCOMPARE(m_explorer->refreshes.last(), qMakePair(true, false));
}

// Going back to page 0 and forward again reloads the item from the database, so an edit made on
// page 1 before going back is lost.
void TestItemWizard::backAndReloadDropsUnsavedEdits()
{
    runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Shade"));
        // From page 4, Back returns to page 3 with Finish disabled again. Two more Backs from page
        // 3 reach the details page at step 1.
        nextTo(w, 4);
        button(w, "cmdBack")->click();
        QCOMPARE(w->step(), 3);
        QVERIFY(!button(w, "cmdFinish")->isEnabled());
        QVERIFY(button(w, "cmdNext")->isEnabled());
        QVERIFY(test::child<QWidget>(w, "frameWizard3")->isVisible());
        QVERIFY(!test::child<QWidget>(w, "frameWizard4")->isVisible());
        button(w, "cmdBack")->click();
        button(w, "cmdBack")->click();
        box(w, "txtItemName")->setText(QStringLiteral("Changed"));
        button(w, "cmdBack")->click();
        QCOMPARE(w->step(), 0);
        QVERIFY(!button(w, "cmdBack")->isEnabled());
        // The list keeps the selected item.
        QCOMPARE(itemList(w)->currentText(), QStringLiteral("Shade"));
        // Next from page 0 reloads Shade, so the typed "Changed" is replaced by the stored name.
        next(w);
        QCOMPARE(box(w, "txtItemName")->text(), QStringLiteral("Shade"));
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(field(m_shade, QStringLiteral("ItemName")).toString(), QStringLiteral("Shade"));
}

void TestItemWizard::numbersAtFinish_data()
{
    // The stored columns matter only when refused is empty. Refused rows carry 0 there unused.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QString>("refused"); // the text the message names; empty: stored
    QTest::addColumn<double>("storedPrice");
    QTest::addColumn<double>("storedShipping");
    // Empty price and shipping boxes are accepted and stored as 0.
    QTest::newRow("both empty store 0") << QString() << QString() << QString() << 0.0 << 0.0;
    QTest::newRow("numbers") << QStringLiteral("7.25") << QStringLiteral("1.5") << QString() << 7.25 << 1.5;
    QTest::newRow("price with two points") << QStringLiteral("1.2.3") << QStringLiteral("1") << QStringLiteral("1.2.3")
                                           << 0.0 << 0.0;
    QTest::newRow("shipping a lone point") << QStringLiteral("5") << QStringLiteral(".") << QStringLiteral(".") << 0.0
                                           << 0.0;
    QTest::newRow("shipping with two points") << QStringLiteral("5") << QStringLiteral("2..") << QStringLiteral("2..")
                                              << 0.0 << 0.0;
}

// Edits the name, price and shipping on Lamp, then presses Finish. The row is written only when
// both numbers parse.
void TestItemWizard::numbersAtFinish()
{
    QFETCH(QString, price);
    QFETCH(QString, shipping);
    QFETCH(QString, refused);
    QFETCH(double, storedPrice);
    QFETCH(double, storedShipping);
    const bool stored = refused.isEmpty();
    // Snapshot taken before the wizard opens, to prove that a refused Finish also left the name
    // unwritten.
    const QList<QVariantList> before = allRows();
    const int result = runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Lamp"));
        next(w);
        box(w, "txtItemName")->setText(QStringLiteral("Renamed"));
        box(w, "txtPrice")->setText(price);
        box(w, "txtShipping")->setText(shipping);
        nextTo(w, 4);
        button(w, "cmdFinish")->click();
        // On refusal, exactly one information message names the rejected text. The test then
        // cancels, which makes exec return Rejected.
        if (!stored) {
            // Refused: the wizard stays open on its last page.
            QVERIFY(w->isVisible());
            QCOMPARE(w->step(), 4);
            QCOMPARE(m_ui->messages.size(), 1);
            QCOMPARE(m_ui->messages.first().icon, ui::Icon::Information);
            QVERIFY2(m_ui->messages.first().text.contains(refused), qPrintable(m_ui->messages.first().text));
            button(w, "cmdCancel")->click();
        }
    });
    if (stored) {
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(field(m_lamp, QStringLiteral("ItemName")).toString(), QStringLiteral("Renamed"));
        QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), storedPrice);
        QCOMPARE(field(m_lamp, QStringLiteral("Shipping")).toDouble(), storedShipping);
    } else {
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(allRows(), before);
    }
}

// Typing through key events, unlike setText, goes through the edit's input handling, which turns a
// typed comma into a point.
void TestItemWizard::typedDecimalCommaIsThePoint()
{
    const int result = runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Lamp"));
        next(w);
        for (QLineEdit *edit : {box(w, "txtPrice"), box(w, "txtShipping")}) {
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("16,50"));
            QCOMPARE(edit->text(), QStringLiteral("16.50"));
        }
        nextTo(w, 4);
        button(w, "cmdFinish")->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(m_ui->messages.isEmpty());
    // "16.50" is stored as the number 16.5 in both columns.
    QCOMPARE(field(m_lamp, QStringLiteral("Price")).toDouble(), 16.5);
    QCOMPARE(field(m_lamp, QStringLiteral("Shipping")).toDouble(), 16.5);
}

// Edits on every page, including a picture chosen in the browser, are discarded by Cancel.
void TestItemWizard::cancelWritesNothing()
{
    m_browserPath = m_picture;
    const QList<QVariantList> before = allRows();
    const int result = runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Lamp"));
        next(w);
        box(w, "txtItemName")->setText(QStringLiteral("Gone"));
        box(w, "txtPrice")->setText(QStringLiteral("99"));
        box(w, "txtShipping")->setText(QStringLiteral("9"));
        next(w);
                answerImageBrowser();
        button(w, "cmdItemImage")->click();
        nextTo(w, 4);
        box(w, "txtHTMLPageTitle")->setText(QStringLiteral("Other"));
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(allRows(), before);
    // Cancel clicks nothing in the explorer but still refreshes it once as the wizard closes.
    QCOMPARE(m_explorer->clicks, 0);
    QCOMPARE(m_explorer->refreshes.size(), 1);
}

// An empty category has nothing to load. New items are created on the spot and stay even though
// the wizard is cancelled.
void TestItemWizard::emptyCategoryThenNewItem()
{
    const int empty = test::addCategory(db(), test::addCatalog(db(), QStringLiteral("Garden")), QStringLiteral("Pots"));
    m_state->selection.gCategoryCode = empty;
    int created = 0;
    runWizard([&](frmItemWizard *w) {
        QCOMPARE(itemList(w)->count(), 0);
        // Next with no item selected shows a critical "Please Select Item" and stays on page 0.
        next(w);
        QCOMPARE(w->step(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().text, QStringLiteral("Please Select Item"));
        QCOMPARE(m_ui->messages.first().icon, ui::Icon::Critical);

        // The New Item dialog offers "Untitled" with a 40-character limit and is answered with
        // Create.
        test::whenModal(QStringLiteral("frmWNewItem"), [](QWidget *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("New Item"));
            auto *name = test::child<QLineEdit>(dialog, "txtItemName");
            QCOMPARE(name->text(), QStringLiteral("Untitled"));
            QCOMPARE(name->maxLength(), 40);
            test::child<QPushButton>(dialog, "cmdCreate")->click();
        });
        button(w, "cmdNewItem")->click();
        QCOMPARE(itemList(w)->count(), 1);
        QCOMPARE(itemList(w)->currentIndex(), 0);
        QCOMPARE(itemList(w)->currentText(), QStringLiteral("Untitled"));
        // The new row's Code, read from the list entry's data, used after the wizard closes.
        created = itemList(w)->currentData().toInt();
        // A second one goes last and is selected.
        test::whenModal(QStringLiteral("frmWNewItem"), [](QWidget *dialog) {
            test::child<QLineEdit>(dialog, "txtItemName")->setText(QStringLiteral("Pot"));
            test::child<QPushButton>(dialog, "cmdCreate")->click();
        });
        button(w, "cmdNewItem")->click();
        QCOMPARE(itemList(w)->count(), 2);
        QCOMPARE(itemList(w)->currentIndex(), 1);
        QCOMPARE(itemList(w)->currentText(), QStringLiteral("Pot"));
        button(w, "cmdCancel")->click();
    });
    // The rows stay although the wizard was cancelled.
    QVERIFY(created > 0);
    QCOMPARE(field(created, QStringLiteral("CategoryCode")).toInt(), empty);
    QCOMPARE(field(created, QStringLiteral("ItemName")).toString(), QStringLiteral("Untitled"));
    QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ItemMaster WHERE CategoryCode = ?"), {empty})
                 .value_or(QVariant())
                 .toInt(),
             2);
    // The explorer is clicked once for each item created.
    QCOMPARE(m_explorer->clicks, 2);
}

void TestItemWizard::itemWithEmptyNameCannotBeLoaded()
{
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET ItemName = '' WHERE Code = ?"), {m_shade}));
    runWizard([&](frmItemWizard *w) {
        // Index 1 is Shade, whose name was just emptied. An item with an empty name is refused
        // like no selection at all.
        itemList(w)->setCurrentIndex(1);
        next(w);
        QCOMPARE(w->step(), 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().text, QStringLiteral("Please Select Item"));
        button(w, "cmdCancel")->click();
    });
}

// Option 1 keeps the picture in the database and shows "[Database Image]". Option 2 means no
// picture and shows "[No Image]".
void TestItemWizard::pictureOptionsAtFinish_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("thumbnail");
    QTest::newRow("stored in the database") << 1 << QStringLiteral("[Database Image]") << true;
    QTest::newRow("no picture") << 2 << QStringLiteral("[No Image]") << false;
}

void TestItemWizard::pictureOptionsAtFinish()
{
    QFETCH(int, option);
    QFETCH(QString, marker);
    QFETCH(bool, thumbnail);
    // Bulb gets the option and marker, a 300 x 300 stored picture and a placeholder thumbnail.
    // That makes a rewritten thumbnail tell apart from a kept one.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ?, Thumb = ? "
                                        "WHERE Code = ?"),
                         {option, marker, test::jpegOf({300, 300}, Qt::red), QByteArray("old thumb"), m_bulb}));
    // The path where the wizard writes its private copy of a stored picture while the item is
    // open.
    const QString temporary = kv::test::need(frmItemWizard::temporaryPicturePath());
    runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Bulb"));
        nextTo(w, 2);
        QCOMPARE(box(w, "txtItemImage")->text(), marker);
        QCOMPARE(test::child<PictureBox>(w, "picItemImage")->hasPicture(), option == 1);
        // A copy exists while the picture page is shown only when the picture is stored in the
        // database.
        QCOMPARE(QFile::exists(temporary), option == 1);
        nextTo(w, 4);
        button(w, "cmdFinish")->click();
    });
    QCOMPARE(field(m_bulb, QStringLiteral("imgoption")).toInt(), option);
    QCOMPARE(field(m_bulb, QStringLiteral("imagefile")).toString(), marker);
    // Finish clears Image for option 2, although one was stored. For option 1 it keeps Image and
    // writes a new thumbnail.
    QCOMPARE(field(m_bulb, QStringLiteral("Image")).isNull(), !thumbnail);
    const QVariant thumb = field(m_bulb, QStringLiteral("Thumb"));
    QCOMPARE(thumb.isNull(), !thumbnail);
    if (thumbnail)
        QVERIFY(thumb.toByteArray() != QByteArray("old thumb"));
    QCOMPARE(m_state->selection.gImageFile.isEmpty(), !thumbnail);
    // Whichever option, Finish leaves no private copy behind.
    QVERIFY(!QFile::exists(temporary));
}

// The wizard loads an item whose stored picture its private copy cannot
// hold (a child whose files may not grow at all): the refusal is said when
// the item loads, naming the copy and the cause; once files may grow again,
// Finish saves the price and leaves the stored picture and its thumbnail
// byte for byte, with nothing left in the private folder.
void TestItemWizard::refusedPictureCopyKeepsTheStoredPicture()
{
    const QByteArray stored = test::jpegOf({60, 30}, Qt::red);
    const QByteArray thumb = test::jpegOf({256, 128}, Qt::blue);
    QVERIFY(test::storeItemPicture(db(), m_bulb, stored, thumb));
    const QString copy = kv::test::need(frmItemWizard::temporaryPicturePath());
    const QString privateFolder = QFileInfo(copy).absolutePath();
    const QStringList before = test::entriesOf(privateFolder);

    // The callback runs with a file size limit of 0 in force. lift removes the limit, and seen
    // carries values out because the wizard lives inside the run.
    const test::LimitedStateRun run = test::runUnderFileSizeLimit(
        *m_state, 0, [&](BuilderState &state, const std::function<void()> &lift, QJsonObject &seen) {
            // Set on the state the run passes in, since that is the one this wizard is built on.
            state.selection.gCategoryCode = m_category;
            frmItemWizard wizard(state);
            test::whenModal(QStringLiteral("frmItemWizard"), [&](QWidget *window) {
                auto *w = static_cast<frmItemWizard *>(window);
                selectItem(w, QStringLiteral("Bulb"));
                nextTo(w, 2);
                // Recorded while the limit is still in force, to show the stored-picture marker
                // even though the copy failed.
                seen[QStringLiteral("path")] = box(w, "txtItemImage")->text();
                // Lifted before editing, so Finish runs with no limit. Any message shown at Finish
                // lands in shownLifted.
                lift();
                box(w, "txtPrice")->setText(QStringLiteral("2.5"));
                nextTo(w, 4);
                button(w, "cmdFinish")->click();
                // Closes the wizard if Finish left it open, so exec returns and the run can
                // finish.
                if (w->isVisible())
                    w->reject();
            });
            seen[QStringLiteral("accepted")] = wizard.exec() == QDialog::Accepted;
        });
    QVERIFY2(run.ran, qPrintable(run.failure));
    // Both groups of messages are joined into one text, so any failing check below prints what was
    // actually shown.
    const QString outcome = QStringLiteral("at loading: %1; at Finish: %2")
                                .arg(run.shownLimited.join(QLatin1String(" | ")),
                                     run.shownLifted.join(QLatin1String(" | ")));
    QVERIFY(run.lifted);
    QCOMPARE(run.seen[QStringLiteral("path")].toString(), QStringLiteral("[Database Image]"));
    QVERIFY2(run.shownLimited.size() == 1, qPrintable(outcome));
    // The message names the copy's path in native separators.
    QVERIFY2(run.shownLimited[0].contains(QDir::toNativeSeparators(copy)), qPrintable(outcome));
    QVERIFY2(run.shownLimited[0].contains(QLatin1String("too large"), Qt::CaseInsensitive), qPrintable(outcome));
    QVERIFY2(run.shownLifted.isEmpty(), qPrintable(outcome));
    QVERIFY2(run.seen[QStringLiteral("accepted")].toBool(), qPrintable(outcome));
    QCOMPARE(field(m_bulb, QStringLiteral("Price")).toDouble(), 2.5);
    QCOMPARE(field(m_bulb, QStringLiteral("imgoption")).toInt(), 1);
    QCOMPARE(field(m_bulb, QStringLiteral("Image")).toByteArray(), stored);
    QCOMPARE(field(m_bulb, QStringLiteral("Thumb")).toByteArray(), thumb);
    // The private folder holds exactly what it held before the wizard opened.
    QCOMPARE(test::entriesOf(privateFolder), before);
}

void TestItemWizard::imageBrowserCancelKeepsThePath()
{
    // Shade gets a file picture (option 0), so the picture page shows its path and preview.
    QVERIFY(db().execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"),
                         {m_picture, m_shade}));
    runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Shade"));
        nextTo(w, 2);
        QCOMPARE(box(w, "txtItemImage")->text(), m_picture);
        QVERIFY(box(w, "txtItemImage")->isReadOnly());
        QVERIFY(test::child<PictureBox>(w, "picItemImage")->hasPicture());
        // An empty path makes the armed browser answer Cancel.
        m_browserPath.clear();
                answerImageBrowser();
        button(w, "cmdItemImage")->click();
        // Cancel in the browser leaves the path as it was.
        QCOMPARE(box(w, "txtItemImage")->text(), m_picture);
        button(w, "cmdCancel")->click();
    });
}

void TestItemWizard::deleteItem_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("No keeps it") << 1 << false << QStringLiteral("Shade");
    // Deleting Shade at index 1 moves Bulb up into that index, where it becomes selected.
    QTest::newRow("middle: the next one moves up") << 1 << true << QStringLiteral("Bulb");
    // Deleting the last entry selects the first one.
    QTest::newRow("last: the first is selected") << 2 << true << QStringLiteral("Lamp");
}

void TestItemWizard::deleteItem()
{
    QFETCH(int, index);
    QFETCH(bool, yes);
    QFETCH(QString, selectedAfter);
    const int code = index == 1 ? m_shade : m_bulb;
    // The answer applies only to this exact question text.
    m_ui->answer(yes ? ui::Answer::Yes : ui::Answer::No, QStringLiteral("Are You Sure You Want to Delete Item?"));
    runWizard([&](frmItemWizard *w) {
        itemList(w)->setCurrentIndex(index);
        button(w, "cmdDeleteItem")->click();
        QCOMPARE(itemList(w)->count(), yes ? 2 : 3);
        QCOMPARE(itemList(w)->currentText(), selectedAfter);
        button(w, "cmdCancel")->click();
    });
    QCOMPARE(m_ui->messages.first().title, QStringLiteral("Delete Item"));
    // field() returns null once the row is gone, so with Yes the Code reads null.
    QCOMPARE(field(code, QStringLiteral("Code")).isNull(), yes);
}

// The row is deleted behind the wizard's back. Answering Yes then shows a critical "Can't Delete"
// titled "Delete Error".
void TestItemWizard::deleteOfAnItemAlreadyGone()
{
    m_ui->answer(ui::Answer::Yes);
    runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Shade"));
        QVERIFY(db().execute(QStringLiteral("DELETE FROM ItemMaster WHERE Code = ?"), {m_shade}));
        button(w, "cmdDeleteItem")->click();
        QCOMPARE(m_ui->messages.last().text, QStringLiteral("Can't Delete"));
        QCOMPARE(m_ui->messages.last().title, QStringLiteral("Delete Error"));
        QCOMPARE(m_ui->messages.last().icon, ui::Icon::Critical);
        button(w, "cmdCancel")->click();
    });
    // Only the row the test itself deleted is missing; Lamp and Bulb remain.
    QCOMPARE(allRows().size(), 2);
}

// Importing a text file fills the item text and turns CRLF line ends into LF. A cancelled file
// choice leaves the text as it was.
void TestItemWizard::importTextFile()
{
    const QString path = m_dir->filePath(QStringLiteral("text.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("First line\r\nSecond line");
    }
    // Two choices are queued in order: the file for the first import, then an empty answer meaning
    // Cancel for the second.
    m_ui->choose(path);
    m_ui->choose(QString());
    runWizard([&](frmItemWizard *w) {
        selectItem(w, QStringLiteral("Lamp"));
        nextTo(w, 3);
        button(w, "cmdImportText")->click();
        QCOMPARE(test::child<PlainPasteTextEdit>(w, "txtItemText")->toPlainText(),
                 QStringLiteral("First line\nSecond line"));
        // Cancel in the file choice keeps the text.
        button(w, "cmdImportText")->click();
        QCOMPARE(test::child<PlainPasteTextEdit>(w, "txtItemText")->toPlainText(),
                 QStringLiteral("First line\nSecond line"));
        button(w, "cmdCancel")->click();
    });
}

QTEST_MAIN(TestItemWizard)
#include "tst_itemwizard.moc"
