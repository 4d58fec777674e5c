#pragma once

// A decoded picture as our own codecs hand it over: plain C++ so the codecs
// can be built and fuzzed without Qt. Pixels are 0xAARRGGBB, not
// premultiplied, rows top to bottom, the layout of QImage::Format_ARGB32.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::imaging {

struct RawPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height

    bool opaque() const
    {
        for (const std::uint32_t p : pixels) {
            if ((p >> 24) != 0xFF)
                return false;
        }
        return true;
    }
};

// What a decode may allocate for its pixels at most, as Qt's own readers are
// held to QImageReader's allocation limit (which the program may set lower).
inline constexpr std::size_t kDefaultMaxPictureBytes = std::size_t(256) << 20;
// Longest side either format can describe is 65535; anything past this is
// a broken or hostile header, whatever the byte limit says.
inline constexpr int kMaxPictureSide = 32768;

// Whether a picture of width x height fits the limits; the reason when not.
inline bool pictureSizeAllowed(long long width, long long height, std::size_t maxBytes, std::string &why)
{
    if (width <= 0 || height <= 0) {
        why = "the picture has no pixels";
        return false;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        why = "the picture is too large";
        return false;
    }
    if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4u > maxBytes) {
        why = "the picture is too large";
        return false;
    }
    return true;
}

} // namespace kv::imaging
