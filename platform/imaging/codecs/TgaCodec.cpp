/*
 * Converts TGA files to and from RawPicture. decodeTga checks the 18-byte header, loads the colour
 * map, and refuses files too short for the pixel count. It then reads pixels in file order through
 * one lambda that handles mapped, grey and true-colour kinds, and finally reorders them to
 * top-left from the descriptor's origin bits. encodeTga writes an uncompressed, bottom-up 24- or
 * 32-bit file followed by the version 2 footer.
 */
#include "platform/imaging/codecs/TgaCodec.h"

#include "platform/imaging/codecs/CodecBytes.h"

#include <string_view>

namespace kv::imaging {

namespace {

using codec::argb;
using codec::fail;
using codec::word;

constexpr std::size_t kTgaHeaderSize = 18;
// A packet's count is its low seven bits plus one, so 128 is the most.
constexpr std::size_t kLongestPacket = 128;

unsigned five(unsigned v)
{
    // Widens 5 bits to 8 by repeating the top bits: 31 gives 255, 16 gives 132, 0 gives 0.
    return (v << 3) | (v >> 2);
}

// A colour of `bytes` bytes, stored blue first; 15 and 16-bit colours are
// 5 bits each, with the top bit alpha only when the header says so.
std::uint32_t colour(const std::uint8_t *p, unsigned bytes, bool alpha)
{
    switch (bytes) {
    case 2: {
        const unsigned v = word(p);
        // With the alpha flag, a clear top bit makes the pixel transparent and a set one makes it
        // opaque; without the flag every pixel is opaque.
        return argb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), alpha && !(v & 0x8000) ? 0 : 0xFF);
    }
    case 3:
        return argb(p[2], p[1], p[0]);
    default:
        return argb(p[2], p[1], p[0], alpha ? p[3] : 0xFF);
    }
}

} // namespace

bool decodeTga(const std::uint8_t *data, std::size_t size, RawPicture &out, std::string &why, std::size_t maxBytes)
{
    if (size < kTgaHeaderSize)
        return fail(why, "the file is too short for a TGA header");
    const unsigned idLength = data[0], mapType = data[1], type = data[2];
    const unsigned mapFirst = word(data + 3), mapLength = word(data + 5), mapBits = data[7];
    const long long width = word(data + 12), height = word(data + 14);
    const unsigned bits = data[16], descriptor = data[17];
    const unsigned alphaBits = descriptor & 0x0F;
    // Example: type 9 gives kind 1 encoded, and type 10 gives kind 2 encoded.
    const unsigned kind = type & ~8u; // 1 mapped, 2 true colour, 3 grey; +8 run-length encoded
    const bool encoded = (type & 8) != 0;

    if (mapType > 1 || kind < 1 || kind > 3)
        return fail(why, "the file is not a TGA picture of a known type");
    // Mapped needs a map and 8-bit indices; grey needs 8 bits; true colour takes 15, 16, 24 or 32
    // bits.
    if ((kind == 1 && (mapType != 1 || bits != 8)) || (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        || (kind == 3 && bits != 8))
        return fail(why, "this kind of TGA picture is not supported");
    // Entry sizes round up to whole bytes: 15 bits take 2, 24 take 3, 32 take 4.
    const unsigned mapBytes = (mapBits + 7) / 8;
    if (mapType == 1 && (mapBytes < 2 || mapBytes > 4))
        return fail(why, "the TGA palette entries have an unknown size");
    if (!pictureSizeAllowed(width, height, maxBytes, why))
        return false;

    // Skips the image ID field.
    std::size_t in = kTgaHeaderSize + idLength;
    std::uint32_t palette[256] = {};
    if (mapType == 1) {
        const std::size_t mapSize = std::size_t(mapLength) * mapBytes;
        // Checking size < in first keeps size − in from wrapping.
        if (size < in || size - in < mapSize)
            return fail(why, "the file is cut short");
        // Only the entries an 8-bit index can reach are kept.
        for (unsigned i = 0; i < mapLength && i < 256; ++i)
            palette[i] = colour(data + in + std::size_t(i) * mapBytes, mapBytes, mapBits == 32 || alphaBits > 0);
        in += mapSize;
    }
    // Catches an ID field that reaches past the end when there is no map.
    if (in > size)
        return fail(why, "the file is cut short");

    const unsigned pixelBytes = (bits + 7) / 8;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // Refuse a file that cannot hold the picture before allocating for it:
    // a packet of at least two bytes gives at most 128 pixels.
    const std::size_t available = size - in;
    // Example: 10 encoded bytes allow at most 5 × 128 = 640 pixels. pixelBytes is at least 1
    // because every accepted depth is at least 8 bits.
    if ((encoded ? available / 2 * kLongestPacket : available / pixelBytes) < count)
        return fail(why, "the file is cut short");

    RawPicture picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.resize(count);
    // 15 and 24-bit pixels are always opaque.
    const bool alpha = (bits == 32 && alphaBits > 0) || (bits == 16 && alphaBits > 0);

    auto pixelAt = [&](const std::uint8_t *p, std::uint32_t &result) -> bool {
        if (kind == 1) {
            const unsigned index = p[0];
            // Indices count from mapFirst. With mapFirst 16 and mapLength 32, indices 16 to 47 are
            // accepted and 10 is refused. The first test keeps the subtraction from wrapping.
            if (index < mapFirst || index - mapFirst >= mapLength)
                return fail(why, "a colour index lies outside the palette");
            result = palette[index - mapFirst];
        } else if (kind == 3) {
            result = argb(p[0], p[0], p[0]);
        } else {
            result = colour(p, pixelBytes, alpha);
        }
        return true;
    };

    // Pixels in file order; placed by the origin afterwards.
    std::size_t at = 0;
    while (at < count) {
        if (!encoded) {
            if (size - in < pixelBytes)
                return fail(why, "the file is cut short");
            if (!pixelAt(data + in, picture.pixels[at]))
                return false;
            in += pixelBytes;
            ++at;
            continue;
        }
        if (in >= size)
            return fail(why, "the file is cut short");
        const unsigned header = data[in++];
        // Example: header 0x85 gives a run of 6.
        const std::size_t run = (header & 0x7F) + 1;
        if (run > count - at)
            return fail(why, "a run reaches past the end of the picture");
        // A set top bit repeats one pixel; a clear one is followed by run literal pixels.
        if (header & 0x80) {
            if (size - in < pixelBytes)
                return fail(why, "the file is cut short");
            std::uint32_t value = 0;
            if (!pixelAt(data + in, value))
                return false;
            in += pixelBytes;
            for (std::size_t i = 0; i < run; ++i)
                picture.pixels[at++] = value;
        } else {
            // Checks that every literal pixel is present before any is read.
            if ((size - in) / pixelBytes < run)
                return fail(why, "the file is cut short");
            for (std::size_t i = 0; i < run; ++i) {
                if (!pixelAt(data + in, picture.pixels[at++]))
                    return false;
                in += pixelBytes;
            }
        }
    }

    // Bit 5 of the descriptor: rows from the top; bit 4: columns from the right.
    const bool fromTop = descriptor & 0x20;
    const bool fromRight = descriptor & 0x10;
    // Pixels already stored top-left in the file are left unchanged.
    if (!fromTop || fromRight) {
        std::vector<std::uint32_t> placed(count);
        for (std::size_t y = 0; y < std::size_t(height); ++y) {
            // A bottom-up file's first row becomes the last row.
            const std::size_t targetRow = fromTop ? y : std::size_t(height) - 1 - y;
            for (std::size_t x = 0; x < std::size_t(width); ++x) {
                const std::size_t targetColumn = fromRight ? std::size_t(width) - 1 - x : x;
                placed[targetRow * std::size_t(width) + targetColumn] = picture.pixels[y * std::size_t(width) + x];
            }
        }
        picture.pixels.swap(placed);
    }
    out = std::move(picture);
    return true;
}

std::vector<std::uint8_t> encodeTga(const RawPicture &picture)
{
    const int width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide
        || picture.pixels.size() != std::size_t(width) * std::size_t(height))
        return {};
    const bool opaque = picture.opaque();
    const unsigned pixelBytes = opaque ? 3 : 4;

    std::vector<std::uint8_t> out(kTgaHeaderSize, 0);
    // Uncompressed true colour with no colour map.
    out[2] = 2;
    // Width and height are little-endian 16-bit values; kMaxPictureSide keeps them within range.
    out[12] = std::uint8_t(width & 0xFF);
    out[13] = std::uint8_t(width >> 8);
    out[14] = std::uint8_t(height & 0xFF);
    out[15] = std::uint8_t(height >> 8);
    out[16] = std::uint8_t(pixelBytes * 8);
    out[17] = opaque ? 0 : 8; // rows from the bottom; 8 alpha bits
    out.reserve(kTgaHeaderSize + std::size_t(width) * std::size_t(height) * pixelBytes);
    // Bottom row first, matching descriptor bit 5 being clear.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint32_t *row = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            // Blue, green, red, then alpha when it is kept.
            out.push_back(std::uint8_t(p));
            out.push_back(std::uint8_t(p >> 8));
            out.push_back(std::uint8_t(p >> 16));
            if (!opaque)
                out.push_back(std::uint8_t(p >> 24));
        }
    }
    // The footer of version 2 files, without which Qt's reader refuses the
    // file: no extension area, no developer area, the signature.
    for (int i = 0; i < 8; ++i)
        out.push_back(0);
    // The signature followed by its terminating zero byte.
    for (const char c : std::string_view("TRUEVISION-XFILE."))
        out.push_back(std::uint8_t(c));
    out.push_back(0);
    return out;
}

} // namespace kv::imaging
