#include "platform/db/UnicodeLike.h"

#include <sqlite3.h>

#include <QChar>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv::db {

namespace {

// Reads one code point and moves past it. A malformed byte reads as itself,
// so no input stalls the match.
inline char32_t readUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    if (extra == 0)
        return b;
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

struct Token {
    enum Kind : unsigned char { Letter, AnyOne, AnyRun } kind;
    char32_t letter; // folded
};

struct Pattern {
    char32_t escape = 0;
    std::vector<Token> tokens;
    // The letters of a pattern "%letters%" whose letters all fold to ASCII,
    // folded; empty for any other pattern.
    std::string asciiContains;
};

inline unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// "%letters%" over a text of ASCII only: a plain search for the folded
// letters. A byte beyond ASCII may begin a letter that folds to an ASCII
// one (the Kelvin sign to k), so such a text is left to match(). Returns 1
// or 0, or -1 when the text is not ASCII.
int containsAscii(const std::string &needle, QByteArrayView text)
{
    auto t = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = size_t(text.size());
    for (size_t i = 0; i < size; ++i)
        if (t[i] & 0x80)
            return -1;
    const size_t n = needle.size();
    if (n > size)
        return 0;
    const auto first = static_cast<unsigned char>(needle[0]);
    for (size_t i = 0; i + n <= size; ++i) {
        if (foldAscii(t[i]) != first)
            continue;
        size_t k = 1;
        while (k < n && foldAscii(t[i + k]) == static_cast<unsigned char>(needle[k]))
            ++k;
        if (k == n)
            return 1;
    }
    return 0;
}

Pattern compile(QByteArrayView pattern, char32_t escape)
{
    Pattern out;
    out.escape = escape;
    auto p = reinterpret_cast<const unsigned char *>(pattern.data());
    const auto end = p + pattern.size();
    while (p < end) {
        char32_t c = readUtf8(p, end);
        if (escape != 0 && c == escape) {
            // An escape at the very end stands for itself.
            if (p < end)
                c = readUtf8(p, end);
            out.tokens.push_back({Token::Letter, fold(c)});
        } else if (c == '%') {
            if (out.tokens.empty() || out.tokens.back().kind != Token::AnyRun)
                out.tokens.push_back({Token::AnyRun, 0});
        } else if (c == '_') {
            out.tokens.push_back({Token::AnyOne, 0});
        } else {
            out.tokens.push_back({Token::Letter, fold(c)});
        }
    }
    const auto &t = out.tokens;
    if (t.size() >= 3 && t.front().kind == Token::AnyRun && t.back().kind == Token::AnyRun
        && std::all_of(t.begin() + 1, t.end() - 1,
                       [](const Token &k) { return k.kind == Token::Letter && k.letter < 0x80; })) {
        for (auto k = t.begin() + 1; k != t.end() - 1; ++k)
            out.asciiContains += char(k->letter);
    }
    return out;
}


// Wildcard matching that returns to the last % on a mismatch: linear for the
// usual "%word%", never recursive.
bool match(const std::vector<Token> &tokens, QByteArrayView text)
{
    auto t = reinterpret_cast<const unsigned char *>(text.data());
    const auto end = t + text.size();
    const size_t n = tokens.size();
    size_t p = 0;
    size_t runToken = SIZE_MAX;
    const unsigned char *runText = nullptr;
    while (t < end) {
        if (p < n && tokens[p].kind == Token::AnyRun) {
            runToken = ++p;
            runText = t;
            if (p == n)
                return true;
            continue;
        }
        if (p < n) {
            const unsigned char *next = t;
            const char32_t c = readUtf8(next, end);
            if (tokens[p].kind == Token::AnyOne || tokens[p].letter == fold(c)) {
                ++p;
                t = next;
                continue;
            }
        }
        if (runToken == SIZE_MAX)
            return false;
        readUtf8(runText, end);
        t = runText;
        p = runToken;
    }
    while (p < n && tokens[p].kind == Token::AnyRun)
        ++p;
    return p == n;
}

bool matches(const Pattern &pattern, QByteArrayView text)
{
    if (!pattern.asciiContains.empty()) {
        if (const int found = containsAscii(pattern.asciiContains, text); found >= 0)
            return found == 1;
    }
    return match(pattern.tokens, text);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    char32_t escape = 0;
    if (argc == 3) {
        const auto e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        const int size = sqlite3_value_bytes(argv[2]);
        auto p = e;
        escape = size > 0 ? readUtf8(p, e + size) : 0;
        if (size == 0 || p != e + size) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto patternText = sqlite3_value_text(argv[0]);
    const auto text = sqlite3_value_text(argv[1]);
    if (!patternText || !text)
        return; // Null, as the engine's LIKE gives
    const QByteArrayView patternBytes(reinterpret_cast<const char *>(patternText), sqlite3_value_bytes(argv[0]));
    const QByteArrayView textBytes(reinterpret_cast<const char *>(text), sqlite3_value_bytes(argv[1]));

    // The pattern is usually one bound value for the whole statement: compile
    // it once and keep it with the statement while the value stays.
    auto *compiled = static_cast<Pattern *>(sqlite3_get_auxdata(context, 0));
    if (!compiled || compiled->escape != escape) {
        auto fresh = std::make_unique<Pattern>(compile(patternBytes, escape));
        compiled = fresh.get();
        sqlite3_set_auxdata(context, 0, fresh.release(), [](void *p) { delete static_cast<Pattern *>(p); });
        // The engine may have dropped it at once (a pattern that changes per
        // row); then it is read again below.
        if (sqlite3_get_auxdata(context, 0) != compiled) {
            const Pattern local = compile(patternBytes, escape);
            sqlite3_result_int(context, matches(local, textBytes) ? 1 : 0);
            return;
        }
    }
    sqlite3_result_int(context, matches(*compiled, textBytes) ? 1 : 0);
}

} // namespace

int installUnicodeLike(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    return rc;
}

bool unicodeLike(QByteArrayView pattern, QByteArrayView text, char32_t escape)
{
    return matches(compile(pattern, escape), text);
}

} // namespace kv::db
