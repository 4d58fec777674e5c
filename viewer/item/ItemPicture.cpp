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
    pending.m_future = QtConcurrent::run([&db, code = view.code, source = view.picture, box]() -> Result<ItemPictureRead> {
        ItemPictureRead read;
        read.box = box;
        if (source.kind == ItemPictureSource::Kind::Stored) {
            auto bytes = ReadItemBytes(db, code, QStringLiteral("Image"));
            if (!bytes)
                return bytes.error();
            read.storedBytes = std::move(bytes.value());
        }
        read.picture = LoadItemPicture(source, read.storedBytes, box);
        return read;
    });
    return pending;
}

PendingItemPicture::~PendingItemPicture()
{
    if (m_future.isValid())
        m_future.waitForFinished();
}

PendingItemPicture::PendingItemPicture(PendingItemPicture &&other) noexcept : m_future(std::exchange(other.m_future, {}))
{
}

PendingItemPicture &PendingItemPicture::operator=(PendingItemPicture &&other) noexcept
{
    if (this != &other) {
        if (m_future.isValid())
            m_future.waitForFinished();
        m_future = std::exchange(other.m_future, {});
    }
    return *this;
}

Result<ItemPictureRead> PendingItemPicture::take()
{
    if (!m_future.isValid())
        return Error{Error::kUnnumbered, QStringLiteral("The picture was not read.")};
    Result<ItemPictureRead> read = m_future.result();
    m_future = {};
    return read;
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
