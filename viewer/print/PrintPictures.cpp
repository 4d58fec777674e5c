#include "viewer/print/PrintPictures.h"

#include "platform/Rounding.h"
#include "platform/imaging/PictureFiles.h"

#include <QFileInfo>

namespace kv::viewer {

QSize PrintPixels(double width, double height)
{
    constexpr double perTwip = kPrintPictureDpi / 1440;
    return {int(std::max<qint64>(1, RoundHalfEven(width * perTwip))),
            int(std::max<qint64>(1, RoundHalfEven(height * perTwip)))};
}

QImage PrintPictureOfFile(const QString &path, QSize box)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    auto picture = imaging::loadPictureFitted(path, box);
    return picture ? std::move(picture).value() : QImage();
}

} // namespace kv::viewer
