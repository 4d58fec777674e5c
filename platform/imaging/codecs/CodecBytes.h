#pragma once

// What the PCX and TGA codecs both read and report with: little-endian
// 16-bit fields, 0xAARRGGBB pixels and a reason for a refused file. Plain
// C++ like the codecs, for their own use only.

#include <cstdint>
#include <string>

namespace kv::imaging::codec {

// The little-endian 16-bit value at `p`.
inline unsigned word(const std::uint8_t *p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// A pixel in RawPicture's layout.
inline std::uint32_t argb(unsigned r, unsigned g, unsigned b, unsigned a = 0xFF)
{
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Sets `why` to `reason` and returns false, for a decode's early return.
inline bool fail(std::string &why, const char *reason)
{
    why = reason;
    return false;
}

} // namespace kv::imaging::codec
