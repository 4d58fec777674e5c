#pragma once

// The picture side of an item import: which files an item's picture path may
// name, and the thumbnail maker the builder hands the import. Apart from the
// import itself (ItemTransfer.h), which links no imaging libraries.

#include "builder/workspace/transfer/ItemTransfer.h"

#include <QString>

namespace kv::transfer {

// Whether `path` names an existing regular file that reads as a picture.
bool isPictureFile(const QString &path);

// The maker an import is handed: nothing for a path that names no readable
// picture (none, a missing file, a folder, a file of another kind), so the
// import keeps only the path; otherwise what `make` makes of the file.
ThumbnailMaker pictureThumbnails(ThumbnailMaker make);

} // namespace kv::transfer
