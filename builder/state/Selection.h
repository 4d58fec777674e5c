#pragma once

// The records the builder's windows and commands act on: the current
// catalogue, category and item, and the picture file the image browser or
// editor chose last.

#include <QString>

namespace kv {

struct Selection {
    int gCatalogCode = 0;
    int gCategoryCode = 0;
    int gItemCode = 0;
    QString gImageFile;
};

} // namespace kv
