/*
 * Derives keys with libcrypto's PBKDF2, compares byte strings in constant time, and keeps a
 * process-wide cache of derived file keys. Each cached key is found by its exact passphrase and
 * salt. Callers look a key up with rememberedFileKey, derive it on a miss, then store it with
 * rememberFileKey. One mutex guards the cache, which holds at most 16 entries and drops the oldest
 * first. An atomic counter records derivations made here and those reported for the engine.
 */
#include "platform/db/KeyDerivation.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace kv::db {

namespace {

// The engine's own settings for files it keys from a passphrase.
constexpr int kKdfRounds = 64000;
// deriveFileKey refuses any salt that is not kSaltBytes long.
constexpr int kFileKeyBytes = 32;
constexpr int kSaltBytes = 16;
// A run opens a handful of files (the database, its backup, compacted
// copies); the oldest entry makes room beyond that.
constexpr std::size_t kRememberedKeys = 16;

// The passphrase itself is kept, because a hit needs both it and the salt to match.
struct Remembered {
    QByteArray passphrase;
    QByteArray salt;
    QByteArray fileKey;
};

struct Store {
    std::mutex mutex;
    std::vector<Remembered> entries;
};

// A function-local static, built on first use; C++ makes that construction thread-safe.
Store &store()
{
    static Store s;
    return s;
}

// Atomic, because it is changed outside the store's mutex.
std::atomic<int> g_derivations{0};

} // namespace

namespace {
QByteArray pbkdf2(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length, const EVP_MD *digest)
{
    // A zero or negative count gives an empty result rather than a call into libcrypto.
    if (rounds < 1 || length < 1)
        return {};
    QByteArray out(length, Qt::Uninitialized);
    // libcrypto returns 1 on success; any other value yields an empty array.
    if (PKCS5_PBKDF2_HMAC(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds,
                          digest, length, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}
} // namespace

QByteArray pbkdf2HmacSha1(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length)
{
    return pbkdf2(passphrase, salt, rounds, length, EVP_sha1());
}

QByteArray pbkdf2HmacSha256(const QByteArray &passphrase, const QByteArray &salt, int rounds, int length)
{
    return pbkdf2(passphrase, salt, rounds, length, EVP_sha256());
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The length is not secret (a hash has a fixed one); the contents are
    // compared without an early exit.
    if (a.size() != b.size())
        return false;
    // Two empty arrays are equal without calling CRYPTO_memcmp.
    return a.isEmpty() || CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray deriveFileKey(const QByteArray &passphrase, const QByteArray &salt)
{
    if (salt.size() != kSaltBytes)
        return {};
    // Counted only once the salt check passes, so refused salts add nothing.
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
        // A repeated pair replaces the key in place and keeps its position, so age follows first
        // insertion.
        if (entry.salt == salt && entry.passphrase == passphrase) {
            entry.fileKey = fileKey;
            return;
        }
    }
    // A seventeenth distinct pair erases entries[0], the one inserted earliest.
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
            // At most one entry can match, since rememberFileKey never adds a duplicate pair.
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

// For when the engine is handed the passphrase and derives the key itself.
void countEngineKeyDerivation()
{
    ++g_derivations;
}

} // namespace kv::db
