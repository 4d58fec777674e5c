#include "builder/settings/PrintOptions.h"

#include "catalogue-db/Numbers.h"

#include <QRegularExpression>

namespace kv::settings {

QString itemsPerPageRangeText()
{
    return QStringLiteral("Items Per Page must be 1 to 5");
}

QString ItemsPerPageText(int stored)
{
    return stored < 0 || stored > 5 ? QStringLiteral("5") : QString::number(stored);
}

bool IsItemsPerPageCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('$')
           || c == QLatin1Char('#');
}

std::optional<int> ItemsPerPageOfText(const QString &text)
{
    const double value = ReadLeadingNumber(text);
    if (value < 1 || value > 5)
        return std::nullopt;
    // A text such as "3#" or "1.2.3" (typed "$" and "#", or pasted) passes the
    // range test by its leading number but is no number: refused as well.
    static const QRegularExpression plain(QStringLiteral("^\\s*([0-9]+\\.?[0-9]*|\\.[0-9]+)\\s*$"));
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    return int(RoundHalfEven(value));
}

} // namespace kv::settings
