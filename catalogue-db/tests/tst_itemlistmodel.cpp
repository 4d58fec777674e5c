#include "catalogue-db/ItemEntries.h"
#include "catalogue-db/ItemListModel.h"

#include <QAbstractItemModelTester>
#include <QPixmap>
#include <QTest>

using kv::itemlist::ItemListModel;

namespace {

// Codes that do not follow the rows, so a mix-up of row and code shows.
qint64 codeOfRow(int row)
{
    return 1000 + qint64(row) * 3;
}

// Each item's picture is one colour made from its code; every seventh item
// has no thumbnail.
QColor colourOf(qint64 code)
{
    return QColor::fromRgb(int(code % 256), int(code / 256 % 256), 77);
}

std::vector<ItemListModel::Entry> makeEntries(int count)
{
    std::vector<ItemListModel::Entry> entries;
    for (int row = 0; row < count; ++row)
        entries.push_back({QStringLiteral("'Itm-%1'").arg(codeOfRow(row)), QStringLiteral("Item %1").arg(row), codeOfRow(row)});
    return entries;
}

struct Loader {
    std::vector<qint64> asked; // every code handed to the loader, in order
    int calls = 0;
    QHash<qint64, ItemListModel::Shown> operator()(const std::vector<qint64> &codes)
    {
        ++calls;
        QHash<qint64, ItemListModel::Shown> images;
        for (const qint64 code : codes) {
            asked.push_back(code);
            if (code % 7 == 0)
                continue;
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(colourOf(code));
            images.insert(code, {QString(), image});
        }
        return images;
    }
};

QColor iconColour(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(QSize(8, 8)).toImage().pixelColor(4, 4);
}

} // namespace

class TestItemListModel : public QObject
{
    Q_OBJECT

private slots:
    void boundedCacheEvictsAndComposesAgain()
    {
        // A screen of 12 rows; 16 rows are composed around a missing one and
        // at most 40 kept.
        struct Step {
            const char *where;
            int firstRow;
            int newlyAsked;
            int cached;
        };
        const Step steps[] = {
            {"top", 0, 16, 16},
            {"middle", 500, 24, 40}, // the screen runs past the first 16 composed
            {"end", 988, 20, 40},    // the oldest rows, the top's, go
            {"top again", 0, 16, 40},
        };
        const int screen = 12;
        Loader loader;
        ItemListModel model;
        model.setCacheLimits(40, 16);
        QImage grey(8, 8, QImage::Format_RGB32);
        grey.fill(Qt::gray);
        model.setItems(makeEntries(1000), QIcon(QPixmap::fromImage(grey)),
                       [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        QCOMPARE(loader.calls, 0); // nothing is composed before it is shown

        for (const Step &step : steps) {
            const size_t before = loader.asked.size();
            for (int row = step.firstRow; row < step.firstRow + screen; ++row) {
                const qint64 code = codeOfRow(row);
                const QColor expected = code % 7 == 0 ? QColor(Qt::gray) : colourOf(code);
                QCOMPARE(iconColour(model.data(model.index(row), Qt::DecorationRole)), expected);
            }
            QVERIFY2(int(loader.asked.size() - before) == step.newlyAsked,
                     qPrintable(QStringLiteral("%1: %2 asked").arg(QLatin1String(step.where)).arg(loader.asked.size() - before)));
            QVERIFY2(model.cachedCount() == step.cached,
                     qPrintable(QStringLiteral("%1: %2 kept").arg(QLatin1String(step.where)).arg(model.cachedCount())));
            // No item is composed twice while it stays in the cache.
            std::vector<qint64> fresh(loader.asked.begin() + qsizetype(before), loader.asked.end());
            std::sort(fresh.begin(), fresh.end());
            QVERIFY(std::adjacent_find(fresh.begin(), fresh.end()) == fresh.end());
        }
        // The top's rows were composed twice: once at first, again after eviction.
        QCOMPARE(std::count(loader.asked.begin(), loader.asked.end(), codeOfRow(0)), qsizetype(2));
        QCOMPARE(std::count(loader.asked.begin(), loader.asked.end(), codeOfRow(500)), qsizetype(1));
    }

    // Paging through a long list at each thumbnail size the categories
    // offer: the pictures kept never hold more than the cache's budget, and
    // each row still shows its own picture, also with a budget smaller than
    // the rows composed together.
    void cacheHoldsNoMoreBytesThanItsBudget_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qint64>("budget"); // 0: the default
        // The sizes a category's thumbnail setting (0 to 3) gives.
        for (int setting = 0; setting <= 3; ++setting) {
            const int side = kv::itemlist::MapCategorySettings(setting, {}, {}, 0).thumbSize;
            QTest::addRow("%d px", side) << side << qint64(0);
        }
        QTest::newRow("200 px, room for five") << 200 << qint64(5 * 200 * 200 * 4);
    }
    void cacheHoldsNoMoreBytesThanItsBudget()
    {
        QFETCH(int, side);
        QFETCH(qint64, budget);
        struct Composer {
            int side;
            QHash<qint64, ItemListModel::Shown> operator()(const std::vector<qint64> &codes) const
            {
                QHash<qint64, ItemListModel::Shown> shown;
                for (const qint64 code : codes) {
                    // As the thumbnails are composed: a square of the shown size.
                    QImage image(side, side, QImage::Format_RGB32);
                    image.fill(colourOf(code));
                    shown.insert(code, {QString(), image});
                }
                return shown;
            }
        };
        const int rows = 3000;
        ItemListModel model;
        if (budget > 0)
            model.setCacheBudget(budget);
        else
            budget = ItemListModel::kDefaultCacheBytes;
        QCOMPARE(model.cacheBudget(), budget);
        model.setItems(makeEntries(rows), QIcon(), Composer{side});
        const qint64 perPicture = qint64(side) * side * 4;
        for (int row = 0; row < rows; ++row) {
            const QColor shown = model.data(model.index(row), Qt::DecorationRole)
                                     .value<QIcon>()
                                     .pixmap(QSize(side, side))
                                     .toImage()
                                     .pixelColor(side / 2, side / 2);
            QVERIFY2(shown == colourOf(codeOfRow(row)), qPrintable(QStringLiteral("row %1").arg(row)));
            QVERIFY2(model.cachedBytes() <= budget,
                     qPrintable(QStringLiteral("row %1: %2 bytes kept").arg(row).arg(model.cachedBytes())));
        }
        // The cache was filled: it holds as many pictures as the budget or
        // the count allows, whichever is less, and the bytes they hold.
        const qint64 fits = std::min<qint64>(budget / perPicture, ItemListModel::kDefaultCacheCount);
        QCOMPARE(qint64(model.cachedCount()), fits);
        QCOMPARE(model.cachedBytes(), fits * perPicture);
    }

    void textsKeysAndOrderNeedNoThumbnail()
    {
        Loader loader;
        ItemListModel model;
        model.setItems(makeEntries(300), QIcon(),
                       [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        QCOMPARE(model.rowCount(), 300);
        for (const int row : {0, 1, 150, 299}) {
            QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), QStringLiteral("Item %1").arg(row));
            QCOMPARE(model.data(model.index(row), ItemListModel::kKeyRole).toString(),
                     QStringLiteral("'Itm-%1'").arg(codeOfRow(row)));
            QCOMPARE(model.rowOf(QStringLiteral("'Itm-%1'").arg(codeOfRow(row))), row);
        }
        QCOMPARE(model.rowOf(QStringLiteral("'Itm-1'")), -1);
        QCOMPARE(loader.calls, 0);
    }

    // What a host shows beside the text comes with the picture, read once
    // and kept with it; an item the loader leaves out has none.
    void detailsComeWithTheirPicture()
    {
        int calls = 0;
        ItemListModel model;
        model.setCacheLimits(40, 8);
        model.setItems(makeEntries(100), QIcon(), [&calls](const std::vector<qint64> &codes) {
            ++calls;
            QHash<qint64, ItemListModel::Shown> shown;
            for (const qint64 code : codes)
                if (code % 7 != 0)
                    shown.insert(code, {QString(), QImage(), QVariantList{QStringLiteral("N%1").arg(code), code * 2}});
            return shown;
        });
        const qint64 code = codeOfRow(10);
        QCOMPARE(model.data(model.index(10), ItemListModel::kDetailsRole).toList(),
                 (QVariantList{QStringLiteral("N%1").arg(code), code * 2}));
        QCOMPARE(calls, 1);
        for (int row = 6; row < 14; ++row)
            static_cast<void>(model.data(model.index(row), ItemListModel::kDetailsRole));
        QCOMPARE(calls, 1);
        int missing = -1;
        for (int row = 0; row < 100 && missing < 0; ++row)
            if (codeOfRow(row) % 7 == 0)
                missing = row;
        QVERIFY(missing >= 0);
        QCOMPARE(model.data(model.index(missing), ItemListModel::kDetailsRole).toList(), QVariantList());
    }

    void fixedIconListsComposeNothing()
    {
        ItemListModel model;
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        model.setEntries({{QStringLiteral("'Ctg-1'"), QStringLiteral("Bulbs"), 0},
                          {QStringLiteral("'Ctg-2'"), QStringLiteral("Seeds"), 0}},
                         QIcon(QPixmap::fromImage(blue)));
        QCOMPARE(iconColour(model.data(model.index(1), Qt::DecorationRole)), QColor(Qt::blue));
        QCOMPARE(model.cachedCount(), 0);
    }

    void ghostedEntryKeepsItsLookUntilRefilled()
    {
        Loader loader;
        ItemListModel model;
        model.setItems(makeEntries(20), QIcon(), [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        QVERIFY(!model.isGhosted(3));
        model.setGhosted(3, QSize(8, 8));
        QVERIFY(model.isGhosted(3));
        QVERIFY(!model.isGhosted(4));
        QVERIFY(model.data(model.index(3), Qt::ForegroundRole).isValid());
        QVERIFY(!model.data(model.index(4), Qt::ForegroundRole).isValid());
        model.setItems(makeEntries(20), QIcon(), [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        QVERIFY(!model.isGhosted(3));
    }

    void longListsArriveInPages()
    {
        // Three and a half pages: the first is given, the rest read when the
        // window is idle, when the view fetches, or when a key is looked up.
        const int total = ItemListModel::pageSize() * 7 / 2;
        const std::vector<ItemListModel::Entry> all = makeEntries(total);
        struct Source {
            const std::vector<ItemListModel::Entry> *all;
            size_t next = size_t(ItemListModel::pageSize());
            std::vector<int> asked;
            std::vector<ItemListModel::Entry> operator()(int max)
            {
                asked.push_back(max);
                std::vector<ItemListModel::Entry> page;
                for (; next < all->size() && int(page.size()) < max; ++next)
                    page.push_back((*all)[next]);
                return page;
            }
        };
        const auto firstPage = [&all] {
            return std::vector<ItemListModel::Entry>(all.begin(), all.begin() + ItemListModel::pageSize());
        };
        Loader loader;
        const auto load = [&loader](const std::vector<qint64> &codes) { return loader(codes); };

        enum class Way { Idle, Fetch, LookUp, LoadAll };
        for (const Way way : {Way::Idle, Way::Fetch, Way::LookUp, Way::LoadAll}) {
            Source source{&all};
            ItemListModel model;
            model.setItems(firstPage(), QIcon(), load, [&source](int max) { return source(max); });
            QCOMPARE(model.rowCount(), ItemListModel::pageSize());
            QVERIFY(model.isPartial());
            QVERIFY(model.canFetchMore({}));
            switch (way) {
            case Way::Idle:
                QTRY_VERIFY(!model.isPartial());
                break;
            case Way::Fetch:
                while (model.canFetchMore({}))
                    model.fetchMore({});
                break;
            case Way::LookUp:
                QCOMPARE(model.rowOf(all.back().key), total - 1);
                break;
            case Way::LoadAll:
                model.loadAll();
                break;
            }
            QCOMPARE(model.rowCount(), total);
            QVERIFY(!model.isPartial());
            for (const int row : {0, ItemListModel::pageSize(), total - 1})
                QCOMPARE(model.data(model.index(row), ItemListModel::kKeyRole).toString(), all[size_t(row)].key);
            // Pages grow: fewer reads fill a long list.
            QCOMPARE(source.asked.front(), ItemListModel::pageSize());
            QVERIFY(source.asked.size() < 4);
            QCOMPARE(model.rowOf(QStringLiteral("'Itm-1'")), -1);
        }

        // A first page shorter than a page is the whole list: nothing more is asked.
        Source source{&all};
        ItemListModel model;
        model.setItems(makeEntries(10), QIcon(), load, [&source](int max) { return source(max); });
        QVERIFY(!model.isPartial());
        QCOMPARE(model.rowOf(QStringLiteral("'Itm-1'")), -1);
        QVERIFY(source.asked.empty());
    }

    // A read that fails, of a page or of the rows a view shows, ends the
    // list's reading where it stands, whichever way it was asked for, and
    // the host hears of it once. While the host tells the user (a message
    // box runs its own event loop) the list has already stopped: the view
    // asking for more and the idle load find nothing more to read. A row
    // never read shows no value, not a nameless item with the no-item
    // picture.
    void failedReadEndsTheListAndIsToldOnce_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("pageReads");
        QTest::addColumn<int>("rowReads");
        QTest::newRow("idle") << 0 << 1 << 0;
        QTest::newRow("view fetches") << 1 << 1 << 0;
        QTest::newRow("key looked up") << 2 << 1 << 0;
        QTest::newRow("load all") << 3 << 1 << 0;
        QTest::newRow("a view shows a row") << 4 << 0 << 1;
    }
    void failedReadEndsTheListAndIsToldOnce()
    {
        QFETCH(int, way);
        std::vector<ItemListModel::Entry> all = makeEntries(ItemListModel::pageSize() * 3);
        // Sorted by code, the texts come with the pictures.
        for (auto &e : all) {
            e.text.clear();
            e.textKnown = false;
        }
        int reads = 0;
        int rowReads = 0;
        QList<QString> told;
        bool pagingWhileTold = true;
        ItemListModel model;
        QImage grey(8, 8, QImage::Format_RGB32);
        grey.fill(Qt::gray);
        model.setItems(
            std::vector<ItemListModel::Entry>(all.begin(), all.begin() + ItemListModel::pageSize()),
            QIcon(QPixmap::fromImage(grey)),
            [&rowReads](const std::vector<qint64> &) -> kv::Result<QHash<qint64, ItemListModel::Shown>> {
                ++rowReads;
                return kv::Error{26, QStringLiteral("file is not a database")};
            },
            [&reads](int) -> kv::Result<std::vector<ItemListModel::Entry>> {
                ++reads;
                return kv::Error{26, QStringLiteral("file is not a database")};
            },
            [&](const kv::Error &error) {
                told.append(error.description);
                pagingWhileTold = model.canFetchMore({}) || model.isPartial();
                // What a view and the window do while a message box is up.
                while (model.canFetchMore({}))
                    model.fetchMore({});
                static_cast<void>(model.data(model.index(300), Qt::DecorationRole));
                QCoreApplication::processEvents();
            });
        switch (way) {
        case 0:
            QTRY_VERIFY(!model.isPartial());
            break;
        case 1:
            QVERIFY(model.canFetchMore({}));
            model.fetchMore({});
            break;
        case 2:
            QCOMPARE(model.rowOf(all.back().key), -1);
            break;
        case 3:
            model.loadAll();
            break;
        default:
            // As a view paints it: the text, the picture, the details.
            QVERIFY(!model.data(model.index(10), Qt::DisplayRole).isValid());
            break;
        }
        QCoreApplication::processEvents();
        QCOMPARE(told, QList<QString>{QStringLiteral("file is not a database")});
        QVERIFY(!pagingWhileTold);
        QTEST(reads, "pageReads");
        QCOMPARE(model.rowCount(), ItemListModel::pageSize());
        QVERIFY(model.hasFailed());
        QVERIFY(!model.isPartial());
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.rowOf(all.back().key), -1);
        model.loadAll();
        // Rows never read show nothing and read nothing.
        for (const int row : {10, 300, ItemListModel::pageSize() - 1}) {
            const QModelIndex index = model.index(row);
            QVERIFY2(!index.data(Qt::DisplayRole).isValid(), qPrintable(QString::number(row)));
            QVERIFY2(!index.data(Qt::DecorationRole).isValid(), qPrintable(QString::number(row)));
            QVERIFY2(!index.data(ItemListModel::kDetailsRole).isValid(), qPrintable(QString::number(row)));
            QCOMPARE(index.data(ItemListModel::kKeyRole).toString(), all[size_t(row)].key);
        }
        QCoreApplication::processEvents();
        QTEST(reads, "pageReads");
        QTEST(rowReads, "rowReads");
        QCOMPARE(told.size(), 1);
    }

    void textsNotYetKnownComeWithTheThumbnails()
    {
        struct TextLoader {
            int calls = 0;
            QHash<qint64, ItemListModel::Shown> operator()(const std::vector<qint64> &codes)
            {
                ++calls;
                QHash<qint64, ItemListModel::Shown> shown;
                for (const qint64 code : codes)
                    if (code != codeOfRow(5)) // deleted meanwhile
                        shown.insert(code, {QStringLiteral("Read %1").arg(code), QImage()});
                return shown;
            }
        } loader;
        std::vector<ItemListModel::Entry> entries = makeEntries(100);
        for (auto &e : entries) {
            e.text.clear();
            e.textKnown = false;
        }
        ItemListModel model;
        model.setCacheLimits(40, 16);
        model.setItems(std::move(entries), QIcon(), [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        QCOMPARE(loader.calls, 0);
        QCOMPARE(model.data(model.index(3), Qt::DisplayRole).toString(), QStringLiteral("Read %1").arg(codeOfRow(3)));
        QCOMPARE(loader.calls, 1);
        // Its neighbours came in the same read, texts and pictures alike.
        QCOMPARE(model.data(model.index(12), Qt::DisplayRole).toString(), QStringLiteral("Read %1").arg(codeOfRow(12)));
        model.data(model.index(12), Qt::DecorationRole);
        QCOMPARE(loader.calls, 1);
        QCOMPARE(model.data(model.index(5), Qt::DisplayRole).toString(), QString());
        // A text stays once read, even after its picture leaves the cache.
        model.data(model.index(90), Qt::DecorationRole);
        model.data(model.index(60), Qt::DecorationRole);
        const int calls = loader.calls;
        QCOMPARE(model.data(model.index(3), Qt::DisplayRole).toString(), QStringLiteral("Read %1").arg(codeOfRow(3)));
        QCOMPARE(loader.calls, calls);
    }

    void passesTheModelTester()
    {
        Loader loader;
        ItemListModel model;
        model.setCacheLimits(30, 10);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(makeEntries(200), QIcon(), [&loader](const std::vector<qint64> &codes) { return loader(codes); });
        for (int row = 0; row < 200; row += 17)
            model.data(model.index(row), Qt::DecorationRole);
        model.setGhosted(5, QSize(8, 8));
        // A long list whose later pages are appended.
        const std::vector<ItemListModel::Entry> all = makeEntries(ItemListModel::pageSize() * 3);
        size_t next = size_t(ItemListModel::pageSize());
        model.setItems(std::vector<ItemListModel::Entry>(all.begin(), all.begin() + ItemListModel::pageSize()), QIcon(),
                       [&loader](const std::vector<qint64> &codes) { return loader(codes); },
                       [&all, &next](int max) {
                           std::vector<ItemListModel::Entry> page;
                           for (; next < all.size() && int(page.size()) < max; ++next)
                               page.push_back(all[next]);
                           return page;
                       });
        model.loadAll();
        QCOMPARE(model.rowCount(), int(all.size()));
        model.setEntries(makeEntries(3), QIcon());
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(loader.calls > 0);
    }
};

QTEST_MAIN(TestItemListModel)
#include "tst_itemlistmodel.moc"
