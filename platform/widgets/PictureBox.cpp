/*
 * Shows a picture in a label and decodes its file lazily. loadFile and showImage reset the path,
 * the picture and the flags. decode then runs only once the box is visible, is resized or is asked
 * for its picture. showFitted scales the decoded picture to the pixels the box has now.
 */
#include "platform/widgets/PictureBox.h"

#include "platform/imaging/PictureFiles.h"

#include <QResizeEvent>
#include <QShowEvent>

namespace kv {

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 60);
}

void PictureBox::loadFile(const QString &path)
{
    m_path = path;
    m_picture = QImage();
    m_reduced = false;
    // A path of blanks counts as none: nothing is decoded and the box shows empty.
    m_pending = !path.trimmed().isEmpty();
    // A box that is not laid out yet has no size worth decoding for: the
    // first resize or question decodes.
    if (isVisible())
        decode();
    showFitted();
}

void PictureBox::showImage(const QImage &image)
{
    m_path.clear();
    m_pending = false;
    m_reduced = false;
    m_picture = image;
    showFitted();
}

void PictureBox::clearPicture()
{
    loadFile(QString());
}

bool PictureBox::hasPicture() const
{
    decode();
    return !m_picture.isNull();
}

QImage PictureBox::decodedPicture() const
{
    decode();
    return m_picture;
}

QSize PictureBox::decodeBox() const
{
    // The size is never below the minimum size or 1 by 1, so a box not yet laid out (contents 0 by
    // 0) still decodes at 120 by 60.
    return contentsRect().size().expandedTo(minimumSize()).expandedTo(QSize(1, 1));
}

void PictureBox::decode() const
{
    if (!m_pending)
        return;
    m_pending = false;
    const QSize box = decodeBox();
    const auto picture = imaging::loadPictureFitted(m_path.trimmed(), box);
    m_picture = picture ? picture.value() : QImage();
    // A picture that fills the box on one side may have been reduced to it.
    m_reduced = !m_picture.isNull() && (m_picture.width() == box.width() || m_picture.height() == box.height());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QSize area = contentsRect().size();
    // A new decode happens only when the area exceeds the picture on both sides. A 300 by 200
    // decode in a box grown to 400 by 250 is decoded again; grown to 400 by 200, it is kept.
    if (m_reduced && area.width() > m_picture.width() && area.height() > m_picture.height()) {
        m_pending = true;
        m_reduced = false;
    }
    decode();
    showFitted();
}

void PictureBox::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    if (m_pending)
        showFitted();
}

void PictureBox::showFitted()
{
    // While hidden with a decode due, the box stays blank rather than decoding at an unlaid size;
    // showEvent comes back here.
    if (m_pending && !isVisible()) {
        clear();
        return;
    }
    decode();
    if (m_picture.isNull()) {
        clear();
        return;
    }
    const QSize area = contentsRect().size();
    const QSize fitted = imaging::sizeFittedInside(m_picture.size(), area);
    if (fitted == m_picture.size())
        setPixmap(QPixmap::fromImage(m_picture));
    else
        setPixmap(QPixmap::fromImage(imaging::scaledInFullColour(m_picture, fitted)));
}

} // namespace kv
