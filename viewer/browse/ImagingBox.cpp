/*
 * Each setter stores its value and schedules a repaint. paintEvent fills the box with the
 * background colour if one was set, then draws the picture centred, either at its own size or
 * scaled to fit the box with its proportions kept.
 */
#include "viewer/browse/ImagingBox.h"

#include <QPainter>

namespace kv::viewer {

ImagingBox::ImagingBox(QWidget *parent) : QWidget(parent) {}

void ImagingBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void ImagingBox::setMode(Mode mode)
{
    m_mode = mode;
    update();
}

void ImagingBox::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

void ImagingBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (m_picture.isNull())
        return;
    const QSize size = m_mode == Mode::NaturalSize ? m_picture.size()
                                                   : m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    // The offsets halve the spare room. A 100x50 picture at natural size in a 300x200 box lands at
    // (100, 75). A picture larger than the box gets negative offsets, so its middle shows.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace kv::viewer
