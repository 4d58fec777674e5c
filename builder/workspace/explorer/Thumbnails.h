#pragma once

// The item thumbnail: a JPEG whose longer side is 256 pixels, kept in the
// item row's Thumb field so the explorer never opens the full pictures.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace kv::db {
class Recordset;
}

namespace kv {

struct BuilderState;

constexpr int kThumbnailSide = 256;

// The size of the thumbnail of a picture of `picture` pixels: longer side
// 256, proportions kept, halves to even, no side below 1.
QSize ThumbnailSize(QSize picture);

// The JPEG quality that stands for the encoder's luminance and chrominance
// factors (small factors, high quality).
int JpegQualityFromFactors(int luminance, int chrominance);

enum class ThumbnailResult { Made, NoPicture, Failed };

// Makes the thumbnail of a picture file, decoding it at the reduced size (a
// JPEG is scaled by its decoder, never decoded whole first).
ThumbnailResult MakeThumbnail(const QString &path, QByteArray *jpeg, QString *error);

// MakeThumbnail with its failure reported as "Error:" and the reason;
// nothing for a path that names no picture or a failure.
std::optional<QByteArray> MakeThumbnailOrReport(const QString &path);
// Stores a thumbnail in the Thumb field of the row `rs` stands on; reports a
// failure and returns false.
bool WriteThumbnail(db::Recordset &rs, const QByteArray &jpeg);

// Makes the thumbnail of gImageFile and stores it in the item gItemCode
// through the shared item recordset, then refills the explorer's list.
// Reports its own failures; isInsert is kept for the callers and must be false.
void InsertImage(BuilderState &s, bool isInsert);

} // namespace kv
