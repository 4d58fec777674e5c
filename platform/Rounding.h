#pragma once

#include <QtGlobal>

namespace kv {

// Conversions to whole numbers round halves to the even neighbour
// (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
qint64 RoundHalfEven(double value);

} // namespace kv
