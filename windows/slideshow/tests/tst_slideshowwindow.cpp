/*
 * Tests the slideshow window against a fresh catalogue database that holds five items with
 * pictures kept in different ways. Before each test, init builds a template database and a
 * scripted UI; cleanup fails if any scripted answer was left unused. Each test builds a
 * frmSlideShow from source() and m_selCategory, then drives it with Timer1 ticks, button clicks,
 * modal-dialog handlers or key and mouse events. Checks compare the screen() string, reveal
 * progress, timers and the messages the scripted UI recorded.
 */
#include "windows/slideshow/frmSlideShow.h"

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "windows/slideshow/SlidePicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScreen>
#include <QTest>

using namespace kv;

class TestSlideShowWindow : public QObject
{
    Q_OBJECT

private:
    // The temporary folder is shared by every test; init removes main.mdb from it before making a
    // new template there.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    // Rebuilt in each init; cleanup checks through unanswered() that nothing scripted for the test
    // was left over.
    std::unique_ptr<test::ScriptedUi> m_ui;
    // Codes of the Spring catalogue and its three categories, set in init; m_empty is given no
    // items.
    int m_spring = 0, m_shoes = 0, m_hats = 0, m_empty = 0;
    // What the program hands the show: its current catalogue and category,
    // and its bSelCategory, which outlives each show.
    int m_catalogCode = 0, m_categoryCode = 0;
    // init resets this to false, so a choice made in one test's settings dialog does not carry
    // into the next test.
    bool m_selCategory = false;

    // Built at each call, so a test can change m_catalogCode or m_categoryCode before it
    // constructs a show.
    SlideShowSource source() { return {m_db.get(), m_catalogCode, m_categoryCode}; }

    void setPicture(int item, int option, const QString &file, const QByteArray &stored = {})
    {
        // A null stored array binds an empty QVariant, so Image is written as NULL rather than as
        // an empty blob.
        QVERIFY(m_db->execute(
            QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
            {option, file, stored.isNull() ? QVariant() : QVariant(stored), item}));
    }
    // What the screen shows: the title and the picture area's size.
    static QString screen(const frmSlideShow &show)
    {
        // For example "Boot 500x333": the title label's text, then the picture area's width and
        // height.
        return QStringLiteral("%1 %2x%3")
            .arg(test::child<QLabel>(show, "lblFileTitle")->text())
            .arg(show.pictureArea().width())
            .arg(show.pictureArea().height());
    }

private slots:
    // Builds one catalogue under test (Spring) and one other (Autumn), so a show on Spring can be
    // checked for leaving Coat out.
    void init()
    {
        m_ui = std::make_unique<test::ScriptedUi>();
        QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
        test::useFolder(m_dir.path());
        m_db = test::openKeyed(test::makeTemplate(m_dir.path()));
        QVERIFY(m_db);
        m_selCategory = false;
        auto &db = *m_db;
        m_spring = test::addCatalog(db, QStringLiteral("Spring"));
        m_shoes = test::addCategory(db, m_spring, QStringLiteral("Shoes"));
        m_hats = test::addCategory(db, m_spring, QStringLiteral("Hats"));
        m_empty = test::addCategory(db, m_spring, QStringLiteral("Empty"));
        const int autumn = test::addCatalog(db, QStringLiteral("Autumn"));
        const int coats = test::addCategory(db, autumn, QStringLiteral("Coats"));
        // In the show's order: Boot, Clog, Sandal (Shoes), then Cap (Hats).
        const int cap = test::addItem(db, m_hats, QStringLiteral("Cap"));
        const int boot = test::addItem(db, m_shoes, QStringLiteral("Boot"));
        const int clog = test::addItem(db, m_shoes, QStringLiteral("Clog"));
        const int sandal = test::addItem(db, m_shoes, QStringLiteral("Sandal"));
        const int coat = test::addItem(db, coats, QStringLiteral("Coat"));
        // The 900x600 file is expected on screen as 500x333, the same 3:2 shape; Cap's 800x300 and
        // Sandal's 300x200 keep their sizes.
        setPicture(boot, 0, test::writePicture(m_dir.path(), QSize(900, 600)));
        // Clog gets option 2 with no file and no stored bytes; the stepping rows never show it.
        setPicture(clog, 2, QString());
        // Sandal's picture lives only in the row, as JPEG bytes, with no file.
        setPicture(sandal, 1, QString(), test::jpegOf(QSize(300, 200), Qt::red));
        setPicture(cap, 0, test::writePicture(m_dir.path(), QSize(800, 300), "png"));
        setPicture(coat, 0, test::writePicture(m_dir.path(), QSize(700, 700)));
        m_catalogCode = m_spring;
        // The current category is Hats, yet the show opens on Boot, because m_selCategory is false
        // and the whole Spring catalogue is shown.
        m_categoryCode = m_hats;
    }
    void cleanup()
    {
        // Fails the test if a scripted answer was never used. It runs before the database is
        // released.
        QVERIFY(!m_ui->unanswered());
        m_ui.reset();
        m_db.reset();
    }

    void showsTheFirstPictureRevealed()
    {
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QCOMPARE(screen(show), QStringLiteral("Boot 500x333"));
        QVERIFY(show.showTimer().isActive());
        QCOMPARE(show.showTimer().interval(), 2000);
        QVERIFY(!test::child<QLabel>(show, "lblFileTitle")->isHidden());

        // The first step at once: 5 rows from the top; its strip from the
        // foot starts below the last row. Then 8 rows from each edge.
        const QRect whole(0, 0, 500, 333);
        // Right after the show opens, only the top 5 rows of the 500x333 area are revealed.
        QCOMPARE(show.pictureArea().revealed(), QRegion(0, 0, 500, 5));
        const QPoint middle = whole.center();
        const QColor background(0, 0, 0); // the template's scheme
        // QRect(0,0,500,333).center() is (249,166). That point is still far from either revealed
        // band, so it shows the background colour.
        QCOMPARE(show.pictureArea().grab().toImage().pixelColor(middle), background);
        // The reveal's own timer draws the rest, a step at a time.
        QVERIFY(show.pictureArea().stepTimer()->isActive());
        QVERIFY(show.pictureArea().revealStep());
        // After the second step the top band is 5+8=13 rows, and the foot band covers rows 328 to
        // 332, the last 5 of 333.
        QCOMPARE(show.pictureArea().revealed(), QRegion(0, 0, 500, 13) + QRegion(0, 328, 500, 5));
        // Starts at 2 because the opening step and the step just taken are already counted.
        int steps = 2;
        while (show.pictureArea().revealStep())
            ++steps;
        QCOMPARE(steps, int(slideshow::RevealSchedule(333).size()));
        QCOMPARE(show.pictureArea().revealed(), QRegion(whole));
        QVERIFY(!show.pictureArea().stepTimer()->isActive());
        QCOMPARE(show.pictureArea().grab().toImage().pixelColor(middle),
                 show.pictureArea().picture().pixelColor(middle));
        // Makes sure the picture differs from the background at the centre, so the comparison just
        // above really proves that the picture was drawn.
        QVERIFY(show.pictureArea().picture().pixelColor(middle) != background);

        // Full screen, the picture centred, the buttons at the left, the title near the foot.
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        QCOMPARE(show.size(), show.screen()->size());
        QCOMPARE(show.pictureArea().geometry().center(), show.rect().center());
        const QLabel *title = test::child<QLabel>(show, "lblFileTitle");
        // The title's top lies two title heights above the bottom edge of the window.
        QCOMPARE(title->geometry().top(), show.height() - 2 * title->height());
        QCOMPARE(test::child<QWidget>(show, "Frame1")->x(), 33);
        QVERIFY(qAbs(test::child<QWidget>(show, "Frame1")->geometry().center().y() - show.rect().center().y()) <= 1);
    }

    void stepping_data()
    {
        // After the show opens: T a tick of Timer1, and the buttons P Play,
        // S Stop, F First, B Previous, N Next, L Last. What the screen shows
        // after each, the opening first.
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QStringList>("screens");
        const QString boot = QStringLiteral("Boot 500x333");
        const QString sandal = QStringLiteral("Sandal 300x200");
        const QString cap = QStringLiteral("Cap 800x300");
        // Five ticks give Boot, Boot, Sandal, Cap, Boot, Boot. Clog never appears, and the loop
        // wraps from Cap back to Boot.
        QTest::newRow("a loop passing over an item without a picture")
            << "TTTTT" << QStringList{boot, boot, sandal, cap, boot, boot};
        QTest::newRow("Next on the last shows the first, and pauses")
            << "LNTT" << QStringList{boot, cap, boot, boot, boot};
        QTest::newRow("after Next, Play shows that row again first")
            << "NNPTT" << QStringList{boot, sandal, cap, cap, cap, boot};
        // First stays on Boot, and Previous from there wraps to Cap.
        QTest::newRow("Previous on the first shows the last") << "FB" << QStringList{boot, boot, cap};
        QTest::newRow("Stop, then Play")
            << "STTPTT" << QStringList{boot, boot, boot, boot, boot, boot, sandal};
    }
    void stepping()
    {
        QFETCH(QString, actions);
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QStringList screens{screen(show)};
        for (const QChar action : actions) {
            // Finishes the reveal before each action, so a tick is not held back while a picture
            // is still being drawn (see aTickWaitsForTheReveal).
            show.pictureArea().finishReveal();
            switch (action.toLatin1()) {
            case 'T': show.Timer1_Timer(); break;
            case 'P': test::child<QPushButton>(show, "cmdPlay")->click(); break;
            case 'S': test::child<QPushButton>(show, "cmdStop")->click(); break;
            case 'F': test::child<QPushButton>(show, "cmdFirst")->click(); break;
            case 'B': test::child<QPushButton>(show, "cmdPrevious")->click(); break;
            case 'N': test::child<QPushButton>(show, "cmdNext")->click(); break;
            case 'L': test::child<QPushButton>(show, "cmdLast")->click(); break;
            default: QFAIL("unknown action");
            }
            screens << screen(show);
        }
        QTEST(screens, "screens");
        // The timer still runs after every row, even those with Stop or a pause, so stopping does
        // not deactivate Timer1 itself.
        QVERIFY(show.showTimer().isActive());
    }

    void aTickWaitsForTheReveal()
    {
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QVERIFY(show.pictureArea().isRevealing());
        // This tick arrives while Boot is still being revealed, so the screen must not change yet.
        show.Timer1_Timer();
        QCOMPARE(screen(show), QStringLiteral("Boot 500x333"));
        // The waiting tick runs as the reveal ends: Clog is passed over, so
        // the following tick brings Sandal.
        show.pictureArea().finishReveal();
        QCOMPARE(show.items().position(), 2);
        show.Timer1_Timer();
        QCOMPARE(screen(show), QStringLiteral("Sandal 300x200"));
    }

    // The dialog changes the interval from 2 to 0.5 seconds, hides the title and narrows the show
    // to the current category; only the last choice should outlive the show.
    void configureNarrowsTheShowForThisOpeningOnly()
    {
        {
            frmSlideShow show(source(), m_selCategory);
            show.show();
            // The handler runs once the settings dialog opens modally from the cmdConfig click
            // below, and then closes the dialog with OK.
            test::whenModal(QStringLiteral("frmSlideShowConfig"), [](QWidget *dialog) {
                QCOMPARE(test::child<QLineEdit>(*dialog, "txtInterval")->text(), QStringLiteral("2"));
                test::child<QLineEdit>(*dialog, "txtInterval")->setText(QStringLiteral("0.5"));
                test::child<QCheckBox>(*dialog, "chkFileTitle")->setChecked(false);
                test::child<QCheckBox>(*dialog, "chkSelCategory")->setChecked(true);
                test::child<QPushButton>(*dialog, "cmdOK")->click();
            });
            // Moving to Sandal first shows that the restart really lands on Cap, the only item in
            // Hats.
            test::child<QPushButton>(show, "cmdNext")->click();
            test::child<QPushButton>(show, "cmdConfig")->click();
            // The show starts again on the current category, and plays.
            QCOMPARE(show.items().codes().size(), size_t(1));
            QCOMPARE(screen(show), QStringLiteral("Cap 800x300"));
            QVERIFY(!show.items().stopped());
            // 0.5 seconds from the dialog becomes 500 ms, just as the default "2" matches 2000 ms.
            QCOMPARE(show.showTimer().interval(), 500);
            QVERIFY(test::child<QLabel>(show, "lblFileTitle")->isHidden());
            QVERIFY(show.showTimer().isActive());
            QVERIFY(m_selCategory);
        }
        // The next opening starts afresh; only the category box is kept.
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QCOMPARE(screen(show), QStringLiteral("Boot 500x333"));
        QCOMPARE(show.showTimer().interval(), 2000);
        QVERIFY(!test::child<QLabel>(show, "lblFileTitle")->isHidden());
        QVERIFY(m_selCategory);
        // Although m_selCategory is still true, the new show holds all four Spring items, Clog
        // among them.
        QCOMPARE(show.items().codes().size(), size_t(4));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A show with nothing to show closes and says why once: the set is
    // empty, or the items cannot be read (a damaged file), which is said
    // instead of the empty set's message, never beside it.
    void showWithNothingToShowCloses_data()
    {
        QTest::addColumn<bool>("throughSettings");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("empty at opening") << false << false;
        QTest::newRow("empty after the settings chose an empty category") << true << false;
        QTest::newRow("unreadable when the settings are taken") << true << true;
    }
    void showWithNothingToShowCloses()
    {
        QFETCH(bool, throughSettings);
        QFETCH(bool, unreadable);
        // Without settings, the show opens on a new catalogue that has no categories or items.
        if (!throughSettings)
            m_catalogCode = test::addCatalog(*m_db, QStringLiteral("Bare"));
        // The unreadable row keeps Hats, so its failure can only come from the renamed table and
        // not from an empty set.
        if (!unreadable)
            m_categoryCode = m_empty;
        frmSlideShow show(source(), m_selCategory);
        if (throughSettings) {
            // The outer handler runs when exec() opens the show and clicks cmdConfig; the inner
            // one runs inside the settings dialog that click opens.
            test::whenModal(QStringLiteral("frmSlideShow"), [this, unreadable](QWidget *w) {
                test::whenModal(QStringLiteral("frmSlideShowConfig"), [this, unreadable](QWidget *dialog) {
                    if (unreadable)
                        QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE ItemMaster RENAME TO ItemsGone")));
                    test::child<QCheckBox>(*dialog, "chkSelCategory")->setChecked(true);
                    test::child<QPushButton>(*dialog, "cmdOK")->click();
                });
                test::child<QPushButton>(*w, "cmdConfig")->click();
            });
        }
        // The show closes itself, so exec() returns Rejected without any button being pressed by
        // the test.
        QCOMPARE(show.exec(), int(QDialog::Rejected));
        QCOMPARE(m_ui->messages.size(), 1);
        if (unreadable)
            QVERIFY2(m_ui->messages[0].text.startsWith(QStringLiteral("Error:")), qPrintable(m_ui->messages[0].text));
        else
            QCOMPARE(m_ui->messages[0].text, QStringLiteral("No Items in this Category..."));
        // Both the empty-set message and the error message use the critical icon.
        QCOMPARE(m_ui->messages[0].icon, ui::Icon::Critical);
        QVERIFY(!show.showTimer().isActive());
    }

    void hideAndBackground()
    {
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        show.pictureArea().finishReveal();
        test::child<QPushButton>(show, "cmdHide")->click();
        QVERIFY(test::child<QWidget>(show, "Frame1")->isHidden());
        // A click on the picture must not bring the hidden buttons back; a click on the window
        // itself, at (5,5), does.
        QTest::mouseClick(&show.pictureArea(), Qt::LeftButton, {}, show.pictureArea().rect().center());
        QVERIFY(test::child<QWidget>(show, "Frame1")->isHidden());
        QTest::mouseClick(&show, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!test::child<QWidget>(show, "Frame1")->isHidden());
    }

    void escapeClosesWhateverHasTheFocus()
    {
        frmSlideShow show(source(), m_selCategory);
        test::whenModal(QStringLiteral("frmSlideShow"), [](QWidget *w) {
            auto *slides = static_cast<frmSlideShow *>(w);
            test::child<QPushButton>(*slides, "cmdNext")->setFocus();
            // Escape is sent to a focused button, not to the window, so the show must close
            // whichever child holds the focus.
            QTest::keyClick(test::child<QPushButton>(*slides, "cmdNext"), Qt::Key_Escape);
        });
        QCOMPARE(show.exec(), int(QDialog::Rejected));
        // Once closed, the show holds no items and its timer is stopped.
        QVERIFY(show.items().isEmpty());
        QVERIFY(!show.showTimer().isActive());
    }

    void colours()
    {
        // Only the first row of Colors is changed. The stored values read with red in the low
        // byte: 0x203040 gives red 0x40, green 0x30 and blue 0x20, and 0x00ffff gives (255,255,0).
        QVERIFY(m_db->execute(QStringLiteral("UPDATE Colors SET SlideShow_Back = ?, SlideShow_Font = ? "
                                             "WHERE rowid = (SELECT min(rowid) FROM Colors)"),
                              {0x203040, 0x00ffff}));
        frmSlideShow show(source(), m_selCategory);
        show.show();
        QCOMPARE(show.palette().color(QPalette::Window), QColor(0x40, 0x30, 0x20));
        QCOMPARE(show.pictureArea().palette().color(QPalette::Window), QColor(0x40, 0x30, 0x20));
        QCOMPARE(test::child<QLabel>(show, "lblFileTitle")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        // The corner pixel of the grabbed window shows that the background colour is really
        // painted, not only set in the palette.
        QCOMPARE(show.grab().toImage().pixelColor(5, 5), QColor(0x40, 0x30, 0x20));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one; the .moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestSlideShowWindow)
#include "tst_slideshowwindow.moc"
