#include "web/SiteOptions.h"

#include "catalogue-db/Numbers.h"
#include "platform/Rounding.h"


namespace kv::web {

namespace {

constexpr int kErrItemsPerPage = 9303;
constexpr int kMostItemsPerPage = 32767; // the page counter's range

} // namespace

QString SiteFolderFor(const QString &baseFolder, int catalogCode)
{
    QString base = baseFolder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString name = QStringLiteral("HTML%1").arg(catalogCode, 4, 10, QLatin1Char('0'));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name;
}

Result<int> ItemsPerPage(const QString &text)
{
    // Compared before the conversion, so a huge number cannot wrap into range.
    const double number = ReadLeadingNumber(text);
    if (!(number >= 0.5 && number <= kMostItemsPerPage + 0.5))
        return Error{kErrItemsPerPage, QStringLiteral("Items per page must be a whole number from 1 to 32767.")};
    const qint64 rounded = RoundHalfEven(number);
    if (rounded < 1 || rounded > kMostItemsPerPage) // 0.5 and 32767.5 round to even, out of range
        return Error{kErrItemsPerPage, QStringLiteral("Items per page must be a whole number from 1 to 32767.")};
    return int(rounded);
}

} // namespace kv::web
