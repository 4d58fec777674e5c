#pragma once

// The visible picture area of a slide show: sized to the picture it shows and
// revealing it strip by strip (slideshow::RevealSchedule), one step at each
// tick of its own short timer. Every program's show paints its pictures this
// way. Each step repaints only its two strips, at once, so a step costs the
// strips' pixels however large the screen.

#include "catalogue-db/SlideShow.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace kv {

class SlidePicture : public QWidget
{
    Q_OBJECT

public:
    // The pause between two steps of a reveal.
    static constexpr int kStepDelay = 10;

    explicit SlidePicture(QWidget *parent = nullptr);

    // Empties the area: nothing of the picture is drawn.
    void clearPicture();
    // Takes the picture's size and starts revealing it; the first step is
    // drawn at once.
    void reveal(const QImage &picture);
    // Draws the next step; false when the reveal had no step left.
    bool revealStep();
    // Draws every step left of this picture at once.
    void finishReveal();
    bool isRevealing() const { return m_next < m_steps.size(); }
    // The rows copied so far, in the picture's pixels.
    const QRegion &revealed() const { return m_revealed; }
    const QImage &picture() const { return m_picture; }
    QTimer *stepTimer() { return &m_timer; }
    // How long the last step took to paint its strips, in nanoseconds.
    qint64 lastStepNanoseconds() const { return m_lastStepNs; }

signals:
    // A step's strips were painted (on the screen, when the area shows).
    void stepDrawn(qint64 nanoseconds);
    // The last step of a reveal was drawn.
    void revealFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    // A press on the picture is the picture's own: it does not reach the
    // window behind it.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
    std::vector<slideshow::RevealStep> m_steps;
    size_t m_next = 0;
    QRegion m_revealed;
    QTimer m_timer;
    quint64 m_generation = 0; // counts the pictures shown
    qint64 m_lastStepNs = 0;
};

} // namespace kv
