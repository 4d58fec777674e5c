#pragma once

// The item thumbnail: a JPEG whose longer side is 256 pixels, kept in the
// item row's Thumb field so no list ever opens the full pictures; and the
// square icon a list draws from it.

#include "platform/Result.h"
#include "platform/imaging/PictureFiles.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace kv {

constexpr int kThumbnailSide = 256;

// The size of the thumbnail of a picture of `picture` pixels: longer side
// 256, proportions kept, halves to even, no side below 1.
QSize ThumbnailSize(QSize picture);

// The JPEG quality that stands for the encoder's luminance and chrominance
// factors: the imaging layer's one mapping.
using imaging::JpegQualityFromFactors;

// Makes the thumbnail of a picture file, decoding it at the reduced size (a
// JPEG is scaled by its decoder, never decoded whole first). Nothing when the
// file holds a picture without pixels; an error when it cannot be read,
// decoded or encoded.
Result<std::optional<QByteArray>> MakeThumbnail(const QString &path);
// The thumbnail of a picture already decoded whole, reduced from it, for a
// caller that decoded the picture for something else and need not decode it
// again. Nothing for a null picture.
Result<std::optional<QByteArray>> ThumbnailOfPicture(const QImage &picture);

// The largest thumbnail decoded: the builder stores 256 pixels a side, and a
// file from elsewhere that claims more (or holds more bytes) shows no picture
// rather than costing a large decode.
constexpr int kLargestThumbnailSide = 8192;
constexpr qsizetype kLargestThumbnailBytes = 4 * 1024 * 1024;

// The stored thumbnail fitted so that its longer side is `side`, decoded at
// that size; null for an empty, undecodable or oversized one.
QImage DecodeThumbnail(const QByteArray &jpeg, int side);

// An S x S icon with the stored thumbnail fitted into its top-left corner on
// the background; a thumbnail that cannot be decoded gives the no-item
// picture drawn the same way.
QImage ComposeThumbnail(const QByteArray &jpeg, int size, const QImage &noItemPicture, const QColor &background);

} // namespace kv
