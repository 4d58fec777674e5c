/*
 * Holds one picture and runs the image editor's edits on it. Each edit goes through change(),
 * which takes the picture out and runs an Adjustments function on it under a WorkWatch that
 * carries the spare. Afterwards it keeps, as the next spare, whichever picture the edit left
 * unused. keepUndo stores the current picture as the single undo copy and hands the memory of the
 * copy it replaces to the spare. load and takeFromClipboard replace the picture, and save writes
 * it with the settings chosen before it.
 */
#include "platform/imaging/Picture.h"

#include "platform/imaging/Adjustments.h"
#include "platform/widgets/ColourValue.h"
#include "platform/imaging/WorkWatch.h"

#include <QClipboard>
#include <QGuiApplication>

#include <utility>

namespace kv::imaging {

Result<void> Picture::load(const QString &path)
{
    m_image = QImage();
    m_loadStatus = 0;
    if (path.isEmpty())
        return {};
    auto loaded = loadPicture(path);
    if (!loaded) {
        m_loadStatus = loaded.error().number;
        return loaded.error();
    }
    m_image = std::move(loaded).value();
    return {};
}

Result<void> Picture::takeFromClipboard()
{
    // Without a QGuiApplication instance no clipboard is asked for, so the call fails just as an
    // empty clipboard does.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                           : nullptr;
    const QImage taken = clipboard ? clipboard->image() : QImage();
    if (taken.isNull())
        return Error{ErrInvalidPicture, QStringLiteral("The clipboard holds no picture.")};
    m_image = taken;
    return {};
}

void Picture::keepUndo()
{
    // The copy replaced is kept as the spare, unless something else still
    // holds its pixels.
    if (m_undo && m_undo->isDetached())
        m_spare = std::move(*m_undo);
    m_undo = m_image;
}

QImage Picture::takeSpare()
{
    // m_spare is left null, so the same memory is never handed to two edits at once.
    return std::exchange(m_spare, QImage());
}

void Picture::keepSpare(QImage spare)
{
    // A spare whose pixels another QImage still shares is dropped rather than kept.
    if (!spare.isNull() && spare.isDetached())
        m_spare = std::move(spare);
}

template <typename Operation>
void Picture::change(Operation operation)
{
    // The caller's progress and Cancel stay in place, with the spare added.
    const WorkWatch *outer = currentWatch();
    WorkWatch watch = outer ? *outer : WorkWatch{};
    QImage spare = takeSpare();
    watch.spare = &spare;
    // m_image stays null while the operation runs; the old picture lives on in `before` until it
    // is offered as the spare.
    QImage before = std::exchange(m_image, QImage());
    {
        // The braces end the scope right after the call, so the spare is stored outside the watch.
        const WatchScope scope(watch);
        m_image = operation(before);
    }
    // One spare is enough: the one handed in if unused, else the picture
    // just replaced.
    keepSpare(spare.isNull() ? std::move(before) : std::move(spare));
}

bool Picture::undo()
{
    if (!m_undo)
        return false;
    m_image = std::move(*m_undo);
    // Resetting leaves no copy, so a second undo returns false until keepUndo runs again.
    m_undo.reset();
    return true;
}

void Picture::setBackground(quint32 colourValue)
{
    m_background = ColourOfValue(colourValue);
}

void Picture::mirror()
{
    change([](const QImage &image) { return mirroredLeftRight(image); });
}

void Picture::flip()
{
    change([](const QImage &image) { return upsideDown(image); });
}

void Picture::rotate(double degrees)
{
    // Capturing this reads m_background when the edit runs, not when it was set.
    change([degrees, this](const QImage &image) { return rotated(image, degrees, m_background); });
}

void Picture::resize(int width, int height)
{
    change([width, height](const QImage &image) { return resized(image, width, height); });
}

void Picture::sharpen(int strength)
{
    change([strength](const QImage &image) { return sharpened(image, strength); });
}

void Picture::soften(int strength)
{
    change([strength](const QImage &image) { return softened(image, strength); });
}

void Picture::blur()
{
    change([](const QImage &image) { return blurred(image); });
}

void Picture::adjustGamma(double gamma)
{
    change([gamma](const QImage &image) { return gammaCorrected(image, gamma); });
}

void Picture::chooseJpeg(int luminance, int chrominance)
{
    m_nextSave.type = PictureType::Jpeg;
    m_nextSave.jpegLuminance = luminance;
    m_nextSave.jpegChrominance = chrominance;
}

Result<void> Picture::save()
{
    const SaveSettings settings = m_nextSave;
    // The reset comes before the write, so even a failed save forgets the chosen type.
    m_nextSave = SaveSettings{};
    return savePicture(m_image, m_saveFileName, settings);
}

} // namespace kv::imaging
