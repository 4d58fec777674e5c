#include "platform/db/KeyDerivation.h"

#include <openssl/evp.h>

#include <atomic>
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

} // namespace

QByteArray deriveFileKey(const QByteArray &passphrase, const QByteArray &salt)
{
    if (salt.size() != kSaltBytes)
        return {};
    ++g_derivations;
    QByteArray key(kFileKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), int(passphrase.size()),
                               reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), kKdfRounds,
                               int(key.size()), reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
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
