#pragma once

#include "platform/Rounding.h"

#include <QString>

#include <optional>

namespace kv {

// RoundHalfEven, the conversion to whole numbers, is in platform/Rounding.h.

// Money text "0.00": halves round away from zero on the decimal value as
// typed (1.005 gives "1.01"), with "." as the decimal point whatever the
// locale. For files, HTML, scripts and SQL.
QString FormatMoney(double value);

// A money amount as a number: the value FormatMoney shows, so an amount made
// from other amounts is made from the cents a buyer sees. Money is rounded
// only here and in FormatMoney, by one rule.
double RoundMoney(double value);

// A number written with "." as the decimal point, in at most 15 significant
// digits with the zeros after them dropped; an exponent ("1e+15", "1e-05")
// where the number is 1e15 or more, or below 0.0001.
QString FormatNumber(double value);

// FormatNumber's text (ASCII) written at `out`, which has room for
// kFormattedNumberBytes; returns its length. For work that writes many.
inline constexpr int kFormattedNumberBytes = 32;
int FormatNumberTo(double value, char *out);

// The number at the start of a text, the way the dialogs read a number box:
// leading blanks are skipped, then an optional minus sign and digits with at
// most one decimal point are read up to the first character that cannot
// continue the number. Nothing read gives 0 ("" and "." read 0, "1.2.3"
// reads 1.2, "12abc" reads 12). Independent of the locale.
double ReadLeadingNumber(const QString &text);

// The whole text as a number a number box takes: blanks around ASCII digits
// with at most one decimal point ("12", "12.5", ".5", "12."). Nothing for any
// other text: empty, a lone point, a sign, an exponent ("1e5"), a comma,
// "NaN", "inf", or digits too many for a finite number.
std::optional<double> ReadPlainNumber(const QString &text);

// A number in plain decimal notation, as a dialog writes it back into a box:
// never an exponent, no trailing zeros and no trailing point (11, 2.2, 0.0001).
QString FormatPlainDecimal(double value);

} // namespace kv
