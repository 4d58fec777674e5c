#pragma once

// Placeholder tokens in a page's template ("$$TITLE$$", "$CompanyName$"),
// replaced in one scan from start to end: at each place the first token of
// the list that stands there is replaced, and what is inserted is never
// scanned again, by its own replacement or by another. So a value holding a
// token shows as typed, and a token listed twice takes the first value.
// Values are inserted as given: callers escape them for where they land
// (platform/text/Escape.h).

#include <QString>

#include <vector>

namespace kv::text {

enum class Match { Exact, AnyCase };

struct TokenReplacement {
    QString token;
    QString value;
    Match match = Match::AnyCase;
};

QString ReplaceTokens(const QString &text, const std::vector<TokenReplacement> &replacements);

QString ReplaceToken(const QString &text, const QString &token, const QString &value, Match match);

} // namespace kv::text
