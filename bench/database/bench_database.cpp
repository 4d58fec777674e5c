// Prints the time and peak memory of the catalogue database's heavy paths:
// adding 10,000 items with 30 KB thumbnails, walking rsItem from first to
// last reading name and price, and reading the thumbnails of a 5,000-item
// category. The walk must not hold the blobs: its peak stays far below their total.
#include "bench/support/ProcessMemory.h"
#include "builder/state/BuilderState.h"
#include "catalogue-db/testsupport/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using kv::bench::resetPeak;
using kv::bench::statusKb;

namespace {

// The peak is VmHWM since the last resetPeak, and the rise is measured against the VmRSS taken
// before the phase. For example, a 900 MB peak after 100 MB prints +800.0 MB.
void report(const char *phase, qint64 ms, long rssBeforeKb)
{
    const long peak = statusKb("VmHWM:");
    std::printf("%-44s %8lld ms   peak RSS %7.1f MB (+%.1f MB over the phase's start)\n", phase, (long long)ms,
                peak / 1024.0, (peak - rssBeforeKb) / 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The first argument is the item count, and 10000 is used without one. Text that is not a
    // number becomes 0 through toInt.
    const int items = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int blobSize = 30 * 1024;

    QTemporaryDir dir;
    kv::test::useFolder(dir.path());
    kv::test::makeTemplate(dir.path());
    kv::BuilderState s;
    if (!kv::OpenMainDatabase(s.catalogue, false))
        return 1;
    const int catalog = kv::test::addCatalog(*s.catalogue.gDB, QStringLiteral("Bench"));
    const int first = kv::test::addCategory(*s.catalogue.gDB, catalog, QStringLiteral("First half"));
    const int second = kv::test::addCategory(*s.catalogue.gDB, catalog, QStringLiteral("Second half"));

    // Incompressible bytes, like a JPEG's.
    QByteArray blob(blobSize, Qt::Uninitialized);
    // The fixed seed makes every run write the same bytes. fillRange fills 30720 / 4 = 7680 words,
    // which covers the whole blob because its size is a multiple of 4.
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32 *>(blob.data()), blob.size() / 4);

    std::printf("%d items, %d KB thumbnail each (%.0f MB of blobs)\n", items, blobSize / 1024,
                double(items) * blobSize / (1024 * 1024));

    long before = statusKb("VmRSS:");
    // Each phase takes a fresh baseline and resets the peak, so its report covers only its own
    // work.
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    {
        // All inserts share one transaction. A failed update returns before commit is called.
        kv::db::Transaction tx(*s.catalogue.gDB);
        for (int i = 0; i < items; ++i) {
            s.catalogue.rsItem->addNew();
            // Items below items / 2 go to the first category and the rest to the second. With 5
            // items, 2 go to the first and 3 to the second.
            s.catalogue.rsItem->setValue(QStringLiteral("CategoryCode"), i < items / 2 ? first : second);
            s.catalogue.rsItem->setValue(QStringLiteral("ItemName"), QStringLiteral("Item %1").arg(i));
            s.catalogue.rsItem->setValue(QStringLiteral("Price"), i * 0.25);
            s.catalogue.rsItem->setValue(QStringLiteral("Thumb"), blob);
            if (!s.catalogue.rsItem->update()) {
                std::printf("insert failed: %s\n", qPrintable(s.catalogue.rsItem->lastError().description));
                return 1;
            }
        }
        if (!tx.commit())
            return 1;
    }
    report("add items with thumbnails (one transaction)", timer.elapsed(), before);

    // Reopen as the builder does after file work, so nothing is cached from the inserts.
    kv::CloseMainDatabase(s.catalogue);
    if (!kv::OpenMainDatabase(s.catalogue, false))
        return 1;

    before = statusKb("VmRSS:");
    resetPeak();
    timer.restart();
    double total = 0;
    int walked = 0;
    // The walk reads only Price and ItemName. walked counts only the rows whose name is not empty.
    for (s.catalogue.rsItem->moveFirst(); !s.catalogue.rsItem->eof(); s.catalogue.rsItem->moveNext()) {
        total += s.catalogue.rsItem->value(QStringLiteral("Price")).toDouble();
        walked += s.catalogue.rsItem->text(QStringLiteral("ItemName")).isEmpty() ? 0 : 1;
    }
    report("walk rsItem first to last (name, price)", timer.elapsed(), before);
    std::printf("  walked %d rows, price total %.2f\n", walked, total);

    before = statusKb("VmRSS:");
    resetPeak();
    timer.restart();
    qint64 bytes = 0;
    auto rs = s.catalogue.gDB->openRecordset(
        QStringLiteral("SELECT * FROM ItemMaster WHERE CategoryCode = ? ORDER BY Code"), {second});
    for (; !rs->eof(); rs->moveNext())
        bytes += rs->value(QStringLiteral("Thumb")).toByteArray().size();
    report("open a category, read every thumbnail", timer.elapsed(), before);
    std::printf("  read %d thumbnails, %.0f MB\n", rs->recordCount(), bytes / (1024.0 * 1024.0));
    // The recordset is released before the database is closed.
    rs.reset();
    kv::CloseMainDatabase(s.catalogue);
    return 0;
}
