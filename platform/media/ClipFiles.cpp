#include "platform/media/ClipFiles.h"

#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/media/MediaCommands.h"
#include "platform/media/MediaTypes.h"

#include <QFileInfo>
#include <cerrno>
#include <QTemporaryFile>

namespace kv::media {

Result<QString> writeClipForPlayback(const QByteArray &bytes, const QString &originalName)
{
    const auto type = MediaTypeOf(originalName);
    if (!type)
        return Error{ErrCannotLoad, UnknownClipMessage(originalName)};
    const auto folder = AppPaths::tempFolder();
    if (!folder)
        return folder.error();
    QTemporaryFile file(folder.value() + QStringLiteral("/clip-XXXXXX.") + PlaybackExtension(*type));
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
