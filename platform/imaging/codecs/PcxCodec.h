#pragma once

// ZSoft PCX, read and written by our own small codec: Qt has no PCX plugin.
// Plain C++ (no Qt) so the reader can be fuzzed on its own.
//
// Reads run-length encoded (and the rare unencoded) files of 1, 2, 4 or 8
// bits per pixel in up to four planes: black and white, the 16-colour
// header palette, 256 colours with the palette at the end of the file, and
// 24-bit (3 planes) and 32-bit (4 planes) colour. Writes 24-bit colour, or
// 32-bit when the picture has any transparency.

#include "platform/imaging/codecs/RawPicture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::imaging {

// Decodes `size` bytes into `out`. False, with the reason in `why`, for a
// file that is not PCX, is cut short, names a size past the limits, or whose
// runs reach past the end of the picture; nothing is allocated for a
// picture whose size the file cannot hold.
bool decodePcx(const std::uint8_t *data, std::size_t size, RawPicture &out, std::string &why,
               std::size_t maxBytes = kDefaultMaxPictureBytes);

// The PCX file of a picture whose sides are 1 to kMaxPictureSide (empty
// when they are not).
std::vector<std::uint8_t> encodePcx(const RawPicture &picture);

} // namespace kv::imaging
