#include "windows/slideshow/SlidePicture.h"

#include <QMouseEvent>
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
    m_revealed += QRect(0, step.top, m_picture.width(), step.height).intersected(whole);
    m_revealed += QRect(0, step.bottom, m_picture.width(), step.height).intersected(whole);
    update();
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

void SlidePicture::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || m_revealed.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRegion(m_revealed);
    painter.drawImage(0, 0, m_picture);
}

void SlidePicture::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace kv
