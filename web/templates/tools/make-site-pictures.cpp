// Draws the pictures the web site generator ships beside the builder: the
// cart's remove mark and the menu's bullet (copied into every site), the 14
// default button pictures the wizard starts from, and the default company
// logo. Usage: kv-make-site-pictures <bin folder>
//   <bin>/Data/images/del.gif, <bin>/Data/images/ctgbullet.gif
//   <bin>/data/images/<button>.gif (81 x 21, the size the site uses)
//   <bin>/splash.jpg

#include "platform/imaging/PictureFiles.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage clearPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A red cross on a clear ground. No smoothing: GIF knows only clear and
// opaque, and half-clear edge pixels would turn into a grey fringe.
QImage removeMark()
{
    QImage image = clearPicture(16, 16);
    QPainter p(&image);
    p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPoint(4, 4), QPoint(11, 11));
    p.drawLine(QPoint(11, 4), QPoint(4, 11));
    return image;
}

QImage bullet()
{
    QImage image = clearPicture(10, 10);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 170));
    QPainterPath arrow;
    arrow.moveTo(2, 1);
    arrow.lineTo(9, 5);
    arrow.lineTo(2, 9);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return image;
}

// A rounded button with its caption; the colour groups the buttons by what
// they do (shopping green, navigation blue, leaving grey).
QImage button(const QString &caption, const QColor &colour)
{
    QImage image(81, 21, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 21);
    shade.setColorAt(0, colour.lighter(140));
    shade.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(0.5, 0.5, 80, 20), 5, 5);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 81, 21), Qt::AlignCenter, caption);
    return image;
}

QImage splash()
{
    QImage image(400, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(30, 70, 160));
    sky.setColorAt(1, QColor(12, 30, 80));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 60));
    p.drawRect(QRectF(60, 60, 24, 120));
    QPainterPath k;
    k.moveTo(84, 120);
    k.lineTo(140, 60);
    k.lineTo(170, 60);
    k.lineTo(110, 120);
    k.lineTo(170, 180);
    k.lineTo(140, 180);
    k.closeSubpath();
    p.drawPath(k);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(180, 80, 210, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Kestovar"));
    return image;
}

bool save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const auto saved = kv::imaging::savePicture(image, path);
    if (!saved) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(saved.error().description));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv-make-site-pictures <bin folder>\n");
        return 2;
    }
    const QDir bin(QString::fromLocal8Bit(argv[1]));
    const QColor shop(40, 130, 60), move(40, 90, 170), leave(110, 110, 110);
    // The wizard's button list, in its order, with each default's caption.
    const struct {
        const char *file, *caption;
        QColor colour;
    } buttons[] = {
        {"addtocart.gif", "Add To Cart", shop}, {"back.gif", "Back", move},
        {"close.gif", "Close", leave},          {"emptycart.gif", "Empty Cart", leave},
        {"mailorder.gif", "Send Order", shop},  {"viewcart.gif", "View Cart", shop},
        {"viewdetails.gif", "Details", move},   {"search.gif", "Search", move},
        {"home.gif", "Home", move},             {"categories.gif", "Categories", move},
        {"contactus.gif", "Contact Us", move},  {"order.gif", "Order", shop},
        {"next.gif", "Next", move},             {"prev.gif", "Previous", move},
    };
    bool ok = true;
    ok &= save(removeMark(), bin.filePath(QStringLiteral("Data/images/del.gif")));
    ok &= save(bullet(), bin.filePath(QStringLiteral("Data/images/ctgbullet.gif")));
    for (const auto &b : buttons)
        ok &= save(button(QString::fromLatin1(b.caption), b.colour),
                   bin.filePath(QStringLiteral("data/images/") + QString::fromLatin1(b.file)));
    ok &= save(splash(), bin.filePath(QStringLiteral("splash.jpg")));
    return ok ? 0 : 1;
}
