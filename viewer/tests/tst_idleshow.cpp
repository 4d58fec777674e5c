// The idle show as a state machine: its steps from scripted rows, its pause
// and resume by the two timers, and its rows and pictures read from a real
// catalogue file.

#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/testsupport/Pictures.h"
#include "viewer/logic/IdleShow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

using namespace kv;
using namespace kv::viewer;

namespace {

class ScriptedSource final : public IdleShowSource
{
public:
    std::vector<ShowCatalogue> list;
    std::map<qint64, std::vector<ShowItem>> items;
    int itemReads = 0;

    Result<std::vector<ShowCatalogue>> catalogues() override { return list; }
    Result<std::vector<qint64>> itemsOf(qint64 catalogCode) override
    {
        std::vector<qint64> codes;
        for (const ShowItem &item : items[catalogCode])
            codes.push_back(item.code);
        return codes;
    }
    Result<std::optional<ShowItem>> item(qint64 itemCode) override
    {
        ++itemReads;
        for (const auto &[catalogue, shown] : items)
            for (const ShowItem &item : shown)
                if (item.code == itemCode)
                    return std::optional<ShowItem>(item);
        return std::optional<ShowItem>();
    }
};

// Two catalogues: "Garden" (its logo stored, its banner a file) with two
// items, one stored and one a file; "Empty" without items.
ScriptedSource twoCatalogues()
{
    ScriptedSource source;
    source.list = {{1, QStringLiteral("Garden"), QStringLiteral("[Database Image]"), QStringLiteral("banner.jpg")},
                   {2, QStringLiteral("Empty"), QStringLiteral("  logo.png  "), QStringLiteral("[Database Image]")}};
    source.items[1] = {{11, QStringLiteral("Spade"), QStringLiteral("Tools"), 1, QString()},
                       {12, QStringLiteral("Rake"), QStringLiteral("Tools"), 0, QStringLiteral("rake.jpg")}};
    return source;
}

using Kind = ShowFrame::Kind;

QString describe(const ShowFrame &f)
{
    switch (f.kind) {
    case Kind::Nothing:
        return QStringLiteral("nothing");
    case Kind::StopTimer:
        return QStringLiteral("stop");
    case Kind::ItemsClosed:
        return QStringLiteral("closed");
    case Kind::Catalogue:
        return QStringLiteral("catalogue ") + f.header + QStringLiteral(" | ") + f.header1;
    case Kind::Item:
        return QStringLiteral("item ") + f.header + QStringLiteral(" | ") + f.header1;
    }
    return {};
}

} // namespace

class TestIdleShow : public QObject
{
    Q_OBJECT

private slots:
    // A catalogue takes a step for itself, one per item and one to close its
    // items; one without items takes one step; after the last the first.
    void stepsThroughTheCatalogues()
    {
        ScriptedSource source = twoCatalogues();
        IdleShow show(source);
        QVERIFY(show.load());
        QStringList steps;
        std::vector<ShowFrame> frames;
        for (int i = 0; i < 7; ++i) {
            auto frame = show.step(false, 0);
            QVERIFY(frame);
            steps << describe(frame.value());
            frames.push_back(frame.value());
        }
        QCOMPARE(steps, (QStringList{QStringLiteral("catalogue Garden | "), QStringLiteral("item Garden | Tools  -  Spade"),
                                     QStringLiteral("item Garden | Tools  -  Rake"), QStringLiteral("closed"),
                                     QStringLiteral("catalogue Empty | "), QStringLiteral("catalogue Garden | "),
                                     QStringLiteral("item Garden | Tools  -  Spade")}));
        // Where the pictures come from: the stored logo, the banner file, the
        // stored item picture, the item's file; a logo path is trimmed.
        QCOMPARE(frames[0].logo, (PictureSource{PictureFrom::CatalogueLogo, QString(), 1}));
        QCOMPARE(frames[0].banner, (PictureSource{PictureFrom::File, QStringLiteral("banner.jpg"), 0}));
        QCOMPARE(frames[1].logo, frames[0].logo);
        QCOMPARE(frames[1].banner, (PictureSource{PictureFrom::ItemImage, QString(), 11}));
        QCOMPARE(frames[2].banner, (PictureSource{PictureFrom::File, QStringLiteral("rake.jpg"), 0}));
        QCOMPARE(frames[4].logo, (PictureSource{PictureFrom::File, QStringLiteral("logo.png"), 0}));
        QCOMPARE(frames[4].banner, (PictureSource{PictureFrom::CatalogueBanner, QString(), 2}));
    }

    // Activity and an open catalogue pause the show where it is; going back
    // to the list resumes with the next item, not the first catalogue.
    void pausesKeepThePlace()
    {
        ScriptedSource source = twoCatalogues();
        IdleShow show(source);
        QVERIFY(show.load());
        QCOMPARE(show.step(false, 0)->kind, Kind::Catalogue);
        QCOMPARE(show.step(false, 0)->header1, QStringLiteral("Tools  -  Spade"));
        const int reads = source.itemReads;
        QCOMPARE(show.step(true, 0)->kind, Kind::Nothing);
        QCOMPARE(show.step(false, 7)->kind, Kind::Nothing);
        QCOMPARE(source.itemReads, reads);
        QCOMPARE(show.catalogueIndex(), 0);
        QCOMPARE(show.nextItem(), std::optional<size_t>(1));
        QCOMPARE(show.step(false, 0)->header1, QStringLiteral("Tools  -  Rake"));
    }

    void noCatalogueStopsTheTimer()
    {
        ScriptedSource source;
        IdleShow show(source);
        QVERIFY(show.load());
        QCOMPARE(show.step(false, 0)->kind, Kind::StopTimer);
    }

    // One catalogue repeats without end; an item gone from the file still
    // takes its step, with the catalogue's name and nothing under it.
    void oneCatalogueRepeats()
    {
        ScriptedSource source;
        source.list = {{5, QStringLiteral("Only"), QString(), QString()}};
        source.items[5] = {{51, QStringLiteral("One"), QStringLiteral("Cat"), 0, QString()}};
        IdleShow show(source);
        QVERIFY(show.load());
        QStringList steps;
        for (int i = 0; i < 6; ++i)
            steps << describe(show.step(false, 0).value());
        QCOMPARE(steps, (QStringList{QStringLiteral("catalogue Only | "), QStringLiteral("item Only | Cat  -  One"),
                                     QStringLiteral("closed"), QStringLiteral("catalogue Only | "),
                                     QStringLiteral("item Only | Cat  -  One"), QStringLiteral("closed")}));
        source.items[5].clear();
        QCOMPARE(show.step(false, 0)->kind, Kind::Catalogue);
        QCOMPARE(show.step(false, 0)->kind, Kind::Catalogue);
    }

    // The two timers of 2000 ms from the window's load: the start timer at
    // 2, 4, 6 ... seconds, the step timer 2 seconds after it was started.
    // Clicks every second from 4.5 s to 9.5 s keep the show still; after the
    // last one the start timer stops the step timer at 10 s, starts it at
    // 12 s, and the first step comes at 14 s: 4.5 seconds after the last click.
    void timersAfterClicks()
    {
        ScriptedSource source = twoCatalogues();
        IdleShow show(source);
        QVERIFY(show.load());
        bool activity = false;
        bool stepRunning = false;
        int stepDue = -1; // milliseconds
        QList<int> steps;
        const QList<int> clicks{4500, 5500, 6500, 7500, 8500, 9500};
        for (int t = 0; t <= 16000; t += 500) {
            if (clicks.contains(t))
                activity = true;
            if (stepRunning && t == stepDue) {
                auto frame = show.step(activity, 0);
                QVERIFY(frame);
                if (frame->kind != Kind::Nothing)
                    steps << t;
                stepDue += 2000;
            }
            if (t > 0 && t % 2000 == 0) {
                const bool run = IdleShow::StartTick(activity);
                if (run && !stepRunning)
                    stepDue = t + 2000;
                stepRunning = run;
            }
        }
        // Started at 2 s, the first step at 4 s shows Garden before the
        // clicks; then nothing until 14 s, and on every 2 s after that.
        QCOMPARE(steps, (QList<int>{4000, 14000, 16000}));
        QVERIFY(!activity);
    }

    // The rows and pictures from a catalogue file.
    void fromTheDatabase()
    {
        QTemporaryDir dir;
        const QString path = kv::test::makeTemplate(dir.path());
        auto db = kv::test::openKeyed(path);
        QVERIFY(db);
        const int garden = kv::test::addCatalog(*db, QStringLiteral("Garden"));
        const int kitchen = kv::test::addCatalog(*db, QStringLiteral("Kitchen"));
        const int tools = kv::test::addCategory(*db, garden, QStringLiteral("Tools"));
        const int pans = kv::test::addCategory(*db, kitchen, QStringLiteral("Pans"));
        const int spade = kv::test::addItem(*db, tools, QStringLiteral("Spade"));
        const int rake = kv::test::addItem(*db, tools, QStringLiteral("Rake"));
        kv::test::addItem(*db, pans, QStringLiteral("Wok"));
        QVERIFY(db->execute(QStringLiteral("UPDATE CatalogMaster SET LogoImage = '[Database Image]', Logo = ? WHERE Code = ?"),
                            {kv::test::jpegOf({40, 20}, Qt::red), garden}));
        QVERIFY(db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = '[Database Image]' WHERE Code = ?"),
                            {rake}));

        DatabaseShowSource source(*db);
        auto list = source.catalogues();
        QVERIFY(list);
        QCOMPARE(list->size(), size_t(2));
        QCOMPARE(list->at(0).name, QStringLiteral("Garden"));
        QCOMPARE(list->at(0).logoImage, QStringLiteral("[Database Image]"));
        auto items = source.itemsOf(garden);
        QVERIFY(items);
        std::vector<qint64> codes = items.value();
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (std::vector<qint64>{spade, rake}));
        auto item = source.item(rake);
        QVERIFY(item && item.value());
        QCOMPARE(item.value()->categoryName, QStringLiteral("Tools"));
        QCOMPARE(item.value()->imgOption, 1);
        QVERIFY(source.item(99999) && !source.item(99999).value());

        // A stored logo goes through its fixed-name file, which is gone after.
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        auto logo = LoadShowPicture(*db, {PictureFrom::CatalogueLogo, QString(), garden}, temp);
        QVERIFY(logo);
        QCOMPARE(logo->size(), QSize(40, 20));
        QVERIFY(!QFileInfo::exists(QDir(temp).filePath(QStringLiteral("ItemViewTemp1.jpg"))));
        // An item marked stored whose field is empty, a missing file, "[No
        // Image]" and no path show no picture without failing.
        for (const PictureSource &none : {PictureSource{PictureFrom::ItemImage, QString(), rake},
                                          PictureSource{PictureFrom::File, dir.filePath(QStringLiteral("gone.jpg")), 0},
                                          PictureSource{PictureFrom::File, QStringLiteral("[No Image]"), 0},
                                          PictureSource{PictureFrom::File, QString(), 0}}) {
            auto picture = LoadShowPicture(*db, none, temp);
            QVERIFY(picture);
            QVERIFY(picture->isNull());
        }
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestIdleShow)
#include "tst_idleshow.moc"
