/*
 * Replaces tokens by building a new string from the untouched stretches of the source with each
 * value between them, one token at a time or a list in turn.
 */
#include "web/Tokens.h"

namespace kv::web {

QString ReplaceToken(const QString &text, const QString &token, const QString &value, Match match)
{
    // An empty token would match at every position without moving forward, so the text comes back
    // as it is.
    if (token.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = match == Match::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype at = text.indexOf(token, 0, cs);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size() + value.size() * 2);
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(text).mid(from, at - from);
        out += value;
        // The search goes on in the source after the whole match, so "aa" in "aaa" is replaced
        // once and the last "a" is kept.
        from = at + token.size();
        at = text.indexOf(token, from, cs);
    }
    out += QStringView(text).mid(from);
    return out;
}

QString ReplaceTokens(QString text, const std::vector<TokenReplacement> &replacements)
{
    for (const TokenReplacement &r : replacements)
        text = ReplaceToken(text, r.token, r.value, r.match);
    return text;
}

} // namespace kv::web
