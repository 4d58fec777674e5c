#pragma once

// The item window's picture, decoded at the size it is shown: a stored
// picture goes through the fixed-name file "ItemViewTemp.jpg" in the private
// temporary folder, deleted at once; a named file is read where it is. A
// 12-megapixel photograph shown in a small box costs only that box's pixels.

#include "platform/Result.h"
#include "viewer/item/ItemView.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace kv::viewer {

// The picture fitted inside `box` pixels; null when there is none, or none
// that can be decoded. Only a stored picture that cannot be written out is
// an error.
Result<QImage> LoadItemPicture(const ItemPictureSource &source, const QByteArray &storedBytes, QSize box,
                               const QString &tempFolder);

} // namespace kv::viewer
