/*
 * Checks whether a path names an existing regular file that Qt can read as an image, and wraps a
 * thumbnail maker so it is called only for such paths.
 */
#include "builder/workspace/transfer/ImportPictures.h"

#include <QFileInfo>
#include <QImageReader>

#include <optional>
#include <utility>

namespace kv::transfer {

bool isPictureFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Missing paths and folders stop here, before any reader is made.
    if (!info.isFile())
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

ThumbnailMaker pictureThumbnails(ThumbnailMaker make)
{
    return [make = std::move(make)](const QString &path) -> Result<std::optional<QByteArray>> {
        // An empty optional is a success, not an error, so the import keeps the path without a
        // thumbnail.
        if (!make || !isPictureFile(path))
            return std::optional<QByteArray>();
        return make(path);
    };
}

} // namespace kv::transfer
