/*
 * Paints the suite logo in a 32 by 32 unit square. drawSuiteLogo fills a rounded blue square, then
 * calls drawSuiteMark to lay the yellow bar and arrow over it. Each call saves and restores the
 * painter, so the caller's pen and brush are kept.
 */
#include "platform/imaging/SuiteLogo.h"

#include <QPainter>
#include <QPainterPath>

namespace kv::imaging {

void drawSuiteMark(QPainter &painter)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSuiteYellow);
    painter.drawRect(QRectF(8, 7, 4, 18));
    QPainterPath arrow;
    arrow.moveTo(12, 16);
    arrow.lineTo(21, 7);
    arrow.lineTo(26, 7);
    arrow.lineTo(16, 16);
    arrow.lineTo(26, 25);
    arrow.lineTo(21, 25);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    painter.restore();
}

void drawSuiteLogo(QPainter &painter)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSuiteBlue);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.restore();
    // Called last so the mark paints over the square.
    drawSuiteMark(painter);
}

} // namespace kv::imaging
