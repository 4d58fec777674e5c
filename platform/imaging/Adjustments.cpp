#include "platform/imaging/Adjustments.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace kv::imaging {

namespace {

using Table = std::array<int, 256>;

int clampByte(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Works on ARGB32 (not premultiplied) so alpha stays as it was.
QImage workingCopy(const QImage &picture)
{
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

template <typename PerPixel>
QImage eachPixel(const QImage &picture, PerPixel perPixel)
{
    QImage image = workingCopy(picture);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = perPixel(line[x]);
    }
    return image;
}

QImage throughTables(const QImage &picture, const Table &red, const Table &green, const Table &blue)
{
    return eachPixel(picture, [&](QRgb p) {
        return qRgba(red[std::size_t(qRed(p))], green[std::size_t(qGreen(p))], blue[std::size_t(qBlue(p))], qAlpha(p));
    });
}

template <typename Curve>
Table tableOf(Curve curve)
{
    Table table{};
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = clampByte(curve(v));
    return table;
}

// Each pixel moved from `from` toward `to` by `amount` (1: all the way; above
// 1 past it, away from `to`).
QImage blend(const QImage &from, const QImage &to, double amount)
{
    QImage image = workingCopy(from);
    const QImage other = workingCopy(to);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto *target = reinterpret_cast<const QRgb *>(other.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = line[x], b = target[x];
            line[x] = qRgba(clampByte(qRed(a) + (qRed(b) - qRed(a)) * amount),
                            clampByte(qGreen(a) + (qGreen(b) - qGreen(a)) * amount),
                            clampByte(qBlue(a) + (qBlue(b) - qBlue(a)) * amount), qAlpha(a));
        }
    }
    return image;
}

} // namespace

QImage mirroredLeftRight(const QImage &picture)
{
    return picture.mirrored(true, false);
}

QImage upsideDown(const QImage &picture)
{
    return picture.mirrored(false, true);
}

QImage rotated(const QImage &picture, double degrees, const QColor &background)
{
    if (picture.isNull())
        return picture;
    const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (turn == 0.0)
        return picture;
    if (turn == 90.0 || turn == 180.0 || turn == 270.0)
        return picture.transformed(QTransform().rotate(turn));
    const QImage turned = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .transformed(QTransform().rotate(turn), Qt::SmoothTransformation);
    // The uncovered corners, transparent after the turn, take the background.
    QImage result(turned.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(background);
    QPainter painter(&result);
    painter.drawImage(0, 0, turned);
    painter.end();
    return result.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage resized(const QImage &picture, int width, int height)
{
    if (width < 1 || height < 1)
        return QImage();
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage adjustedHsl(const QImage &picture, int hue, int saturation, int lightness)
{
    const double s = std::clamp(saturation, -100, 100) / 100.0;
    const double l = std::clamp(lightness, -100, 100) / 100.0;
    const int turn = ((hue % 360) + 360) % 360;
    if (turn == 0 && s == 0 && l == 0)
        return workingCopy(picture);
    return eachPixel(picture, [&](QRgb p) {
        QColor c = QColor::fromRgb(p).toHsl();
        double hh = c.hslHueF(), ss = c.hslSaturationF(), ll = c.lightnessF();
        // Grey has no hue to turn and gains no colour.
        if (hh >= 0) {
            hh = std::fmod(hh + turn / 360.0, 1.0);
            ss = s < 0 ? ss * (1 + s) : ss + (1 - ss) * s;
        } else {
            hh = 0;
        }
        ll = l < 0 ? ll * (1 + l) : ll + (1 - ll) * l;
        const QColor out = QColor::fromHslF(float(hh), float(std::clamp(ss, 0.0, 1.0)), float(std::clamp(ll, 0.0, 1.0)));
        return qRgba(out.red(), out.green(), out.blue(), qAlpha(p));
    });
}

QImage adjustedBrightnessContrast(const QImage &picture, int brightness, int contrast)
{
    const double shift = std::clamp(brightness, -100, 100) * 2.55;
    const int c = std::clamp(contrast, -100, 100);
    // Down to flat grey at -100; up to a fivefold spread at 100.
    const double factor = c < 0 ? (100 + c) / 100.0 : 1 + c / 25.0;
    const Table table = tableOf([&](int v) { return (v - 127.5) * factor + 127.5 + shift; });
    return throughTables(picture, table, table, table);
}

QImage balancedColours(const QImage &picture, int cyanRed, int magentaGreen, int yellowBlue)
{
    auto towards = [](int balance) {
        const double shift = std::clamp(balance, -100, 100) * 2.55;
        return tableOf([&](int v) { return v + shift; });
    };
    return throughTables(picture, towards(cyanRed), towards(magentaGreen), towards(yellowBlue));
}

QImage gammaCorrected(const QImage &picture, double gamma)
{
    const double g = std::clamp(gamma, 0.01, 10.0);
    const Table table = tableOf([&](int v) { return 255.0 * std::pow(v / 255.0, 1.0 / g); });
    return throughTables(picture, table, table, table);
}

QImage blurred(const QImage &picture)
{
    // A 3 x 3 box; the edges repeat their outermost pixels.
    const QImage source = workingCopy(picture);
    QImage image = source;
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(std::clamp(y + dy, 0, h - 1)));
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb p = row[std::clamp(x + dx, 0, w - 1)];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            line[x] = qRgba(clampByte(r / 9.0), clampByte(g / 9.0), clampByte(b / 9.0), qAlpha(line[x]));
        }
    }
    return image;
}

QImage sharpened(const QImage &picture, int strength)
{
    const int k = std::clamp(strength, 0, 100);
    if (k == 0)
        return workingCopy(picture);
    // Away from the blurred picture: up to twice the detail added at 100.
    return blend(picture, blurred(picture), -2.0 * k / 100.0);
}

QImage softened(const QImage &picture, int strength)
{
    const int k = std::clamp(strength, 0, 100);
    if (k == 0)
        return workingCopy(picture);
    return blend(picture, blurred(picture), k / 100.0);
}

QRect fittedInto(QSize picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect();
    const QSize shown = picture.scaled(area.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return QRect(area.x() + (area.width() - shown.width()) / 2, area.y() + (area.height() - shown.height()) / 2,
                 shown.width(), shown.height());
}

QColor colourFromValue(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace kv::imaging
