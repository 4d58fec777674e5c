// Times the builder from the start of its process to its main window drawn,
// on the template database and on a database of 50,000 items with a 20 KB
// thumbnail each (about 1 GB; both numbers can be given), alternating the two so that a drift of the
// machine's speed touches both. Each run starts a copy of the program folder
// offscreen with KESTOVAR_SMOKE_QUIT=1, which makes the program close its
// window once drawn; the time is taken when it says so.
//
//   kv-bench-startup [items] [runs] [thumbnail KB] [program folder]
//
// With --viewer it times the viewer's cold start instead, from the start of
// its process to its main window drawn, on the same small demo catalogue
// (one file, the same bytes, so the same key derivation) in each program
// folder given, a fresh process each run; with two folders (two builds of
// the viewer) the one that starts takes turns, and the ratio is printed.
//
//   kv-bench-startup --viewer <program folder> [<other program folder>] [runs]

#include "bench/support/Median.h"
#include "bench/support/ColdStart.h"
#include "catalogue-db/testsupport/DemoCatalogue.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyFolder(entry.absoluteFilePath(), target))
                return false;
        } else if (!QFile::copy(entry.absoluteFilePath(), target)) {
            return false;
        }
    }
    return true;
}

bool fillItems(const QString &path, int items, int thumbKb)
{
    auto db = kv::test::openKeyed(path);
    if (!db)
        return false;
    const int catalog = kv::test::addCatalog(*db, QStringLiteral("Bench"));
    const int category = kv::test::addCategory(*db, catalog, QStringLiteral("Everything"));
    // Incompressible bytes, like a JPEG's.
    QByteArray thumb(thumbKb * 1024, Qt::Uninitialized);
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32 *>(thumb.data()), thumb.size() / 4);
    kv::db::Transaction tx(*db);
    for (int i = 0; i < items; ++i) {
        if (!db->execute(QStringLiteral("INSERT INTO ItemMaster (CategoryCode, ItemName, Price, Thumb) "
                                        "VALUES (?, ?, ?, ?)"),
                         {category, QStringLiteral("Item %1").arg(i), i * 0.25, thumb})) {
            std::printf("insert failed: %s\n", qPrintable(db->lastError().description));
            return false;
        }
    }
    return tx.commit();
}

// Milliseconds from the start of the process to its window drawn; -1 on a failure.
double startOnce(const QString &folder)
{
    return kv::bench::coldStartMs(folder, QStringLiteral("KestovarBuilder"));
}

using kv::bench::median;

// Median and range of a side's runs.
void printRuns(const char *label, const std::vector<double> &v)
{
    std::printf("  %-28s %7.0f ms (%.0f-%.0f)\n", label, median(v), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

int viewerColdStarts(const QStringList &bins, int runs)
{
    QTemporaryDir dir;
    const QString demoFolder = QDir(dir.path()).filePath(QStringLiteral("demo"));
    QDir().mkpath(demoFolder);
    const kv::test::DemoCatalogue demo = kv::test::makeDemoCatalogue(demoFolder);
    if (demo.path.isEmpty()) {
        std::printf("cannot write the demo catalogue\n");
        return 1;
    }
    QStringList folders;
    for (int i = 0; i < bins.size(); ++i) {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("side%1/bin").arg(i));
        if (!copyFolder(bins.at(i), folder)) {
            std::printf("cannot copy %s\n", qPrintable(bins.at(i)));
            return 1;
        }
        const QString database = QDir(folder).filePath(QStringLiteral("main.mdb"));
        QFile::remove(database);
        if (!QFile::copy(demo.path, database)) {
            std::printf("cannot copy the demo catalogue\n");
            return 1;
        }
        folders << folder;
    }
    const auto start = [](const QString &folder) {
        return kv::bench::coldStartMs(folder, QStringLiteral("KestovarViewer"));
    };
    // One start of each first, so the page cache holds every program and library.
    for (const QString &folder : folders) {
        if (start(folder) < 0)
            return 1;
    }
    std::vector<std::vector<double>> times(std::size_t(folders.size()));
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        std::vector<double> ms(std::size_t(folders.size()));
        for (int turn = 0; turn < folders.size(); ++turn) {
            const int side = (run + turn) % int(folders.size());
            ms[std::size_t(side)] = start(folders.at(side));
            if (ms[std::size_t(side)] < 0)
                return 1;
            times[std::size_t(side)].push_back(ms[std::size_t(side)]);
        }
        if (folders.size() == 2)
            ratios.push_back(ms[1] / ms[0]);
    }
    std::printf("viewer start-up to the drawn main window on the demo catalogue, median of %d (min-max):\n", runs);
    for (int i = 0; i < folders.size(); ++i)
        printRuns(qPrintable(bins.at(i)), times[std::size_t(i)]);
    if (!ratios.empty())
        std::printf("  ratio second/first          %7.2f (median of the runs' ratios; the first side started in "
                    "runs 1, 3, ...)\n",
                    median(ratios));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The demo catalogue's pictures are drawn with fonts: a GUI application,
    // with no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--viewer") {
        QStringList bins{QString::fromLocal8Bit(argv[2])};
        int runs = 9;
        if (argc > 3 && QFileInfo(QString::fromLocal8Bit(argv[3])).isDir())
            bins << QString::fromLocal8Bit(argv[3]);
        if (argc > 2 + bins.size())
            runs = std::max(1, atoi(argv[2 + bins.size()]));
        return viewerColdStarts(bins, runs);
    }
    const int items = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const int thumbKb = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    const QString bin = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral(KV_BIN_DIR);

    QTemporaryDir dir;
    const QString small = QDir(dir.path()).filePath(QStringLiteral("template/bin"));
    const QString large = QDir(dir.path()).filePath(QStringLiteral("large/bin"));
    if (!copyFolder(bin, small) || !copyFolder(bin, large)) {
        std::printf("cannot copy %s\n", qPrintable(bin));
        return 1;
    }
    const QString largeDb = QDir(large).filePath(QStringLiteral("main.mdb"));
    QFile::remove(largeDb);
    kv::test::makeTemplate(large);
    QElapsedTimer timer;
    timer.start();
    if (!fillItems(largeDb, items, thumbKb))
        return 1;
    std::printf("made %d items with %d KB thumbnails (%.0f MB file) in %.1f s\n", items, thumbKb,
                QFileInfo(largeDb).size() / (1024.0 * 1024.0), timer.elapsed() / 1000.0);

    // One start of each first, so the page cache holds both files.
    if (startOnce(small) < 0 || startOnce(large) < 0)
        return 1;
    std::vector<double> a, b, ratios;
    for (int i = 0; i < runs; ++i) {
        const double t = startOnce(small);
        const double l = startOnce(large);
        if (t < 0 || l < 0)
            return 1;
        a.push_back(t);
        b.push_back(l);
        ratios.push_back(l / t);
    }
    std::printf("start-up to the drawn main window, median of %d (min-max):\n", runs);
    std::printf("  template database      %7.0f ms (%.0f-%.0f)\n", median(a), *std::min_element(a.begin(), a.end()),
                *std::max_element(a.begin(), a.end()));
    std::printf("  %6d items            %7.0f ms (%.0f-%.0f)\n", items, median(b),
                *std::min_element(b.begin(), b.end()), *std::max_element(b.begin(), b.end()));
    std::printf("  ratio large/template   %7.2f (median of the pairs)\n", median(ratios));
    return 0;
}
