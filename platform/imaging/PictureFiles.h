#pragma once

// Picture files in and out: loading by path with an error for the caller to
// show, and saving in the type the caller chose or the file name's
// extension names. Qt's readers and writers do most formats; PCX (read and
// write) and TGA (read and write) go through our own codecs, and GIF is
// written through giflib (Qt reads it).
//
// Every decode is held to a size limit, checked on the size the reader will
// actually decode (a JPEG or PNG read at a reduced size is held to that
// size, not to the one its header declares) before its pixels are
// allocated. A picture decoded to be shown or reduced is held to
// QImageReader's allocation limit as well, which nothing here changes; a
// whole-size read (loadPicture, decodePicture) is held to
// wholePictureByteLimit() instead. Pictures come from outside the program.

#include "platform/Result.h"
#include "platform/imaging/codecs/RawPicture.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <optional>

namespace kv::imaging {

// The numbers a picture failure reports besides the file errors of
// FileErrors, in the numbering of the program's run-time errors.
enum PictureErrorNumber : int {
    ErrInvalidPicture = 481,      // not a picture, or one that cannot be decoded
    ErrPictureTypeUnwritable = 380 // a type the program cannot write
};

// The types of the builder's picture filters.
enum class PictureType { Jpeg, Gif, Bmp, Tga, Pcx, Tiff, Png };

// The type a file name's extension names, case aside; nothing for any other.
std::optional<PictureType> pictureTypeOfName(const QString &path);

// The JPEG quality (1 to 100) that stands for the two JPEG settings the
// callers pass, the luminance and chrominance factors (small factors, high
// quality: 24 and 30 in the item editor, 5 and 10 in the build).
int JpegQualityFromFactors(int luminance, int chrominance);

// The most bytes a decode may allocate for pixels: Qt's allocation limit,
// never more than our own default (which also holds where the program runs
// with no Qt limit).
std::size_t decodeByteLimit();

// The most bytes a whole-size read may allocate for pixels: 256 MB, a
// picture of some 67 million pixels at 4 bytes a pixel (a 64-megapixel
// camera's 9248 x 6936 fits), whatever Qt's allocation limit. Qt 6 refuses anything past 128 MB by default (some
// 33.5 megapixels), which would leave the photographs of today's 48- and
// 50-megapixel cameras impossible to edit or store; the bound still keeps
// the image editor, which holds the picture, one undo copy and a spare for
// its edits, within about 768 MB.
std::size_t wholePictureByteLimit();

// The picture in a file, whole. An error worded by FileErrors when the file
// cannot be read, ErrInvalidPicture when it holds no picture that can be
// decoded; a picture past wholePictureByteLimit() is ErrInvalidPicture too,
// its description saying that it is too large to edit or store, with its
// size.
Result<QImage> loadPicture(const QString &path);

// The picture in `bytes`, whole, with loadPicture's limits; `nameForType`
// only picks our own codecs for a ".pcx" or ".tga" name (a PCX file is also
// known by its first byte).
Result<QImage> decodePicture(const QByteArray &bytes, const QString &nameForType = {});

// The size a picture of `picture` takes fitted inside `box`: its proportions
// kept, never larger than it is, at least one pixel a side.
QSize sizeFittedInside(QSize picture, QSize box);

// The picture in 32 bits a pixel (with alpha when it has any), as it is
// when already so. Qt reduces a picture to less than half its size in the
// picture's own format, and a 1-bit or colour-table picture comes back out
// of that in black and white or a palette of its own, whatever its colours.
QImage fullColour(const QImage &picture);

// The picture smoothly scaled to `size` (its proportions as `size` gives
// them), in full colour; the picture itself when it is that size already.
QImage scaledInFullColour(const QImage &picture, QSize size);

// The picture in a file, fitted inside `box`. JPEG and PNG are decoded at
// the reduced size itself (a 48-megapixel photograph shown in a small box
// never costs its full decode, and is held to the limit only at the size it
// is decoded at); other types are decoded whole and then reduced, Qt's
// within decodeByteLimit(), our own codecs' as loadPicture decodes them.
// Errors as loadPicture's.
Result<QImage> loadPictureFitted(const QString &path, QSize box);

// The picture in `bytes` (a picture stored in a database field), fitted
// inside `box` as loadPictureFitted fits a file's, decoded straight from
// memory; `nameForType` as decodePicture's. Errors as decodePicture's.
Result<QImage> decodePictureFitted(const QByteArray &bytes, QSize box, const QString &nameForType = {});

// The same from `device`, which holds the bytes of a stored picture from its
// start (it may hand them over as they arrive): Qt's readers take them as
// they come, so a JPEG or PNG is decoded while the rest of it is still on its
// way; a PCX picture, known by its first byte, is read whole first.
Result<QImage> decodePictureFitted(QIODevice &device, QSize box);

struct SaveSettings {
    // The type to write; nothing: the type the file name's extension names.
    std::optional<PictureType> type;
    int jpegLuminance = 0;
    int jpegChrominance = 0;
};

// Writes the whole file or leaves what was there. ErrPictureTypeUnwritable
// for a name whose extension names no type we write, ErrInvalidPicture for
// a picture the type cannot hold (no pixels, too large), file errors for the
// rest.
Result<void> savePicture(const QImage &picture, const QString &path, const SaveSettings &settings = {});

// The bytes savePicture would write for `type`, kept in memory (pictures
// stored into a database field). Errors as savePicture's.
Result<QByteArray> encodePicture(const QImage &picture, PictureType type, const SaveSettings &settings = {});

// Between QImage and our codecs' pixels.
QImage imageFromRaw(const RawPicture &raw);
RawPicture rawFromImage(const QImage &image);

} // namespace kv::imaging
