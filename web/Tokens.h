#pragma once

// Placeholder tokens in the site's templates. A replacement scans the text
// once from start to end, replacing every occurrence of the token; what it
// inserts is never scanned again. The replacements of a page run one after
// the other, each on the result of the one before, so a later token inside
// an inserted value is replaced in its turn. Values are inserted as given:
// callers escape them for where they land (web/Escape.h).

#include <QString>

#include <vector>

namespace kv::web {

enum class Match { Exact, AnyCase };

QString ReplaceToken(const QString &text, const QString &token, const QString &value, Match match);

struct TokenReplacement {
    QString token;
    QString value;
    Match match = Match::AnyCase;
};

// Each replacement in order, each on the result of the one before.
QString ReplaceTokens(QString text, const std::vector<TokenReplacement> &replacements);

} // namespace kv::web
