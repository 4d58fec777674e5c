#include "platform/db/PageCipher.h"

#include <sqlite3.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>

// The engine encrypts and signs every page it writes, and checks and
// decrypts every page it reads, through a table of functions it lets a
// program replace. Its own table, on OpenSSL 3, makes a cipher and an HMAC
// context for every page, looks the algorithm up by name each time (locks,
// name compares, parameter lists), schedules the key again, and draws the
// page's 48 random bytes with a call that checks for a fork first: most of
// the time a page costs is that, not AES or SHA-1. The table here does the
// same arithmetic with contexts made once per connection, the keys scheduled
// once, and the random bytes drawn from OpenSSL's generator a page's worth
// of pages at a time.
//
// The table is not in the engine's public header; its layout is that of
// SQLCipher 3.4, checked before anything is replaced.

extern "C" {

struct sqlcipher_provider {
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz, unsigned char *in2,
                int in2_sz, unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz, int workfactor,
               int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv, unsigned char *in, int in_sz,
                  unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};

int sqlcipher_register_provider(sqlcipher_provider *p);
int sqlcipher_openssl_setup(sqlcipher_provider *p);
void sqlcipher_activate(void);
void *sqlcipher_malloc(int sz);
void sqlcipher_free(void *ptr, int sz);
}

namespace kv::db::detail {

namespace {

constexpr int kEncrypt = 1;
constexpr int kMaxKeyBytes = EVP_MAX_KEY_LENGTH;
// The random bytes of 85 pages (48 each) in one draw.
constexpr int kRandomPoolBytes = 4080;

// The engine's own functions, for what this table leaves to them.
sqlcipher_provider g_stock{};
EVP_CIPHER *g_defaultCipher = nullptr;
EVP_MAC *g_hmac = nullptr;
bool g_installed = false;
// Counts forks: a child must never hand out the random bytes its parent
// drew before the fork, which the parent hands out too.
std::atomic<unsigned> g_forks{0};

// A key as last given to a context, so a page with the same key (every page
// but the first) skips setting it again.
struct CachedKey {
    unsigned char bytes[kMaxKeyBytes];
    int size = -1;

    bool matches(const unsigned char *key, int keySize) const
    {
        return size == keySize && CRYPTO_memcmp(bytes, key, size_t(keySize)) == 0;
    }
    void keep(const unsigned char *key, int keySize)
    {
        std::memcpy(bytes, key, size_t(keySize));
        size = keySize;
    }
    void forget()
    {
        OPENSSL_cleanse(bytes, sizeof bytes);
        size = -1;
    }
};

// One per cipher context of the engine (a connection has one for reading and
// one for writing each file). Its first member is what the engine's own
// context holds, the cipher as OpenSSL's classic lookup gives it, so the
// engine's own functions take this context too. Allocated by the engine's
// allocator, which locks it in memory and wipes it when freed.
struct Context {
    const EVP_CIPHER *stockCipher;
    EVP_CIPHER *cipher;
    EVP_CIPHER_CTX *crypt[2]; // decrypting, encrypting
    CachedKey cryptKey[2];
    EVP_MAC_CTX *mac;
    CachedKey macKey;
    unsigned forkSeen;
    int randomUsed;
    unsigned char randomPool[kRandomPoolBytes];
};

Context *context(void *ctx)
{
    return static_cast<Context *>(ctx);
}

void dropCrypt(Context *c)
{
    for (int mode = 0; mode < 2; ++mode) {
        EVP_CIPHER_CTX_free(c->crypt[mode]);
        c->crypt[mode] = nullptr;
        c->cryptKey[mode].forget();
    }
}

int ctxInit(void **ctx)
{
    // The engine's own initialisation of OpenSSL, counted as its own is.
    if (int rc = g_stock.activate(nullptr); rc != SQLITE_OK)
        return rc;
    auto *c = static_cast<Context *>(sqlcipher_malloc(int(sizeof(Context))));
    if (!c) {
        g_stock.deactivate(nullptr);
        return SQLITE_NOMEM;
    }
    // sqlcipher_malloc gives zeroed memory: no contexts, no keys yet.
    c->cryptKey[0].size = c->cryptKey[1].size = c->macKey.size = -1;
    c->randomUsed = kRandomPoolBytes;
    c->forkSeen = g_forks.load();
    c->stockCipher = EVP_aes_256_cbc();
    EVP_CIPHER_up_ref(g_defaultCipher);
    c->cipher = g_defaultCipher;
    *ctx = c;
    return SQLITE_OK;
}

int ctxFree(void **ctx)
{
    if (Context *c = context(*ctx)) {
        dropCrypt(c);
        EVP_MAC_CTX_free(c->mac);
        c->macKey.forget();
        EVP_CIPHER_free(c->cipher);
        sqlcipher_free(c, int(sizeof(Context)));
        *ctx = nullptr;
    }
    return g_stock.deactivate(nullptr);
}

int setCipher(void *ctx, const char *name)
{
    Context *c = context(ctx);
    const EVP_CIPHER *stock = EVP_get_cipherbyname(name);
    EVP_CIPHER *fetched = stock ? EVP_CIPHER_fetch(nullptr, name, nullptr) : nullptr;
    if (!fetched)
        return SQLITE_ERROR;
    dropCrypt(c);
    EVP_CIPHER_free(c->cipher);
    c->cipher = fetched;
    c->stockCipher = stock;
    return SQLITE_OK;
}

const char *getCipher(void *ctx)
{
    return EVP_CIPHER_get0_name(context(ctx)->cipher);
}

int getKeySize(void *ctx)
{
    return EVP_CIPHER_get_key_length(context(ctx)->cipher);
}

int getIvSize(void *ctx)
{
    return EVP_CIPHER_get_iv_length(context(ctx)->cipher);
}

int getBlockSize(void *ctx)
{
    return EVP_CIPHER_get_block_size(context(ctx)->cipher);
}

// The engine copies its reading context into its writing one: the cipher
// goes across, never the OpenSSL contexts, which each context keeps to
// itself.
int ctxCopy(void *target, void *source)
{
    Context *to = context(target);
    const Context *from = context(source);
    if (to->cipher == from->cipher)
        return SQLITE_OK;
    if (!EVP_CIPHER_up_ref(from->cipher))
        return SQLITE_ERROR;
    dropCrypt(to);
    EVP_CIPHER_free(to->cipher);
    to->cipher = from->cipher;
    to->stockCipher = from->stockCipher;
    return SQLITE_OK;
}

int ctxCompare(void *c1, void *c2)
{
    return EVP_CIPHER_is_a(context(c1)->cipher, EVP_CIPHER_get0_name(context(c2)->cipher)) ? 1 : 0;
}

int randomBytes(void *ctx, void *buffer, int length)
{
    Context *c = context(ctx);
    if (length < 0)
        return SQLITE_ERROR;
    if (length > kRandomPoolBytes)
        return RAND_bytes(static_cast<unsigned char *>(buffer), length) == 1 ? SQLITE_OK : SQLITE_ERROR;
    const unsigned forks = g_forks.load();
    if (c->forkSeen != forks || kRandomPoolBytes - c->randomUsed < length) {
        OPENSSL_cleanse(c->randomPool, sizeof c->randomPool);
        c->randomUsed = kRandomPoolBytes;
        if (RAND_bytes(c->randomPool, kRandomPoolBytes) != 1)
            return SQLITE_ERROR;
        c->randomUsed = 0;
        c->forkSeen = forks;
    }
    unsigned char *from = c->randomPool + c->randomUsed;
    std::memcpy(buffer, from, size_t(length));
    OPENSSL_cleanse(from, size_t(length));
    c->randomUsed += length;
    return SQLITE_OK;
}

int pageHmac(void *ctx, unsigned char *key, int keySize, unsigned char *in, int inSize, unsigned char *in2,
             int in2Size, unsigned char *out)
{
    Context *c = context(ctx);
    if (!in || keySize < 0 || keySize > kMaxKeyBytes)
        return SQLITE_ERROR;
    if (!c->mac) {
        c->mac = EVP_MAC_CTX_new(g_hmac);
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (!c->mac || !EVP_MAC_CTX_set_params(c->mac, params)) {
            EVP_MAC_CTX_free(c->mac);
            c->mac = nullptr;
            return SQLITE_ERROR;
        }
        c->macKey.forget();
    }
    // Without a key the context starts again from the key it holds.
    const bool same = c->macKey.matches(key, keySize);
    if (!EVP_MAC_init(c->mac, same ? nullptr : key, same ? 0 : size_t(keySize), nullptr)) {
        c->macKey.forget();
        return SQLITE_ERROR;
    }
    if (!same)
        c->macKey.keep(key, keySize);
    size_t written = 0;
    const size_t size = EVP_MAC_CTX_get_mac_size(c->mac);
    if (!EVP_MAC_update(c->mac, in, size_t(inSize)) || (in2 && !EVP_MAC_update(c->mac, in2, size_t(in2Size)))
        || !EVP_MAC_final(c->mac, out, &written, size) || written != size)
        return SQLITE_ERROR;
    return SQLITE_OK;
}

int pageCipher(void *ctx, int mode, unsigned char *key, int keySize, unsigned char *iv, unsigned char *in, int inSize,
               unsigned char *out)
{
    Context *c = context(ctx);
    const int m = mode == kEncrypt ? 1 : 0;
    if (keySize != EVP_CIPHER_get_key_length(c->cipher) || keySize > kMaxKeyBytes || inSize < 0)
        return SQLITE_ERROR;
    EVP_CIPHER_CTX *&crypt = c->crypt[m];
    if (!crypt) {
        crypt = EVP_CIPHER_CTX_new();
        c->cryptKey[m].forget();
        if (!crypt)
            return SQLITE_ERROR;
    }
    // A page is whole blocks, never padded. With the key already in the
    // context only the IV is set again; the padding setting stays.
    if (c->cryptKey[m].matches(key, keySize)) {
        if (!EVP_CipherInit_ex2(crypt, nullptr, nullptr, iv, m, nullptr))
            return SQLITE_ERROR;
    } else {
        c->cryptKey[m].forget();
        if (!EVP_CipherInit_ex2(crypt, c->cipher, key, iv, m, nullptr) || !EVP_CIPHER_CTX_set_padding(crypt, 0))
            return SQLITE_ERROR;
        c->cryptKey[m].keep(key, keySize);
    }
    int done = 0;
    int tail = 0;
    if (!EVP_CipherUpdate(crypt, out, &done, in, inSize) || !EVP_CipherFinal_ex(crypt, out + done, &tail)
        || done + tail != inSize)
        return SQLITE_ERROR;
    return SQLITE_OK;
}

// The engine's own table, filled by its own set-up, has its functions in
// the 20 slots of the layout above and nothing beyond them.
bool stockTableHasThisLayout(sqlcipher_provider *into)
{
    struct Guarded {
        sqlcipher_provider table;
        unsigned char beyond[64];
    } probe;
    std::memset(&probe, 0, sizeof probe);
    sqlcipher_openssl_setup(&probe.table);
    std::uintptr_t entries[sizeof(sqlcipher_provider) / sizeof(std::uintptr_t)];
    std::memcpy(entries, &probe.table, sizeof entries);
    for (std::uintptr_t entry : entries) {
        if (entry == 0)
            return false;
    }
    for (unsigned char b : probe.beyond) {
        if (b != 0)
            return false;
    }
    const char *name = probe.table.get_provider_name(nullptr);
    if (!name || std::strcmp(name, "openssl") != 0)
        return false;
    *into = probe.table;
    return true;
}

bool engineIsSqlCipher34()
{
    sqlite3 *db = nullptr;
    bool matches = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW) {
            const auto *version = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            matches = version && std::strncmp(version, "3.4.", 4) == 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return matches;
}

} // namespace

bool installPageCipher()
{
    if (g_installed)
        return true;
    if (sqlite3_initialize() != SQLITE_OK || !engineIsSqlCipher34() || !stockTableHasThisLayout(&g_stock))
        return false;
    g_defaultCipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    g_hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    auto *table = static_cast<sqlcipher_provider *>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
    if (!g_defaultCipher || !g_hmac || !table) {
        EVP_CIPHER_free(g_defaultCipher);
        EVP_MAC_free(g_hmac);
        g_defaultCipher = nullptr;
        g_hmac = nullptr;
        if (table)
            sqlcipher_free(table, int(sizeof(sqlcipher_provider)));
        return false;
    }
    pthread_atfork(nullptr, nullptr, [] { g_forks.fetch_add(1); });
    // The engine frees its current table when the last keyed connection
    // closes, and makes its own again at the next; one lasting activation of
    // our own keeps the table registered here for the life of the process.
    sqlcipher_activate();
    *table = g_stock;
    table->random = randomBytes;
    table->hmac = pageHmac;
    table->cipher = pageCipher;
    table->set_cipher = setCipher;
    table->get_cipher = getCipher;
    table->get_key_sz = getKeySize;
    table->get_iv_sz = getIvSize;
    table->get_block_sz = getBlockSize;
    table->ctx_copy = ctxCopy;
    table->ctx_cmp = ctxCompare;
    table->ctx_init = ctxInit;
    table->ctx_free = ctxFree;
    // The engine takes the table over and frees the one it replaces.
    sqlcipher_register_provider(table);
    g_installed = true;
    return true;
}

bool pageCipherInstalled()
{
    return g_installed;
}

} // namespace kv::db::detail
