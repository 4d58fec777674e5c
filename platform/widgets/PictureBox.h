#pragma once

// The imaging control as the builder's dialogs show a picture: the picture
// file a path names, fitted into the box with its proportions kept. A blank
// path, or a file that is no readable picture, shows nothing.
//
// The file is decoded at the size the box shows it, so a large photograph
// costs a reduced decode; it is decoded again only when the box grows past
// what was decoded. A box loaded while hidden decodes when it is shown, even
// when showing it changes nothing of its size (a dialog kept between
// showings, whose fixed-size box never gets another resize).

#include <QImage>
#include <QLabel>
#include <QString>

namespace kv {

class PictureBox : public QLabel
{
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void loadFile(const QString &path);
    // A picture already in memory (a scan, say); the path is cleared.
    void showImage(const QImage &image);
    void clearPicture();

    QString loadedPath() const { return m_path; }
    bool hasPicture() const;
    // The picture as decoded for the box, before it is fitted to the pixels
    // the box has now; null without a picture.
    QImage decodedPicture() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QSize decodeBox() const;
    void decode() const;
    void showFitted();

    QString m_path;
    // Decoding waits until the box has a size, or until someone asks.
    mutable bool m_pending = false;
    mutable QImage m_picture;
    // The picture was reduced when it was decoded, so a larger box needs a
    // new decode.
    mutable bool m_reduced = false;
};

} // namespace kv
