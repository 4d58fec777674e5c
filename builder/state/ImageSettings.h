#pragma once

// How the builder's windows treat pictures: the thumbnail size, the file
// filters of the open and save dialogs, the names of the picture types, and
// whether the image browser was last closed with Cancel.

#include <QString>
#include <QStringList>

namespace kv {

struct ImageSettings {
    int gThumbWidth = 64;
    int gThumbHeight = 64;
    QString gOpenImageFilter;
    QString gSaveImageFilter;
    QStringList gImageTypeNames; // 30 names, indexes 0 to 29
    bool gBrowseCancelled = false;
};

} // namespace kv
