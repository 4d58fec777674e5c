#pragma once

// GIF, written through giflib (Qt reads GIF but cannot write it). Only the
// writer is ours; giflib's headers stay in the .cpp file.
//
// Writes one GIF89a image of at most 256 colours. A picture of few enough
// colours keeps them exactly; one of more is reduced by giflib's median cut
// to the 256 (255 with transparency) that stand for it best, without
// dithering. GIF knows only clear and opaque: a pixel less than half opaque
// is written clear, through the transparent index of a graphic control
// extension, and any other keeps its colour, opaque.

#include "platform/imaging/codecs/RawPicture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::imaging {

// The GIF file of `picture` in `out`. False, with the reason in `why` and
// `out` left empty, when the sides are not 1 to kMaxPictureSide, the pixels
// do not match them, or giflib fails.
bool encodeGif(const RawPicture &picture, std::vector<std::uint8_t> &out, std::string &why);

} // namespace kv::imaging
