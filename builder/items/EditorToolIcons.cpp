/*
 * Supplies the image editor's toolbar icons by key: a key in the themed table takes the desktop
 * theme's icon, and a key in the drawn table is painted by a local function through drawn(), at
 * two pixel sizes in one 24-unit space centred on (12, 12).
 */
#include "builder/items/EditorToolIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace kv {

namespace {

using Draw = std::function<void(QPainter &)>;

const QColor kInk(50, 50, 60);

// Drawn on a 24 x 24 grid at 24 and 48 pixels, so it stays sharp on a
// screen with a scale factor of 2.
QIcon drawn(const Draw &draw)
{
    QIcon icon;
    for (const int size : {24, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At 48 pixels the factor is 2, so one grid unit covers two pixels.
        p.scale(size / 24.0, size / 24.0);
        draw(p);
        // Ended before the pixmap is added, so every stroke is finished in it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void sun(QPainter &p)
{
    p.setPen(QPen(QColor(200, 140, 0), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        // Eight rays 45 degrees apart, each from radius 7 to 10, leaving a gap around the disk of
        // radius 4.5.
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                   QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a)));
    }
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
}

void contrast(QPainter &p)
{
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath dark;
    dark.moveTo(12, 3);
    // From the top (90 degrees) a half turn counter-clockwise to the bottom; closing the path runs
    // back up the middle, so the left half is dark.
    dark.arcTo(QRectF(3, 3, 18, 18), 90, 180);
    dark.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(dark);
}

void colourLevels(QPainter &p)
{
    p.setPen(Qt::NoPen);
    // Multiply darkens where the translucent discs overlap.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setBrush(QColor(240, 60, 60, 210));
    p.drawEllipse(QPointF(9, 9), 6, 6);
    p.setBrush(QColor(60, 190, 60, 210));
    p.drawEllipse(QPointF(15, 9), 6, 6);
    p.setBrush(QColor(60, 90, 240, 210));
    p.drawEllipse(QPointF(12, 15), 6, 6);
}

void gamma(QPainter &p)
{
    // The tone curve that gamma bends, over its box.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    QPainterPath curve;
    curve.moveTo(3.5, 20.5);
    curve.cubicTo(6, 8, 12, 4.5, 20.5, 3.5);
    p.setPen(QPen(QColor(30, 90, 200), 1.8));
    p.drawPath(curve);
}

void blackAndWhite(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    QPainterPath dark;
    // The triangle below the diagonal from top right to bottom left is dark, the rest white.
    dark.moveTo(20.5, 3.5);
    dark.lineTo(20.5, 20.5);
    dark.lineTo(3.5, 20.5);
    dark.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(dark);
}

// A dot with edges from hard (sharpen) to soft (blur).
void dot(QPainter &p, double softness)
{
    QRadialGradient fill(QPointF(12, 12), 9);
    fill.setColorAt(0, kInk);
    // The ink stays solid out to 1 - softness of the radius, then fades to transparent at 9: 0.45
    // keeps it solid to 0.55, 1.0 fades from the centre; max keeps the stop from going below 0.
    fill.setColorAt(std::max(0.0, 1.0 - softness), kInk);
    fill.setColorAt(1, QColor(kInk.red(), kInk.green(), kInk.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

void sharpen(QPainter &p)
{
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 8, 8);
    QPainterPath star;
    star.moveTo(12, 4);
    star.lineTo(14, 10);
    star.lineTo(20, 12);
    star.lineTo(14, 14);
    star.lineTo(12, 20);
    star.lineTo(10, 14);
    star.lineTo(4, 12);
    star.lineTo(10, 10);
    star.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(star);
}

void halfTurn(QPainter &p)
{
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: from the left, 180 degrees clockwise over the top to
    // the right side at (20, 12).
    p.drawArc(QRectF(4, 4, 16, 16), 180 * 16, -180 * 16);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    QPainterPath head;
    // An arrowhead with its tip at (20, 16), pointing down under the arc's end.
    head.moveTo(20, 16);
    head.lineTo(16.5, 10.5);
    head.lineTo(23.5, 10.5);
    head.closeSubpath();
    p.drawPath(head);
}

} // namespace

QIcon EditorToolIcon(const QString &key)
{
    // Both tables are built once, on the first call; the themed keys have no drawn entry, so one
    // the theme lacks ends with a null icon.
    static const QHash<QString, const char *> themed = {
        {QStringLiteral("Save"), "document-save"},
        {QStringLiteral("Undo"), "edit-undo"},
        {QStringLiteral("HFlip"), "object-flip-horizontal"},
        {QStringLiteral("VFlip"), "object-flip-vertical"},
        {QStringLiteral("Rotate90"), "object-rotate-right"},
        {QStringLiteral("Rotate270"), "object-rotate-left"},
        {QStringLiteral("Help"), "help-contents"},
    };
    static const QHash<QString, Draw> own = {
        {QStringLiteral("Rotate180"), halfTurn},
        {QStringLiteral("Brightness"), sun},
        {QStringLiteral("Contrast"), contrast},
        {QStringLiteral("RGB"), colourLevels},
        {QStringLiteral("Gamma"), gamma},
        {QStringLiteral("BNW"), blackAndWhite},
        {QStringLiteral("Sharpen"), sharpen},
        {QStringLiteral("Soften"), [](QPainter &p) { dot(p, 0.45); }},
        {QStringLiteral("Blur"), [](QPainter &p) { dot(p, 1.0); }},
    };
    // value() gives nullptr for a key not in this table.
    if (const auto name = themed.value(key); name) {
        const QIcon icon = QIcon::fromTheme(QLatin1StringView(name));
        if (!icon.isNull())
            return icon;
    }
    // An unknown key gives an empty std::function, which tests false.
    if (const auto draw = own.value(key))
        return drawn(draw);
    return {};
}

} // namespace kv
