/*
 * Turns pictures stored in recordset fields into QImages by way of temporary files.
 * ExtractFieldToFile writes a field's bytes into the temp folder, and ExtractFieldPicture and
 * RowPicture load that file and delete it straight away. RowPicture chooses, row by row, between
 * the picture in the blob field, when the path field holds the stored-picture marker, and a
 * picture file named by the path field.
 */
#include "viewer/logic/StoredPictures.h"

#include "catalogue-db/FileHelpers.h"
#include "catalogue-db/Schema.h"
#include "platform/imaging/PictureFiles.h"

#include <QDir>
#include <QFileInfo>

namespace kv::viewer {

namespace {

QImage loadAndDelete(const QString &path)
{
    QImage picture = PictureOfFile(path);
    // The file is removed even when loading failed, and a failure to delete is ignored.
    static_cast<void>(DeleteFileIfExists(path));
    return picture;
}

} // namespace

Result<std::optional<QString>> ExtractFieldToFile(db::Recordset &rs, const QString &field, const QString &tempFolder,
                                                  const QString &fileName)
{
    // Every call without a name writes the same file, so each extracted file must be read before
    // the next extraction.
    const QString name = fileName.isEmpty() ? QStringLiteral("readtmp.jpg") : fileName;
    // The names are the program's own; one with a folder in it is a slip.
    Q_ASSERT(!name.contains(QLatin1Char('/')));
    const QVariant value = rs.value(field);
    if (rs.lastError())
        return rs.lastError();
    const QByteArray bytes = value.toByteArray();
    // A Null or empty field gives no file and no error.
    if (value.isNull() || bytes.isEmpty())
        return std::optional<QString>();
    const QString target = QDir(tempFolder).filePath(name);
    if (auto written = WriteBinaryFile(target, bytes); !written)
        return written.error();
    return std::optional<QString>(target);
}

Result<QImage> ExtractFieldPicture(db::Recordset &rs, const QString &field, const QString &tempFolder)
{
    auto file = ExtractFieldToFile(rs, field, tempFolder);
    if (!file)
        return file.error();
    if (!file.value())
        return QImage();
    return loadAndDelete(*file.value());
}

QImage PictureOfFile(const QString &path)
{
    // A missing or non-file path gives a null image rather than an error.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    auto picture = imaging::loadPicture(path);
    return picture ? std::move(picture).value() : QImage();
}

Result<QImage> RowPicture(db::Recordset &rs, const QString &pathField, const QString &blobField,
                          const QString &tempFolder, const QString &tempName, bool trimPath)
{
    QString path = rs.text(pathField);
    if (rs.lastError())
        return rs.lastError();
    if (path == catalogue::kStoredPictureMarker) {
        auto file = ExtractFieldToFile(rs, blobField, tempFolder, tempName);
        if (!file)
            return file.error();
        return file.value() ? loadAndDelete(*file.value()) : QImage();
    }
    return PictureOfFile(trimPath ? path.trimmed() : path);
}

} // namespace kv::viewer
