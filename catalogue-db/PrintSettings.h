#pragma once

// A category's items per page, as both programs read it: the builder's print
// options box (what it shows for a stored value, which typed characters it
// takes, what OK accepts) and the viewer's prints and main window (the
// number they print, whatever was stored).

#include <QChar>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::catalogue {

// "Items Per Page must be 1 to 5"
QString itemsPerPageRangeText();

// The box's text for a stored value: the value as a decimal number, or "5"
// when it is below 0 or above 5 (a stored 0 shows as "0").
QString ItemsPerPageText(int stored);

// A typed character the box takes: "0" to "9", ".", "$", "#" (Backspace and
// the keys that type nothing pass as well).
bool IsItemsPerPageCharacter(QChar c);

// OK's reading of the box: the number the text starts with (blanks skipped,
// reading stops at the first character that cannot continue it, so "3#" is 3
// and "1.2.3" is 1.2) must lie from 1 to 5; then the value rounded half to
// even (4.5 gives 4, 4.6 gives 5, 1.5 gives 2).
// nullopt: refused with itemsPerPageRangeText().
std::optional<int> ItemsPerPageOfText(const QString &text);

// A category's printcitemsperpage as the viewer prints it: 5 when it is
// below 1 or above 5 (or Null).
int ItemsPerPage(const QVariant &stored);

} // namespace kv::catalogue
