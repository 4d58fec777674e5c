// Opens the viewer's item window on an item with a 12-megapixel JPEG, from
// the click to the window shown with its picture decoded, against a bare
// QImageReader::setScaledSize decode of the same picture to the size the
// window shows it at. Each side runs in a fresh process, alternated; prints
// the median of each and the ratio, once for a picture file the item names
// and once for a picture stored in the item's row. Like with like: for the
// stored picture the bare side reads the row's picture from the keyed
// database too (opened, its key derived and the item's card read, as the
// window's side has done, before its timer starts).
// Usage: kv-bench-itemviewer [rounds]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "catalogue-db/Thumbnails.h"
#include "catalogue-db/testsupport/Fixtures.h"
#include "platform/tasks/TaskRunner.h"
#include "viewer/browse/ImagingBox.h"
#include "viewer/logic/ItemCards.h"
#include "viewer/item/ViewItem.h"
#include "viewer/item/frmItemViewer.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

using kv::bench::median;

// Child: the item window over a main window, timed from the click to the
// window shown with its picture. Prints "ms width height".
int openWindow(const QString &database, const QString &temp, qint64 item)
{
    viewer::ViewerState s;
    s.gTempPath = temp;
    s.gDB = kv::test::openKeyed(database);
    if (!s.gDB)
        qFatal("cannot open the database");
    // The viewer's main window shows text (captions, buttons, cards), so by
    // the time a card is clicked its fonts are loaded; a bare widget would
    // leave that start-up cost to the item window.
    QLabel main(QStringLiteral("Catalogue"));
    // Its cards are read as the viewer's main window reads them: their
    // thumbnails (JPEGs) decoded on worker threads, so before any card can
    // be clicked the JPEG reader is in use and the worker threads started.
    QLabel card(&main);
    {
        const auto cards = viewer::ReadCardRows(*s.gDB, {item}, 64, QStringLiteral("$"));
        if (!cards || !cards->contains(item) || cards->value(item).picture.isNull())
            qFatal("cannot read the item's card");
        card.setPixmap(QPixmap::fromImage(cards->value(item).picture));
    }
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        qFatal("no main window");
    QSize decoded;
    double ms = 0;
    QElapsedTimer t;
    viewer::SetItemViewerShower([&](viewer::frmItemViewer &w) {
        // The window may show before its picture is decoded; it is complete
        // once the picture is in and painted.
        bool shown = false;
        std::function<void()> notify;
        w.setPictureShownHandler([&] {
            shown = true;
            if (notify)
                notify();
        });
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("the window did not show");
        const auto pictured = kv::tasks::waitUntil(
            [&notify](QObject *, const std::function<void()> &n) { notify = n; },
            [&] { return shown || !w.picturePending(); }, 120000, QStringLiteral("the item window's picture"));
        w.setPictureShownHandler(nullptr);
        if (!pictured)
            qFatal("%s", qPrintable(pictured.error().description));
        ms = t.nsecsElapsed() / 1e6;
        decoded = w.findChild<viewer::ImagingBox *>(QStringLiteral("Imagx"))->picture().size();
    });
    t.start();
    viewer::ViewItem(&main, s, viewer::ItemViewerHost{}, item);
    std::printf("%.3f %d %d\n", ms, decoded.width(), decoded.height());
    return decoded.isEmpty() ? 1 : 0;
}

// Child: the bare decode, of the file or (with a database and an item) of
// the picture read from the item's row. Prints "ms width height".
int bareDecode(const QString &file, QSize size, const QString &database = {}, qint64 item = 0)
{
    std::unique_ptr<kv::db::Database> db;
    if (!database.isEmpty()) {
        db = kv::test::openKeyed(database);
        if (!db || !db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return 1;
        // The window's side reads the item's card from its row before the
        // click (which walks the row, its picture's pages included, into the
        // engine's cache): this side reads it too, so neither times a row
        // the other has already read.
        const auto cards = viewer::ReadCardRows(*db, {item}, 64, QStringLiteral("$"));
        if (!cards || !cards->contains(item))
            return 1;
    }
    // The window's side has its JPEG reader in use before the click (its
    // cards' thumbnails); this side loads it before its timer too, so both
    // time the decode and neither the plugin's first load.
    {
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadWrite);
        if (!QImageWriter(&buffer, "jpeg").write(small))
            return 1;
        buffer.seek(0);
        if (QImageReader(&buffer, "jpeg").read().isNull())
            return 1;
    }
    QElapsedTimer t;
    t.start();
    QBuffer stored;
    QImageReader reader;
    if (db) {
        stored.setData(db->scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {item})
                           .value_or(QVariant())
                           .toByteArray());
        stored.open(QIODevice::ReadOnly);
        reader.setDevice(&stored);
    } else {
        reader.setFileName(file);
    }
    reader.setScaledSize(size);
    const QImage picture = reader.read();
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.3f %d %d\n", ms, picture.width(), picture.height());
    return picture.isNull() ? 1 : 0;
}

struct Run {
    double ms = 0;
    QSize size;
};

Run child(const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("a run failed: %s", qPrintable(arguments.join(QLatin1Char(' '))));
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 3)
        qFatal("a run said nothing");
    return {parts[0].toDouble(), QSize(parts[1].toInt(), parts[2].toInt())};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--open"))
        return openWindow(args[2], args[3], args[4].toLongLong());
    if (args.size() == 5 && args[1] == QLatin1String("--bare"))
        return bareDecode(args[2], QSize(args[3].toInt(), args[4].toInt()));
    if (args.size() == 6 && args[1] == QLatin1String("--bare-row"))
        return bareDecode({}, QSize(args[4].toInt(), args[5].toInt()), args[2], args[3].toLongLong());
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 11;

    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImageWriter writer(picture, "jpeg");
        writer.setQuality(90);
        if (!writer.write(kv::bench::photographLike(7)))
            qFatal("cannot write the picture");
    }
    QFile file(picture);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const QString database = kv::test::makeTemplate(dir.path());
    qint64 named = 0, stored = 0;
    {
        auto db = kv::test::openKeyed(database);
        const int catalogue = kv::test::addCatalog(*db, QStringLiteral("Catalogue"));
        const int category = kv::test::addCategory(*db, catalogue, QStringLiteral("Category"));
        named = kv::test::addItem(*db, category, QStringLiteral("Named"), 10, QStringLiteral("N-1"));
        stored = kv::test::addItem(*db, category, QStringLiteral("Stored"), 10, QStringLiteral("S-1"));
        // Each item has the thumbnail the builder makes for its card.
        QImage small(kThumbnailSide, kThumbnailSide * 3 / 4, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        QByteArray thumb;
        QBuffer buffer(&thumb);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, "jpeg").write(small))
            qFatal("cannot make a thumbnail");
        if (!db->execute(QStringLiteral("UPDATE ItemMaster SET Thumb = ?"), {thumb})
            || !db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"), {picture, named})
            || !db->execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, Image = ? WHERE Code = ?"), {bytes, stored}))
            qFatal("cannot store the items");
    }
    std::printf("A %.1f MB 4000 x 3000 JPEG, %d rounds, each run a fresh process\n", bytes.size() / 1e6, rounds);
    for (const auto &[what, item] : {std::pair{"picture file named by the item", named},
                                     std::pair{"picture stored in the item's row", stored}}) {
        // For the stored picture, the bare decode of the file is printed too,
        // without a goal: it leaves out the row's read.
        std::vector<double> ours, bare, bareFile;
        for (int i = 0; i < rounds; ++i) {
            const Run opened = child({QStringLiteral("--open"), database, temp, QString::number(item)});
            const QString w = QString::number(opened.size.width()), h = QString::number(opened.size.height());
            const Run decoded = item == stored
                                    ? child({QStringLiteral("--bare-row"), database, QString::number(item), w, h})
                                    : child({QStringLiteral("--bare"), picture, w, h});
            if (decoded.size != opened.size)
                qFatal("the two sides decoded different sizes");
            ours.push_back(opened.ms);
            bare.push_back(decoded.ms);
            if (item == stored)
                bareFile.push_back(child({QStringLiteral("--bare"), picture, w, h}).ms);
        }
        const double o = median(ours), b = median(bare);
        std::printf("%s\n", what);
        std::printf("  opening the item window:                   %7.2f ms\n", o);
        if (item == stored) {
            std::printf("  bare row read + scaled decode (QImageReader): %7.2f ms\n", b);
            std::printf("  ratio ours / bare:                         %7.2f (target at most 1.20)\n", o / b);
            std::printf("  bare scaled decode of the file:            %7.2f ms (ours / it %.2f)\n", median(bareFile),
                        o / median(bareFile));
        } else {
            std::printf("  bare scaled decode (QImageReader):         %7.2f ms\n", b);
            std::printf("  ratio ours / bare:                         %7.2f (target at most 1.20)\n", o / b);
        }
    }
    return 0;
}
