// Fills the explorer's list for a category of 5,000 items with 64-pixel
// thumbnails and compares it with decoding the same thumbnails alone.
// Usage: kv-bench-explorer-fill [items] [--keep FOLDER]
//   --keep writes the database into FOLDER and leaves it there (a demo database).

#include "builder/state/BuilderState.h"
#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/ItemEntries.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "builder/workspace/explorer/frmExplorer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(93);
    writer.write(image);
    return bytes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int items = 5000;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            items = arg.toInt();
    }

    QTemporaryDir temp;
    const QString folder = keep.isEmpty() ? temp.path() : keep;
    QFile::remove(folder + QStringLiteral("/main.mdb"));
    const QString path = kv::test::makeTemplate(folder);
    std::vector<QByteArray> thumbs;
    int category = 0;
    {
        auto db = kv::test::openKeyed(path);
        kv::db::Transaction tx(*db);
        const int catalog = kv::test::addCatalog(*db, QStringLiteral("Benchmark"));
        category = kv::test::addCategory(*db, catalog, QStringLiteral("Five thousand items"));
        kv::test::addCategory(*db, catalog, QStringLiteral("Empty"));
        for (int i = 0; i < items; ++i) {
            thumbs.push_back(makeThumb(i));
            const int code = kv::test::addItem(*db, category, QStringLiteral("Item %1").arg(i + 1), 10 + i % 90,
                                               QStringLiteral("P-%1").arg(i, 5, 10, QLatin1Char('0')));
            if (!db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ?, imagefile = ? WHERE Code = ?"),
                             {thumbs.back(), QStringLiteral("/pictures/item%1.jpg").arg(i + 1), code}))
                qFatal("insert failed");
        }
        if (!tx.commit())
            qFatal("commit failed");
    }
    if (!keep.isEmpty()) {
        std::printf("database with %d items written to %s\n", items, qPrintable(path));
        return 0;
    }

    kv::test::useFolder(folder);
    kv::BuilderState state;
    if (!kv::OpenMainDatabase(state, false))
        qFatal("cannot open the database");
    frmExplorer explorer(state);
    explorer.resize(1200, 800);
    explorer.show();
    const QString key = QStringLiteral("'Ctg-%1'").arg(category);

    const int size = 64;
    std::vector<double> decodeMs, fillMs, libraryMs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        qint64 pixels = 0;
        for (const QByteArray &bytes : thumbs) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setScaledSize(kv::FitPictureSize(reader.size(), size));
            pixels += reader.read().width();
        }
        decodeMs.push_back(t.nsecsElapsed() / 1e6);
        if (pixels == 0)
            qFatal("nothing decoded");

        // The library alone, without the list.
        t.restart();
        {
            kv::itemlist::CategorySettings settings;
            auto fill = kv::itemlist::ItemListFill::open(*state.gDB, category, settings, QImage(), Qt::white);
            if (!fill)
                qFatal("cannot read the category");
            kv::itemlist::ListEntry entry;
            for (auto more = fill->next(entry); more && more.value(); more = fill->next(entry)) {
            }
        }
        libraryMs.push_back(t.nsecsElapsed() / 1e6);

        explorer.SelectTreeNode(key);
        t.restart();
        explorer.Tree1_Click();
        fillMs.push_back(t.nsecsElapsed() / 1e6);
        if (explorer.listEntryCount() != items)
            qFatal("the list holds %d entries", explorer.listEntryCount());
    }
    const double decode = median(decodeMs);
    const double fill = median(fillMs);
    std::printf("worker threads for decoding: %d\n", QThreadPool::globalInstance()->maxThreadCount());
    std::printf("items: %d, thumbnail size %d px, median of %zu rounds\n", items, size, fillMs.size());
    std::printf("decode thumbnails alone: %8.1f ms (%.3f ms each)\n", decode, decode / items);
    std::printf("fill the explorer list:  %8.1f ms (%.3f ms each)\n", fill, fill / items);
    std::printf("library fill, no list:   %8.1f ms\n", median(libraryMs));
    std::printf("ratio fill / decode:     %8.2f (target at most 1.30)\n", fill / decode);
    return 0;
}
