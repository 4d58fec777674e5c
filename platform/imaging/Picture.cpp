#include "platform/imaging/Picture.h"

#include "platform/imaging/Adjustments.h"
#include "platform/widgets/ColourValue.h"

#include <QClipboard>
#include <QGuiApplication>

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
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                           : nullptr;
    const QImage taken = clipboard ? clipboard->image() : QImage();
    if (taken.isNull())
        return Error{ErrInvalidPicture, QStringLiteral("The clipboard holds no picture.")};
    m_image = taken;
    return {};
}

bool Picture::undo()
{
    if (!m_undo)
        return false;
    m_image = std::move(*m_undo);
    m_undo.reset();
    return true;
}

void Picture::setBackground(quint32 colourValue)
{
    m_background = ColourOfValue(colourValue);
}

void Picture::mirror()
{
    m_image = mirroredLeftRight(m_image);
}

void Picture::flip()
{
    m_image = upsideDown(m_image);
}

void Picture::rotate(double degrees)
{
    m_image = rotated(m_image, degrees, m_background);
}

void Picture::resize(int width, int height)
{
    m_image = resized(m_image, width, height);
}

void Picture::adjustHsl(int hue, int saturation, int lightness)
{
    m_image = adjustedHsl(m_image, hue, saturation, lightness);
}

void Picture::sharpen(int strength)
{
    m_image = sharpened(m_image, strength);
}

void Picture::soften(int strength)
{
    m_image = softened(m_image, strength);
}

void Picture::blur()
{
    m_image = blurred(m_image);
}

void Picture::adjustBrightnessContrast(int brightness, int contrast)
{
    m_image = adjustedBrightnessContrast(m_image, brightness, contrast);
}

void Picture::balanceColours(int, int cyanRed, int magentaGreen, int yellowBlue)
{
    m_image = balancedColours(m_image, cyanRed, magentaGreen, yellowBlue);
}

void Picture::adjustGamma(double gamma)
{
    m_image = gammaCorrected(m_image, gamma);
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
    m_nextSave = SaveSettings{};
    return savePicture(m_image, m_saveFileName, settings);
}

} // namespace kv::imaging
