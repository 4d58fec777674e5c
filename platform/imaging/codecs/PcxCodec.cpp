/*
 * Converts PCX files to and from RawPicture. decodePcx checks the 128-byte header, refuses files
 * too short for the size they claim, expands the runs into a buffer that holds every plane's line
 * for each row, chooses a palette, and then builds 0xAARRGGBB pixels row by row. encodePcx writes
 * a fixed header for 8-bit colour in 3 or 4 planes, then passes each plane of each row through
 * encodeLine for run-length packing.
 */
#include "platform/imaging/codecs/PcxCodec.h"

#include "platform/imaging/codecs/CodecBytes.h"

#include <algorithm>

namespace kv::imaging {

namespace {

using codec::argb;
using codec::fail;
using codec::word;

constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kPaletteSize = 256 * 3;
constexpr std::uint8_t kPaletteMarker = 0x0C;
// A run byte keeps its count in its low six bits, so 63 is the longest run.
constexpr int kLongestRun = 63;

void putWord(std::vector<std::uint8_t> &out, std::size_t at, unsigned value)
{
    out[at] = std::uint8_t(value & 0xFF);
    out[at + 1] = std::uint8_t(value >> 8);
}

// One plane's line, as runs of at most 63; a lone byte with both top bits
// set would read as a run count, so it goes out as a run of one.
void encodeLine(const std::uint8_t *line, std::size_t length, std::vector<std::uint8_t> &out)
{
    std::size_t i = 0;
    while (i < length) {
        std::size_t run = 1;
        // Example: 100 equal bytes become 0xFF then the byte (63), followed by 0xE5 then the byte
        // (37).
        while (i + run < length && run < kLongestRun && line[i + run] == line[i])
            ++run;
        // A lone 0x05 goes out as itself; a lone 0xC5 goes out as 0xC1 0xC5.
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            out.push_back(std::uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

} // namespace

bool decodePcx(const std::uint8_t *data, std::size_t size, RawPicture &out, std::string &why, std::size_t maxBytes)
{
    if (size < kPcxHeaderSize)
        return fail(why, "the file is too short for a PCX header");
    // The first byte of the header must be the PCX manufacturer byte.
    if (data[0] != 0x0A)
        return fail(why, "the file is not a PCX picture");
    const unsigned encoding = data[2];
    const unsigned bits = data[3];
    if (encoding > 1)
        return fail(why, "the PCX encoding is unknown");
    const unsigned xMin = word(data + 4), yMin = word(data + 6), xMax = word(data + 8), yMax = word(data + 10);
    if (xMax < xMin || yMax < yMin)
        return fail(why, "the PCX header gives no picture area");
    // Computed as long long so that xMax 65535 with xMin 0 gives 65536 without wrapping;
    // pictureSizeAllowed then refuses it.
    const long long width = (long long)xMax - xMin + 1;
    const long long height = (long long)yMax - yMin + 1;
    const unsigned planes = data[65];
    const unsigned bytesPerLine = word(data + 66);

    const bool trueColour = bits == 8 && (planes == 3 || planes == 4);
    // Only 8 bits in one plane, or 1, 2 or 4 bits using 4 index bits at most in total, so every
    // index fits the 16-entry header palette. For example, 1 bit in 4 planes is accepted and 2
    // bits in 4 planes is refused.
    const bool indexed = planes >= 1 && ((bits == 8 && planes == 1) || ((bits == 1 || bits == 2 || bits == 4) && bits * planes <= 4));
    if (!trueColour && !indexed)
        return fail(why, "this kind of PCX picture is not supported");
    if (!pictureSizeAllowed(width, height, maxBytes, why))
        return false;
    // Each plane's line must hold width times bits bits. For example, width 10 at 1 bit needs at
    // least 2 bytes.
    if (bytesPerLine < (width * bits + 7) / 8)
        return fail(why, "the PCX header gives lines too short for the picture");

    const std::size_t lineBytes = std::size_t(bytesPerLine) * planes;
    const std::size_t total = lineBytes * std::size_t(height);
    if (total > maxBytes)
        return fail(why, "the picture is too large");

    // A 256-colour palette follows the picture data, behind its marker.
    std::size_t dataEnd = size;
    // The palette is taken only when the byte 769 from the end is the marker; otherwise the whole
    // tail is picture data.
    const bool paletteAtEnd = bits == 8 && planes == 1 && size >= kPcxHeaderSize + kPaletteSize + 1
                              && data[size - kPaletteSize - 1] == kPaletteMarker;
    if (paletteAtEnd)
        dataEnd = size - kPaletteSize - 1;

    // Refuse a file that cannot hold the picture before allocating for it: a
    // byte expands to at most one, a pair to at most 63.
    const std::size_t available = dataEnd - kPcxHeaderSize;
    // Example: 5 bytes of encoded data can yield at most 2 pairs × 63 + 1 = 127 bytes.
    const std::size_t most = encoding == 1 ? (available / 2) * kLongestRun + (available % 2) : available;
    if (most < total)
        return fail(why, "the file is cut short");

    std::vector<std::uint8_t> bytes(total);
    std::size_t in = kPcxHeaderSize, at = 0;
    while (at < total) {
        if (in >= dataEnd)
            return fail(why, "the file is cut short");
        const std::uint8_t b = data[in++];
        if (encoding == 1 && (b & 0xC0) == 0xC0) {
            // A count of zero consumes its data byte and writes nothing.
            const std::size_t count = b & 0x3F;
            if (in >= dataEnd)
                return fail(why, "the file is cut short");
            // Keeps runs inside `bytes`, so a run that overflows is refused instead of being
            // clipped.
            if (count > total - at)
                return fail(why, "a run reaches past the end of the picture");
            std::fill_n(bytes.begin() + std::ptrdiff_t(at), count, data[in++]);
            at += count;
        } else {
            bytes[at++] = b;
        }
    }

    std::uint32_t palette[256];
    if (bits == 8 && planes == 1) {
        for (unsigned i = 0; i < 256; ++i) {
            if (paletteAtEnd) {
                // Skips the marker byte; entries are red, green, blue.
                const std::uint8_t *c = data + dataEnd + 1 + 3 * i;
                palette[i] = argb(c[0], c[1], c[2]);
            } else {
                palette[i] = argb(i, i, i); // no palette: shades of grey
            }
        }
    } else if (bits == 1 && planes == 1) {
        palette[0] = argb(0, 0, 0);
        palette[1] = argb(0xFF, 0xFF, 0xFF);
    } else {
        for (unsigned i = 0; i < 16; ++i) {
            // The 16-colour palette sits in the header at offset 16, three bytes per entry.
            const std::uint8_t *c = data + 16 + 3 * i;
            palette[i] = argb(c[0], c[1], c[2]);
        }
    }

    RawPicture picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.pixels.resize(std::size_t(width) * std::size_t(height));
    for (long long y = 0; y < height; ++y) {
        const std::uint8_t *line = bytes.data() + std::size_t(y) * lineBytes;
        std::uint32_t *row = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        for (long long x = 0; x < width; ++x) {
            if (trueColour) {
                // A fourth plane supplies alpha; with three planes the pixel is opaque.
                const unsigned alpha = planes == 4 ? line[3 * bytesPerLine + x] : 0xFF;
                row[x] = argb(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x], alpha);
            } else if (bits == 8) {
                row[x] = palette[line[x]];
            } else {
                // Each plane gives `bits` bits of the index, lowest plane first.
                unsigned index = 0;
                // Example: 4 bits at x 3 gives bit 12, byte 1 of each plane, and shift 0, the low
                // nibble.
                const long long bit = x * bits;
                for (unsigned p = 0; p < planes; ++p) {
                    const std::uint8_t byte = line[p * bytesPerLine + std::size_t(bit / 8)];
                    const unsigned shift = unsigned(8 - bits - bit % 8);
                    // Plane p supplies index bits p×bits upward, so with 1 bit in 4 planes, plane
                    // 2 sets index bit 2.
                    index |= ((byte >> shift) & ((1u << bits) - 1)) << (p * bits);
                }
                row[x] = palette[index];
            }
        }
    }
    out = std::move(picture);
    return true;
}

std::vector<std::uint8_t> encodePcx(const RawPicture &picture)
{
    const int width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide
        || picture.pixels.size() != std::size_t(width) * std::size_t(height))
        return {};
    // Alpha is written only when some pixel is not fully opaque.
    const unsigned planes = picture.opaque() ? 3 : 4;
    // The padding column stays 0 because `line` is zero-filled and only the first width bytes are
    // written.
    const unsigned bytesPerLine = unsigned(width + (width & 1)); // even, as readers expect

    std::vector<std::uint8_t> out(kPcxHeaderSize, 0);
    out[0] = 0x0A;
    out[1] = 5; // version 3.0 with 24-bit colour
    // Run-length encoded, 8 bits per plane.
    out[2] = 1;
    out[3] = 8;
    // xMin and yMin stay 0 from the zeroed header, so xMax is width − 1.
    putWord(out, 8, unsigned(width - 1));
    putWord(out, 10, unsigned(height - 1));
    // Horizontal and vertical resolution, 72 dots per inch.
    putWord(out, 12, 72);
    putWord(out, 14, 72);
    out[65] = std::uint8_t(planes);
    putWord(out, 66, bytesPerLine);
    putWord(out, 68, 1); // colour

    std::vector<std::uint8_t> line(bytesPerLine, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t *row = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        for (unsigned p = 0; p < planes; ++p) {
            // Plane 0 takes bits 16–23 (red), 1 takes 8–15 (green), 2 takes 0–7 (blue), and 3
            // takes 24–31 (alpha).
            const unsigned shift = p == 3 ? 24 : 16 - 8 * p; // red, green, blue, alpha
            for (int x = 0; x < width; ++x)
                line[std::size_t(x)] = std::uint8_t(row[x] >> shift);
            // Each plane is packed on its own, so no run crosses planes or rows.
            encodeLine(line.data(), line.size(), out);
        }
    }
    return out;
}

} // namespace kv::imaging
