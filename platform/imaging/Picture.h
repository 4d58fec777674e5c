#pragma once

// The picture a picture window or dialog holds, in place of the imaging
// control: loaded by path with a status, copied in and out whole, one undo
// copy, the edits of the image editor and its adjustment dialogs, and the
// save with its chosen type and JPEG settings. No window: a view shows
// image() fitted into its area on background().

#include "platform/Result.h"
#include "platform/imaging/PictureFiles.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace kv::imaging {

class Picture
{
public:
    // Loads the file; an empty path clears the picture. A failure clears it
    // too, and its number is the load status until the next load.
    Result<void> load(const QString &path);
    // 0 when the last load succeeded (or cleared).
    int loadStatus() const { return m_loadStatus; }

    // The picture on the system clipboard, which needs the program's
    // QGuiApplication. ErrInvalidPicture when the clipboard holds none; the
    // picture held before stays then.
    Result<void> takeFromClipboard();

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    bool isEmpty() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // One undo copy: keeping replaces the copy kept before; going back
    // restores it and leaves none. False when there is none.
    void keepUndo();
    bool undo();
    bool canUndo() const { return m_undo.has_value(); }

    // The memory of a picture this one has dropped (the undo copy a new one
    // replaced, or the picture an edit replaced), for the next edit to write
    // its result into (WorkWatch::spare), so that edits of a large picture
    // cost no fresh memory; null when there is none. Whoever takes it gives
    // back with keepSpare() what the edit did not use.
    QImage takeSpare();
    void keepSpare(QImage spare);

    // The area around the picture, from a Colour value.
    void setBackground(quint32 colourValue);
    QColor background() const { return m_background; }

    void mirror();
    void flip();
    void rotate(double degrees); // uncovered corners take the background
    void resize(int width, int height);
    void sharpen(int strength);
    void soften(int strength);
    void blur();
    void adjustGamma(double gamma);

    // JPEG for the next save, with its two settings (luminance and
    // chrominance factors). A save without a chosen type writes the type
    // the file name's extension names; the choice lasts for one save.
    void chooseJpeg(int luminance, int chrominance);
    void setSaveFileName(const QString &path) { m_saveFileName = path; }
    QString saveFileName() const { return m_saveFileName; }
    Result<void> save();

private:
    // m_image = operation(m_image), the result written into the spare when
    // it fits.
    template <typename Operation>
    void change(Operation operation);

    QImage m_image;
    std::optional<QImage> m_undo;
    QImage m_spare;
    QColor m_background = Qt::white;
    int m_loadStatus = 0;
    QString m_saveFileName;
    SaveSettings m_nextSave;
};

} // namespace kv::imaging
