#include "viewer/item/ItemPicture.h"

#include "platform/imaging/PictureFiles.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv::viewer {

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
    const ItemPictureSource source = view.picture;
    pending.m_bytes = QtConcurrent::run([&db, code = view.code, source]() -> Result<QByteArray> {
        if (source.kind != ItemPictureSource::Kind::Stored)
            return QByteArray();
        return ReadItemBytes(db, code, QStringLiteral("Image"));
    });
    pending.m_picture = pending.m_bytes.then(QtFuture::Launch::Async, [source, box](const Result<QByteArray> &bytes) {
        return bytes ? LoadItemPicture(source, bytes.value(), box) : QImage();
    });
    pending.m_picturePending = true;
    return pending;
}

void PendingItemPicture::wait()
{
    if (m_bytes.isValid())
        m_bytes.waitForFinished();
    if (m_picture.isValid())
        m_picture.waitForFinished();
}

PendingItemPicture::~PendingItemPicture()
{
    wait();
}

PendingItemPicture::PendingItemPicture(PendingItemPicture &&other) noexcept
    : m_bytes(std::exchange(other.m_bytes, {})), m_picture(std::exchange(other.m_picture, {})), m_box(other.m_box),
      m_picturePending(std::exchange(other.m_picturePending, false))
{
}

PendingItemPicture &PendingItemPicture::operator=(PendingItemPicture &&other) noexcept
{
    if (this != &other) {
        wait();
        m_bytes = std::exchange(other.m_bytes, {});
        m_picture = std::exchange(other.m_picture, {});
        m_box = other.m_box;
        m_picturePending = std::exchange(other.m_picturePending, false);
    }
    return *this;
}

Result<QByteArray> PendingItemPicture::takeBytes()
{
    if (!m_bytes.isValid())
        return Error{Error::kUnnumbered, QStringLiteral("The picture was not read.")};
    // A future's result() does not wait for work not yet started.
    m_bytes.waitForFinished();
    Result<QByteArray> bytes = m_bytes.result();
    m_bytes = {};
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

ItemStart StartItemRead(db::Database &db, qint64 itemCode, const QString &currency, QSize box)
{
    ItemStart start;
    start.view = ReadItemView(db, itemCode, currency);
    if (start.view && start.view.value())
        start.picture = PendingItemPicture::start(db, *start.view.value(), box);
    return start;
}

} // namespace kv::viewer
