// The viewer's three figures, each beside what it is measured against, in
// one run:
//  1. opening a category of 1,000 items, from the click to its screen of
//     cards drawn (the rows and thumbnails of the cards in and near the view
//     read, the thumbnails decoded, the cards drawn), with how many cards'
//     thumbnails that took. No reference stands beside it: the sqlcipher
//     shell reads the same few cards' rows faster than its timer can tell,
//     and reading all 1,000 thumbnails is not the viewer's work;
//  2. opening a category of 100,000 items the same way, against the 1,000-item
//     open, with the resident memory it takes: after the first screen and
//     once the whole list has been read;
//  3. the viewer's cold start to its catalogue list against the builder's
//     cold start to its main window, both fresh processes on the template
//     database with one catalogue added (the viewer closes on an empty one);
//  4. the print window of a category of 1,000, 10,000 and the large count of
//     items, from the click on Print to the window drawn with its list
//     (the category's codes and the names the list shows read), timed in
//     the process, which has opened the file, derived its key and shown the
//     category's cards before; against the sqlcipher shell making the same
//     reads (every code of the category, the first page's names) without
//     printing them, a repetition's time in a process that has its key.
// Each open is timed in a fresh process that has opened the file and drawn
// its window; the sides alternate from round to round. Thumbnails are JPEGs
// of 256 x 192 pixels at the builder's quality, about 25 KB each.
//
//   kv-bench-viewer [--print] [rounds] [large items]   (--print: the fourth alone)

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ColdStart.h"
#include "bench/support/ProcessMemory.h"
#include "bench/support/SqlcipherShell.h"
#include "bench/support/ThrowawayKey.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/AppPaths.h"
#include "viewer/browse/CardArea.h"
#include "viewer/browse/frmMain.h"
#include "viewer/logic/StartUp.h"
#include "viewer/print/PrintItemList.h"
#include "viewer/print/frmPrint.h"
#include "platform/db/DatabaseKey.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

using namespace kv;

namespace {

using kv::bench::median;

QByteArray thumbnail(int seed)
{
    QImage image(256, 192, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv(seed * 37 % 360, 140, 200));
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((seed * 11 + i * 53) % 360, 200, 120 + i * 3));
        p.drawEllipse(QPoint((seed * 13 + i * 29) % 256, (seed * 7 + i * 17) % 192), 10 + i % 20, 8 + i % 15);
    }
    p.end();
    return bench::jpegBytes(image, 93);
}

struct Fixture {
    QString path;
    int small = 0; // the 1,000-item category
    int large = 0; // the large one
    int middle = 0; // the 10,000-item one
};

constexpr int kMiddleItems = 10000;

Fixture makeFixture(const QString &folder, int smallItems, int largeItems)
{
    Fixture f;
    f.path = kv::test::makeTemplate(folder);
    auto db = kv::test::openKeyed(f.path);
    if (!db)
        std::exit(1);
    const int catalog = kv::test::addCatalog(*db, QStringLiteral("Bench"));
    // A catalogue shows its banner when it is opened, as a built one does.
    if (!db->execute(QStringLiteral("UPDATE CatalogMaster SET bannerimage = '[Database Image]', Banner = ? WHERE Code = ?"),
                     {thumbnail(99), catalog}))
        std::exit(1);
    f.small = kv::test::addCategory(*db, catalog, QStringLiteral("Thousand"));
    f.large = kv::test::addCategory(*db, catalog, QStringLiteral("Many"));
    f.middle = kv::test::addCategory(*db, catalog, QStringLiteral("TenThousand"));
    std::vector<QByteArray> thumbs;
    for (int i = 0; i < 64; ++i)
        thumbs.push_back(thumbnail(i));
    db::Transaction tx(*db);
    auto insert = db->prepare(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, PartNo, Price, Thumb) "
                                             "VALUES (?, ?, ?, ?, ?)"));
    if (!insert)
        std::exit(1);
    int n = 0;
    for (const auto &[category, count] :
         {std::pair{f.small, smallItems}, std::pair{f.large, largeItems}, std::pair{f.middle, kMiddleItems}}) {
        for (int i = 0; i < count; ++i, ++n) {
            insert->bindInteger(1, category);
            insert->bindText(2, QStringLiteral("Item %1").arg(i).toUtf8());
            insert->bindText(3, QStringLiteral("B-%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8());
            insert->bindDouble(4, 2.5 + i % 500);
            insert->bindNull(5); // the thumbnails follow, as blobs

            if (!insert->run())
                std::exit(1);
        }
    }
    if (!tx.commit())
        std::exit(1);
    // The thumbnails, 64 distinct pictures over the rows.
    db::Transaction thumbsTx(*db);
    for (int t = 0; t < 64; ++t)
        if (!db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ? WHERE Code % 64 = ?"), {thumbs[size_t(t)], t}))
            std::exit(1);
    if (!thumbsTx.commit())
        std::exit(1);
    return f;
}

// The viewer's state and its main window, the window closed first.
struct ShownViewer {
    viewer::ViewerState state;
    std::unique_ptr<viewer::frmMain> window;
};

// Opens the file as the viewer does, loads and shows its window 1280 wide and
// `height` high, and opens the catalogue; null where any of that failed.
std::unique_ptr<ShownViewer> showViewer(const QString &path, int height)
{
    auto shown = std::make_unique<ShownViewer>();
    const auto temp = AppPaths::tempFolder();
    if (!temp)
        return nullptr;
    shown->state.gTempPath = temp.value();
    if (!viewer::OpenViewerCatalogue(shown->state, path, false))
        return nullptr;
    shown->window = std::make_unique<viewer::frmMain>(shown->state);
    viewer::frmMain &window = *shown->window;
    window.onSplash = [](QDialog *splash) { QTimer::singleShot(0, splash, &QDialog::accept); };
    const auto loaded = window.Form_Load();
    if (!loaded || !loaded.value())
        return nullptr;
    window.resize(1280, height);
    window.show();
    window.SetIdleShowTimers(false);
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    window.cmdSB_Click(1);
    return shown;
}

// In a fresh process: opens the file as the viewer does, loads and shows its
// window, opens the catalogue, then times the click on category `index`
// until its screen of cards is drawn. Prints the milliseconds; the resident
// kB before the click, after the screen and once the whole list is read;
// the card widgets made, the cards shown and the thumbnails decoded.
int childOpen(const QString &path, int index, int height)
{
    const auto opened = showViewer(path, height);
    if (!opened)
        return 1;
    viewer::frmMain &window = *opened->window;
    window.repaint();

    const long before = bench::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    window.cmdCtg_Click(index);
    // Drawn: the window and every card it shows, painted now.
    window.repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const long screen = bench::statusKb("VmRSS:");
    const int cards = window.cards().cardWidgets();
    const int shown = int(window.cards().shownCards().size());
    const int cached = window.itemModel().cachedCount();
    // The rest of the list, read a page at a time while the window is idle.
    // Bounded, so a list that stops reading ends the run instead of hanging it.
    auto &model = window.itemModel();
    const auto read = tasks::waitUntil(
        [&model](QObject *context, const std::function<void()> &notify) {
            QObject::connect(&model, &QAbstractItemModel::rowsInserted, context, notify);
        },
        [&model] { return !model.isPartial(); }, 120000, QStringLiteral("the rest of the list"));
    if (!read) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error().description));
        return 1;
    }
    const long listed = bench::statusKb("VmRSS:");
    std::printf("%.3f %ld %ld %ld %d %d %d\n", ms, before, screen, listed, cards, shown, cached);
    window.close();
    return shown > 0 ? 0 : 1;
}

// In a fresh process: opens the file and shows category `index`'s cards as
// childOpen does, then times the click on Print until the print window is
// drawn (its list with the names it shows). Prints the milliseconds and the
// rows of the window's list.
int childPrint(const QString &path, int index)
{
    const auto opened = showViewer(path, 960);
    if (!opened)
        return 1;
    viewer::frmMain &window = *opened->window;
    window.cmdCtg_Click(index);
    window.repaint();
    // What the open left for the event loop (the long list's count) runs
    // before a user could click, not inside the timed window.
    QCoreApplication::processEvents();

    double ms = -1;
    int rows = -1;
    QElapsedTimer timer;
    // Polled from the dialog's own event loop: the first turn that finds it
    // shown draws it at once, takes the time and closes it.
    QTimer shown;
    shown.setInterval(0);
    QObject::connect(&shown, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("frmPrint") || !dialog->isVisible())
            return;
        dialog->repaint();
        ms = double(timer.nsecsElapsed()) / 1e6;
        shown.stop();
        if (const auto *printWindow = dynamic_cast<viewer::frmPrint *>(dialog))
            rows = printWindow->ItemList->model()->rowCount();
        dialog->reject();
    });
    shown.start();
    timer.start();
    // The footer's Print button, as the user clicks it.
    auto *print = window.findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    if (!print || !print->isEnabled())
        return 1;
    print->click();
    std::printf("%.3f %d\n", ms, rows);
    window.close();
    return ms > 0 && rows > 0 ? 0 : 1;
}

struct PrintFigures {
    double ms = 0;
    int rows = 0;
};

PrintFigures timePrint(const QString &program, const QString &path, int index)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--print-child"), path, QString::number(index)});
    process.waitForFinished(-1);
    const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || f.size() < 2) {
        std::fprintf(stderr, "the viewer's print window failed\n");
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toInt()};
}

// The shell making the reads the print window makes as it opens, without
// printing what it reads. The window's two statements (PrintItemList) are
//   SELECT Code FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code
//   SELECT Code, ItemName FROM ItemMaster WHERE CategoryCode = ? AND Code BETWEEN ? AND ?
// and the shell runs each as an aggregate over the same rows and columns:
//   SELECT sum(Code) FROM ItemMaster WHERE CategoryCode = ?
//   SELECT sum(Code), sum(length(ItemName)) FROM ItemMaster WHERE CategoryCode = ? AND Code BETWEEN ? AND ?
// sum() must take every row's code, so the first walks the category's index
// entry by entry and takes each code, as the window's loop does (max() or
// count() would not: the engine answers max() from the index's last entry
// and count() without taking a column), and length() loads every name of
// the first page. Code is the table's row id, which the category's index
// holds in order, so the window's ORDER BY costs no sort; sameReads() checks
// that the engine plans each pair alike, else the figures are not printed.
// The shell then formats one line a statement instead of 100,000: printing
// every code, even into /dev/null, was most of its time. What the window
// does beyond the engine's reads, taking each row back through
// sqlite3_step and keeping it, is the window's own cost.
//
// At Print the viewer has its file open and its key derived long since, so
// the shell pays neither: the statements are repeated in one process, and a
// repetition's time is taken from a run of many against a run of one, both
// fresh processes on a file whose pages the system holds. The repetitions
// grow as the category shrinks, so that the repeated reads take hundreds of
// milliseconds against the few that a process start varies by.
struct ShellOpen {
    QByteArray codes, names; // the two statements
    QByteArray windowCodes, windowNames; // the window's, for their plans
    int rows = 0;            // the category's items
};

ShellOpen shellStatements(const QString &shell, const QString &path, int category)
{
    ShellOpen open;
    const QByteArray inCategory = "FROM ItemMaster WHERE CategoryCode = " + QByteArray::number(category);
    // The first page's codes, for its range, and the category's count, read
    // beforehand, untimed.
    const QList<QByteArray> f =
        bench::runKeyedShell(shell, path, db::databaseKey(),
                             "SELECT count(*), min(Code), max(Code) FROM (SELECT Code " + inCategory
                                 + " ORDER BY Code LIMIT " + QByteArray::number(viewer::PrintItemList::kPageRows)
                                 + ");\nSELECT count(*) " + inCategory + ";\n")
            .output.split('\n');
    const QList<QByteArray> page = f.value(0).split('|');
    open.rows = f.value(1).toInt();
    if (open.rows == 0 || page.size() != 3)
        return open;
    const QByteArray range = " AND Code BETWEEN " + page[1] + " AND " + page[2];
    open.codes = "SELECT sum(Code) " + inCategory + ";\n";
    open.names = "SELECT sum(Code), sum(length(ItemName)) " + inCategory + range + ";\n";
    open.windowCodes = "SELECT Code " + inCategory + " ORDER BY Code;\n";
    open.windowNames = "SELECT Code, ItemName " + inCategory + range + ";\n";
    return open;
}

// Whether the engine reads the same index and rows for the shell's
// statements as for the window's: their plans alike, and no sort.
bool sameReads(const QString &shell, const QString &path, const ShellOpen &open)
{
    const auto plan = [&](const QByteArray &statement) {
        return bench::runKeyedShell(shell, path, db::databaseKey(), "EXPLAIN QUERY PLAN " + statement)
            .output.trimmed();
    };
    const QByteArray codes = plan(open.codes), names = plan(open.names);
    const bool same = codes == plan(open.windowCodes) && names == plan(open.windowNames)
                      && !codes.contains("TEMP B-TREE") && !names.contains("TEMP B-TREE");
    if (!same)
        std::fprintf(stderr, "the shell's reads are planned otherwise than the window's:\n%s\n%s\n",
                     codes.constData(), names.constData());
    return same;
}

int shellRepeats(int items)
{
    return 1 + std::max(40, 4000000 / std::max(items, 1));
}

double shellPerOpen(const QString &shell, const QString &path, const ShellOpen &open, int repeats)
{
    const QByteArray once = open.codes + open.names;
    const double one = bench::runKeyedShell(shell, path, db::databaseKey(), once).ms;
    const double many = bench::runKeyedShell(shell, path, db::databaseKey(), once.repeated(repeats)).ms;
    return (many - one) / (repeats - 1);
}

struct OpenFigures {
    double ms = 0;
    long before = 0, screen = 0, listed = 0;
    int cards = 0, shown = 0, cached = 0;
};

OpenFigures timeOpen(const QString &program, const QString &path, int index, int height = 960)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--child"), path, QString::number(index), QString::number(height)});
    process.waitForFinished(-1);
    const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || f.size() < 7) {
        std::fprintf(stderr, "the viewer's open failed\n");
        std::exit(1);
    }
    return {f[0].toDouble(), f[1].toLong(), f[2].toLong(), f[3].toLong(), f[4].toInt(), f[5].toInt(), f[6].toInt()};
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.absoluteFilePath(), target)
                          : !QFile::copy(entry.absoluteFilePath(), target))
            return false;
    }
    return true;
}

// A program's cold start; a failed one ends the benchmark.
double coldStart(const QString &folder, const QString &program)
{
    const double ms = kv::bench::coldStartMs(folder, program);
    if (ms < 0)
        std::exit(1);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        AppPaths::setProgramFolder(QStringLiteral(KV_BIN_DIR));
        return childOpen(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    }
    if (argc == 4 && QByteArray(argv[1]) == "--print-child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        AppPaths::setProgramFolder(QStringLiteral(KV_BIN_DIR));
        return childPrint(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    kv::bench::useThrowawayKey();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // --print: the print window's figures alone.
    const bool onlyPrint = args.removeAll(QStringLiteral("--print")) > 0;
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    const int largeItems = args.size() > 2 ? std::max(1000, args.at(2).toInt()) : 100000;
    constexpr int kSmallItems = 1000;
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    QElapsedTimer made;
    made.start();
    const Fixture fixture = makeFixture(dir.path(), kSmallItems, largeItems);
    std::printf("made %d + %d + %d items with thumbnails (%.0f MB) in %.1f s\n", kSmallItems, kMiddleItems, largeItems,
                QFileInfo(fixture.path).size() / 1048576.0, made.elapsed() / 1000.0);

    // 4. The print window against the shell making the same reads.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    std::printf("the print window, click on Print to the window drawn, in the viewer's process (file, key and cards "
                "already open), median of %d;\n  the sqlcipher shell making the window's reads (every code of the "
                "category, the first page's names) without printing them, in a process that has its key, a "
                "repetition's time (N against 1); ratio: the median of the pairs whose two sides took time:\n",
                rounds);
    // Category indexes in the viewer's list (by code) and their items.
    for (const auto &[index, code, items] :
         {std::tuple{1, fixture.small, kSmallItems}, std::tuple{3, fixture.middle, kMiddleItems},
          std::tuple{2, fixture.large, largeItems}}) {
        ShellOpen open;
        const int repeats = shellRepeats(items);
        if (!shell.isEmpty()) {
            open = shellStatements(shell, fixture.path, code);
            if (open.rows != items || !sameReads(shell, fixture.path, open)) {
                std::fprintf(stderr, "the shell found %d items of %d\n", open.rows, items);
                return 1;
            }
        }
        std::vector<double> ours, theirs, ratios;
        timePrint(program, fixture.path, index); // the page cache warmed, as for the opens
        for (int r = 0; r < rounds; ++r) {
            PrintFigures window;
            double shellMs = 0;
            if (r % 2 == 0) {
                window = timePrint(program, fixture.path, index);
                if (!shell.isEmpty())
                    shellMs = shellPerOpen(shell, fixture.path, open, repeats);
            } else {
                if (!shell.isEmpty())
                    shellMs = shellPerOpen(shell, fixture.path, open, repeats);
                window = timePrint(program, fixture.path, index);
            }
            if (window.rows != items) {
                std::fprintf(stderr, "the print window listed %d items of %d\n", window.rows, items);
                return 1;
            }
            ours.push_back(window.ms);
            theirs.push_back(shellMs);
            // A side that took no time, or less than none (the two runs'
            // difference drowned in a process start's), makes no ratio.
            if (window.ms > 0 && shellMs > 0)
                ratios.push_back(window.ms / shellMs);
        }
        if (shell.isEmpty())
            std::printf("  %7d items: print window %9.3f ms (no sqlcipher shell to compare)\n", items, median(ours));
        else if (ratios.empty())
            std::printf("  %7d items: print window %9.3f ms, shell %9.3f ms (%d against 1), no pair with both sides "
                        "timed\n",
                        items, median(ours), median(theirs), repeats);
        else
            std::printf("  %7d items: print window %9.3f ms, shell %9.3f ms (%d against 1), ratio %.2f of %zu pairs "
                        "(goal at most 3 at 100,000; the window within 1 s)\n",
                        items, median(ours), median(theirs), repeats, median(ratios), ratios.size());
    }
    if (onlyPrint)
        return 0;

    // 1 and 2. Warm the page cache first, as a user's second open would find
    // it; the first open tells how many cards' thumbnails its screen decodes.
    const int screenCards = timeOpen(program, fixture.path, 1).cached;
    timeOpen(program, fixture.path, 2);
    std::vector<double> small, large, ratioLarge;
    OpenFigures lastSmall, lastLarge;
    for (int r = 0; r < rounds; ++r) {
        // The two sizes alternated.
        if (r % 2 == 0) {
            lastSmall = timeOpen(program, fixture.path, 1);
            lastLarge = timeOpen(program, fixture.path, 2);
        } else {
            lastLarge = timeOpen(program, fixture.path, 2);
            lastSmall = timeOpen(program, fixture.path, 1);
        }
        small.push_back(lastSmall.ms);
        large.push_back(lastLarge.ms);
        ratioLarge.push_back(lastLarge.ms / lastSmall.ms);
    }
    std::printf("opening a category, click to its screen of cards drawn, median of %d (ratios: medians of the pairs):\n",
                rounds);
    std::printf("  viewer, 1,000 items: reading, decoding and drawing %d cards' thumbnails   %8.1f ms\n", screenCards,
                median(small));
    std::printf("  viewer, %d items                     %8.1f ms   ratio %.2f to 1,000 (goal at most 1.2)\n",
                largeItems, median(large), median(ratioLarge));
    // What a card costs: the same open in a window three times as high, which
    // shows more cards; the difference of the two first screens, less the
    // further thumbnails (decoded at the large card's 200 x 150), divided by
    // the further cards. The windows' own sizes are paid before the click.
    const OpenFigures low = timeOpen(program, fixture.path, 1, 960);
    const OpenFigures high = timeOpen(program, fixture.path, 1, 2880);
    constexpr double thumbKb = 200.0 * 150 * 4 / 1024;
    const int moreCards = high.cards - low.cards;
    const double moreKb = double((high.screen - high.before) - (low.screen - low.before));
    const double perCard = (moreKb - (high.cached - low.cached) * thumbKb) / std::max(moreCards, 1);
    std::printf("  memory: a first screen of %d cards took %ld kB, one of %d cards %ld kB: %.1f kB a card beyond its "
                "thumbnail (goal under 100 kB)\n",
                low.cards, low.screen - low.before, high.cards, high.screen - high.before, perCard);
    std::printf("  memory: the whole list of %d items read added %.1f MB, the viewer resident %ld MB in all "
                "(goal under 300 MB)\n",
                largeItems, (lastLarge.listed - lastLarge.before) / 1024.0, lastLarge.listed / 1024);

    // 3. Cold starts on the same file: the template with one catalogue.
    const QString bin = QStringLiteral(KV_BIN_DIR);
    const QString viewerFolder = dir.filePath(QStringLiteral("viewer/bin"));
    const QString builderFolder = dir.filePath(QStringLiteral("builder/bin"));
    if (!copyFolder(bin, viewerFolder) || !copyFolder(bin, builderFolder))
        return 1;
    for (const QString &folder : {viewerFolder, builderFolder}) {
        QFile::remove(QDir(folder).filePath(QStringLiteral("main.mdb")));
        auto db = kv::test::openKeyed(kv::test::makeTemplate(folder));
        if (!db || kv::test::addCatalog(*db, QStringLiteral("Bench")) == 0)
            return 1;
    }
    const QString viewerName = QStringLiteral("KestovarViewer");
    const QString builderName = QStringLiteral("KestovarBuilder");
    coldStart(viewerFolder, viewerName);
    coldStart(builderFolder, builderName);
    std::vector<double> viewerStart, builderStart, startRatio;
    for (int r = 0; r < rounds; ++r) {
        double v = 0, b = 0;
        if (r % 2 == 0) {
            v = coldStart(viewerFolder, viewerName);
            b = coldStart(builderFolder, builderName);
        } else {
            b = coldStart(builderFolder, builderName);
            v = coldStart(viewerFolder, viewerName);
        }
        viewerStart.push_back(v);
        builderStart.push_back(b);
        startRatio.push_back(v / b);
    }
    std::printf("cold start to the drawn main window (the template with one catalogue), median of %d:\n", rounds);
    std::printf("  builder                                   %8.1f ms\n", median(builderStart));
    std::printf("  viewer, to its catalogue list             %8.1f ms   ratio %.2f (goal at most 1.2)\n",
                median(viewerStart), median(startRatio));
    return 0;
}
