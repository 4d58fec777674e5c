#pragma once

// The error numbers of a site generation, for the page writers and the run
// that calls them alike.

namespace kv::web {

inline constexpr int kErrSiteCancelled = 9301;
inline constexpr int kErrSiteFolderRefused = 9302;
// A picture's source (a file the catalogue names, stored bytes, a
// wallpaper) that could not be read or made into the picture: the run notes
// it and goes on without the picture. A site file that could not be written
// never carries this number: it ends the run.
inline constexpr int kErrSitePictureUnread = 9303;

} // namespace kv::web
