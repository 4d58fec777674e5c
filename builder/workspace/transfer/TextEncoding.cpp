/*
 * Tells valid UTF-8 from other bytes and turns Windows-1252 bytes into UTF-8. isValidUtf8 skips
 * ASCII runs quickly and checks each multi-byte sequence strictly. windows1252ToUtf8 maps each
 * byte to one UTF-16 unit, through the control table or its own value, and appendUtf8 writes that
 * unit as one to three bytes.
 */
#include "builder/workspace/transfer/TextEncoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kv::transfer {

namespace {

// 0x80 to 0x9F; 0 marks the bytes the code page leaves undefined. The other
// bytes are the same code points in Unicode.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};
constexpr char16_t kReplacement = 0xFFFD;

// A unit below U+10000 needs at most three bytes, so no four-byte form is ever written; U+FFFD,
// for example, becomes EF BF BD.
void appendUtf8(QByteArray &out, char16_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Plain ASCII, the bulk of any item file, 32 bytes at a time, then
        // eight.
        while (end - p >= 32) {
            std::uint64_t chunks[4];
            std::memcpy(chunks, p, sizeof chunks);
            // Any byte with its top bit set ends the fast scan, and the byte-by-byte check below
            // then finds it. memcpy reads the unaligned bytes without breaking the aliasing rules.
            if (((chunks[0] | chunks[1] | chunks[2] | chunks[3]) & 0x8080808080808080ULL) != 0)
                break;
            p += 32;
        }
        if (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        // Leads 0x80 to 0xC1 and 0xF5 and above fall through to false: a continuation byte cannot
        // start a sequence, and 0xC0 or 0xC1 could only start an overlong two-byte form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is invalid. E0 80 80, for example, fails here
        // because its second byte is below 0xA0.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

QByteArray windows1252ToUtf8(QByteArrayView bytes)
{
    QByteArray out;
    // Each byte from 0x80 up grows to two or three bytes; an eighth more room covers some of them,
    // and the array grows on its own past that.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            out += byte;
        } else if (b < 0xA0) {
            const char16_t c = kHighControls[b - 0x80];
            appendUtf8(out, c ? c : kReplacement);
        } else {
            // Bytes 0xA0 to 0xFF keep their value as the code point: 0xE9 gives C3 A9.
            appendUtf8(out, char16_t(b));
        }
    }
    return out;
}

} // namespace kv::transfer
