#pragma once

// The item window's picture, decoded at the size it is shown: a stored
// picture straight from its bytes in memory, a named file where it is. A
// 12-megapixel photograph shown in a small box costs only that box's pixels.
// The first decode runs on a worker thread, started before the window is
// made, so that making the window and decoding its picture overlap; a stored
// picture is decoded while its bytes are still being read from the row.

#include "platform/Result.h"
#include "platform/db/Database.h"
#include "viewer/item/ItemWindowData.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace kv::viewer {

// The picture fitted inside `box` pixels; null when there is none, or none
// that can be decoded (a picture the window cannot show leaves its box empty
// rather than failing the window).
QImage LoadItemPicture(const ItemPictureSource &source, const QByteArray &storedBytes, QSize box);

// The picture of an item read and decoded off the window's thread.
struct ItemPictureRead {
    QByteArray storedBytes; // the row's Image bytes for a stored picture
    QImage picture;         // fitted inside the box asked for
    QSize box;
};

class PendingItemPicture
{
public:
    PendingItemPicture() = default;
    // A decode still running is waited for.
    ~PendingItemPicture();
    PendingItemPicture(PendingItemPicture &&other) noexcept;
    PendingItemPicture &operator=(PendingItemPicture &&other) noexcept;
    // Starts decoding the picture of `view` for `box` on a worker thread. A
    // stored picture's bytes are read through `db` before it returns, and
    // the decode takes them as they arrive (it uses no connection).
    static PendingItemPicture start(db::Database &db, const ItemView &view, QSize box);

    bool isStarted() const { return m_bytesPending; }
    QSize box() const { return m_box; }
    // The stored picture's bytes (empty for a picture file) or the read's
    // error. Once only.
    Result<QByteArray> takeBytes();
    // The decode, fitted inside box(), to watch; it follows the read.
    const QFuture<QImage> &picture() const { return m_picture; }
    // The decode has not been taken yet.
    bool picturePending() const { return m_picturePending; }
    // Waits for the decode: a null picture when there is none, or the read
    // failed. Once only.
    QImage takePicture();
    // Both at once, waiting for the decode too.
    Result<ItemPictureRead> take();

private:
    void wait();
    Result<QByteArray> m_bytes = QByteArray(); // a stored picture's read
    bool m_bytesPending = false;
    QFuture<QImage> m_picture;
    QSize m_box;
    bool m_picturePending = false;
};

// The item read by its code and its picture's read started for `box`: what
// the item window is filled from. `view` is nullopt when there is no such
// item; `picture` is started only for an item that was read.
struct ItemStart {
    Result<std::optional<ItemView>> view = std::optional<ItemView>();
    PendingItemPicture picture;
};
ItemStart StartItemRead(db::Database &db, qint64 itemCode, const QString &currency, QSize box);

} // namespace kv::viewer
