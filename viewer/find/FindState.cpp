/*
 * Maps the 1-based hit index to an item code, and runs one category search into a FindState.
 */
#include "viewer/find/FindState.h"

namespace kv::viewer {

qint64 FindState::currentCode() const
{
    // With 3 hits, index 3 gives hits[2], while index 0 or 4 gives 0.
    return gFindHitIndex > 0 && gFindHitIndex <= gFindHitCount() ? hits[size_t(gFindHitIndex - 1)] : 0;
}

Result<bool> SearchCategory(db::Database &db, qint64 categoryCode, const catalogue::ItemQuery &criteria,
                            FindState &state)
{
    state = FindState{criteria, {}, 0};
    auto codes = catalogue::categoryItemMatches(db, categoryCode, criteria);
    if (!codes)
        return codes.error();
    state.hits = std::move(codes).value();
    state.gFindHitIndex = state.hits.empty() ? 0 : 1;
    return !state.hits.empty();
}

} // namespace kv::viewer
