// The explorer's list of a large category, in two parts.
// 1. Opening a category of 1,000, 10,000 and 100,000 items (or the counts
//    given) to its first screen of thumbnails: the time and the peak memory
//    of each. The list holds keys and texts and composes only what is shown,
//    so both should hardly grow with the category.
// 2. Filling the list of 5,000 items to its end (every thumbnail shown once)
//    against a bare program doing the same reading and decoding. The list
//    reads the category's rows from the keyed database file through the
//    builder's own connection, decodes each thumbnail at the shown size and
//    composes its icon; it counts the thumbnails it composed, not the icons
//    it handed out (an entry shows its placeholder icon before its thumbnail
//    is composed). The bare side opens its own connection to the same file
//    with the same key before its timer (the key derivation is not timed,
//    as the builder's open is not), runs one query for the category's
//    thumbnail column in list order straight through the engine's C API, and
//    hands each thumbnail's bytes to the global pool to be decoded at the
//    shown size as its row arrives, while it reads the next row; it composes
//    nothing. Both sides decode on the same pool (2 threads unless told).
// 3. With --paging N instead: paging a screen at a time through the whole
//    list of an N-item category at each thumbnail size (or the one --size
//    gives), with the peak memory of each size; the process's own peak is the
//    largest of them (run it under /usr/bin/time -v to see it from outside).
// Usage: kv-bench-explorer-fill [items...] [--full N] [--threads N] [--keep FOLDER]
//        kv-bench-explorer-fill --paging N [--size 32|64|128|200]
//   --keep writes a database of the first count into FOLDER and leaves it there (a demo database).

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ProcessMemory.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/FieldPictures.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "catalogue-db/ItemEntries.h"
#include "catalogue-db/ItemListModel.h"
#include "catalogue-db/OpenDatabase.h"
#include "builder/workspace/explorer/frmExplorer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

using kv::bench::resetPeak;
using kv::bench::statusKb;

namespace {

QByteArray makeThumb(int index)
{
    // Distinct 256-pixel pictures, like real thumbnails, landscape and portrait.
    const QSize size = index % 3 == 0 ? QSize(192, 256) : QSize(256, 192);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(index * 37 % 360, 160, 230));
    g.setColorAt(1, QColor::fromHsv(index * 91 % 360, 200, 90));
    p.fillRect(image.rect(), g);
    auto *rng = QRandomGenerator::global();
    for (int i = 0; i < 30; ++i) {
        p.setBrush(QColor::fromRgb(rng->generate()));
        p.drawEllipse(QPointF(rng->bounded(size.width()), rng->bounded(size.height())), 8 + rng->bounded(30),
                      8 + rng->bounded(30));
    }
    p.end();
    return kv::bench::jpegBytes(image, 93);
}

using kv::bench::median;

struct Catalogue {
    QString path;
    int category = 0;
    int empty = 0;
    std::vector<QByteArray> thumbs; // the distinct thumbnails, reused in turn
};

// A category of `items` items whose thumbnails cycle through `distinct`
// different pictures: making 100,000 distinct JPEGs would take longer than
// the measurements.
Catalogue makeCatalogue(const QString &folder, int items, int distinct)
{
    Catalogue c;
    QFile::remove(folder + QStringLiteral("/main.mdb"));
    c.path = kv::test::makeTemplate(folder);
    for (int i = 0; i < std::min(items, distinct); ++i)
        c.thumbs.push_back(makeThumb(i));
    auto db = kv::test::openKeyed(c.path);
    kv::db::Transaction tx(*db);
    const int catalog = kv::test::addCatalog(*db, QStringLiteral("Benchmark"));
    c.category = kv::test::addCategory(*db, catalog, QStringLiteral("Many items"));
    c.empty = kv::test::addCategory(*db, catalog, QStringLiteral("Empty"));
    for (int i = 0; i < items; ++i) {
        const int code = kv::test::addItem(*db, c.category, QStringLiteral("Item %1").arg(i + 1), 10 + i % 90,
                                           QStringLiteral("P-%1").arg(i, 6, 10, QLatin1Char('0')));
        if (!db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ?, imagefile = ? WHERE Code = ?"),
                         {c.thumbs[size_t(i) % c.thumbs.size()], QStringLiteral("/pictures/item%1.jpg").arg(i + 1),
                          code}))
            qFatal("insert failed");
    }
    if (!tx.commit())
        qFatal("commit failed");
    return c;
}

QString ctg(int code)
{
    return QStringLiteral("'Ctg-%1'").arg(code);
}

// The builder's database in `folder` and an explorer window shown on it.
struct ShownExplorer {
    kv::BuilderState state;
    std::unique_ptr<frmExplorer> window;

    explicit ShownExplorer(const QString &folder)
    {
        kv::test::useFolder(folder);
        if (!kv::OpenMainDatabase(state.catalogue, false))
            qFatal("cannot open the database");
        window = std::make_unique<frmExplorer>(state);
        window->resize(1200, 800);
        window->show();
    }
};

// Opens the category and paints the list's first screen, which composes its
// thumbnails.
void openToFirstScreen(frmExplorer &explorer, int category)
{
    explorer.SelectTreeNode(ctg(category));
    explorer.Tree1_Click();
    // Lays the list out now rather than on the view's timer, then paints it.
    explorer.list()->doItemsLayout();
    explorer.list()->viewport()->grab();
}

void openCategories(const std::vector<int> &counts)
{
    // Every count's catalogue has its own explorer, all made first; the
    // openings then take turns, so a slower or busier stretch of the run
    // falls on every count alike.
    struct Opened {
        int items;
        std::unique_ptr<QTemporaryDir> temp;
        Catalogue catalogue;
        std::unique_ptr<ShownExplorer> shown;
        std::vector<double> ms;
        long peakKb = 0;
    };
    std::vector<Opened> opened;
    for (const int items : counts) {
        Opened o{items, std::make_unique<QTemporaryDir>(), {}, {}, {}, 0};
        o.catalogue = makeCatalogue(o.temp->path(), items, 300);
        // The file's pages reach the disk now, not while the openings are timed.
        ::sync();
        o.shown = std::make_unique<ShownExplorer>(o.temp->path());
        opened.push_back(std::move(o));
    }
    const int rounds = 21;
    std::printf("open a category to its first screen of thumbnails (64 px, median of %d, counts alternated;\n"
                "peak: the process's, every count's explorer open):\n",
                rounds);
    for (int round = 0; round < rounds; ++round) {
        for (Opened &o : opened) {
            frmExplorer &explorer = *o.shown->window;
            openToFirstScreen(explorer, o.catalogue.empty); // the list starts empty each round
            resetPeak();
            QElapsedTimer t;
            t.start();
            openToFirstScreen(explorer, o.catalogue.category);
            o.ms.push_back(t.nsecsElapsed() / 1e6);
            o.peakKb = std::max(o.peakKb, statusKb("VmHWM:"));
        }
    }
    const double first = median(opened.front().ms);
    for (Opened &o : opened) {
        // Read to its end only now: reading the rest is not part of opening.
        if (o.shown->window->listEntryCount() != o.items)
            qFatal("the list holds %d entries", o.shown->window->listEntryCount());
        const double time = median(o.ms);
        std::printf("  %7d items: %8.1f ms (%.2fx the first count)   peak memory %7.1f MB\n", o.items, time,
                    time / first, o.peakKb / 1024.0);
    }
    std::printf("  targets: the largest count at most 1.2x the first, peak under 300 MB\n");
}

void fullFill(int items)
{
    QTemporaryDir temp;
    const Catalogue c = makeCatalogue(temp.path(), items, items);
    ShownExplorer shown(temp.path());
    frmExplorer &explorer = *shown.window;

    const auto *model = dynamic_cast<const kv::itemlist::ItemListModel *>(explorer.list()->model());
    if (!model)
        qFatal("the explorer's list has another model");
    const int size = 64;
    std::vector<double> bareMs, fillMs;
    // The bare side's connection, opened and keyed before any timer as the
    // builder's is.
    auto bareDb = kv::OpenCatalogueDatabase(c.path, kv::Sharing::Shared, true).database;
    if (!bareDb)
        qFatal("cannot open the database: %s", qPrintable(bareDb.error().description));
    sqlite3 *handle = bareDb.value()->handle();
    for (int round = 0; round < 5; ++round) {
        // The category's thumbnails read in list order, each handed to the
        // global pool to be decoded at the shown size as it arrives.
        QElapsedTimer t;
        t.start();
        std::atomic<qint64> decoded{0};
        qint64 read = 0;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT Thumb FROM ITEMMASTER WHERE CATEGORYCODE = ? ORDER BY Code", -1,
                               &statement, nullptr)
            != SQLITE_OK)
            qFatal("cannot read the thumbnails: %s", sqlite3_errmsg(handle));
        sqlite3_bind_int(statement, 1, c.category);
        QThreadPool *pool = QThreadPool::globalInstance();
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++read;
            const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
            pool->start([bytes, &decoded, size] {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                reader.setScaledSize(kv::FitPictureSize(reader.size(), size));
                if (!reader.read().isNull())
                    ++decoded;
            });
        }
        sqlite3_finalize(statement);
        pool->waitForDone();
        bareMs.push_back(t.nsecsElapsed() / 1e6);
        if (read != items || decoded != items)
            qFatal("read %lld and decoded %lld of %d thumbnails", read, qint64(decoded), items);

        // Every entry's picture asked for once, as scrolling to the end does.
        explorer.SelectTreeNode(ctg(c.empty));
        explorer.Tree1_Click();
        t.restart();
        explorer.SelectTreeNode(ctg(c.category));
        explorer.Tree1_Click();
        const int rows = explorer.listEntryCount(); // the whole list, read now
        for (int row = 0; row < rows; ++row)
            model->data(model->index(row, 0), Qt::DecorationRole);
        fillMs.push_back(t.nsecsElapsed() / 1e6);
        if (explorer.listEntryCount() != items || model->composedCount() != items)
            qFatal("the list holds %d entries, %d thumbnails composed", explorer.listEntryCount(),
                   model->composedCount());
    }
    const double bare = median(bareMs);
    const double fill = median(fillMs);
    std::printf("fill to the end against reading and decoding the thumbnails alone:\n");
    std::printf("  threads for decoding, both sides: %d\n", QThreadPool::globalInstance()->maxThreadCount());
    std::printf("  items: %d, thumbnail size %d px, median of %zu rounds\n", items, size, fillMs.size());
    std::printf("  read and decode alone:   %8.1f ms (%.3f ms each)\n", bare, bare / items);
    std::printf("  fill the explorer list:  %8.1f ms (%.3f ms each, %d thumbnails composed)\n", fill, fill / items,
                items);
    std::printf("  ratio fill / bare:       %8.2f (target at most 1.00)\n", fill / bare);
}

// Every screen of the list painted in turn, top to bottom, at each size.
void pageThrough(int items, const std::vector<int> &sizes)
{
    QTemporaryDir temp;
    const Catalogue c = makeCatalogue(temp.path(), items, 300);
    ShownExplorer shown(temp.path());
    frmExplorer &explorer = *shown.window;
    QListView *list = explorer.list();
    std::printf("page through a %d-item category, a screen at a time (window 1200 x 800):\n", items);
    long most = 0;
    for (const int size : sizes) {
        // The category's thumbnail setting that gives this size.
        int setting = -1;
        for (int code = 0; code <= 3; ++code)
            if (kv::itemlist::MapCategorySettings(code, {}, {}, 0).thumbSize == size)
                setting = code;
        if (setting < 0)
            qFatal("no category setting gives %d px", size);
        if (!shown.state.catalogue.gDB->execute(
                QStringLiteral("UPDATE CategoryMaster SET thumbsize = ? WHERE Code = ?"), {setting, c.category}))
            qFatal("cannot set the thumbnail size");
        shown.state.catalogue.rsCategory->requery();
        openToFirstScreen(explorer, c.empty);
        resetPeak();
        QElapsedTimer t;
        t.start();
        openToFirstScreen(explorer, c.category);
        if (explorer.listEntryCount() != items) // the whole list, read now
            qFatal("the list holds %d entries", explorer.listEntryCount());
        list->doItemsLayout();
        int screens = 0;
        QScrollBar *bar = list->verticalScrollBar();
        for (;;) {
            list->viewport()->grab();
            ++screens;
            if (bar->value() >= bar->maximum())
                break;
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        const auto *model = dynamic_cast<const kv::itemlist::ItemListModel *>(list->model());
        const long peak = statusKb("VmHWM:");
        most = std::max(most, peak);
        std::printf("  %3d px: %5d screens in %7.1f ms, %5d thumbnails composed, %4d kept (%5.1f MB)   peak memory "
                    "%6.1f MB\n",
                    size, screens, t.nsecsElapsed() / 1e6, model->composedCount(), model->cachedCount(),
                    model->cachedBytes() / 1048576.0, peak / 1024.0);
    }
    std::printf("  largest peak %.1f MB (target under 300 MB at every size)\n", most / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    int full = 5000;
    int threads = 2;
    QString keep;
    int paging = 0;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--paging") && i + 1 < argc)
            paging = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == QLatin1String("--size") && i + 1 < argc)
            sizes.push_back(QString::fromLocal8Bit(argv[++i]).toInt());
        else if (arg == QLatin1String("--keep") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--full") && i + 1 < argc)
            full = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == QLatin1String("--threads") && i + 1 < argc)
            threads = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            counts.push_back(arg.toInt());
    }
    if (counts.empty())
        counts = {1000, 10000, 100000};
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    if (paging > 0) {
        if (sizes.empty())
            sizes = {32, 64, 128, 200};
        pageThrough(paging, sizes);
        return 0;
    }
    if (!keep.isEmpty()) {
        const Catalogue c = makeCatalogue(keep, counts.front(), 300);
        std::printf("database with %d items written to %s\n", counts.front(), qPrintable(c.path));
        return 0;
    }
    openCategories(counts);
    fullFill(full);
    return 0;
}
