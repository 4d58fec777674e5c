#include "platform/media/ClipFiles.h"

#include "platform/AppPaths.h"
#include "platform/FileErrors.h"

#include <QFileInfo>
#include <cerrno>
#include <QTemporaryFile>

namespace kv::media {

std::optional<ClipKind> clipKindOf(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    struct Known {
        const char16_t *extension;
        bool video;
        int videoType;
    };
    static constexpr Known known[] = {
        {u"avi", true, 0},       {u"mpg", true, 1},  {u"mpeg", true, 1}, {u"m1v", true, 1},
        {u"mp4", true, 1},       {u"m4v", true, 1},  {u"mov", true, 1},  {u"wmv", true, 1},
        {u"asf", true, 1},       {u"mkv", true, 1},  {u"webm", true, 1}, {u"mp3", false, 1},
        {u"mp2", false, 1},      {u"mpa", false, 1}, {u"wma", false, 1}, {u"ogg", false, 1},
        {u"wav", false, 2},
    };
    for (const Known &k : known) {
        if (extension == QStringView(k.extension))
            return ClipKind{k.video, k.videoType, extension};
    }
    return std::nullopt;
}

QString unknownClipMessage(const QString &fileName)
{
    return QStringLiteral("The file \"%1\" is not an audio or video clip that can be played.")
        .arg(QFileInfo(fileName).fileName());
}

Result<QString> writeClipForPlayback(const QByteArray &bytes, const QString &originalName)
{
    const auto kind = clipKindOf(originalName);
    if (!kind)
        return Error{ErrCannotLoad, unknownClipMessage(originalName)};
    const QString folder = AppPaths::tempFolder();
    if (folder.isEmpty())
        return Error{ErrFileNotFound, QStringLiteral("There is no private temporary folder.")};
    QTemporaryFile file(folder + QStringLiteral("/clip-XXXXXX.") + kind->extension);
    file.setAutoRemove(false);
    if (!file.open())
        return fileError(file.fileTemplate(), file, errno, FileAccess::Write);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int cause = errno;
        const Error error = fileError(file.fileName(), file, cause, FileAccess::Write);
        file.remove();
        return error;
    }
    return file.fileName();
}

} // namespace kv::media
