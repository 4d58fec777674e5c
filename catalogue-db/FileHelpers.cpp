#include "catalogue-db/FileHelpers.h"

#include "platform/AppPaths.h"
#include "platform/FileErrors.h"
#include "catalogue-db/Numbers.h"
#include "platform/ui/UserInterface.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSaveFile>

#include <cerrno>

namespace kv {

bool SaveFileToField(db::Recordset &rs, const QString &field, const QString &path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        ui::current().message(QStringLiteral("Error:") + fileErrorText(path, file, errno, FileAccess::Read),
                              ui::Icon::None);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ui::current().message(QStringLiteral("Error:") + fileErrorText(path, file, errno, FileAccess::Read),
                              ui::Icon::None);
        return false;
    }
    if (!rs.setValue(field, bytes)) {
        ui::current().message(QStringLiteral("Error:") + rs.lastError().description, ui::Icon::None);
        return false;
    }
    return true;
}

QSize FitPictureSize(QSize size, int fit)
{
    if (size.width() <= 0 || size.height() <= 0 || fit <= 0)
        return {};
    int w;
    int h;
    if (size.height() > size.width()) {
        h = fit;
        w = int(RoundHalfEven(double(fit) * size.width() / size.height()));
    } else {
        w = fit;
        h = int(RoundHalfEven(double(fit) * size.height() / size.width()));
    }
    return {std::max(1, w), std::max(1, h)};
}

QImage LoadFieldPicture(db::Recordset &rs, const QString &field, const QString &fileName, int fitSize)
{
    if (rs.fieldSize(field) < 1)
        return {};
    const QByteArray bytes = rs.value(field).toByteArray();
    if (bytes.isEmpty())
        return {};
    if (!fileName.isEmpty()) {
        WriteBinaryFile(AppPaths::dataPath(fileName), bytes);
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (fitSize > 0) {
        const QSize fitted = FitPictureSize(reader.size(), fitSize);
        if (fitted.isValid())
            reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    if (fitSize > 0 && !image.isNull()) {
        const QSize fitted = FitPictureSize(image.size(), fitSize);
        if (fitted != image.size())
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

namespace {

bool failed(const QString &path, const QFileDevice &file, QString *error)
{
    const int cause = errno;
    if (error)
        *error = fileErrorText(path, file, cause, FileAccess::Write);
    return false;
}

} // namespace

bool WriteBinaryFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        // A device or a pipe is written as it is: replacing it with a new
        // file, as the atomic write below does, would remove the device.
        QFile device(path);
        errno = 0;
        if (!device.open(QIODevice::WriteOnly) || device.write(bytes) != bytes.size() || !device.flush())
            return failed(path, device, error);
        return true;
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file, error);
    if (file.write(bytes) != bytes.size()) {
        failed(path, file, error);
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return failed(path, file, error);
    return true;
}

bool WriteTextFile(const QString &path, const QString &text, QString *error)
{
    return WriteBinaryFile(path, text.toUtf8(), error);
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString FileNameFromPath(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString AddBackslash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

int WaitForProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.error() == QProcess::FailedToStart)
        return -1;
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart || process.state() == QProcess::NotRunning)
                loop.quit();
        });
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    }
    if (process.error() == QProcess::FailedToStart || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool DeleteFileIfExists(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    QFile file(path);
    errno = 0;
    if (!file.remove() && error)
        *error = fileErrorText(path, file, errno, FileAccess::Write);
    return true;
}

bool DeleteFilesMatching(const QString &folder, const QString &pattern, QString *error)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        errno = 0;
        if (!file.remove() && error && error->isEmpty())
            *error = fileErrorText(file.fileName(), file, errno, FileAccess::Write);
    }
    return !names.isEmpty();
}

bool ClearFolder(const QString &folder, QString *error)
{
    if (!FolderExists(folder))
        return false;
    DeleteFilesMatching(folder, QStringLiteral("*"), error);
    return true;
}

} // namespace kv
