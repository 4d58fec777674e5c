/*
 * A Qt Test suite for the slide show's settings dialog in its show mode. Each test gets a fresh
 * database from init: one catalogue Spring, the categories Shoes, Hats and Empty, and the items
 * Boot in Shoes and Cap and Beret in Hats. It also gets a ScriptedUi that records every message. A
 * FakeShow holds what a show window holds and lends the dialog its timer, title label, category
 * flag and cursor through SlideShowControls. Each test builds the dialog on it, drives the
 * widgets, clicks OK or Cancel, then checks what the show holds and what was said; cleanup fails a
 * test that left a scripted answer unused.
 */
#include "windows/slideshow/frmSlideShowConfig.h"

#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/testsupport/BoxInput.h"
#include "platform/testsupport/ScriptedUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv;
using Codes = std::vector<qint64>;
// Lets BoxInput be a data column for intervalCheckedOnOk.
Q_DECLARE_METATYPE(kv::test::BoxInput)

// The show's side of the dialog: what a show window holds, as it opens.
struct FakeShow {
    // Starts at the show's opening interval, which the dialog shows as "2".
    FakeShow() { timer.setInterval(slideshow::kStartInterval); }
    QWidget window;
    QTimer timer;
    // The title is a child of a window that is never shown, so only its own hidden flag says
    // whether the title shows.
    QLabel title{&window};
    bool selCategory = false;
    slideshow::SlideCursor rows;
    // These are pointers into this object, so the FakeShow must outlive any dialog built on it.
    SlideShowControls controls() { return {&timer, &title, &selCategory, &rows}; }
};

class TestSlideShowConfig : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<test::ScriptedUi> m_ui;
    int m_catalog = 0, m_shoes = 0, m_hats = 0, m_empty = 0;
    Codes m_catalogItems, m_hatItems;

    // The category code is Hats, so a category-only choice yields m_hatItems.
    SlideShowSource source() { return {m_db.get(), m_catalog, m_hats}; }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::ScriptedUi>();
        // Removing the file first lets each test start from a new database file.
        QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
        m_db = test::openKeyed(test::makeTemplate(m_dir.path()));
        QVERIFY(m_db);
        m_catalog = test::addCatalog(*m_db, QStringLiteral("Spring"));
        m_shoes = test::addCategory(*m_db, m_catalog, QStringLiteral("Shoes"));
        m_hats = test::addCategory(*m_db, m_catalog, QStringLiteral("Hats"));
        m_empty = test::addCategory(*m_db, m_catalog, QStringLiteral("Empty"));
        const qint64 boot = test::addItem(*m_db, m_shoes, QStringLiteral("Boot"));
        const qint64 cap = test::addItem(*m_db, m_hats, QStringLiteral("Cap"));
        const qint64 beret = test::addItem(*m_db, m_hats, QStringLiteral("Beret"));
        // The catalogue order the tests expect back from a whole-catalogue reload.
        m_catalogItems = {boot, cap, beret};
        m_hatItems = {cap, beret};
    }
    void cleanup()
    {
        // Fails the test if the ScriptedUi reports anything unanswered.
        QVERIFY(!m_ui->unanswered());
        m_ui.reset();
        m_db.reset();
    }

    void loadsFromTheShow_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("selCategory");
        QTest::addColumn<QString>("text");
        // kStartInterval is the opening value and must read "2".
        QTest::newRow("as a show opens") << slideshow::kStartInterval << true << false << "2";
        QTest::newRow("half a second, title hidden") << 500 << false << false << "0.5";
        // 100000 ms reads "100", the top of the accepted range; "100.0001" is refused below.
        QTest::newRow("category kept from last time") << 100000 << true << true << "100";
    }
    void loadsFromTheShow()
    {
        QFETCH(int, interval);
        QFETCH(bool, titleShown);
        QFETCH(bool, selCategory);
        FakeShow show;
        show.timer.setInterval(interval);
        show.title.setHidden(!titleShown);
        show.selCategory = selCategory;
        frmSlideShowConfig dialog(nullptr, show.controls(), source(), ConfigLook::builder());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Configure"));
        QTEST(dialog.txtInterval->text(), "text");
        QCOMPARE(dialog.chkFileTitle->isChecked(), titleShown);
        QCOMPARE(dialog.chkSelCategory->isChecked(), selCategory);
        // Entering the box selects its whole text.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Moving the focus away and clearing the selection first means any selection can only come
        // from focus returning to the box.
        dialog.chkFileTitle->setFocus();
        dialog.txtInterval->deselect();
        dialog.txtInterval->setFocus();
        // QTRY_ waits, since focus and selection follow window activation.
        QTRY_COMPARE(dialog.txtInterval->selectedText(), dialog.txtInterval->text());
    }

    void okStoresAndReloads_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("selCategory");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("onHats"); // which items the show covers afterwards
        QTest::newRow("2 seconds, whole catalogue") << "2" << true << false << 2000 << false;
        QTest::newRow("half a second, no title") << "0.5" << false << false << 500 << false;
        QTest::newRow("100 seconds, category only") << "100" << true << true << 100000 << true;
        // 0.0001 seconds is under a millisecond, yet it still gives a 1 ms timer rather than a
        // refusal.
        QTest::newRow("far below a millisecond still runs") << "0.0001" << true << false << 1 << false;
    }
    void okStoresAndReloads()
    {
        QFETCH(QString, text);
        QFETCH(bool, titleShown);
        QFETCH(bool, selCategory);
        QFETCH(bool, onHats);
        FakeShow show;
        show.timer.setInterval(slideshow::kStartInterval);
        // Starting from the opposite flag and title state makes every value checked below a change
        // made by OK.
        show.selCategory = !selCategory;
        show.title.setHidden(titleShown);
        // The show stands somewhere in a set the dialog drops.
        show.rows.reset({901, 902, 903});
        show.rows.activate();
        {
            // The dialog is destroyed at the end of the block, so the checks after it read only
            // what stays in the show.
            frmSlideShowConfig dialog(nullptr, show.controls(), source(), ConfigLook::builder());
            dialog.show();
            dialog.txtInterval->setText(text);
            dialog.chkFileTitle->setChecked(titleShown);
            dialog.chkSelCategory->setChecked(selCategory);
            dialog.cmdOK->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
        }
        // An accepted entry shows no message.
        QVERIFY(m_ui->messages.isEmpty());
        QTEST(show.timer.interval(), "interval");
        QCOMPARE(show.title.isHidden(), !titleShown);
        QCOMPARE(show.selCategory, selCategory);
        // The whole catalogue gives Boot, Cap, Beret; category only gives Cap, Beret. Either way
        // the 901 to 903 set is gone.
        QCOMPARE(show.rows.codes(), onHats ? m_hatItems : m_catalogItems);
        QCOMPARE(show.rows.position(), 0);

        // Opened again, the dialog shows what it stored.
        frmSlideShowConfig again(nullptr, show.controls(), source(), ConfigLook::builder());
        // Compared through ReadInterval, so the check holds however the stored milliseconds are
        // written as text.
        QCOMPARE(slideshow::ReadInterval(again.txtInterval->text()).milliseconds, show.timer.interval());
        QCOMPARE(again.chkFileTitle->isChecked(), titleShown);
        QCOMPARE(again.chkSelCategory->isChecked(), selCategory);
    }

    void refusedEntriesChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc" << "Please Enter Numeric Value...";
        // An empty box counts as not numeric, not as out of range.
        QTest::newRow("empty") << "" << "Please Enter Numeric Value...";
        QTest::newRow("0") << "0" << "Invalid Value....";
        // Just over 100 seconds is refused.
        QTest::newRow("100.0001") << "100.0001" << "Invalid Value....";
        QTest::newRow("negative") << "-3" << "Invalid Value....";
    }
    void refusedEntriesChangeNothing()
    {
        QFETCH(QString, text);
        FakeShow show;
        show.timer.setInterval(slideshow::kStartInterval);
        show.rows.reset({901, 902});
        frmSlideShowConfig dialog(nullptr, show.controls(), source(), ConfigLook::builder());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.txtInterval->setText(text);
        dialog.chkFileTitle->setChecked(false);
        dialog.chkSelCategory->setChecked(true);
        dialog.cmdOK->setFocus();
        // Focus goes to OK first, so the focus check below can only pass if the refusal returns it
        // to the box.
        dialog.cmdOK->click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_ui->messages.size(), 1);
        QTEST(m_ui->messages[0].text, "message");
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        // The builder's look gives an empty message title.
        QCOMPARE(m_ui->messages[0].title, QString()); // the program's title
        QTRY_COMPARE(QApplication::focusWidget(), dialog.txtInterval);
        QCOMPARE(show.timer.interval(), slideshow::kStartInterval);
        QVERIFY(!show.title.isHidden());
        QVERIFY(!show.selCategory);
        // After a refusal the show keeps its interval, title, flag and items.
        QCOMPARE(show.rows.codes(), (Codes{901, 902}));
    }

    // The interval box keeps what is typed or pasted, as it is: OK alone
    // checks it, in the builder's dialog and the viewer's alike. Refused,
    // the message says why, the box holds the text with the focus back in
    // it, the dialog stays open and the show keeps what it had.
    void intervalCheckedOnOk_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<test::BoxInput>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<int>("interval");    // when accepted
        const struct {
            const char *name;
            test::BoxInput how;
            const char *input, *message;
            int interval;
        } rows[] = {
            {"typed -5", test::BoxInput::Typed, "-5", "Invalid Value....", 0},
            {"typed abc", test::BoxInput::Typed, "abc", "Please Enter Numeric Value...", 0},
            {"typed abc after 101", test::BoxInput::Typed, "101abc", "Please Enter Numeric Value...", 0},
            {"typed 0", test::BoxInput::Typed, "0", "Invalid Value....", 0},
            {"typed 101", test::BoxInput::Typed, "101", "Invalid Value....", 0},
            {"typed 100", test::BoxInput::Typed, "100", "", 100000},
            {"typed 2.5", test::BoxInput::Typed, "2.5", "", 2500},
            {"pasted text", test::BoxInput::Pasted, "ten seconds", "Please Enter Numeric Value...", 0},
            {"pasted -5", test::BoxInput::Pasted, "-5", "Invalid Value....", 0},
        };
        // Every row runs under both looks, named like "viewer, typed -5"; only the message title
        // should differ between them.
        for (const bool viewer : {false, true})
            for (const auto &row : rows)
                QTest::addRow("%s, %s", viewer ? "viewer" : "builder", row.name)
                    << viewer << row.how << QString::fromLatin1(row.input) << QString::fromLatin1(row.message)
                    << row.interval;
    }
    void intervalCheckedOnOk()
    {
        QFETCH(bool, viewer);
        QFETCH(test::BoxInput, how);
        QFETCH(QString, input);
        QFETCH(QString, message);
        // The viewer's caption, which its refusal messages must carry.
        const QString caption = QStringLiteral("Kestovar Viewer - Spring");
        FakeShow show;
        show.timer.setInterval(slideshow::kStartInterval);
        show.rows.reset({901, 902});
        frmSlideShowConfig dialog(nullptr, show.controls(), source(),
                                  viewer ? ConfigLook::viewer(caption) : ConfigLook::builder());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The box opens with the start interval's text.
        QCOMPARE(dialog.txtInterval->text(), QStringLiteral("2"));
        test::putIntoBox(dialog.txtInterval, how, input);
        // The box keeps the text exactly as entered, minus sign and letters included; nothing is
        // dropped on entry.
        QCOMPARE(dialog.txtInterval->text(), input);
        dialog.cmdOK->setFocus();
        dialog.cmdOK->click();
        if (message.isEmpty()) {
            QVERIFY(m_ui->messages.isEmpty());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QTEST(show.timer.interval(), "interval");
            // The flag was never set, so an accepted entry reloads the whole catalogue.
            QCOMPARE(show.rows.codes(), m_catalogItems);
            return;
        }
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, message);
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        // Builder messages have an empty title; viewer messages carry the caption.
        QCOMPARE(m_ui->messages[0].title, viewer ? caption : QString());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.txtInterval->text(), input);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.txtInterval);
        QCOMPARE(show.timer.interval(), slideshow::kStartInterval);
        QCOMPARE(show.rows.codes(), (Codes{901, 902}));
    }

    void cancelChangesNothing()
    {
        FakeShow show;
        show.timer.setInterval(3000);
        show.rows.reset({901, 902});
        // Moves the cursor to position 1, which Cancel must leave in place.
        show.rows.next();
        frmSlideShowConfig dialog(nullptr, show.controls(), source(), ConfigLook::builder());
        dialog.show();
        dialog.txtInterval->setText(QStringLiteral("7"));
        dialog.chkFileTitle->setChecked(false);
        dialog.chkSelCategory->setChecked(true);
        dialog.cmdCancel->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(show.timer.interval(), 3000);
        QVERIFY(!show.title.isHidden());
        QVERIFY(!show.selCategory);
        QCOMPARE(show.rows.codes(), (Codes{901, 902}));
        QCOMPARE(show.rows.position(), 1);
    }

    void emptyCategoryLeavesAnEmptySet()
    {
        FakeShow show;
        show.rows.reset({901});
        // Empty is the category with no items.
        frmSlideShowConfig dialog(nullptr, show.controls(), {m_db.get(), m_catalog, m_empty}, ConfigLook::builder());
        dialog.chkSelCategory->setChecked(true);
        dialog.cmdOK->click();
        // The empty category leaves the show with no items and, per the next check, no message
        // from the dialog.
        QVERIFY(show.rows.isEmpty());
        QVERIFY(m_ui->messages.isEmpty()); // the show itself says so when it starts again
    }

    void looksOfTheTwoPrograms_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("fileTitle");
        QTest::addColumn<bool>("border");
        QTest::addColumn<QString>("messageTitle");
        // Builder: mnemonics on Cancel and Title, a border and an empty message title; the viewer
        // has none of these.
        QTest::newRow("builder") << false << "&Cancel" << "Show File &Title" << true << "";
        QTest::newRow("viewer") << true << "Cancel" << "&Show File Title" << false << "Kestovar Viewer - Spring";
    }
    void looksOfTheTwoPrograms()
    {
        QFETCH(bool, viewer);
        QFETCH(QString, messageTitle);
        FakeShow show;
        const ConfigLook look = viewer ? ConfigLook::viewer(messageTitle) : ConfigLook::builder();
        frmSlideShowConfig dialog(nullptr, show.controls(), source(), look);
        QTEST(dialog.cmdCancel->text(), "cancel");
        QTEST(dialog.chkFileTitle->text(), "fileTitle");
        QCOMPARE(dialog.chkSelCategory->text(), QStringLiteral("&Selected Category Only"));
        QCOMPARE(dialog.cmdOK->text(), QStringLiteral("OK"));
        // Shape1 exists only when the look asks for a border.
        QTEST(dialog.findChild<QWidget *>(QStringLiteral("Shape1")) != nullptr, "border");
        if (!viewer) {
            dialog.resize(300, 200);
            dialog.show();
            // At 300x200 the border sits 2 pixels in from each edge.
            QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("Shape1"))->geometry(), QRect(2, 2, 296, 196));
        }
        // "x" is refused, and the refusal is the only place here where the look's message title
        // can be seen.
        dialog.txtInterval->setText(QStringLiteral("x"));
        dialog.cmdOK->click();
        QCOMPARE(m_ui->messages.size(), 1);
        QTEST(m_ui->messages[0].title, "messageTitle");
    }
};

QTEST_MAIN(TestSlideShowConfig)
#include "tst_slideshowconfig.moc"
