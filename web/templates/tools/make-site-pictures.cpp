// Draws the pictures the web site generator ships beside the builder: the
// cart's remove mark and the menu's bullet (copied into every site), the
// no-item picture (the site's default item picture, and the explorer's), the
// 14 default button pictures the wizard starts from, and the default company
// logo. Usage: kv-make-site-pictures <bin folder>
//   <bin>/Data/images/del.gif, <bin>/Data/images/ctgbullet.gif
//   <bin>/Data/images/noitemimage.jpg (256 x 256)
//   <bin>/Data/images/<button>.gif (81 x 21, the size the site uses)
//   <bin>/splash.jpg (the company default logo, which the catalogue's
//   "$$KVOLOGO$$" names beside the program)

#include "platform/imaging/PictureFiles.h"
#include "platform/imaging/SuiteLogo.h"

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

// A grey frame with hills and a sun, captioned: a picture that plainly is
// no photograph of the item.
QImage noItemPicture()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 170, 170), 6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(48, 56, 160, 120), 10, 10);
    p.setBrush(QColor(200, 200, 200));
    p.setPen(Qt::NoPen);
    QPainterPath hills;
    hills.moveTo(54, 170);
    hills.lineTo(100, 115);
    hills.lineTo(130, 145);
    hills.lineTo(160, 110);
    hills.lineTo(202, 170);
    hills.closeSubpath();
    p.drawPath(hills);
    p.drawEllipse(QPointF(90, 88), 12, 12);
    p.setPen(QColor(130, 130, 130));
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 188, 256, 40), Qt::AlignCenter, QStringLiteral("No Image"));
    return image;
}

// The suite's logo mark on a blue sky, with its name.
QImage splash()
{
    QImage image(400, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, kv::imaging::kSuiteBlue);
    sky.setColorAt(1, QColor(12, 30, 80));
    p.fillRect(image.rect(), sky);
    // The mark's 18 units at 6.25 pixels each, its left side at 60 and its
    // middle at the picture's.
    p.save();
    p.translate(10, 20);
    p.scale(6.25, 6.25);
    kv::imaging::drawSuiteMark(p);
    p.restore();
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
    ok &= save(noItemPicture(), bin.filePath(QStringLiteral("Data/images/noitemimage.jpg")));
    for (const auto &b : buttons)
        ok &= save(button(QString::fromLatin1(b.caption), b.colour),
                   bin.filePath(QStringLiteral("Data/images/") + QString::fromLatin1(b.file)));
    ok &= save(splash(), bin.filePath(QStringLiteral("splash.jpg")));
    return ok ? 0 : 1;
}
