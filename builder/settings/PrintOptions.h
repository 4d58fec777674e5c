#pragma once

// The rules of the print options' "Images Per Page" box: what it shows for a
// stored value, which typed characters it takes, and what OK accepts.

#include <QChar>
#include <QString>

#include <optional>

namespace kv::settings {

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

} // namespace kv::settings
