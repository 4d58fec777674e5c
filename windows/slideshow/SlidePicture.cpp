#include "windows/slideshow/SlidePicture.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace kv {

SlidePicture::SlidePicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture2"));
    setAutoFillBackground(true);
    m_timer.setInterval(kStepDelay);
    connect(&m_timer, &QTimer::timeout, this, [this] { revealStep(); });
}

void SlidePicture::clearPicture()
{
    ++m_generation;
    m_timer.stop();
    m_steps.clear();
    m_next = 0;
    m_revealed = QRegion();
    m_picture = QImage();
    update();
}

void SlidePicture::reveal(const QImage &picture)
{
    ++m_generation;
    m_picture = picture;
    m_steps = slideshow::RevealSchedule(picture.height());
    m_next = 0;
    m_revealed = QRegion();
    resize(picture.size());
    revealStep();
    if (isRevealing())
        m_timer.start();
}

bool SlidePicture::revealStep()
{
    if (!isRevealing()) {
        m_timer.stop();
        return false;
    }
    const slideshow::RevealStep &step = m_steps[m_next++];
    const QRect whole = m_picture.rect();
    QRegion strips(QRect(0, step.top, m_picture.width(), step.height).intersected(whole));
    strips += QRect(0, step.bottom, m_picture.width(), step.height).intersected(whole);
    m_revealed += strips;
    QElapsedTimer clock;
    clock.start();
    // Painted now, as each step is a frame of its own; a pending update
    // would merge the steps that come while the event loop is busy.
    if (isVisible())
        repaint(strips);
    else
        update(strips);
    m_lastStepNs = clock.nsecsElapsed();
    emit stepDrawn(m_lastStepNs);
    if (!isRevealing()) {
        m_timer.stop();
        emit revealFinished();
    }
    return true;
}

void SlidePicture::finishReveal()
{
    // Only this picture's steps: whoever hears revealFinished may start the next one.
    const quint64 generation = m_generation;
    while (generation == m_generation && revealStep()) {
    }
}

void SlidePicture::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull() || m_revealed.isEmpty())
        return;
    QPainter painter(this);
    // Only the asked-for part of what is revealed, copied pixel for pixel.
    for (const QRect &part : event->region() & m_revealed)
        painter.drawImage(part.topLeft(), m_picture, part);
}

void SlidePicture::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace kv
