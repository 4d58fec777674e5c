#pragma once

// Picture information for the image information box: format, size and
// colour depth of a picture file or of a picture stored in the database.

#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/ClipboardRules.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace kv::imageinfo {

// The names of the picture-format codes, indexes 0 to 29 (9 is empty); the
// builder's start-up puts them in gImageTypeNames.
const QStringList &standardImageTypeNames();

struct PictureInfo {
    bool ok = false;
    QString error;
    int width = 0;
    int height = 0;
    int typeCode = 0; // index into gImageTypeNames; 0 for an unknown format
    int bitsPerPixel = 0;
    qint64 fileSize = 0; // bytes; 0 for a picture that is not a file
};

PictureInfo readPictureFile(const QString &path);
PictureInfo readPictureData(const QByteArray &bytes);

// "###,###,###,###": digits grouped in threes with the locale's separator;
// 0 shows as the empty text.
QString formatFileSize(qint64 size, const QLocale &locale = QLocale());

// What frmImageInfo shows.
struct ImageInfoBox {
    QString title;
    QString format;
    QString width;
    QString height;
    QString colorDepth;
    QString sizeOnDisk;
    bool showSize = true; // hidden for a picture stored in the database
};

// mnuView_ImageInfo_Click up to the showing of the box: the item selected in
// the list, its picture read and measured. Nothing when there is nothing to
// show; the messages for an item without a readable picture are given here.
std::optional<ImageInfoBox> ImageInfoCommand(BuilderState &s, const clipboard::ExplorerSelection &sel);

} // namespace kv::imageinfo
