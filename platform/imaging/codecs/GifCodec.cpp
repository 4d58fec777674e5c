#include "platform/imaging/codecs/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>

namespace kv::imaging {

namespace {

constexpr int kMostColours = 256;
// Below this alpha a pixel shows more of what is behind it than of itself.
constexpr std::uint32_t kLeastOpaqueAlpha = 0x80;

bool clear(std::uint32_t pixel)
{
    return (pixel >> 24) < kLeastOpaqueAlpha;
}

// The pixels as indices into a colour table, which holds at most 256 colours
// and is not yet padded to the power of two GIF wants.
struct Indexed {
    std::vector<GifPixelType> indices;
    std::vector<GifColorType> colours;
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

GifColorType colourOf(std::uint32_t pixel)
{
    return GifColorType{GifByteType(pixel >> 16), GifByteType(pixel >> 8), GifByteType(pixel)};
}

// Each colour of the picture its own entry; false when there are more than
// `room` of them.
bool indexExactly(const RawPicture &picture, int room, Indexed &out)
{
    std::unordered_map<std::uint32_t, GifPixelType> entryOf;
    entryOf.reserve(std::size_t(room) * 2);
    out.indices.resize(picture.pixels.size());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        if (clear(pixel))
            continue; // given the transparent index once it is known
        const std::uint32_t rgb = pixel & 0xFFFFFFu;
        const auto found = entryOf.find(rgb);
        if (found != entryOf.end()) {
            out.indices[i] = found->second;
            continue;
        }
        if (int(entryOf.size()) == room)
            return false;
        const auto entry = GifPixelType(entryOf.size());
        entryOf.emplace(rgb, entry);
        out.colours.push_back(colourOf(pixel));
        out.indices[i] = entry;
    }
    return true;
}

// The opaque pixels reduced to at most `room` colours by giflib's median cut.
bool indexByMedianCut(const RawPicture &picture, int room, Indexed &out, std::string &why)
{
    std::vector<GifByteType> red, green, blue;
    for (const std::uint32_t pixel : picture.pixels) {
        if (clear(pixel))
            continue;
        red.push_back(GifByteType(pixel >> 16));
        green.push_back(GifByteType(pixel >> 8));
        blue.push_back(GifByteType(pixel));
    }
    // One row of only the opaque pixels, so the clear ones take no colour.
    std::vector<GifPixelType> reduced(red.size());
    std::vector<GifColorType> table(static_cast<std::size_t>(kMostColours));
    int colours = room;
    if (GifQuantizeBuffer(unsigned(red.size()), 1, &colours, red.data(), green.data(), blue.data(), reduced.data(),
                          table.data())
        != GIF_OK) {
        why = "the colours could not be reduced to 256";
        return false;
    }
    table.resize(std::size_t(colours));
    out.colours = std::move(table);
    out.indices.resize(picture.pixels.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        if (!clear(picture.pixels[i]))
            out.indices[i] = reduced[next++];
    }
    return true;
}

struct MemorySink {
    std::vector<std::uint8_t> *bytes;
    bool failed = false;
};

// giflib's output: bytes appended to memory. A short count tells giflib the
// write failed; the flag also catches the writes whose result it ignores
// (the trailer EGifCloseFile writes).
int appendBytes(GifFileType *gif, const GifByteType *data, int length)
{
    auto *sink = static_cast<MemorySink *>(gif->UserData);
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc &) {
        sink->failed = true;
        return 0;
    }
    return length;
}

struct CloseGif {
    void operator()(GifFileType *gif) const
    {
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
    }
};

struct FreeColourMap {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

bool giflibFailed(std::string &why, int error)
{
    const char *text = GifErrorString(error);
    why = std::string("the GIF could not be written: ") + (text ? text : "unknown giflib error");
    return false;
}

bool write(const RawPicture &picture, Indexed &indexed, MemorySink &sink, std::string &why)
{
    // GIF's colour tables have a power of two entries, two at least.
    const int bits = GifBitSize(std::max(int(indexed.colours.size()), 2));
    indexed.colours.resize(std::size_t(1) << bits, GifColorType{0, 0, 0});
    const std::unique_ptr<ColorMapObject, FreeColourMap> map(
        GifMakeMapObject(int(indexed.colours.size()), indexed.colours.data()));
    if (!map)
        return giflibFailed(why, E_GIF_ERR_NOT_ENOUGH_MEM);

    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&sink, appendBytes, &error));
    if (!gif)
        return giflibFailed(why, error);
    EGifSetGifVersion(gif.get(), true);

    const int background = indexed.transparentIndex == NO_TRANSPARENT_COLOR ? 0 : indexed.transparentIndex;
    if (EGifPutScreenDesc(gif.get(), picture.width, picture.height, 8, background, map.get()) != GIF_OK)
        return giflibFailed(why, gif->Error);
    if (indexed.transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.UserInputFlag = false;
        control.DelayTime = 0;
        control.TransparentColor = indexed.transparentIndex;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
            return giflibFailed(why, gif->Error);
    }
    if (EGifPutImageDesc(gif.get(), 0, 0, picture.width, picture.height, false, nullptr) != GIF_OK)
        return giflibFailed(why, gif->Error);
    for (int y = 0; y < picture.height; ++y) {
        GifPixelType *row = indexed.indices.data() + std::size_t(y) * std::size_t(picture.width);
        if (EGifPutLine(gif.get(), row, picture.width) != GIF_OK)
            return giflibFailed(why, gif->Error);
    }
    // Closing writes the trailer and frees the handle, whatever it returns.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK)
        return giflibFailed(why, error);
    if (sink.failed)
        return giflibFailed(why, E_GIF_ERR_NOT_ENOUGH_MEM);
    return true;
}

} // namespace

bool encodeGif(const RawPicture &picture, std::vector<std::uint8_t> &out, std::string &why)
{
    out.clear();
    const int width = picture.width, height = picture.height;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide
        || picture.pixels.size() != std::size_t(width) * std::size_t(height)) {
        why = "the picture has no pixels or is too large";
        return false;
    }

    bool anyClear = false;
    for (const std::uint32_t pixel : picture.pixels) {
        if (clear(pixel)) {
            anyClear = true;
            break;
        }
    }
    // The transparent index comes after the colours, so it takes one entry.
    const int room = anyClear ? kMostColours - 1 : kMostColours;

    Indexed indexed;
    try {
        if (!indexExactly(picture, room, indexed)) {
            indexed = Indexed{};
            if (!indexByMedianCut(picture, room, indexed, why))
                return false;
        }
        if (anyClear) {
            indexed.transparentIndex = int(indexed.colours.size());
            indexed.colours.push_back(GifColorType{0, 0, 0});
            for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
                if (clear(picture.pixels[i]))
                    indexed.indices[i] = GifPixelType(indexed.transparentIndex);
            }
        }
        MemorySink sink{&out};
        if (!write(picture, indexed, sink, why)) {
            out.clear();
            return false;
        }
    } catch (const std::bad_alloc &) {
        out.clear();
        why = "not enough memory to write the GIF";
        return false;
    }
    return true;
}

} // namespace kv::imaging
