/*
 * Collects the first characters of all tokens and jumps between them. At each one it tries the
 * replacements in list order, and a match appends the text since the last match plus the value,
 * then moves on past the token. Inserted values are never rescanned.
 */
#include "platform/text/Tokens.h"

namespace kv::text {

namespace {

// mid clips at the end of the text, so a token running past the end compares shorter and never
// matches.
bool standsAt(const QString &text, qsizetype at, const TokenReplacement &r)
{
    return QStringView(text).mid(at, r.token.size())
               .compare(r.token, r.match == Match::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}

} // namespace

QString ReplaceTokens(const QString &text, const std::vector<TokenReplacement> &replacements)
{
    // The characters a token can start with; the scan jumps between them.
    QString starts;
    for (const TokenReplacement &r : replacements) {
        if (r.token.isEmpty())
            continue;
        const QChar first = r.token.front();
        // All three cases are collected, so AnyCase tokens are found whatever their case; standsAt
        // rejects Exact tokens in the wrong case.
        for (const QChar c : {first, first.toLower(), first.toUpper()})
            if (!starts.contains(c))
                starts += c;
    }
    if (starts.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    qsizetype at = 0;
    const auto nextStart = [&](qsizetype i) {
        for (; i < text.size(); ++i)
            if (starts.contains(text.at(i)))
                return i;
        return qsizetype(-1);
    };
    while ((at = nextStart(at)) >= 0) {
        const TokenReplacement *found = nullptr;
        for (const TokenReplacement &r : replacements) {
            if (!r.token.isEmpty() && standsAt(text, at, r)) {
                found = &r;
                break;
            }
        }
        if (!found) {
            ++at;
            continue;
        }
        if (out.isEmpty())
            out.reserve(text.size() + found->value.size() * 2);
        out += QStringView(text).mid(from, at - from);
        out += found->value;
        at += found->token.size();
        from = at;
    }
    // Every match moves `from` past a token that is not empty, so `from` is 0 only when nothing
    // was replaced, and the input is returned as it is.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

QString ReplaceToken(const QString &text, const QString &token, const QString &value, Match match)
{
    return ReplaceTokens(text, {{token, value, match}});
}

} // namespace kv::text
