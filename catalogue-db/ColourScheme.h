#pragma once

// The viewer's colour scheme: the 24 colours of the Colors table. Its first
// row is the scheme in use, its last row the factory scheme (with one row,
// the same row). Every field holds a colour value in the Windows layout: red
// in the lowest byte, green in the second, blue in the third; a colour chosen
// in a colour picker has 0 in the highest byte, so pure red is 0x000000FF
// (the conversions are platform/widgets/ColourValue.h).
// The builder writes the first row; the viewer and the web generator read it.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "platform/widgets/ColourValue.h"

#include <QColor>
#include <QStringList>

#include <array>
#include <optional>

namespace kv::colours {

using kv::ColourOfValue;
using kv::ValueOfColour;

constexpr int kSchemeSize = 24;
// The fields of Colors in the order the colour dialog loads and stores them
// (the table's own column order): "Header_Back" ... "Category_Button_SelText".
const QStringList &ColourFieldNames();

// The 24 colour values, in ColourFieldNames() order.
using ColourScheme = std::array<qint64, kSchemeSize>;

enum class SchemeRow { InUse, Factory };
// The first or the last row in the table's stored order. nullopt when the
// table holds no row; a Null field reads as 0.
Result<std::optional<ColourScheme>> ReadColourScheme(db::Database &db, SchemeRow row);

} // namespace kv::colours
