#include "platform/db/KeyDerivation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace kv::db {

namespace {

// The engine's own settings for files it keys from a passphrase.
constexpr int kKdfRounds = 64000;
constexpr int kFileKeyBytes = 32;
constexpr int kSaltBytes = 16;
// A run opens a handful of files (the database, its backup, compacted
// copies); the oldest entry makes room beyond that.
constexpr std::size_t kRememberedKeys = 16;

struct Remembered {
    QByteArray passphrase;
    QByteArray salt;
    QByteArray fileKey;
};

struct Store {
    std::mutex mutex;
    std::vector<Remembered> entries;
};

Store &store()
{
    static Store s;
    return s;
}

std::atomic<int> g_derivations{0};

// SHA-1 and HMAC-SHA1, enough for PBKDF2. Written here rather than taken from
// a crypto library so that the layer needs nothing beyond the engine; the
// tests check it against published PBKDF2 vectors and against the engine's
// own derivation.
using Sha1State = std::array<std::uint32_t, 5>;
constexpr Sha1State kSha1Initial{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

inline std::uint32_t rotl(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// The portable compression, its 80 rounds written out in their four kinds
// so that no round tests which kind it is.
void sha1BlockPortable(Sha1State &h, const unsigned char *block)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16
               | std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    const auto round = [&](std::uint32_t f, std::uint32_t k, std::uint32_t word) {
        const std::uint32_t t = rotl(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    };
    for (int i = 0; i < 20; ++i)
        round((b & c) | (~b & d), 0x5A827999u, w[i]);
    for (int i = 20; i < 40; ++i)
        round(b ^ c ^ d, 0x6ED9EBA1u, w[i]);
    for (int i = 40; i < 60; ++i)
        round((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, w[i]);
    for (int i = 60; i < 80; ++i)
        round(b ^ c ^ d, 0xCA62C1D6u, w[i]);
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

#if defined(__x86_64__) || defined(__i386__)
#define KV_SHA1_INSTRUCTIONS 1

// The compression on the processor's SHA instructions: twenty steps of four
// rounds, the message schedule worked out four words at a time alongside.
// Step g adds message words m[g % 4], finishes the schedule of m[(g + 1) % 4]
// and starts that of m[(g + 3) % 4].
template <int g>
__attribute__((target("sha,sse4.1"), always_inline)) inline void sha1Step(__m128i &abcd, __m128i (&e)[2],
                                                                           __m128i (&m)[4])
{
    __m128i &here = e[g % 2];
    if constexpr (g == 0)
        here = _mm_add_epi32(here, m[0]);
    else
        here = _mm_sha1nexte_epu32(here, m[g % 4]);
    e[(g + 1) % 2] = abcd;
    if constexpr (g >= 3 && g <= 18)
        m[(g + 1) % 4] = _mm_sha1msg2_epu32(m[(g + 1) % 4], m[g % 4]);
    abcd = _mm_sha1rnds4_epu32(abcd, here, g / 5);
    if constexpr (g >= 1 && g <= 16)
        m[(g + 3) % 4] = _mm_sha1msg1_epu32(m[(g + 3) % 4], m[g % 4]);
    if constexpr (g >= 2 && g <= 17)
        m[(g + 2) % 4] = _mm_xor_si128(m[(g + 2) % 4], m[g % 4]);
}

template <int... g>
__attribute__((target("sha,sse4.1"), always_inline)) inline void sha1Steps(std::integer_sequence<int, g...>,
                                                                            __m128i &abcd, __m128i (&e)[2],
                                                                            __m128i (&m)[4])
{
    (sha1Step<g>(abcd, e, m), ...);
}

// A state as the instructions hold it: A to D in one register (A in the top
// lane), E in the top lane of another, the lanes below it zero.
struct Sha1Lanes {
    __m128i abcd;
    __m128i e;
};

// Sixteen message words in four registers, the first word of each in its top
// lane: the order a block's big-endian words take once byte-reversed.
__attribute__((target("sha,sse4.1"), always_inline)) inline Sha1Lanes sha1Compress(const Sha1Lanes &before,
                                                                                    __m128i (&m)[4])
{
    __m128i abcd = before.abcd;
    __m128i e[2] = {before.e, _mm_setzero_si128()};
    sha1Steps(std::make_integer_sequence<int, 20>(), abcd, e, m);
    return Sha1Lanes{_mm_add_epi32(abcd, before.abcd), _mm_sha1nexte_epu32(e[0], before.e)};
}

__attribute__((target("sha,sse4.1"), always_inline)) inline __m128i bigEndianWords(const unsigned char *bytes)
{
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)), reverse);
}

__attribute__((target("sha,sse4.1"), always_inline)) inline Sha1Lanes toLanes(const Sha1State &h)
{
    return Sha1Lanes{_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h.data())), 0x1B),
                     _mm_set_epi32(int(h[4]), 0, 0, 0)};
}

__attribute__((target("sha,sse4.1"))) void sha1BlockInstructions(Sha1State &h, const unsigned char *block)
{
    __m128i m[4] = {bigEndianWords(block), bigEndianWords(block + 16), bigEndianWords(block + 32),
                    bigEndianWords(block + 48)};
    const Sha1Lanes after = sha1Compress(toLanes(h), m);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(h.data()), _mm_shuffle_epi32(after.abcd, 0x1B));
    h[4] = std::uint32_t(_mm_extract_epi32(after.e, 3));
}

// HMAC-SHA1 of a 20-byte message whose words are in `u` (a digest, as the
// lanes of a state hold it), from the key's inner and outer states: the
// message and its padding fill one block, whose last word is the length of
// the 64 + 20 bytes hashed.
__attribute__((target("sha,sse4.1"), always_inline)) inline Sha1Lanes hmacOfDigest(const Sha1Lanes &inner,
                                                                                    const Sha1Lanes &outer,
                                                                                    const Sha1Lanes &u)
{
    const __m128i padding = _mm_set_epi32(0, int(0x80000000u), 0, 0);
    const __m128i length = _mm_set_epi32(0, 0, 0, (64 + 20) * 8);
    __m128i m[4] = {u.abcd, _mm_or_si128(u.e, padding), _mm_setzero_si128(), length};
    const Sha1Lanes innerDigest = sha1Compress(inner, m);
    __m128i n[4] = {innerDigest.abcd, _mm_or_si128(innerDigest.e, padding), _mm_setzero_si128(), length};
    return sha1Compress(outer, n);
}

// PBKDF2's rounds 2 to `rounds` of two blocks at once: `t` holds each block's
// first round and receives its sum. The two chains are independent, so the
// processor works on one while the other waits for its instructions' results.
__attribute__((target("sha,sse4.1"))) void pbkdf2RoundsInstructions(const Sha1State &innerState,
                                                                     const Sha1State &outerState, int rounds,
                                                                     unsigned char (*t)[20], int blocks)
{
    const Sha1Lanes inner = toLanes(innerState);
    const Sha1Lanes outer = toLanes(outerState);
    Sha1Lanes u[2];
    Sha1Lanes sum[2];
    for (int b = 0; b < blocks; ++b) {
        unsigned char bytes[32] = {};
        std::memcpy(bytes, t[b], 20);
        u[b] = Sha1Lanes{bigEndianWords(bytes), bigEndianWords(bytes + 16)};
        sum[b] = u[b];
    }
    if (blocks == 2) {
        for (int round = 1; round < rounds; ++round) {
            u[0] = hmacOfDigest(inner, outer, u[0]);
            u[1] = hmacOfDigest(inner, outer, u[1]);
            sum[0] = Sha1Lanes{_mm_xor_si128(sum[0].abcd, u[0].abcd), _mm_xor_si128(sum[0].e, u[0].e)};
            sum[1] = Sha1Lanes{_mm_xor_si128(sum[1].abcd, u[1].abcd), _mm_xor_si128(sum[1].e, u[1].e)};
        }
    } else {
        for (int round = 1; round < rounds; ++round) {
            u[0] = hmacOfDigest(inner, outer, u[0]);
            sum[0] = Sha1Lanes{_mm_xor_si128(sum[0].abcd, u[0].abcd), _mm_xor_si128(sum[0].e, u[0].e)};
        }
    }
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    for (int b = 0; b < blocks; ++b) {
        unsigned char bytes[32];
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes), _mm_shuffle_epi8(sum[b].abcd, reverse));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(bytes + 16), _mm_shuffle_epi8(sum[b].e, reverse));
        std::memcpy(t[b], bytes, 20);
    }
}

bool processorHasSha1()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}
#endif

std::atomic<bool> g_sha1Instructions{true};

#ifdef KV_SHA1_INSTRUCTIONS
bool sha1InstructionsInUse()
{
    static const bool available = processorHasSha1();
    return available && g_sha1Instructions.load(std::memory_order_relaxed);
}
#endif

void sha1Block(Sha1State &h, const unsigned char *block)
{
#ifdef KV_SHA1_INSTRUCTIONS
    if (sha1InstructionsInUse()) {
        sha1BlockInstructions(h, block);
        return;
    }
#endif
    sha1BlockPortable(h, block);
}

// Hashes `data` after `prefixBlocks` 64-byte blocks already folded into `h`.
Sha1State sha1Finish(Sha1State h, std::uint64_t prefixBlocks, const unsigned char *data, std::size_t size)
{
    const std::uint64_t bits = (prefixBlocks * 64 + size) * 8;
    while (size >= 64) {
        sha1Block(h, data);
        data += 64;
        size -= 64;
    }
    unsigned char tail[128] = {};
    std::memcpy(tail, data, size);
    tail[size] = 0x80;
    const std::size_t length = size + 9 <= 64 ? 64 : 128;
    for (int i = 0; i < 8; ++i)
        tail[length - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    sha1Block(h, tail);
    if (length == 128)
        sha1Block(h, tail + 64);
    return h;
}

void sha1Bytes(const Sha1State &h, unsigned char *out)
{
    for (int i = 0; i < 5; ++i) {
        out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(h[i]);
    }
}

// HMAC-SHA1 with the key's two padded blocks hashed once: every round of
// PBKDF2 then costs two block compressions.
class HmacSha1
{
public:
    explicit HmacSha1(const QByteArray &key)
    {
        unsigned char block[64] = {};
        if (key.size() > 64) {
            const Sha1State hashed = sha1Finish(kSha1Initial, 0,
                                                reinterpret_cast<const unsigned char *>(key.constData()),
                                                std::size_t(key.size()));
            sha1Bytes(hashed, block);
        } else {
            std::memcpy(block, key.constData(), std::size_t(key.size()));
        }
        unsigned char pad[64];
        for (int i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x36;
        m_inner = kSha1Initial;
        sha1Block(m_inner, pad);
        for (int i = 0; i < 64; ++i)
            pad[i] = block[i] ^ 0x5c;
        m_outer = kSha1Initial;
        sha1Block(m_outer, pad);
    }

    void mac(const unsigned char *data, std::size_t size, unsigned char *out) const
    {
        unsigned char inner[20];
        sha1Bytes(sha1Finish(m_inner, 1, data, size), inner);
        sha1Bytes(sha1Finish(m_outer, 1, inner, sizeof inner), out);
    }

    // mac() of a 20-byte message, in place: `block` holds the message in its
    // first 20 bytes and the padding of a 84-byte input after them, which
    // both halves share (prepared by padTwentyBytes()).
    void macOfTwenty(unsigned char *block) const
    {
        Sha1State inner = m_inner;
        sha1Block(inner, block);
        sha1Bytes(inner, block);
        Sha1State outer = m_outer;
        sha1Block(outer, block);
        sha1Bytes(outer, block);
    }

    const Sha1State &innerState() const { return m_inner; }
    const Sha1State &outerState() const { return m_outer; }

    static void padTwentyBytes(unsigned char *block)
    {
        std::memset(block + 20, 0, 44);
        block[20] = 0x80;
        constexpr std::uint64_t bits = (64 + 20) * 8;
        for (int i = 0; i < 8; ++i)
            block[63 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }

private:
    Sha1State m_inner;
    Sha1State m_outer;
};

} // namespace

QByteArray pbkdf2HmacSha1(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length)
{
    const HmacSha1 hmac(passphrase);
    const int blocks = (std::max(length, 0) + 19) / 20;
    // Each block's first round, then the sum of all its rounds.
    std::vector<std::array<unsigned char, 20>> t(static_cast<std::size_t>(blocks));
    QByteArray first = salt;
    first.append(4, '\0');
    for (int b = 0; b < blocks; ++b) {
        const std::uint32_t index = std::uint32_t(b) + 1;
        for (int i = 0; i < 4; ++i)
            first[salt.size() + i] = char(index >> (24 - 8 * i));
        unsigned char u[20];
        hmac.mac(reinterpret_cast<const unsigned char *>(first.constData()), std::size_t(first.size()), u);
        std::memcpy(t[std::size_t(b)].data(), u, sizeof u);
    }
#ifdef KV_SHA1_INSTRUCTIONS
    if (sha1InstructionsInUse()) {
        for (int b = 0; b < blocks; b += 2) {
            unsigned char pair[2][20];
            const int here = std::min(2, blocks - b);
            for (int i = 0; i < here; ++i)
                std::memcpy(pair[i], t[std::size_t(b + i)].data(), 20);
            pbkdf2RoundsInstructions(hmac.innerState(), hmac.outerState(), rounds, pair, here);
            for (int i = 0; i < here; ++i)
                std::memcpy(t[std::size_t(b + i)].data(), pair[i], 20);
        }
    } else
#endif
    {
        for (auto &sum : t) {
            unsigned char u[64];
            std::memcpy(u, sum.data(), 20);
            HmacSha1::padTwentyBytes(u);
            for (int round = 1; round < rounds; ++round) {
                hmac.macOfTwenty(u);
                for (int i = 0; i < 20; ++i)
                    sum[std::size_t(i)] ^= u[i];
            }
        }
    }
    QByteArray out;
    out.reserve(length);
    for (const auto &sum : t)
        out.append(reinterpret_cast<const char *>(sum.data()), std::min<qsizetype>(20, length - out.size()));
    return out;
}

QByteArray deriveFileKey(const QByteArray &passphrase, const QByteArray &salt)
{
    if (salt.size() != kSaltBytes)
        return {};
    ++g_derivations;
    return pbkdf2HmacSha1(passphrase, salt, kKdfRounds, kFileKeyBytes);
}

QByteArray rememberedFileKey(const QByteArray &passphrase, const QByteArray &salt)
{
    Store &s = store();
    const std::lock_guard lock(s.mutex);
    for (const auto &entry : s.entries) {
        if (entry.salt == salt && entry.passphrase == passphrase)
            return entry.fileKey;
    }
    return {};
}

void rememberFileKey(const QByteArray &passphrase, const QByteArray &salt, const QByteArray &fileKey)
{
    Store &s = store();
    const std::lock_guard lock(s.mutex);
    for (auto &entry : s.entries) {
        if (entry.salt == salt && entry.passphrase == passphrase) {
            entry.fileKey = fileKey;
            return;
        }
    }
    if (s.entries.size() >= kRememberedKeys)
        s.entries.erase(s.entries.begin());
    s.entries.push_back(Remembered{passphrase, salt, fileKey});
}

void forgetFileKey(const QByteArray &passphrase, const QByteArray &salt)
{
    Store &s = store();
    const std::lock_guard lock(s.mutex);
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
        if (it->salt == salt && it->passphrase == passphrase) {
            s.entries.erase(it);
            return;
        }
    }
}

void useSha1Instructions(bool allowed)
{
    g_sha1Instructions = allowed;
}

void forgetDerivedKeys()
{
    Store &s = store();
    const std::lock_guard lock(s.mutex);
    s.entries.clear();
}

int keyDerivations()
{
    return g_derivations.load();
}

void countEngineKeyDerivation()
{
    ++g_derivations;
}

} // namespace kv::db
