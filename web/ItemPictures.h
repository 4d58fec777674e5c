#pragma once

// Each item's two site pictures, JPEG with the longer side 400 and 200
// pixels: "images/<code7>.jpg" and "images/1<code7>.jpg". A large photograph
// is decoded once at the size it is needed, not whole.

#include "platform/Result.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace kv::web {

inline constexpr int kLargeItemPicture = 400;
inline constexpr int kSmallItemPicture = 200;

// The longer side L, the other (other / longer) * L rounded half to even.
QSize ItemPictureSize(QSize picture, int longerSide);

// Where an item's picture comes from.
struct ItemPictureSource {
    enum Kind { File, Stored, Default, None } kind = None; // imgoption 0, 1, 2, anything else
    QString file;      // File: imagefile
    QByteArray bytes;  // Stored: Image
};

// `siteFolder`/images/<code7>.jpg, or with `small` .../1<code7>.jpg.
QString ItemPictureFile(const QString &siteFolder, const QString &code7, bool small);

// Both pictures of an item from a file or stored bytes: decoded once, at
// the smallest size the JPEG decoder offers that still covers 400, then
// reduced (or enlarged, for a small picture) to 400, and 200 made from that.
// Default and None are not made here (an error). An error says why in words:
// kErrSitePictureUnread when the source cannot be read or decoded (nothing
// written), else the file error of a picture that could not be written (a
// file may then have been written for the larger size only).
Result<void> MakeItemPictures(const ItemPictureSource &source, const QString &siteFolder, const QString &code7);

// The worker threads the pictures are made on unless told otherwise: the
// machine's cores, at most four.
int DefaultPictureThreads();

// Makes items' pictures on a few worker threads while the caller goes on
// with the pages, holding only a few items' sources at a time: add() waits
// while the queue is full, so memory stays the same however many items come.
// An item whose picture cannot be read (or whose picture option is none of
// 0 to 2) gets the default picture under both names and a line in the
// failures; a picture that cannot be written, its own or the default,
// stops the work.
// The default picture's bytes are written unchanged once; the other items
// get further names (hard links) of that file where the file system has
// them, so their pictures must never be changed in place.
class ItemPictureQueue
{
public:
    // `defaultPicture`: the data folder's noitemimage.jpg, read once here.
    // With `threads` of 1 or less every item's pictures are made in add(),
    // on the caller's thread.
    ItemPictureQueue(const QString &siteFolder, const QString &defaultPicture, int threads);
    ~ItemPictureQueue(); // drops what is still queued and waits for the rest
    ItemPictureQueue(const ItemPictureQueue &) = delete;
    ItemPictureQueue &operator=(const ItemPictureQueue &) = delete;

    // Fails when the default picture cannot be read (before anything is
    // queued) or a picture could not be written since the last call.
    Result<void> add(int itemCode, const QString &itemName, ItemPictureSource source);

    // Waits for every item added; the failures in the order the items were
    // added, one line each, are appended to `failures`. The error of the
    // first picture that could not be written, if any.
    Result<void> finish(QStringList *failures);

    // Items not yet started are dropped; finish() still waits for the rest.
    void cancel();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kv::web
