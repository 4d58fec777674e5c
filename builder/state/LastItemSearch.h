#pragma once

// The last item search: its condition with placeholders and values (never a
// criteria string with the user's words in it), the number of matches and
// the 1-based position of the match shown. 64-bit: a search may match more
// items than a 16-bit counter holds.

#include "catalogue-db/ItemSearch.h"

namespace kv {

struct LastItemSearch {
    catalogue::ItemQuery gFindCriteria;
    qint64 gFindHitCount = 0;
    qint64 gFindHitIndex = 0;
};

} // namespace kv
