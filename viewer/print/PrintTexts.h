#pragma once

// The small texts the prints compute: trimmed lines, the price list's and
// the contents page's table formats, a page number as the contents print it.

#include "platform/printing/PrintEngine.h"

#include <QString>

namespace kv::viewer {

// The text without the blanks (only " ") before and after it.
QString TrimBlanks(const QString &text);

// "<w|<1440|>1440": the price list's columns, the name taking the printable
// width less two inches (rounded to whole twips, halves to even).
QString PriceFormat(const print::PageSetup &page);
inline const QString kPriceHeader = QStringLiteral("Item Name|Item No.|Price");

// "<w|<720": the contents page's columns, the name taking the printable width
// less half an inch.
QString ContentsFormat(const print::PageSetup &page);
inline const QString kContentsHeader = QStringLiteral("Category|Page");

// A page number with the blank a number that is not negative is written with
// (" 3").
QString PageNumberText(int page);

// The item pages' text box height for `itemsPerPage` items on a page of
// `pageHeight` twips: what is left of the page after 6000 twips and 500 for
// each item, shared out (rounded to whole twips, halves to even).
int ItemBoxHeight(double pageHeight, int itemsPerPage);

} // namespace kv::viewer
