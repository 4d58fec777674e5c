// Makes item cards with thumbnails the way the viewer's item list does:
// through the control loader, each card given its size, colours, texts and
// thumbnail file by property name. Prints the library's load (once), the
// first card, the time per card after it, the time to paint a card and the
// resident memory per card, and the same figures for bare widgets that show
// the same (a label with the picture, three labels, a button), made in a
// process of their own so neither run's memory counts in the other. The
// first card of each is timed on its own: it pays for Qt's first widget.
// Usage: kv-bench-item-cards [cards]

#include "bench/support/Median.h"
#include "bench/support/ProcessMemory.h"
#include "catalogue-db/FieldPictures.h"
#include "catalogue-db/Thumbnails.h"
#include "controls/api/ControlLoader.h"
#include "platform/ProgramNames.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A thumbnail as the builder stores it: 256 x 192, at the thumbnail quality.
void writeThumbnail(const QString &path, int index)
{
    QImage image(256, 192, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 256, 192);
    g.setColorAt(0, QColor::fromHsv(index * 47 % 360, 120, 240));
    g.setColorAt(1, QColor::fromHsv(index * 83 % 360, 200, 60));
    p.fillRect(image.rect(), g);
    QRandomGenerator rng(quint32(index + 1));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromRgb(rng.generate()));
        p.drawEllipse(QPointF(rng.bounded(256), rng.bounded(192)), 4 + rng.bounded(30), 4 + rng.bounded(30));
    }
    p.end();
    QImageWriter writer(path, "jpeg");
    writer.setQuality(kv::JpegQualityFromFactors(5, 10));
    if (!writer.write(image))
        qFatal("cannot write %s", qPrintable(path));
}

using kv::bench::median;

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

struct Figures {
    double firstMs = 0;
    double perCardMs = 0;   // median of the cards after the first
    double paintMs = 0;     // median time to paint one card
    double kbPerCard = 0;
};

// Paints every card once into one picture of a card's size.
double paintEach(const std::vector<QWidget *> &cards)
{
    std::vector<double> times;
    QImage canvas(cards.front()->size(), QImage::Format_RGB32);
    for (QWidget *card : cards) {
        QElapsedTimer t;
        t.start();
        card->render(&canvas);
        times.push_back(msSince(t));
    }
    return median(times);
}

Figures runCards(const QStringList &files, const std::function<QWidget *(int)> &make)
{
    Figures f;
    const long before = kv::bench::statusKb("VmRSS:");
    std::vector<std::unique_ptr<QWidget>> cards;
    std::vector<double> times;
    for (int i = 0; i < files.size(); ++i) {
        QElapsedTimer t;
        t.start();
        cards.emplace_back(make(i));
        times.push_back(msSince(t));
    }
    f.firstMs = times.front();
    f.perCardMs = median(std::vector<double>(times.begin() + 1, times.end()));
    f.kbPerCard = double(kv::bench::statusKb("VmRSS:") - before) / files.size();
    std::vector<QWidget *> shown;
    for (const auto &card : cards)
        shown.push_back(card.get());
    f.paintMs = paintEach(shown);
    return f;
}

QStringList writeThumbnails(const QTemporaryDir &dir, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << dir.filePath(QStringLiteral("thumb%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0')));
        writeThumbnail(files.back(), i);
        QFile file(files.back()); // in the cache for every contestant
        file.open(QIODevice::ReadOnly);
        file.readAll();
    }
    return files;
}

// The least a card can be: the same children, the thumbnail decoded at the
// size shown.
QWidget *bareCard(const QString &file, int index)
{
    auto *card = new QWidget;
    card->resize(353, 116);
    auto *picture = new QLabel(card);
    picture->setGeometry(8, 8, 100, 100);
    QImageReader reader(file);
    reader.setScaledSize(kv::FitPictureSize(reader.size(), 100));
    picture->setPixmap(QPixmap::fromImage(reader.read()));
    const QString texts[] = {QStringLiteral("Name    : Item %1").arg(index), QStringLiteral("Item No : %1").arg(index),
                             QStringLiteral("Price     : Rs %1.00").arg(index)};
    for (int line = 0; line < 3; ++line) {
        auto *label = new QLabel(texts[line], card);
        label->move(128, 8 + 24 * line);
        label->adjustSize();
    }
    (new QPushButton(QStringLiteral("Order"), card))->setGeometry(128, 80, 57, 25);
    return card;
}

int runBare(int count)
{
    QTemporaryDir dir;
    const QStringList files = writeThumbnails(dir, count);
    // The first round gives the memory and the first card; the times per
    // card come from a second round, in a process as warm as the card
    // library's after its first round.
    const auto make = [&](int i) { return bareCard(files[i], i); };
    const Figures first = runCards(files, make);
    const Figures warm = runCards(files, make);
    std::printf("%.4f %.4f %.4f %.2f\n", first.firstMs, warm.perCardMs, warm.paintMs, first.kbPerCard);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool bare = argc > 1 && qstrcmp(argv[1], "--bare") == 0;
    const int count = std::max(2, argc > 1 + int(bare) ? atoi(argv[1 + int(bare)]) : 200);
    if (bare)
        return runBare(count);

    QTemporaryDir dir;
    const QStringList files = writeThumbnails(dir, count);
    const QString folder = qEnvironmentVariableIsSet("KV_BIN_DIR")
                               ? qEnvironmentVariable("KV_BIN_DIR")
                               : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    kv::controls::ControlLoader loader(QDir::cleanPath(folder), kv::programs::controlLibraries());

    const long beforeLoad = kv::bench::statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    const auto library = loader.load(kv::programs::ItemViewLibrary);
    const double loadMs = msSince(t);
    if (!library)
        qFatal("%s", qPrintable(library.error().description));
    const long loadKb = kv::bench::statusKb("VmRSS:") - beforeLoad;
    t.restart();
    if (!loader.load(kv::programs::ItemViewLibrary))
        qFatal("the second load failed");
    const double againMs = msSince(t);

    const auto makeCard = [&](int i) -> QWidget * {
        auto made = loader.create(kv::programs::ItemViewControl);
        if (!made)
            qFatal("%s", qPrintable(made.error().description));
        auto *card = qobject_cast<QWidget *>(made.value().release());
        card->setProperty("ImageSize", 100);
        card->setProperty("BackColor", 0x00C0E0F0);
        card->setProperty("SelColor", 0x00204080);
        card->setProperty("ItemName", QStringLiteral("Item %1").arg(i));
        card->setProperty("PartNo", i);
        card->setProperty("Price", QStringLiteral("Rs %1.00").arg(i));
        card->setProperty("Code", i + 1);
        card->setProperty("FileName", files[i]);
        int error = -1;
        QMetaObject::invokeMethod(card, "lastError", Q_RETURN_ARG(int, error));
        if (error != 0)
            qFatal("card %d: error %d", i, error);
        return card;
    };
    // Rounds alternate between the two, so a busy moment of the machine
    // does not fall on one of them only. Memory counts from the first round
    // here (later ones reuse freed memory) and from each bare run, which is a
    // process of its own.
    constexpr int kRounds = 3;
    std::vector<Figures> ourRounds, bareRounds;
    for (int round = 0; round < kRounds; ++round) {
        ourRounds.push_back(runCards(files, makeCard));
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), QString::number(count)});
        if (!other.waitForFinished(600000) || other.exitCode() != 0)
            qFatal("the run of bare widgets failed: %s", other.readAllStandardError().constData());
        const QList<QByteArray> b = other.readAllStandardOutput().trimmed().split(' ');
        if (b.size() != 4)
            qFatal("the run of bare widgets printed no figures");
        bareRounds.push_back(Figures{b[0].toDouble(), b[1].toDouble(), b[2].toDouble(), b[3].toDouble()});
    }
    const auto medianOf = [](const std::vector<Figures> &rounds, double Figures::*figure) {
        std::vector<double> values;
        for (const Figures &f : rounds)
            values.push_back(f.*figure);
        return median(values);
    };
    const Figures ours{ourRounds.front().firstMs, medianOf(ourRounds, &Figures::perCardMs),
                       medianOf(ourRounds, &Figures::paintMs), ourRounds.front().kbPerCard};
    const Figures bareFigures{bareRounds.front().firstMs, medianOf(bareRounds, &Figures::perCardMs),
                              medianOf(bareRounds, &Figures::paintMs), medianOf(bareRounds, &Figures::kbPerCard)};

    std::printf("item cards: %d, each with a 256 x 192 thumbnail shown at 100 pixels; medians of %d rounds\n", count,
                kRounds);
    std::printf("library load (once):              %8.2f ms, %ld kB resident\n", loadMs, loadKb);
    std::printf("library load again (loaded):      %8.4f ms\n", againMs);
    std::printf("                                       ours     bare   ratio\n");
    std::printf("first card, ms:                   %8.3f %8.3f\n", ours.firstMs, bareFigures.firstMs);
    std::printf("each further card (median), ms:   %8.3f %8.3f %7.2f\n", ours.perCardMs, bareFigures.perCardMs,
                ours.perCardMs / bareFigures.perCardMs);
    std::printf("painting a card (median), ms:     %8.3f %8.3f %7.2f\n", ours.paintMs, bareFigures.paintMs,
                ours.paintMs / bareFigures.paintMs);
    std::printf("resident memory per card, kB:     %8.1f %8.1f %7.2f\n", ours.kbPerCard, bareFigures.kbPerCard,
                ours.kbPerCard / bareFigures.kbPerCard);
    return 0;
}
