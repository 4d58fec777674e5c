/*
 * Tests the slide show's plain helpers and its database reads: how a picture is scaled to fit, the
 * schedule of strips that reveals a picture, reading and printing the interval between slides, the
 * cursor that moves through item codes on timer ticks and manual steps, the mouse watch that ends
 * the screen saver, and the moving banner. The slots that need a database call openFreshDatabase
 * themselves and return early when it failed, and cleanup drops the connection after every slot.
 * The cursor tests drive SlideCursor with a string of one-letter actions and compare the items
 * shown, joined by spaces.
 */
#include "catalogue-db/SlideShow.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kv::slideshow;
using Codes = std::vector<qint64>;

// Registered so these types can be columns of the data-driven tests.
Q_DECLARE_METATYPE(std::vector<RevealStep>)
Q_DECLARE_METATYPE(IntervalCheck)

class TestSlideShow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kv::db::Database> m_db;

    // A null stored array is bound as a null QVariant, so the Image column is set to null rather
    // than to empty bytes.
    void setPicture(int item, int option, const QString &file, const QByteArray &stored = {})
    {
        QVERIFY(m_db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = ?, imagefile = ?, Image = ? WHERE Code = ?"),
                              {option, file, stored.isNull() ? QVariant() : QVariant(stored), item}));
    }

    // A fresh template, for the tests that read a database.
    void openFreshDatabase()
    {
        // The old connection is closed before its file is removed, so makeTemplate writes a new
        // main.mdb.
        m_db.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("main.mdb")));
        m_db = kv::test::openKeyed(kv::test::makeTemplate(m_dir.path()));
        QVERIFY(m_db);
    }

private slots:
    // Slots that never open a database leave m_db null, and reset then does nothing.
    void cleanup() { m_db.reset(); }

    void fittedSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        // A picture with both sides above 500 is scaled so its longer side is 500 and the other in
        // proportion: 900x600 gives 600 * 500 / 900 = 333.3, shown as 333.
        QTest::newRow("900x600 wider") << QSize(900, 600) << QSize(500, 333);
        QTest::newRow("600x600 square") << QSize(600, 600) << QSize(500, 500);
        QTest::newRow("800x600") << QSize(800, 600) << QSize(500, 375);
        QTest::newRow("600x900 higher") << QSize(600, 900) << QSize(333, 500);
        // 501 * 500 / 600 = 417.5, and a half rounds to its even neighbour, 418; likewise 1000x501
        // gives 250.5 to 250 and 1000x503 gives 251.5 to 252.
        QTest::newRow("600x501 417.5 to even") << QSize(600, 501) << QSize(500, 418);
        // Both sides must exceed 500: one side at 500 or less keeps the size.
        QTest::newRow("600x400 keeps") << QSize(600, 400) << QSize(600, 400);
        QTest::newRow("600x450 keeps") << QSize(600, 450) << QSize(600, 450);
        QTest::newRow("800x300 one side not above") << QSize(800, 300) << QSize(800, 300);
        QTest::newRow("300x800 one side not above") << QSize(300, 800) << QSize(300, 800);
        QTest::newRow("500x900 exactly 500 keeps") << QSize(500, 900) << QSize(500, 900);
        QTest::newRow("small keeps") << QSize(40, 30) << QSize(40, 30);
        QTest::newRow("1000x501 250.5 to even") << QSize(1000, 501) << QSize(500, 250);
        QTest::newRow("1000x503 251.5 to even") << QSize(1000, 503) << QSize(500, 252);
        QTest::newRow("4000x3000 photograph") << QSize(4000, 3000) << QSize(500, 375);
    }
    void fittedSize()
    {
        QFETCH(QSize, picture);
        QTEST(FittedSize(picture), "shown");
    }

    void revealSchedule_data()
    {
        QTest::addColumn<int>("pictureHeight");
        QTest::addColumn<std::vector<RevealStep>>("steps");
        // A step is {top, bottom, height}: a strip at the top and one at the bottom move inwards 5
        // rows a step as the height grows 5, 8, 10, 12, 15, 18, 20, with bottom = pictureHeight -
        // top. Steps go on while top is at most half the height, the half rounded to even: 21 rows
        // give half 10, so tops 0, 5, 10; 31 rows give 16, so tops up to 15.
        QTest::newRow("no rows") << 0 << std::vector<RevealStep>{};
        QTest::newRow("4 rows: half is 2, one step") << 4 << std::vector<RevealStep>{{0, 4, 5}};
        QTest::newRow("10 rows: half is 5") << 10 << std::vector<RevealStep>{{0, 10, 5}, {5, 5, 8}};
        QTest::newRow("21 rows: half 10.5 to 10") << 21 << std::vector<RevealStep>{{0, 21, 5}, {5, 16, 8}, {10, 11, 10}};
        QTest::newRow("31 rows: half 15.5 to 16")
            << 31 << std::vector<RevealStep>{{0, 31, 5}, {5, 26, 8}, {10, 21, 10}, {15, 16, 12}};
        QTest::newRow("60 rows: heights 5, 8, 10, 12, 15, 18, 20")
            << 60
            << std::vector<RevealStep>{{0, 60, 5},   {5, 55, 8},   {10, 50, 10}, {15, 45, 12},
                                       {20, 40, 15}, {25, 35, 18}, {30, 30, 20}};
    }
    void revealSchedule()
    {
        QFETCH(int, pictureHeight);
        QTEST(RevealSchedule(pictureHeight), "steps");
    }

    void revealCoversTheShownPictures_data()
    {
        QTest::addColumn<int>("pictureHeight");
        QTest::newRow("333") << 333;
        QTest::newRow("375") << 375;
        QTest::newRow("500") << 500;
        QTest::newRow("799") << 799;
    }
    void revealCoversTheShownPictures()
    {
        // Every row of a fitted picture is copied by some strip.
        QFETCH(int, pictureHeight);
        // Marks every row that a step's top strip or bottom strip copies, clipped at the picture's
        // last row; the heights include the fitted 333, 375 and 500 from fittedSize.
        std::vector<bool> copied(size_t(pictureHeight), false);
        for (const RevealStep &step : RevealSchedule(pictureHeight))
            for (int start : {step.top, step.bottom})
                for (int row = start; row < std::min(pictureHeight, start + step.height); ++row)
                    copied[size_t(row)] = true;
        QVERIFY(std::all_of(copied.begin(), copied.end(), [](bool c) { return c; }));
    }

    void interval_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntervalCheck>("check");
        QTest::addColumn<int>("milliseconds");
        // Text in seconds becomes milliseconds; blanks around it are trimmed and forms such as .25
        // and 1.5e1 are read as numbers.
        QTest::newRow("2") << "2" << IntervalCheck::Ok << 2000;
        QTest::newRow("0.5") << "0.5" << IntervalCheck::Ok << 500;
        QTest::newRow("100") << "100" << IntervalCheck::Ok << 100000;
        QTest::newRow("blanks around") << " 3 " << IntervalCheck::Ok << 3000;
        QTest::newRow(".25") << ".25" << IntervalCheck::Ok << 250;
        QTest::newRow("1.5e1") << "1.5e1" << IntervalCheck::Ok << 15000;
        // 0.0025 s is 2.5 ms, rounded to even 2; 0.0035 s is 3.5 ms, rounded to 4.
        QTest::newRow("0.0025 halves to even") << "0.0025" << IntervalCheck::Ok << 2;
        QTest::newRow("0.0035 halves to even") << "0.0035" << IntervalCheck::Ok << 4;
        // Would round to 0 ms and stop the timer: the show keeps advancing.
        QTest::newRow("0.0004 never freezes") << "0.0004" << IntervalCheck::Ok << kShortestInterval;
        QTest::newRow("0.0005 never freezes") << "0.0005" << IntervalCheck::Ok << kShortestInterval;
        // Only values above 0 and up to 100 seconds are in range; text that is not a finite
        // number, including inf and a number with trailing letters, is NotNumeric instead.
        QTest::newRow("100.0001") << "100.0001" << IntervalCheck::OutOfRange << 0;
        QTest::newRow("0") << "0" << IntervalCheck::OutOfRange << 0;
        QTest::newRow("-1") << "-1" << IntervalCheck::OutOfRange << 0;
        QTest::newRow("letters") << "abc" << IntervalCheck::NotNumeric << 0;
        QTest::newRow("empty") << "" << IntervalCheck::NotNumeric << 0;
        QTest::newRow("two points") << "1.2.3" << IntervalCheck::NotNumeric << 0;
        QTest::newRow("trailing letters") << "2s" << IntervalCheck::NotNumeric << 0;
        QTest::newRow("inf") << "inf" << IntervalCheck::NotNumeric << 0;
    }
    void interval()
    {
        QFETCH(QString, text);
        QFETCH(IntervalCheck, check);
        QFETCH(int, milliseconds);
        const IntervalEntry entry = ReadInterval(text);
        QCOMPARE(entry.check, check);
        // The milliseconds column means something only for Ok, so the other rows leave it 0 and it
        // is not compared.
        if (check == IntervalCheck::Ok)
            QCOMPARE(entry.milliseconds, milliseconds);
    }

    void intervalText_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<QString>("text");
        // The reverse of ReadInterval: milliseconds printed as seconds with no trailing zeros, so
        // 1 ms prints as 0.001.
        QTest::newRow("start") << kStartInterval << "2";
        QTest::newRow("half") << 500 << "0.5";
        QTest::newRow("longest") << 100000 << "100";
        QTest::newRow("shortest") << 1 << "0.001";
    }
    void intervalText()
    {
        QFETCH(int, milliseconds);
        QTEST(IntervalText(milliseconds), "text");
    }

    void cursor_data()
    {
        // Actions: A activate, T tick, P play, S stop, F first, B previous
        // (back), N next, L last. Each shown item is recorded; "-" when an
        // action shows nothing.
        QTest::addColumn<Codes>("items");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("shown");
        const Codes three{11, 12, 13};
        // A tick after the last item shows the first again, so the show runs in a loop.
        QTest::newRow("runs in a loop") << three << "ATTTT" << "11 12 13 11 12";
        QTest::newRow("one item shows at every tick") << Codes{7} << "ATTT" << "7 7 7 7";
        QTest::newRow("activation on the last stays on it") << three << "ALA" << "11 13 13";
        // Next and Previous move one from the item the next tick would show, not from the one on
        // screen: right after activating on 11 that is 12, so Next shows 13.
        QTest::newRow("Next on the last shows the first") << three << "ALN" << "11 13 11";
        QTest::newRow("Previous on the first shows the last") << three << "AFB" << "11 11 13";
        // A manual step pauses the show: the following ticks show nothing, and after Play the
        // first tick shows the stepped-to item again.
        QTest::newRow("stepping pauses until Play") << three << "ANTTPT" << "11 13 - - 13";
        QTest::newRow("Stop pauses, Play goes on") << three << "ASTPT" << "11 - 12";
        // Activation shows the item the next tick would show and clears a stop, so the second A
        // shows 12.
        QTest::newRow("activation clears the stop") << three << "ASAT" << "11 12 13";
        QTest::newRow("empty set shows nothing") << Codes{} << "ATNBFL" << "- - - - - -";
    }
    void cursor()
    {
        QFETCH(Codes, items);
        QFETCH(QString, actions);
        SlideCursor cursor(items);
        QStringList shown;
        for (const QChar action : actions) {
            std::optional<qint64> item;
            switch (action.toLatin1()) {
            case 'A': item = cursor.activate(); break;
            case 'T': item = cursor.tick(); break;
            case 'F': item = cursor.first(); break;
            case 'B': item = cursor.previous(); break;
            case 'N': item = cursor.next(); break;
            case 'L': item = cursor.last(); break;
            // Play and Stop show nothing, so continue skips recording them.
            case 'P': cursor.play(); continue;
            case 'S': cursor.stop(); continue;
            default: QFAIL("unknown action");
            }
            shown << (item ? QString::number(*item) : QStringLiteral("-"));
        }
        QTEST(shown.join(QLatin1Char(' ')), "shown");
    }

    void cursorStayingAtTheEnds_data()
    {
        // As in cursor(), with the viewer's ends: stepping by hand stops at
        // the first and the last item, while the timer still goes round. U
        // records the item the next tick will show (what is prepared ahead).
        QTest::addColumn<Codes>("items");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("shown");
        const Codes three{11, 12, 13};
        // With Stay, Next on the last and Previous on the first return the same item again.
        QTest::newRow("Next on the last stays") << three << "ALNN" << "11 13 13 13";
        QTest::newRow("Previous on the first stays") << three << "AFBB" << "11 11 11 11";
        // The timer ignores the Stay rule: after the last item, the second tick wraps to 11.
        QTest::newRow("the timer still goes round") << three << "ALPTT" << "11 13 13 11";
        // U shows, without moving, what the following tick will show, so each U matches the T
        // after it.
        QTest::newRow("upcoming follows the ticks") << three << "AUTUTUTU" << "11 12 12 13 13 11 11 12";
        QTest::newRow("upcoming after a step is the step's item") << three << "ANUPT" << "11 13 13 13";
        QTest::newRow("an empty set has nothing upcoming") << Codes{} << "AUN" << "- - -";
    }
    void cursorStayingAtTheEnds()
    {
        QFETCH(Codes, items);
        QFETCH(QString, actions);
        SlideCursor cursor(items);
        cursor.setStepEnds(SlideCursor::StepEnds::Stay);
        QStringList shown;
        for (const QChar action : actions) {
            std::optional<qint64> item;
            switch (action.toLatin1()) {
            case 'A': item = cursor.activate(); break;
            case 'T': item = cursor.tick(); break;
            case 'F': item = cursor.first(); break;
            case 'B': item = cursor.previous(); break;
            case 'N': item = cursor.next(); break;
            case 'L': item = cursor.last(); break;
            case 'U': item = cursor.upcoming(); break;
            case 'P': cursor.play(); continue;
            default: QFAIL("unknown action");
            }
            shown << (item ? QString::number(*item) : QStringLiteral("-"));
        }
        QTEST(shown.join(QLatin1Char(' ')), "shown");
        // A new set keeps the rule.
        cursor.reset({1, 2});
        cursor.last();
        QCOMPARE(cursor.next(), std::optional<qint64>(2));
    }

    void movementEndsTheSaver_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QList<bool>>("ends");
        // The first event only sets the reference point; each later event ends the saver only when
        // it lies elsewhere, and (0, 0) counts as an ordinary position, not as none yet.
        QTest::newRow("the first event only records")
            << QList<QPoint>{{300, 200}} << QList<bool>{false};
        QTest::newRow("a later event elsewhere ends")
            << QList<QPoint>{{300, 200}, {301, 200}} << QList<bool>{false, true};
        QTest::newRow("an event at the same place does not")
            << QList<QPoint>{{300, 200}, {300, 200}, {300, 199}} << QList<bool>{false, false, true};
        QTest::newRow("the top-left corner is a place like any other")
            << QList<QPoint>{{0, 0}, {0, 0}, {5, 0}} << QList<bool>{false, false, true};
    }
    void movementEndsTheSaver()
    {
        QFETCH(QList<QPoint>, moves);
        MovementWatch watch;
        QList<bool> ends;
        for (const QPoint &p : moves)
            ends << watch.ends(p);
        QTEST(ends, "ends");
    }

    void banner()
    {
        // The path sits between fixed words, with 23 spaces before the second sentence.
        QCOMPARE(BannerText(QStringLiteral("/opt/shop/main.mdb")),
                 QStringLiteral("Database File  /opt/shop/main.mdb Not Found ! ! !") + QString(23, QLatin1Char(' ')) +
                     QStringLiteral("Change Database Path by changing Settings of Panoscreen."));

        // A scripted source of random numbers.
        QList<double> numbers;
        // Each call takes the next scripted number, so the test also checks how many numbers each
        // function draws.
        const Random random = [&numbers] { return numbers.takeFirst(); };
        // Black is drawn again; halves go to even (0.5 * 255 = 127.5 -> 128).
        numbers = {0.0, 0.001, 0.0, 0.5, 0.01, 0.999};
        // 0, 0.001 and 0 times 255 round to black, so three more are drawn: 0.5, 0.01 and 0.999
        // give 127.5 to 128, 2.55 to 3 and 254.7 to 255.
        QCOMPARE(BannerColour(random), QColor(128, 3, 255));
        QVERIFY(numbers.isEmpty());

        // The top is the random number times (inner - banner), rounded: 0.5 * 1040 = 520 and
        // 0.99999 * 1040 = 1039.99 to 1040; a banner taller than the window gets top 0.
        const struct {
            int inner, banner;
            double r;
            int top;
        } tops[] = {{1080, 40, 0.0, 0}, {1080, 40, 0.5, 520}, {1080, 40, 0.99999, 1040}, {30, 40, 0.5, 0}};
        for (const auto &t : tops) {
            numbers = {t.r};
            QCOMPARE(BannerTop(t.inner, t.banner, random), t.top);
        }

        // Each tick moves it 20 twips left; once its right edge is past the
        // window's left edge it comes back from the right, elsewhere, in
        // another colour.
        BannerPlace place{kBannerStartTwips, 100, QColor(1, 2, 3)};
        const int width = 3000;
        // The loop checks every position while the right edge, left + width, is at 0 or beyond;
        // numbers is empty throughout, so a tick that drew a number before wrapping would hit
        // takeFirst on an empty list.
        for (int left = kBannerStartTwips; left + width >= 0; left -= kBannerStepTwips) {
            QCOMPARE(place.leftTwips, left);
            place = BannerTick(place, width, 28800, 1080, 40, random);
        }
        // The last tick in the loop leaves left at -3020 with top and colour unchanged, since no
        // wrap has happened yet.
        QCOMPARE(place, (BannerPlace{-width - 20, 100, QColor(1, 2, 3)}));
        // The wrap draws four numbers, one for the top and three for the colour: (1080 - 40) *
        // 0.25 = 260, and 0.2, 0.4, 0.6 times 255 give 51, 102, 153; left restarts at 28800 less
        // one step.
        numbers = {0.25, 0.2, 0.4, 0.6};
        place = BannerTick(place, width, 28800, 1080, 40, random);
        QCOMPARE(place, (BannerPlace{28800 - kBannerStepTwips, 260, QColor(51, 102, 153)}));
        QVERIFY(numbers.isEmpty());
    }

    void sequenceOfCatalogueAndCategory()
    {
        openFreshDatabase();
        // QVERIFY inside openFreshDatabase returns only from that helper, so the slot checks the
        // failure flag itself.
        if (QTest::currentTestFailed())
            return;
        auto &db = *m_db;
        const int spring = kv::test::addCatalog(db, QStringLiteral("Spring"));
        const int autumn = kv::test::addCatalog(db, QStringLiteral("Autumn"));
        const int shoes = kv::test::addCategory(db, spring, QStringLiteral("Shoes"));
        const int hats = kv::test::addCategory(db, spring, QStringLiteral("Hats"));
        const int empty = kv::test::addCategory(db, spring, QStringLiteral("Empty"));
        const int coats = kv::test::addCategory(db, autumn, QStringLiteral("Coats"));
        // Added across categories, so code order alone would mix them.
        const int cap = kv::test::addItem(db, hats, QStringLiteral("Cap"));
        const int boot = kv::test::addItem(db, shoes, QStringLiteral("Boot"));
        const int coat = kv::test::addItem(db, coats, QStringLiteral("Coat"));
        const int beret = kv::test::addItem(db, hats, QStringLiteral("Beret"));
        const int clog = kv::test::addItem(db, shoes, QStringLiteral("Clog"));

        // Items come in category order, then by code within a category: Spring lists the Shoes
        // items Boot and Clog before the Hats items Cap and Beret, Shoes having been added first,
        // while All gives plain code order and an unknown catalogue gives an empty list, not an
        // error.
        const struct {
            Scope scope;
            int code;
            Codes items;
        } cases[] = {
            {Scope::Catalogue, spring, {boot, clog, cap, beret}},
            {Scope::Catalogue, autumn, {coat}},
            {Scope::Category, hats, {cap, beret}},
            {Scope::Category, empty, {}},
            {Scope::Catalogue, 999, {}},
            // The screen saver's: every item of every catalogue, the code unused.
            {Scope::All, spring, {cap, boot, coat, beret, clog}},
        };
        for (const auto &c : cases) {
            const auto codes = ReadSlideCodes(db, c.scope, c.code);
            QVERIFY2(codes, qPrintable(codes.error().description));
            QCOMPARE(codes.value(), c.items);
        }
    }

    void slideOfEachPictureOption()
    {
        openFreshDatabase();
        if (QTest::currentTestFailed())
            return;
        auto &db = *m_db;
        const int category = kv::test::addCategory(db, kv::test::addCatalog(db, QStringLiteral("C")), QStringLiteral("K"));
        const QString file = kv::test::writePicture(m_dir.path(), QSize(900, 600));
        const QString smallFile = kv::test::writePicture(m_dir.path(), QSize(800, 300), "png");
        // A file named as a JPEG that holds only text, so that it cannot decode.
        const QString words = m_dir.filePath(QStringLiteral("words.jpg"));
        QFile wordsFile(words);
        QVERIFY(wordsFile.open(QIODevice::WriteOnly));
        wordsFile.write("no picture here");
        wordsFile.close();

        const struct {
            const char *name;
            int option;
            QString file;
            QByteArray stored;
            QSize shown; // invalid: passed over
        } cases[] = {
            {"a file, fitted", 0, file, {}, QSize(500, 333)},
            {"a file one side not above 500", 0, smallFile, {}, QSize(800, 300)},
            {"stored in the row, fitted", 1, QString(), kv::test::jpegOf(QSize(600, 600), Qt::red), QSize(500, 500)},
            {"stored, the file name ignored", 1, file, kv::test::jpegOf(QSize(300, 200), Qt::red), QSize(300, 200)},
            {"no picture", 2, file, kv::test::jpegOf(QSize(300, 200), Qt::red), QSize()},
            {"file option, stored bytes ignored", 0, QString(), kv::test::jpegOf(QSize(300, 200), Qt::red), QSize()},
            {"missing file", 0, m_dir.filePath(QStringLiteral("gone.jpg")), {}, QSize()},
            {"a file that is no picture", 0, words, {}, QSize()},
            {"stored, field empty", 1, QString(), {}, QSize()},
            {"stored bytes that are no picture", 1, QString(), QByteArray("nothing"), QSize()},
            {"an unknown option", 3, file, {}, QSize()},
        };
        for (const auto &c : cases) {
            const int item = kv::test::addItem(db, category, QString::fromLatin1(c.name));
            setPicture(item, c.option, c.file, c.stored);
            const auto loaded = LoadSlide(db, item);
            QVERIFY2(loaded, qPrintable(loaded.error().description));
            const std::optional<Slide> &slide = loaded.value();
            QCOMPARE(slide.has_value(), c.shown.isValid());
            if (!slide)
                continue;
            QCOMPARE(slide->picture.size(), c.shown);
            // Every slide comes out as RGB32 whatever its source, the PNG file included.
            QCOMPARE(slide->picture.format(), QImage::Format_RGB32);
            QCOMPARE(slide->name, QString::fromLatin1(c.name));
        }
        // An item code with no row gives an empty optional, not an error.
        QVERIFY(!LoadSlide(db, 99999).value());
    }

    void colours()
    {
        openFreshDatabase();
        if (QTest::currentTestFailed())
            return;
        auto &db = *m_db;
        // The scheme in use is the first row; the factory row comes last.
        QVERIFY(db.execute(QStringLiteral("UPDATE Colors SET SlideShow_Back = ?, SlideShow_Font = ? "
                                          "WHERE rowid = (SELECT min(rowid) FROM Colors)"),
                           {0x332211, 0x0000ff}));
        QCOMPARE(ReadColours(db).value(), (Colours{QColor(0x11, 0x22, 0x33), QColor(255, 0, 0)}));
        QVERIFY(db.execute(QStringLiteral("DELETE FROM Colors")));
        // With no Colors rows at all, the colours fall back to black and white.
        QCOMPARE(ReadColours(db).value(), (Colours{Qt::black, Qt::white}));
    }
};

QTEST_GUILESS_MAIN(TestSlideShow)
#include "tst_slideshow.moc"
