// Times the builder from the start of its process to its main window drawn,
// on the template database and on a database of 50,000 items with a 20 KB
// thumbnail each (about 1 GB; both numbers can be given), alternating the two so that a drift of the
// machine's speed touches both. Each run starts a copy of the program folder
// offscreen with KESTOVAR_SMOKE_QUIT=1, which makes the program close its
// window once drawn; the time is taken when it says so.
//
//   kv-bench-startup [items] [runs] [thumbnail KB] [program folder]

#include "bench/support/Median.h"
#include "bench/support/ColdStart.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
