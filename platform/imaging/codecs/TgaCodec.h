#pragma once

// Truevision TGA, read and written by our own small codec. Qt's plugin reads
// only true-colour TGA; ours also reads colour-mapped and greyscale files
// and is held to our own size checks. Plain C++ (no Qt) so the reader can
// be fuzzed on its own.
//
// Reads image types 1, 2, 3 and their run-length encoded forms 9, 10, 11:
// 8-bit colour indices (palette entries of 15, 16, 24 or 32 bits), 15, 16,
// 24 and 32-bit colour, 8-bit grey, in any of the four origins. Writes
// unencoded 24-bit colour, or 32-bit with 8 alpha bits when the picture has
// any transparency, rows from the bottom as most readers expect, with the
// version 2 footer.

#include "platform/imaging/codecs/RawPicture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::imaging {

// Decodes `size` bytes into `out`. False, with the reason in `why`, for an
// unknown or inconsistent header, a file cut short, a size past the limits,
// a colour index outside the palette or runs past the end of the picture;
// nothing is allocated for a picture whose size the file cannot hold.
bool decodeTga(const std::uint8_t *data, std::size_t size, RawPicture &out, std::string &why,
               std::size_t maxBytes = kDefaultMaxPictureBytes);

// The TGA file of a picture whose sides are 1 to kMaxPictureSide (empty when
// they are not).
std::vector<std::uint8_t> encodeTga(const RawPicture &picture);

} // namespace kv::imaging
