#pragma once

// The error numbers of a site generation, for the page writers and the run
// that calls them alike.

namespace kv::web {

inline constexpr int kErrSiteCancelled = 9301;
inline constexpr int kErrSiteFolderRefused = 9302;

} // namespace kv::web
