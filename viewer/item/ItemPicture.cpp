/*
 * Loads an item's picture scaled to fit a box, either from a file path or from bytes stored in the
 * item's row, and runs the load on a worker thread. StartItemRead reads the item view and, when an
 * item comes back, starts a PendingItemPicture. For stored pictures, the calling thread reads the
 * row's bytes while the worker decodes them from the same stream. The caller then collects the
 * results through take, or through takeBytes and takePicture. The destructor and move assignment
 * wait for the worker before the future is dropped.
 */
#include "viewer/item/ItemPicture.h"

#include "platform/db/BlobStream.h"
#include "platform/imaging/PictureFiles.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv::viewer {

// Returns a null image for an empty box, for no source, for a missing file, for empty stored
// bytes, or when loading or decoding fails.
QImage LoadItemPicture(const ItemPictureSource &source, const QByteArray &storedBytes, QSize box)
{
    if (box.isEmpty())
        return {};
    Result<QImage> picture = QImage();
    switch (source.kind) {
    case ItemPictureSource::Kind::None:
        return {};
    case ItemPictureSource::Kind::File:
        if (source.path.isEmpty() || !QFileInfo(source.path).isFile())
            return {};
        picture = imaging::loadPictureFitted(source.path, box);
        break;
    case ItemPictureSource::Kind::Stored:
        if (storedBytes.isEmpty())
            return {};
        picture = imaging::decodePictureFitted(storedBytes, box);
        break;
    }
    return picture ? std::move(picture).value() : QImage();
}

PendingItemPicture PendingItemPicture::start(db::Database &db, const ItemView &view, QSize box)
{
    PendingItemPicture pending;
    pending.m_box = box;
    pending.m_bytesPending = true;
    pending.m_picturePending = true;
    const ItemPictureSource source = view.picture;
    if (source.kind != ItemPictureSource::Kind::Stored) {
        pending.m_picture = QtConcurrent::run([source, box] { return LoadItemPicture(source, {}, box); });
        return pending;
    }
    // The decode takes the bytes as the read hands them over, so reading
    // (and decrypting) the row and decoding the picture overlap.
    auto stored = db::BlobStream::open(db, QStringLiteral("ItemMaster"), QStringLiteral("Image"), view.code);
    // When the stream cannot be opened, the database error becomes the bytes result, and the
    // picture is a ready null image.
    if (!stored) {
        pending.m_bytes = db.lastError();
        pending.m_picture = QtFuture::makeReadyFuture(QImage());
        return pending;
    }
    pending.m_picture = QtConcurrent::run([device = std::shared_ptr<QIODevice>(stored->device()), box] {
        if (box.isEmpty() || device->size() == 0)
            return QImage();
        auto picture = imaging::decodePictureFitted(*device, box);
        return picture ? std::move(picture).value() : QImage();
    });
    pending.m_bytes = stored->read();
    return pending;
}

void PendingItemPicture::wait()
{
    if (m_picture.isValid())
        m_picture.waitForFinished();
}

PendingItemPicture::~PendingItemPicture()
{
    wait();
}

// The moved-from object is left with nothing pending and no future, so its destructor has nothing
// to wait for.
PendingItemPicture::PendingItemPicture(PendingItemPicture &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, QByteArray())), m_bytesPending(std::exchange(other.m_bytesPending, false)),
      m_picture(std::exchange(other.m_picture, {})), m_box(other.m_box),
      m_picturePending(std::exchange(other.m_picturePending, false))
{
}

PendingItemPicture &PendingItemPicture::operator=(PendingItemPicture &&other) noexcept
{
    if (this != &other) {
        // Waits for this object's running decode before its future is overwritten.
        wait();
        m_bytes = std::exchange(other.m_bytes, QByteArray());
        m_bytesPending = std::exchange(other.m_bytesPending, false);
        m_picture = std::exchange(other.m_picture, {});
        m_box = other.m_box;
        m_picturePending = std::exchange(other.m_picturePending, false);
    }
    return *this;
}

// The bytes can be taken only once; a second call returns the "not read" error. A missing row,
// reported as ErrNoCurrentRecord, yields empty bytes, as for a Null picture.
Result<QByteArray> PendingItemPicture::takeBytes()
{
    if (!m_bytesPending)
        return Error{Error::kUnnumbered, QStringLiteral("The picture was not read.")};
    m_bytesPending = false;
    auto bytes = std::exchange(m_bytes, QByteArray());
    // A row gone since the item was read shows no picture, as a Null one.
    if (!bytes && bytes.error().number == db::ErrNoCurrentRecord)
        return QByteArray();
    return bytes;
}

Result<ItemPictureRead> PendingItemPicture::take()
{
    auto bytes = takeBytes();
    if (!bytes)
        return bytes.error();
    ItemPictureRead read;
    read.storedBytes = std::move(bytes.value());
    read.box = m_box;
    read.picture = takePicture();
    return read;
}

// Blocks until the worker finishes and hands over its image once; later calls return a null image.
QImage PendingItemPicture::takePicture()
{
    if (!m_picturePending)
        return {};
    m_picturePending = false;
    m_picture.waitForFinished();
    QImage picture = m_picture.result();
    m_picture = {};
    return picture;
}

} // namespace kv::viewer

namespace kv::viewer {

// A picture read starts only when ReadItemView succeeds and returns an item. Otherwise `picture`
// keeps its default.
ItemStart StartItemRead(db::Database &db, qint64 itemCode, const QString &currency, QSize box)
{
    ItemStart start;
    start.view = ReadItemView(db, itemCode, currency);
    if (start.view && start.view.value())
        start.picture = PendingItemPicture::start(db, *start.view.value(), box);
    return start;
}

} // namespace kv::viewer
