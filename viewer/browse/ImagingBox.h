#pragma once

// The imaging control as the viewer's windows use it: a picture held in
// memory and drawn at its own size, centred, or scaled into the box with its
// proportions kept, on the box's background colour.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace kv::viewer {

class ImagingBox : public QWidget
{
public:
    enum class Mode { NaturalSize, Scaled };

    explicit ImagingBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void clearPicture() { setPicture(QImage()); }
    const QImage &picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setBackground(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    Mode m_mode = Mode::Scaled;
    QColor m_background;
};

} // namespace kv::viewer
