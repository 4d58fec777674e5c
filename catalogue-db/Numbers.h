#pragma once

#include <QString>

namespace kv {

// Conversions to whole numbers round halves to the even neighbour.
qint64 RoundHalfEven(double value);

// Money text "0.00": halves round away from zero on the decimal value as
// typed (1.005 gives "1.01"), with "." as the decimal point whatever the
// locale. For files, HTML, scripts and SQL.
QString FormatMoney(double value);

// A number written with "." as the decimal point, shortest exact form.
QString FormatNumber(double value);

} // namespace kv
