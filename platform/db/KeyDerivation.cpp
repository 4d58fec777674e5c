#include "platform/db/KeyDerivation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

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

void sha1Block(Sha1State &h, const unsigned char *block)
{
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16
               | std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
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

private:
    Sha1State m_inner;
    Sha1State m_outer;
};

} // namespace

QByteArray pbkdf2HmacSha1(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length)
{
    const HmacSha1 hmac(passphrase);
    QByteArray out;
    out.reserve(length);
    QByteArray first = salt;
    first.append(4, '\0');
    for (std::uint32_t index = 1; out.size() < length; ++index) {
        for (int i = 0; i < 4; ++i)
            first[salt.size() + i] = char(index >> (24 - 8 * i));
        unsigned char u[20];
        unsigned char t[20];
        hmac.mac(reinterpret_cast<const unsigned char *>(first.constData()), std::size_t(first.size()), u);
        std::memcpy(t, u, sizeof t);
        for (int round = 1; round < rounds; ++round) {
            hmac.mac(u, sizeof u, u);
            for (int i = 0; i < 20; ++i)
                t[i] ^= u[i];
        }
        out.append(reinterpret_cast<const char *>(t), std::min<qsizetype>(20, length - out.size()));
    }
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
