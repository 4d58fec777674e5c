#pragma once

// Each item's two site pictures, JPEG with the longer side 400 and 200
// pixels: "images/<code7>.jpg" and "images/1<code7>.jpg". A large photograph
// is decoded once at the size it is needed, not whole.

#include "platform/Result.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace kv::web {

// The longer side L, the other (other / longer) * L rounded half to even.
QSize ItemPictureSize(QSize picture, int longerSide);

// Where an item's picture comes from.
struct ItemPictureSource {
    enum Kind { File, Stored, Default, None } kind = None; // imgoption 0, 1, 2, anything else
    QString file;      // File: imagefile
    QByteArray bytes;  // Stored: Image
};

} // namespace kv::web
