#pragma once

// The viewer's item search over the open category: the criteria of the last
// search, its hits (the matching items' codes in code order, as the cards
// list them) and the hit shown first, from which the item viewer's Previous
// and Next step. The state lives until the next search replaces it. The
// matching itself is catalogue-db's one item search, which the builder's
// search uses too.

#include "catalogue-db/ItemSearch.h"
#include "platform/Result.h"
#include "platform/db/Database.h"

#include <QString>

#include <vector>

namespace kv::viewer {

struct FindState {
    catalogue::ItemQuery gFindCriteria;
    std::vector<qint64> hits;
    // 1-based position of the hit on show; 0 when the last search found nothing.
    qint64 gFindHitIndex = 0;

    // Not held to 16 bits: a category may have any number of hits.
    qint64 gFindHitCount() const { return qint64(hits.size()); }
    // The item code of the hit on show, 0 when there is none.
    qint64 currentCode() const;
};

// Replaces `state` with a search of category `categoryCode` for `criteria`:
// true with the first hit on show, false when nothing matched (or the
// criteria are empty). An engine failure or an overlong text is the error,
// with the state left empty.
Result<bool> SearchCategory(db::Database &db, qint64 categoryCode, const catalogue::ItemQuery &criteria,
                            FindState &state);

} // namespace kv::viewer
