#include "viewer/item/ItemPicture.h"

#include "catalogue-db/FileHelpers.h"
#include "platform/db/Database.h"
#include "platform/imaging/PictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::viewer {

namespace {

QImage fittedOrNone(const QString &path, QSize box)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || box.isEmpty())
        return {};
    auto picture = imaging::loadPictureFitted(path, box);
    return picture ? std::move(picture).value() : QImage();
}

} // namespace

Result<QImage> LoadItemPicture(const ItemPictureSource &source, const QByteArray &storedBytes, QSize box,
                               const QString &tempFolder)
{
    switch (source.kind) {
    case ItemPictureSource::Kind::None:
        return QImage();
    case ItemPictureSource::Kind::File:
        return fittedOrNone(source.path, box);
    case ItemPictureSource::Kind::Stored:
        break;
    }
    if (storedBytes.isEmpty())
        return QImage();
    if (tempFolder.isEmpty())
        return Error{db::ErrFileNotFound, QStringLiteral("There is no private temporary folder.")};
    const QString path = QDir(tempFolder).filePath(QStringLiteral("ItemViewTemp.jpg"));
    if (auto written = WriteBinaryFile(path, storedBytes); !written) {
        QFile::remove(path);
        return written.error();
    }
    QImage picture = fittedOrNone(path, box);
    QFile::remove(path);
    return picture;
}

} // namespace kv::viewer
