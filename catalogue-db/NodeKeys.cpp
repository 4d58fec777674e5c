/*
 * Builds and reads the text keys that name catalogues, categories and items: a five-character
 * prefix, the decimal code and a closing quote. ParseNodeKey checks both the prefix and the
 * closing quote; GetCodeFromKey only cuts out the middle.
 */
#include "catalogue-db/NodeKeys.h"

namespace kv {

namespace {

struct KeyPrefix {
    NodeKind kind;
    QLatin1StringView text;
};
// Each prefix must be exactly kKeyPrefixLength characters, opening quote included.
constexpr KeyPrefix kKeyPrefixes[] = {
    {NodeKind::Catalog, QLatin1StringView("'Cat-")},
    {NodeKind::Category, QLatin1StringView("'Ctg-")},
    {NodeKind::Item, QLatin1StringView("'Itm-")},
};
constexpr qsizetype kKeyPrefixLength = 5;
constexpr QLatin1Char kKeyEnd('\'');

} // namespace

QString MakeKey(NodeKind kind, int code)
{
    for (const KeyPrefix &prefix : kKeyPrefixes) {
        if (prefix.kind == kind)
            return prefix.text + QString::number(code) + kKeyEnd;
    }
    return {};
}

std::optional<NodeKey> ParseNodeKey(const QString &key)
{
    // "'Itm-'" passes this test. Its empty middle reads as 0, and so does a middle that is not
    // digits.
    if (key.size() <= kKeyPrefixLength || !key.endsWith(kKeyEnd))
        return std::nullopt;
    const QStringView head = QStringView(key).first(kKeyPrefixLength);
    const QStringView digits = QStringView(key).sliced(kKeyPrefixLength, key.size() - kKeyPrefixLength - 1);
    for (const KeyPrefix &prefix : kKeyPrefixes) {
        if (head == prefix.text)
            return NodeKey{prefix.kind, digits.toInt()};
    }
    return std::nullopt;
}

int GetCodeFromKey(const QString &key)
{
    // Any text of key length reads its middle as the code, whatever its
    // prefix, as callers have always relied on.
    if (key.size() <= kKeyPrefixLength)
        return 0;
    // Drops the last character whether or not it is the closing quote.
    return QStringView(key).sliced(kKeyPrefixLength, key.size() - kKeyPrefixLength - 1).toInt();
}

bool KindOfKey(const QString &key, NodeKind *kind)
{
    const auto parsed = ParseNodeKey(key);
    if (!parsed)
        return false;
    *kind = parsed->kind;
    return true;
}

} // namespace kv
