// Draws the pictures the programs ship beside themselves: the explorer's tree and
// list icons, the program icon and the About logo (the no-item picture is
// drawn with the web site's pictures into Data/images).
// With an icon folder and a name, also the menu icons of the builder, the
// viewer and the screen saver's settings in the sizes a desktop asks for,
// laid out like an icon theme: <folder>/<n>x<n>/apps/<name>-<program>.png.
// Usage: kv-make-icons <bin folder> [<icon folder> <name>]

#include "platform/imaging/SuiteLogo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

using Draw = std::function<void(QPainter &, qreal s)>;

// Every drawing works in a 32-unit square: the painter is scaled by size/32, so 48 gives 1.5 and
// 16 gives 0.5, and the same coordinates fill any size. The draw functions receive 32 as s.
QImage paint(int size, const Draw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so only what is drawn is opaque.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p, 32);
    return image;
}

// The closed and open books share only the outline pen; the open book is symmetric about x = 16,
// with the right page mirroring the left.
void book(QPainter &p, bool open)
{
    p.setPen(QPen(QColor(20, 40, 110), 1.2));
    if (!open) {
        p.setBrush(QColor(50, 90, 190));
        p.drawRoundedRect(QRectF(7, 4, 18, 24), 2, 2);
        p.setBrush(QColor(245, 240, 225));
        p.drawRect(QRectF(22, 6, 3, 20));
        p.setPen(QPen(QColor(240, 200, 60), 2));
        p.drawLine(QPointF(11, 10), QPointF(19, 10));
    } else {
        p.setBrush(QColor(250, 248, 235));
        QPainterPath left, right;
        left.moveTo(16, 9);
        left.cubicTo(12, 6, 6, 6, 2, 8);
        left.lineTo(2, 26);
        left.cubicTo(6, 24, 12, 24, 16, 27);
        left.closeSubpath();
        right.moveTo(16, 9);
        right.cubicTo(20, 6, 26, 6, 30, 8);
        right.lineTo(30, 26);
        right.cubicTo(26, 24, 20, 24, 16, 27);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(QColor(50, 90, 190), 1));
        // Each pass draws one slanting line per page with mirrored slopes, for y = 13, 17 and 21.
        for (int y : {13, 17, 21}) {
            p.drawLine(QPointF(5, y), QPointF(13, y + 1));
            p.drawLine(QPointF(19, y + 1), QPointF(27, y));
        }
    }
}

void folder(QPainter &p, bool open)
{
    // The back panel with its tab is drawn first so that the front panel covers its lower part.
    // The open front is a parallelogram leaning right; the closed one is a rectangle.
    p.setPen(QPen(QColor(140, 100, 20), 1.2));
    p.setBrush(QColor(230, 180, 60));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(14, 11);
    back.lineTo(29, 11);
    back.lineTo(29, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(open ? QColor(250, 215, 110) : QColor(240, 200, 80));
    if (open) {
        QPainterPath front;
        front.moveTo(7, 15);
        front.lineTo(31, 15);
        front.lineTo(27, 27);
        front.lineTo(3, 27);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(3, 13, 26, 14));
    }
}

void item(QPainter &p)
{
    p.setPen(QPen(QColor(90, 60, 30), 1.2));
    p.setBrush(QColor(205, 160, 110));
    p.drawRect(QRectF(6, 12, 20, 15));
    p.setBrush(QColor(225, 185, 135));
    QPainterPath lid;
    lid.moveTo(6, 12);
    lid.lineTo(11, 6);
    lid.lineTo(31, 6);
    lid.lineTo(26, 12);
    lid.closeSubpath();
    p.drawPath(lid);
}

QImage logo(int size)
{
    // drawSuiteLogo draws on the painter that paint has already scaled, and the s argument is
    // ignored.
    return paint(size, [](QPainter &p, qreal) { kv::imaging::drawSuiteLogo(p); });
}

// The viewer's icon: an open catalogue on the suite's blue.
QImage viewerIcon(int size)
{
    return paint(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(kv::imaging::kSuiteBlue);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        // Moves the open book down one unit inside the rounded square.
        p.translate(0, 1);
        book(p, true);
    });
}

// The screen saver's icon: a framed picture, yellow on black like its show.
QImage saverIcon(int size)
{
    return paint(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(10, 10, 10));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setPen(QPen(QColor(250, 200, 60), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 8, 20, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 60));
        QPainterPath hill;
        hill.moveTo(8, 22);
        hill.lineTo(14, 14);
        hill.lineTo(18, 19);
        hill.lineTo(21, 16);
        hill.lineTo(24, 22);
        hill.closeSubpath();
        p.drawPath(hill);
        p.drawEllipse(QPointF(21, 12), 1.8, 1.8);
    });
}

bool save(const QImage &image, const QString &path, const char *format)
{
    QImageWriter writer(path, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(90);
    // A failed write is reported on stderr with the writer's reason and returns false, so the
    // caller can carry on and still report failure at the end.
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the tool run without a display; it must be set before
    // QGuiApplication is constructed, because that is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // argc counts the program name: 2 means the bin folder alone, and 4 adds the icon folder and
    // name. Wrong usage exits with 2.
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: kv-make-icons <bin folder> [<icon folder> <name>]\n");
        return 2;
    }
    const QDir bin(QString::fromLocal8Bit(argv[1]));
    // ok collects every result with &=, so one failed write does not stop the rest but makes the
    // exit code 1.
    bool ok = true;
    ok &= save(paint(32, [](QPainter &p, qreal) { book(p, false); }), bin.filePath(QStringLiteral("catclose.ico")), "ico");
    ok &= save(paint(32, [](QPainter &p, qreal) { book(p, true); }), bin.filePath(QStringLiteral("catopen.ico")), "ico");
    ok &= save(paint(32, [](QPainter &p, qreal) { folder(p, false); }), bin.filePath(QStringLiteral("ctgclose.ico")), "ico");
    ok &= save(paint(32, [](QPainter &p, qreal) { folder(p, true); }), bin.filePath(QStringLiteral("ctgopen.ico")), "ico");
    ok &= save(paint(32, [](QPainter &p, qreal) { item(p); }), bin.filePath(QStringLiteral("ITEM.ICO")), "ico");
    // The _big files are the same folder drawings at 48 pixels.
    ok &= save(paint(48, [](QPainter &p, qreal) { folder(p, false); }), bin.filePath(QStringLiteral("ctgclose_big.ico")), "ico");
    ok &= save(paint(48, [](QPainter &p, qreal) { folder(p, true); }), bin.filePath(QStringLiteral("ctgopen_big.ico")), "ico");
    ok &= save(logo(64), bin.filePath(QStringLiteral("KestovarBuilder.png")), "png");
    // The same 64-pixel logo is saved under a second name.
    ok &= save(logo(64), bin.filePath(QStringLiteral("kestovar-logo.png")), "png");
    if (argc == 4) {
        const QDir icons(QString::fromLocal8Bit(argv[2]));
        const QString name = QString::fromLocal8Bit(argv[3]);
        // Each entry pairs a program's file suffix with its drawing function; logo doubles as the
        // builder's icon.
        const std::pair<const char *, QImage (*)(int)> programs[] = {
            {"builder", logo}, {"viewer", viewerIcon}, {"saver", saverIcon}};
        // For size 48 and name "kv", this writes 48x48/apps/kv-builder.png, kv-viewer.png and
        // kv-saver.png. A failed mkpath also counts in ok.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString folder = QStringLiteral("%1x%1/apps").arg(size);
            ok &= icons.mkpath(folder);
            for (const auto &[program, draw] : programs)
                ok &= save(draw(size), icons.filePath(QStringLiteral("%1/%2-%3.png").arg(folder, name, QLatin1String(program))), "png");
        }
    }
    return ok ? 0 : 1;
}
