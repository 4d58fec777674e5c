#include "platform/media/ClipFiles.h"

#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/media/MediaCommands.h"
#include "platform/media/MediaTypes.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace kv::media {

Result<QString> writeClipForPlayback(const QByteArray &bytes, const QString &originalName)
{
    const auto type = MediaTypeOf(originalName);
    if (!type)
        return Error{ErrCannotLoad, UnknownClipMessage(originalName)};
    const auto folder = AppPaths::tempFolder();
    if (!folder)
        return folder.error();
    // A name nobody holds yet in the program's own private folder, so a
    // clip never replaces another that is playing. The copy is written by
    // the one writer, every byte checked, but not flushed: it lives while
    // the window plays it, and a crash loses nothing the database lacks.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    platform::WriteOptions options;
    options.link = platform::WriteOptions::Link::Replace;
    options.mode = 0600;
    options.sync = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = QStringLiteral("/clip-");
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        const QString path = folder.value() + name + QLatin1Char('.') + PlaybackExtension(*type);
        const QFileInfo there(path);
        if (there.exists() || there.isSymLink())
            continue;
        if (auto written = platform::writeWholeFile(path, bytes, options); !written)
            return written.error();
        return path;
    }
    return fileError(folder.value() + QStringLiteral("/clip-XXXXXX.") + PlaybackExtension(*type), EEXIST,
                     FileAccess::Write);
}

} // namespace kv::media
