/*
 * Small text and size helpers for the prints, working in twips (1440 to the inch) and rounding
 * halves to even.
 */
#include "viewer/print/PrintTexts.h"

#include "platform/Rounding.h"

namespace kv::viewer {

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString PriceFormat(const print::PageSetup &page)
{
    // A 12240-wide page with 1440 margins gives 12240 - 2880 - 2880 = 6480, hence
    // "<6480|<1440|>1440".
    const qint64 name = RoundHalfEven(page.width - page.marginLeft - page.marginRight - 2880);
    return QStringLiteral("<%1|<1440|>1440").arg(name);
}

QString ContentsFormat(const print::PageSetup &page)
{
    const qint64 name = RoundHalfEven(page.width - page.marginRight - page.marginLeft - 720);
    return QStringLiteral("<%1|<720").arg(name);
}

QString PageNumberText(int page)
{
    // A negative number already starts with its minus sign, so only other numbers get the leading
    // blank.
    return page < 0 ? QString::number(page) : QLatin1Char(' ') + QString::number(page);
}

int ItemBoxHeight(double pageHeight, int itemsPerPage)
{
    // With a height of 15840 and 4 items: (15840 - 6000 - 2000) / 4 = 1960.
    return int(RoundHalfEven((pageHeight - 6000 - 500.0 * itemsPerPage) / itemsPerPage));
}

} // namespace kv::viewer
