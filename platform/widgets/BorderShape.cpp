/*
 * A frame child that filters its window's resize and show events and, on each, sets itself
 * `m_margin` inside every edge. With margin 4 on a 200x100 window it covers 4,4 to 196,96.
 */
#include "platform/widgets/BorderShape.h"

#include <QEvent>

namespace kv {

BorderShape::BorderShape(QWidget *window, int margin, Corners corners) : QFrame(window), m_margin(margin)
{
    setObjectName(QStringLiteral("Shape1"));
    if (corners == Corners::Rounded)
        setStyleSheet(QStringLiteral("#Shape1 { border: 1px solid black; border-radius: 8px; }"));
    else
        setFrameShape(QFrame::Box);
    // Clicks pass through to the controls beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    window->installEventFilter(this);
    lower();
    place();
}

bool BorderShape::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QFrame::eventFilter(watched, event);
}

void BorderShape::place()
{
    const QWidget *window = parentWidget();
    setGeometry(m_margin, m_margin, window->width() - 2 * m_margin, window->height() - 2 * m_margin);
    // Pushed to the bottom again on every placing, in case a sibling was lowered under it.
    lower();
}

} // namespace kv
