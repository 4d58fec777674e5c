/*
 * Turns a category's stored or typed items-per-page value into what the print options box shows
 * and accepts and what the viewer prints. Every count accepted or printed stays within 1 to 5.
 */
#include "catalogue-db/PrintSettings.h"

#include "catalogue-db/Numbers.h"
#include "platform/Rounding.h"

namespace kv::catalogue {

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
    return int(RoundHalfEven(value));
}

int ItemsPerPage(const QVariant &stored)
{
    bool ok = false;
    // toInt's ok flag also catches a value that is not a number, such as "abc", which falls back
    // to 5.
    const int count = stored.isNull() ? 0 : stored.toInt(&ok);
    return ok && count >= 1 && count <= 5 ? count : 5;
}

} // namespace kv::catalogue
