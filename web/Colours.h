#pragma once

// Colour values as the site's style sheets write them. A colour value is
// red + 256 * green + 65536 * blue (platform/widgets/ColourValue.h, the one
// conversion of the suite); only its low 24 bits count.

#include <QString>

namespace kv::web {

// "#" and red, green, blue in two upper-case hexadecimal digits each.
QString ColorToHTML(qint64 color);

// The colour with its smallest channel lowered by `upto` and the others in
// proportion, in single precision (only the low 24 bits count, as above), halves rounded to even; a colour with a
// channel of 0 comes back unchanged, so a grey stays grey and white with 10
// gives #F5F5F5.
qint64 Darker(qint64 lngcolor, float upto);

} // namespace kv::web
