// The one slide window as the builder, the viewer and the screen saver show
// it, the next picture prepared ahead, and the strips each step paints.

#include "windows/slideshow/frmSlideShow.h"

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "platform/testsupport/ModalDialogs.h"
#include "platform/testsupport/ScriptedUi.h"
#include "platform/widgets/Twips.h"
#include "windows/slideshow/SlidePicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kv;

namespace {

// Which of the three looks a row builds; lookOf turns it into a SlideShowLook.
enum class Program { Builder, Viewer, Saver };

// The background and title colours the viewer rows expect back from the palettes.
const slideshow::Colours kViewerColours{QColor(0x10, 0x20, 0x30), QColor(0, 255, 0)};

// Saver rows get a 3000 ms interval with the item label shown; saverWithoutItemLabel passes false
// and finds the label hidden. Only the viewer takes the idle-show callback.
SlideShowLook lookOf(Program program, std::function<void(bool)> idleShow = {})
{
    switch (program) {
    case Program::Builder: return SlideShowLook::builder();
    case Program::Viewer: return SlideShowLook::viewer(QStringLiteral("Kestovar Viewer - Spring"), kViewerColours, idleShow);
    case Program::Saver: return SlideShowLook::saver(3000, true);
    }
    // Reached only for a value outside the enum.
    return {};
}

// Records the parts of a widget that paint events ask for.
class PaintRecorder : public QObject
{
public:
    // Watches paints through an event filter, without subclassing the widget.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Adds up every region asked for, so a test can check that a step paints only certain
            // rows.
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        // Returning false lets the widget paint as usual.
        return false;
    }
};

} // namespace

// Lets Program be a data column.
Q_DECLARE_METATYPE(Program)

class TestSlideShowLooks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<test::ScriptedUi> m_ui;
    int m_spring = 0, m_hats = 0;
    qint64 m_boot = 0, m_clog = 0, m_sandal = 0, m_cap = 0, m_coat = 0;
    bool m_selCategory = false;

    // The category code is Hats: after the category choice the show holds only Cap.
    SlideShowSource source() { return {m_db.get(), m_spring, m_hats}; }

    void setPicture(qint64 item, int option, const QString &file, const QByteArray &stored = {})
    {
        // A null stored array writes NULL to Image rather than empty bytes. init pairs each
        // imgoption with a file, with nothing, or with stored bytes.
        QVERIFY(m_db->execute(
            QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
            {option, file, stored.isNull() ? QVariant() : QVariant(stored), item}));
    }
    static QString screen(const frmSlideShow &show)
    {
        // Reads the title, then the picture area's size, e.g. "Boot 500x333": Boot's 900x600
        // picture shown at 500x333, the same 3:2 shape.
        return QStringLiteral("%1 %2x%3")
            .arg(test::child<QLabel>(show, "lblFileTitle")->text())
            .arg(show.pictureArea().width())
            .arg(show.pictureArea().height());
    }
    static void sendMouse(QWidget *to, QEvent::Type type, QPoint global)
    {
        // Moves report no button; presses report the left button, both as the button and among the
        // buttons held.
        QMouseEvent event(type, to->mapFromGlobal(QPointF(global)), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }

private slots:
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
        const int shoes = test::addCategory(db, m_spring, QStringLiteral("Shoes"));
        m_hats = test::addCategory(db, m_spring, QStringLiteral("Hats"));
        // Coats sits in a second catalogue, so Coat appears only in a look that covers every item.
        const int coats = test::addCategory(db, test::addCatalog(db, QStringLiteral("Autumn")), QStringLiteral("Coats"));
        // The catalogue's order: Boot, Clog, Sandal, Cap; every item's: Cap,
        // Boot, Clog, Sandal, Coat.
        m_cap = test::addItem(db, m_hats, QStringLiteral("Cap"));
        m_boot = test::addItem(db, shoes, QStringLiteral("Boot"));
        m_clog = test::addItem(db, shoes, QStringLiteral("Clog"));
        m_sandal = test::addItem(db, shoes, QStringLiteral("Sandal"));
        m_coat = test::addItem(db, coats, QStringLiteral("Coat"));
        // Boot's 900x600 picture is scaled down on screen; Cap's 800x300 and Sandal's 300x200 are
        // shown at their own size, per the expected screens.
        setPicture(m_boot, 0, test::writePicture(m_dir.path(), QSize(900, 600)));
        // Clog gets neither a file nor stored bytes.
        setPicture(m_clog, 2, QString());
        // Sandal's picture is kept in the database as a 300x200 JPEG.
        setPicture(m_sandal, 1, QString(), test::jpegOf(QSize(300, 200), Qt::red));
        setPicture(m_cap, 0, test::writePicture(m_dir.path(), QSize(800, 300), "png"));
        setPicture(m_coat, 0, test::writePicture(m_dir.path(), QSize(700, 700)));
    }
    void cleanup()
    {
        QVERIFY(!m_ui->unanswered());
        m_ui.reset();
        m_db.reset();
    }

    void looksOfTheThreePrograms_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("opening");
        // Next pressed on the last item.
        QTest::addColumn<QString>("pastTheLast");
        // The builder's colours are the template scheme's, read from the database.
        QTest::newRow("builder") << Program::Builder << true << QColor(0, 0, 0) << QColor(255, 255, 255) << 2000 << 4
                                 << "Boot 500x333" << "Boot 500x333";
        // Past the last item, the builder and the saver go back to the first (builder Cap to Boot,
        // saver Coat to Cap); the viewer stays on Cap.
        QTest::newRow("viewer") << Program::Viewer << true << kViewerColours.back << kViewerColours.title << 2000 << 4
                                << "Boot 500x333" << "Cap 800x300";
        // The saver covers all five items, opens on Cap, runs at 3000 ms and uses a yellow title
        // on black.
        QTest::newRow("saver") << Program::Saver << false << QColor(0, 0, 0) << QColor(255, 255, 0) << 3000 << 5
                               << "Cap 800x300" << "Cap 800x300";
    }
    void looksOfTheThreePrograms()
    {
        QFETCH(Program, program);
        QFETCH(bool, frame);
        QFETCH(QColor, back);
        QFETCH(QColor, title);
        frmSlideShow show(source(), m_selCategory, lookOf(program));
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        QTEST(screen(show), "opening");
        QCOMPARE(!test::child<QWidget>(show, "Frame1")->isHidden(), frame);
        QVERIFY(!test::child<QLabel>(show, "lblFileTitle")->isHidden());
        QVERIFY(test::child<QLabel>(show, "lblNoDB")->isHidden());
        QCOMPARE(show.palette().color(QPalette::Window), back);
        // The grabbed pixel shows the background is painted, not only set in the palette.
        QCOMPARE(show.grab().toImage().pixelColor(5, 5), back);
        QCOMPARE(test::child<QLabel>(show, "lblFileTitle")->palette().color(QPalette::WindowText), title);
        QTEST(show.showTimer().interval(), "interval");
        QTEST(show.items().count(), "items");
        // Only the saver blanks the cursor and stays on top.
        QCOMPARE(show.testAttribute(Qt::WA_SetCursor) && show.cursor().shape() == Qt::BlankCursor,
                 program == Program::Saver);
        QCOMPARE(bool(show.windowFlags() & Qt::WindowStaysOnTopHint), program == Program::Saver);
        // Each button press starts from a finished reveal.
        show.pictureArea().finishReveal();
        test::child<QPushButton>(show, "cmdLast")->click();
        show.pictureArea().finishReveal();
        test::child<QPushButton>(show, "cmdNext")->click();
        QTEST(screen(show), "pastTheLast");
        QVERIFY(m_ui->messages.isEmpty());
    }

    void saverWithoutItemLabel()
    {
        frmSlideShow show(source(), m_selCategory, SlideShowLook::saver(100000, false));
        show.show();
        QVERIFY(test::child<QLabel>(show, "lblFileTitle")->isHidden());
        QCOMPARE(show.showTimer().interval(), 100000);
        // The name is still set, for when it is shown: only its visibility differs.
        QCOMPARE(test::child<QLabel>(show, "lblFileTitle")->text(), QStringLiteral("Cap"));
    }

    void showEndsByItself_data()
    {
        // What ends the show: "empty" no items; "unreadable" the item table
        // gone once the show has read which items it shows, found by the
        // opening's picture or by a later tick's, or gone before the show
        // reads which items it shows: one failure, one message, never a
        // second one saying the set is empty.
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QStringList>("messages"); // title: text
        const QString empty = QStringLiteral("empty");
        const QString atOpening = QStringLiteral("unreadable at the opening");
        const QString atTick = QStringLiteral("unreadable at a tick");
        const QString before = QStringLiteral("unreadable before it opens");
        const QString nothing = QStringLiteral("colours and items unreadable before it opens");
        const QString noColours = QStringLiteral("Error:The database '%1' has no table Colors: the file is damaged "
                                                 "or belongs to another program.")
                                      .arg(m_dir.filePath(QStringLiteral("main.mdb")));
        const QString gone = QStringLiteral("Error:The database '%1' has no table ItemMaster: the file is damaged "
                                            "or belongs to another program.")
                                 .arg(m_dir.filePath(QStringLiteral("main.mdb")));
        QTest::newRow("builder") << Program::Builder << empty
                                 << QStringList{QStringLiteral(": No Items in this Category...")};
        QTest::newRow("viewer") << Program::Viewer << empty
                                << QStringList{QStringLiteral("Kestovar Viewer - Spring: No Items in this Category...")};
        QTest::newRow("saver closes without a word") << Program::Saver << empty << QStringList{};
        QTest::newRow("builder, unreadable at the opening") << Program::Builder << atOpening
                                                            << QStringList{QStringLiteral(": ") + gone};
        QTest::newRow("viewer, unreadable at a tick")
            << Program::Viewer << atTick << QStringList{QStringLiteral("Kestovar Viewer - Spring: ") + gone};
        QTest::newRow("saver, unreadable at the opening: no word") << Program::Saver << atOpening << QStringList{};
        QTest::newRow("saver, unreadable at a tick: no word") << Program::Saver << atTick << QStringList{};
        QTest::newRow("builder, unreadable before it opens") << Program::Builder << before
                                                             << QStringList{QStringLiteral(": ") + gone};
        QTest::newRow("viewer, unreadable before it opens")
            << Program::Viewer << before << QStringList{QStringLiteral("Kestovar Viewer - Spring: ") + gone};
        QTest::newRow("saver, unreadable before it opens: no word") << Program::Saver << before << QStringList{};
        // The builder's show reads its colours too: a file that fails both
        // reads gives the first failure's message alone.
        QTest::newRow("builder, colours and items unreadable before it opens")
            << Program::Builder << nothing << QStringList{QStringLiteral(": ") + noColours};
    }
    void showEndsByItself()
    {
        QFETCH(Program, program);
        QFETCH(QString, cause);
        // An empty table gives the "No Items" message in the builder and the viewer, and nothing
        // in the saver.
        if (cause == QLatin1StringView("empty"))
            QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster")));
        // Renaming the table makes every later read of items fail with the no-table error in the
        // expected messages.
        const auto loseItems = [this] {
            QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE ItemMaster RENAME TO ItemsGone")));
        };
        if (cause.endsWith(QLatin1StringView("before it opens")))
            loseItems();
        if (cause.startsWith(QLatin1StringView("colours")))
            QVERIFY(m_db->execute(QStringLiteral("ALTER TABLE Colors RENAME TO ColoursGone")));
        // A table lost after this line is noticed only when the show reads again, at the opening
        // or at a tick.
        frmSlideShow show(source(), m_selCategory, lookOf(program));
        // A message is said only once the show has closed: one under a
        // full-screen show would wait unseen.
        qsizetype messagesAtClose = -1;
        QObject closing;
        // Records how many messages exist at the moment the show finishes; the check below expects
        // none.
        QObject::connect(&show, &QDialog::finished, &closing, [&] { messagesAtClose = m_ui->messages.size(); });
        if (cause.endsWith(QLatin1StringView("opening")))
            loseItems();
        show.show();
        if (cause.endsWith(QLatin1StringView("tick"))) {
            QVERIFY(show.isVisible());
            loseItems();
            // The next picture is prepared already; the one after is not.
            for (int tick = 0; tick < 3; ++tick) {
                show.pictureArea().finishReveal();
                // The ticks are driven by hand; the first uses the picture prepared before the
                // loss, a later one reaches the missing table.
                show.Timer1_Timer();
            }
        }
        // QTRY_ because the show may close only after the current event.
        QTRY_VERIFY(!show.isVisible());
        QCOMPARE(show.result(), int(QDialog::Rejected));
        QCOMPARE(messagesAtClose, 0);
        QStringList messages;
        for (const auto &m : m_ui->messages) {
            messages << m.title + QStringLiteral(": ") + m.text;
            QCOMPARE(m.icon, ui::Icon::Critical);
        }
        // At most one message, titled by the look; the saver shows none in any case.
        QTEST(messages, "messages");
    }

    void viewerSettingsDialog()
    {
        frmSlideShow show(source(), m_selCategory, lookOf(Program::Viewer));
        show.show();
        QStringList seen;
        // Runs this when the window named frmSlideShowConfig goes modal; makeControls sets that
        // object name.
        test::whenModal(QStringLiteral("frmSlideShowConfig"), [&seen](QWidget *dialog) {
            seen << test::child<QPushButton>(*dialog, "cmdCancel")->text()
                 << test::child<QCheckBox>(*dialog, "chkFileTitle")->text();
            auto *interval = test::child<QLineEdit>(*dialog, "txtInterval");
            auto *ok = test::child<QPushButton>(*dialog, "cmdOK");
            // Refused entries keep the dialog open, titled with the viewer's caption.
            for (const char *text : {"soon", "0", "101"}) {
                interval->setText(QLatin1String(text));
                ok->click();
                seen << QString::number(dialog->isVisible());
            }
            interval->setText(QStringLiteral("7"));
            test::child<QCheckBox>(*dialog, "chkSelCategory")->setChecked(true);
            // 7 seconds with category only: the show then runs at 7000 ms over Hats' single item,
            // Cap.
            ok->click();
        });
        test::child<QPushButton>(show, "cmdConfig")->click();
        QCOMPARE(seen, QStringList({QStringLiteral("Cancel"), QStringLiteral("&Show File Title"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
        QStringList messages;
        for (const auto &m : m_ui->messages)
            messages << m.title + QStringLiteral(": ") + m.text;
        QCOMPARE(messages, QStringList({QStringLiteral("Kestovar Viewer - Spring: Please Enter Numeric Value..."),
                                       QStringLiteral("Kestovar Viewer - Spring: Invalid Value...."),
                                       QStringLiteral("Kestovar Viewer - Spring: Invalid Value....")}));
        QCOMPARE(show.showTimer().interval(), 7000);
        QCOMPARE(show.items().codes(), std::vector<qint64>{m_cap});
        QCOMPARE(screen(show), QStringLiteral("Cap 800x300"));
        // Stepping by hand keeps the viewer's rule after the new selection.
        show.pictureArea().finishReveal();
        test::child<QPushButton>(show, "cmdNext")->click();
        // Next on the only item keeps position 0, since the viewer does not go back to the first.
        QCOMPARE(show.items().position(), 0);
        m_ui->messages.clear();
    }

    void idleShowRestsWhileTheShowIsOpen()
    {
        QList<bool> calls;
        {
            // The callback receives false when the show is built and true when it closes.
            frmSlideShow show(source(), m_selCategory, lookOf(Program::Viewer, [&calls](bool on) { calls << on; }));
            QCOMPARE(calls, QList<bool>{false});
            test::whenModal(QStringLiteral("frmSlideShow"), [](QWidget *w) {
                // Esc closes the show while exec waits.
                QTest::keyClick(test::child<QPushButton>(*w, "cmdNext"), Qt::Key_Escape);
            });
            QCOMPARE(show.exec(), int(QDialog::Rejected));
            QCOMPARE(calls, (QList<bool>{false, true}));
        }
        // Once back on, never twice.
        QCOMPARE(calls, (QList<bool>{false, true}));
        {
            // A show that closes itself on an empty set turns it back on too.
            QVERIFY(m_db->execute(QStringLiteral("DELETE FROM ItemMaster")));
            frmSlideShow show(source(), m_selCategory, lookOf(Program::Viewer, [&calls](bool on) { calls << on; }));
            // The empty table closes this show by itself, and the callback still gets false, then
            // true.
            show.exec();
        }
        QCOMPARE(calls, (QList<bool>{false, true, false, true}));
        m_ui->messages.clear();
    }

    void endingInput_data()
    {
        // Inputs: k a letter key, e Esc, p a press on the picture, b a press
        // on the background, m a mouse movement to the next place, s one to
        // the same place. Whether the show is still open after each.
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("open");
        // k, p, b and two moves keep the viewer open; only e closes it.
        QTest::newRow("viewer: letters and presses stay, Esc leaves") << Program::Viewer << "kpbmme" << "111110";
        QTest::newRow("saver: any key") << Program::Saver << "k" << "0";
        QTest::newRow("saver: Esc") << Program::Saver << "e" << "0";
        QTest::newRow("saver: a press on the picture") << Program::Saver << "p" << "0";
        QTest::newRow("saver: a press on the background") << Program::Saver << "b" << "0";
        // The saver's first move only records the position; a later move to a new place closes it.
        QTest::newRow("saver: the first movement only records") << Program::Saver << "m" << "1";
        QTest::newRow("saver: a second movement elsewhere") << Program::Saver << "mm" << "10";
        // m records, two s at that same place change nothing, and the final m one pixel to the
        // right closes the show.
        QTest::newRow("saver: movement to the same place") << Program::Saver << "mssm" << "1110";
    }
    void endingInput()
    {
        QFETCH(Program, program);
        QFETCH(QString, inputs);
        frmSlideShow show(source(), m_selCategory, lookOf(program));
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        // Each m adds one pixel first, so it always reaches a new place.
        QPoint place = show.mapToGlobal(QPoint(5, 5));
        QString open;
        for (const QChar input : inputs) {
            switch (input.toLatin1()) {
            case 'k': QTest::keyClick(&show, Qt::Key_A); break;
            case 'e': QTest::keyClick(&show, Qt::Key_Escape); break;
            case 'p':
                sendMouse(&show.pictureArea(), QEvent::MouseButtonPress, show.pictureArea().mapToGlobal(QPoint(3, 3)));
                break;
            case 'b': sendMouse(&show, QEvent::MouseButtonPress, show.mapToGlobal(QPoint(5, 5))); break;
            case 'm':
                place += QPoint(1, 0);
                // Over the picture, where the movement reaches the picture area.
                sendMouse(&show.pictureArea(), QEvent::MouseMove, place);
                break;
            case 's': sendMouse(&show, QEvent::MouseMove, place); break;
            default: QFAIL("unknown input");
            }
            // One digit per input: 1 for open, 0 for closed.
            open += show.isVisible() ? QLatin1Char('1') : QLatin1Char('0');
        }
        QTEST(open, "open");
    }

    void banner()
    {
        // No database and no codes: the banner look needs neither.
        frmSlideShow show({nullptr, 0, 0}, m_selCategory, SlideShowLook::saverBanner(QStringLiteral("/nowhere/main.mdb")));
        show.show();
        QVERIFY(show.bannerMode());
        // Every direct child but lblNoDB is hidden.
        for (QWidget *w : show.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QCOMPARE(w->isVisible(), w == test::child<QLabel>(show, "lblNoDB"));
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->text(), slideshow::BannerText(QStringLiteral("/nowhere/main.mdb")));
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->font().pointSize(), 20);
        QVERIFY(test::child<QLabel>(show, "lblNoDB")->palette().color(QPalette::WindowText) != QColor(0, 0, 0));
        QCOMPARE(show.showTimer().interval(), slideshow::kBannerTickMs);
        QVERIFY(show.showTimer().isActive());
        // The banner starts kBannerStartTwips from the left.
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->x(), pixelsOfTwips(slideshow::kBannerStartTwips));
        const int top = test::child<QLabel>(show, "lblNoDB")->y();
        QVERIFY(top >= 0 && top + test::child<QLabel>(show, "lblNoDB")->height() <= show.height());
        // 20 twips a tick: 1800 -> 1780 -> 1760 twips.
        show.Timer1_Timer();
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->x(), pixelsOfTwips(1780));
        show.Timer1_Timer();
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->x(), pixelsOfTwips(1760));
        // Past the left edge it comes back from the right.
        int ticks = 0;
        // Ticks until x jumps right of 1760 twips. The cap of 100000 ticks makes a banner that
        // never wraps fail instead of hanging.
        while (test::child<QLabel>(show, "lblNoDB")->x() <= pixelsOfTwips(1760) && ticks < 100000) {
            show.Timer1_Timer();
            ++ticks;
        }
        // After wrapping, it sits one step left of the right edge: the window width in twips minus
        // kBannerStepTwips.
        QCOMPARE(test::child<QLabel>(show, "lblNoDB")->x(), pixelsOfTwips(twipsOfPixels(show.width()) - slideshow::kBannerStepTwips));
        QVERIFY(test::child<QLabel>(show, "lblNoDB")->y() + test::child<QLabel>(show, "lblNoDB")->height() <= show.height());
        QVERIFY(m_ui->messages.isEmpty());
    }

    void aStepPaintsOnlyItsStrips()
    {
        frmSlideShow show(source(), m_selCategory, lookOf(Program::Viewer));
        show.show();
        QVERIFY(QTest::qWaitForWindowExposed(&show));
        // Boot is shown at 500x333, so the bottom strips below end at row 332.
        QCOMPARE(show.pictureArea().size(), QSize(500, 333));
        // Flushes the opening's paints, so the recorder counts only the step's.
        QCoreApplication::processEvents();
        PaintRecorder recorder(&show.pictureArea());
        QVERIFY(show.pictureArea().revealStep());
        // Painted at once, and only the two strips of the second step.
        QCOMPARE(recorder.paints, 1);
        // The second step paints rows 5 to 12 from the top and rows 328 to 332 at the bottom.
        QCOMPARE(recorder.painted, QRegion(0, 5, 500, 8) + QRegion(0, 328, 500, 5));
        recorder.painted = QRegion();
        QVERIFY(show.pictureArea().revealStep());
        // The third step paints rows 10 to 19 and 323 to 332; the strips move inward from both
        // edges.
        QCOMPARE(recorder.painted, QRegion(0, 10, 500, 10) + QRegion(0, 323, 500, 10));
        // What the screen shows is the picture's own pixels there.
        const QImage shown = show.pictureArea().grab().toImage();
        // Row 12 was painted in the second step, so the grab matches the picture there.
        QCOMPARE(shown.pixelColor(250, 12), show.pictureArea().picture().pixelColor(250, 12));
    }

    void theNextPictureIsPreparedWhileOneShows()
    {
        // A decoder that waits to be let through, counting what it decodes.
        auto gate = std::make_shared<QSemaphore>();
        auto started = std::make_shared<QSemaphore>();
        // Shared pointers let the decoder's copies keep these alive on the decoding thread.
        auto decoded = std::make_shared<std::atomic<int>>(0);
        frmSlideShow show(source(), m_selCategory, lookOf(Program::Viewer));
        // started tells the test that a decode has begun; gate holds it until the test releases
        // one permit.
        show.setDecoder([gate, started, decoded](const slideshow::SlideRow &row) {
            started->release();
            gate->acquire();
            ++*decoded;
            return slideshow::DecodeSlide(row);
        });
        show.show();
        // The opening decodes Boot itself; Clog (no picture) is prepared next.
        QCOMPARE(screen(show), QStringLiteral("Boot 500x333"));
        QCOMPARE(show.prefetch().preparing(), std::optional<qint64>(m_clog));
        // Waits for Clog's decode to begin, then lets it through.
        started->acquire();
        gate->release();
        QTRY_VERIFY(show.prefetch().isReady());
        show.pictureArea().finishReveal();
        // The tick uses Clog's prepared result; the screen still reads "Boot 500x333".
        show.Timer1_Timer();
        QCOMPARE(screen(show), QStringLiteral("Boot 500x333"));
        QCOMPARE(show.prefetch().ready(), 1);
        // Sandal is under way while Boot stays; the tick finds it ready.
        QCOMPARE(show.prefetch().preparing(), std::optional<qint64>(m_sandal));
        started->acquire();
        gate->release();
        QTRY_VERIFY(show.prefetch().isReady());
        show.Timer1_Timer();
        QCOMPARE(screen(show), QStringLiteral("Sandal 300x200"));
        QCOMPARE(show.prefetch().ready(), 2);
        // Both ticks found their item ready, so none waited.
        QCOMPARE(show.prefetch().waited(), 0);
        QCOMPARE(decoded->load(), 2);

        // A tick that comes before Cap is decoded waits for it, and says so.
        QCOMPARE(show.prefetch().preparing(), std::optional<qint64>(m_cap));
        // The decode is let through only well after the tick has begun to
        // wait for it (a long margin, so a busy machine cannot let it finish
        // first).
        started->acquire();
        // Releases the gate 1.5 s later from another thread, while the tick below is waiting.
        std::unique_ptr<QThread> late(QThread::create([gate] {
            QThread::msleep(1500);
            gate->release();
        }));
        late->start();
        show.pictureArea().finishReveal();
        show.Timer1_Timer();
        QCOMPARE(screen(show), QStringLiteral("Cap 800x300"));
        // The blocked tick is counted once in waited.
        QCOMPARE(show.prefetch().waited(), 1);
        // Joins the thread before the QThread is destroyed.
        late->wait();

        // Stepping by hand to an item that was not prepared (Boot was)
        // decodes it on the spot; what Play would show next is prepared.
        started->acquire();
        gate->release();
        show.pictureArea().finishReveal();
        test::child<QPushButton>(show, "cmdLast")->click();
        QCOMPARE(screen(show), QStringLiteral("Cap 800x300"));
        QCOMPARE(show.prefetch().preparing(), std::optional<qint64>(m_cap));
        QCOMPARE(show.prefetch().ready(), 2);
        QCOMPARE(show.prefetch().waited(), 1);
        // Spare permits leave no decode blocked on the gate when the show is destroyed.
        gate->release(8);
    }
};

QTEST_MAIN(TestSlideShowLooks)
#include "tst_slideshowlooks.moc"
