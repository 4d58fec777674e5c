#include "platform/AppPaths.h"

#include "platform/FileErrors.h"
#include "platform/Files.h"
#include "platform/PrivateFolder.h"
#include "platform/ProgramNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <memory>
#include <mutex>

namespace kv {

namespace {

QString &programOverride()
{
    static QString folder;
    return folder;
}

QString &dataOverride()
{
    static QString folder;
    return folder;
}

bool folderIsWritable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// The data folder without making it: the one set, the program's folder
// when it can be written, else the per-user folder.
QString chosenDataFolder()
{
    if (!dataOverride().isEmpty())
        return dataOverride();
    const QString program = AppPaths::programFolder();
    return folderIsWritable(program) ? program : AppPaths::perUserFolder();
}

const QString kDatabaseName = QStringLiteral("main.mdb");
// The private temporary folders of every program of the suite.
const QString kTempPrefix = QStringLiteral("kestovar-");

} // namespace

QString AppPaths::programFolder()
{
    if (!programOverride().isEmpty())
        return programOverride();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString AppPaths::dataFolder()
{
    if (!dataOverride().isEmpty())
        return dataOverride();
    const QString program = programFolder();
    if (folderIsWritable(program))
        return program;
    const QString perUser = perUserFolder();
    QDir().mkpath(perUser);
    return perUser;
}

QString AppPaths::catalogueFolder()
{
    const QString program = programFolder();
    if (folderIsWritable(program) || !QFileInfo(QDir(program).filePath(programs::Builder)).isFile())
        return program;
    const QString data = chosenDataFolder();
    return QFileInfo(QDir(data).filePath(kDatabaseName)).isFile() ? data : program;
}

QString AppPaths::perUserFolder()
{
    // Not AppDataLocation: that follows the application's name, so the
    // builder and the viewer would each seed and read a main.mdb of their own.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Kestovar"));
}

QString AppPaths::resourcePath(const QString &relative)
{
    return QDir(programFolder()).filePath(relative);
}

QString AppPaths::dataPath(const QString &relative)
{
    return QDir(dataFolder()).filePath(relative);
}

Result<QString> AppPaths::tempFolder()
{
    // A build asks for it on its worker thread while the windows may too.
    static std::mutex making;
    const std::lock_guard hold(making);
    static std::unique_ptr<PrivateFolder> folder;
    if (!folder || !QFileInfo(folder->path()).isDir()) {
        const QString parent = QDir::tempPath();
        // Qt gives no folder when the one TMPDIR names is not there.
        if (parent.isEmpty())
            return Error{ErrFilePathNotFound,
                         QStringLiteral("No private folder could be made: the folder for temporary files, %1, "
                                        "is not there.")
                             .arg(QDir::toNativeSeparators(qEnvironmentVariable("TMPDIR")))};
        removeAbandonedTempFolders();
        auto made = PrivateFolder::make(parent, kTempPrefix);
        if (!made)
            return made.error();
        folder = std::move(made).value();
    }
    return folder->path();
}

QStringList AppPaths::removeAbandonedTempFolders()
{
    return removeAbandonedFolders(QDir::tempPath(), kTempPrefix);
}

QString AppPaths::helpTopicPath(int topic)
{
    return resourcePath(QStringLiteral("KESTOVAR.HLP/%1.html").arg(topic));
}

Result<void> AppPaths::seedDataFolder()
{
    const QString data = dataFolder();
    const QString program = programFolder();
    if (QFileInfo(data).canonicalFilePath() == QFileInfo(program).canonicalFilePath())
        return {};
    const QString target = QDir(data).filePath(kDatabaseName);
    if (QFileInfo::exists(target))
        return {};
    const QString source = QDir(program).filePath(kDatabaseName);
    if (!QFileInfo::exists(source))
        return fileError(source, ENOENT, FileAccess::Read);
    // The user's catalogue is theirs alone from its first byte, and takes
    // its name only once it is whole on the disk: a copy refused or killed
    // on the way leaves no catalogue, so the next start copies again, never
    // a cut-short one that would open as damaged.
    const auto bytes = platform::readWholeFile(source);
    if (!bytes)
        return bytes.error();
    platform::WriteOptions options;
    options.mode = 0600;
    return platform::writeWholeFile(target, bytes.value(), options);
}

void AppPaths::setProgramFolder(const QString &folder)
{
    programOverride() = folder;
}

void AppPaths::setDataFolder(const QString &folder)
{
    dataOverride() = folder;
}

} // namespace kv
