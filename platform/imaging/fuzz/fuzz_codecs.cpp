// libFuzzer target for our PCX and TGA readers. The first byte picks the
// reader; the rest is the file. Whatever a reader accepts must be a
// consistent picture that our writer of the same format gives back exactly.

#include "platform/imaging/codecs/PcxCodec.h"
#include "platform/imaging/codecs/TgaCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Small enough that a run does not spend its time filling huge pictures.
constexpr std::size_t kFuzzMaxBytes = std::size_t(16) << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool pcx = (data[0] & 1) == 0;
    using Decode = bool (*)(const std::uint8_t *, std::size_t, kv::imaging::RawPicture &, std::string &, std::size_t);
    using Encode = std::vector<std::uint8_t> (*)(const kv::imaging::RawPicture &);
    const Decode decode = pcx ? kv::imaging::decodePcx : kv::imaging::decodeTga;
    const Encode encode = pcx ? kv::imaging::encodePcx : kv::imaging::encodeTga;

    kv::imaging::RawPicture picture;
    std::string why;
    if (!decode(data + 1, size - 1, picture, why, kFuzzMaxBytes)) {
        check(!why.empty());
        check(picture.pixels.empty());
        return 0;
    }
    check(picture.width >= 1 && picture.height >= 1);
    check(picture.width <= kv::imaging::kMaxPictureSide && picture.height <= kv::imaging::kMaxPictureSide);
    check(picture.pixels.size() == std::size_t(picture.width) * std::size_t(picture.height));
    check(picture.pixels.size() * 4 <= kFuzzMaxBytes);

    const std::vector<std::uint8_t> written = encode(picture);
    check(!written.empty());
    kv::imaging::RawPicture again;
    check(decode(written.data(), written.size(), again, why, kFuzzMaxBytes));
    check(again.width == picture.width && again.height == picture.height);
    check(again.pixels == picture.pixels);
    return 0;
}
