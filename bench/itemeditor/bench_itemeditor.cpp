// Opens the item editor on an item with a 12-megapixel JPEG, until its
// picture is decoded at the size the editor shows it (imgItemImage), against
// a bare QImageReader::setScaledSize decode of the same picture to the same
// size, alternated in one run; prints the median of each and the ratio. Once
// for a picture file, once for a picture stored in the item row, like with
// like: the bare side then reads the row's picture from the database too.
// Usage: kv-bench-itemeditor [rounds]

#include "bench/support/Median.h"
#include "bench/support/Photographs.h"
#include "bench/support/ThrowawayKey.h"
#include "builder/items/frmEditItem.h"
#include "builder/state/BuilderState.h"
#include "builder/state/testsupport/StateFixtures.h"
#include "platform/widgets/PictureBox.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using kv::bench::median;

// The editor's picture box, found by its object name.
kv::PictureBox *pictureBox(kv::frmEditItem &editor)
{
    return editor.findChild<kv::PictureBox *>(QStringLiteral("imgItemImage"));
}

// Opens the editor on the item and closes it as soon as it shows, with its
// picture decoded.
QImage openEditor(kv::frmEditItem &editor, kv::BuilderState &state, int item)
{
    state.selection.gItemCode = item;
    editor.isNew = false;
    editor.isSearch = false;
    QImage shown;
    QTimer::singleShot(0, &editor, [&] {
        shown = pictureBox(editor)->decodedPicture();
        editor.reject();
    });
    editor.exec();
    return shown;
}

QImage bareDecode(QImageReader &reader, QSize size)
{
    reader.setScaledSize(size);
    return reader.read();
}

double timed(const std::function<QImage()> &run, QSize expected)
{
    QElapsedTimer t;
    t.start();
    const QImage picture = run();
    const double ms = t.nsecsElapsed() / 1e6;
    if (picture.size() != expected)
        qFatal("a picture of %d x %d, not %d x %d", picture.width(), picture.height(), expected.width(),
               expected.height());
    return ms;
}

void report(const char *what, const char *bareName, const std::vector<double> &ours, const std::vector<double> &bare)
{
    const double o = median(ours);
    const double b = median(bare);
    std::printf("%s\n", what);
    std::printf("  opening the item editor:      %7.2f ms\n", o);
    std::printf("  %-29s %7.2f ms\n", bareName, b);
    std::printf("  ratio ours / bare:            %7.2f (target at most 1.20)\n", o / b);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kv::bench::useThrowawayKey();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 31;

    QTemporaryDir dir;
    std::printf("writing a picture of 4000 x 3000...\n");
    const QByteArray jpeg = kv::bench::photographJpeg(11);
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(file));
    }
    std::printf("file size: %.1f MB\n", jpeg.size() / 1e6);

    kv::BuilderState state;
    if (!kv::test::openFreshMainDatabase(state, dir.path()))
        qFatal("cannot open the database");
    kv::db::Database &db = *state.catalogue.gDB;
    const int category = kv::test::addCategory(db, kv::test::addCatalog(db, QStringLiteral("Bench")),
                                               QStringLiteral("Photos"));
    const int fileItem = kv::test::addItem(db, category, QStringLiteral("Photo file"));
    const int storedItem = kv::test::addItem(db, category, QStringLiteral("Stored photo"));
    if (!fileItem || !storedItem
        || !db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 0, imagefile = ? WHERE Code = ?"),
                       {file, fileItem})
        || !db.execute(QStringLiteral("UPDATE ItemMaster SET imgoption = 1, imagefile = '[Database Image]', "
                                      "Image = ? WHERE Code = ?"),
                       {jpeg, storedItem}))
        qFatal("cannot store the pictures in item rows");

    QWidget owner;
    kv::frmEditItem &editor = kv::ItemEditorOf(state, &owner);

    // The size the editor decodes to, which the bare decode is asked for too.
    const QSize shown = openEditor(editor, state, fileItem).size();
    std::printf("picture box %d x %d, picture decoded at %d x %d\n", pictureBox(editor)->width(),
                pictureBox(editor)->height(), shown.width(), shown.height());

    const auto oursFile = [&] { return openEditor(editor, state, fileItem); };
    const auto bareFile = [&] {
        QImageReader reader(file);
        return bareDecode(reader, shown);
    };
    const auto oursRow = [&] { return openEditor(editor, state, storedItem); };
    const auto bareRow = [&] {
        QBuffer buffer;
        buffer.setData(db.scalar(QStringLiteral("SELECT Image FROM ItemMaster WHERE Code = ?"), {storedItem})
                           .value_or(QVariant())
                           .toByteArray());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        return bareDecode(reader, shown);
    };
    // Warm up: the file in the page cache, the plugins loaded.
    timed(oursFile, shown);
    timed(bareFile, shown);
    timed(oursRow, shown);
    timed(bareRow, shown);

    std::vector<double> ourFileTimes, bareFileTimes, ourRowTimes, bareRowTimes;
    for (int round = 0; round < rounds; ++round) {
        // Alternated, and each pair in turn ordered both ways.
        if (round % 2 == 0) {
            ourFileTimes.push_back(timed(oursFile, shown));
            bareFileTimes.push_back(timed(bareFile, shown));
            ourRowTimes.push_back(timed(oursRow, shown));
            bareRowTimes.push_back(timed(bareRow, shown));
        } else {
            bareFileTimes.push_back(timed(bareFile, shown));
            ourFileTimes.push_back(timed(oursFile, shown));
            bareRowTimes.push_back(timed(bareRow, shown));
            ourRowTimes.push_back(timed(oursRow, shown));
        }
    }
    std::printf("one 12-megapixel JPEG shown in the item editor, median of %d rounds\n", rounds);
    report("a picture file:", "bare setScaledSize decode:", ourFileTimes, bareFileTimes);
    report("stored in the item row (both read it from the database):", "bare read + scaled decode:", ourRowTimes,
           bareRowTimes);
    CloseMainDatabase(state.catalogue);
    return 0;
}
