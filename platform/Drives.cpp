#include "platform/Drives.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace kv {

bool IsCdRomFileSystem(const QByteArray &fileSystemType, const QByteArray &device)
{
    const QByteArray type = fileSystemType.toLower();
    return type == "iso9660" || type == "udf" || device.startsWith("/dev/sr");
}

std::vector<Drive> SystemDrives::list() const
{
    std::vector<Drive> drives;
    QSet<QString> mountedDevices;
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid())
            continue;
        const bool cd = IsCdRomFileSystem(volume.fileSystemType(), volume.device());
        drives.push_back({volume.rootPath(), cd ? DriveType::CdRom : DriveType::Other});
        mountedDevices.insert(QFileInfo(QString::fromLocal8Bit(volume.device())).fileName());
    }
    // An optical drive without a disc (or with one not mounted) has no file
    // system to list, but it is a CD-ROM drive all the same: the user is
    // asked to insert the catalogue's disc.
    const QStringList optical =
        QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("sr*")}, QDir::Dirs | QDir::System, QDir::Name);
    for (const QString &name : optical)
        if (!mountedDevices.contains(name))
            drives.push_back({QString(), DriveType::CdRom});
    return drives;
}

Volume SystemDrives::volumeOf(const QString &path) const
{
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return {};
    return {IsCdRomFileSystem(volume.fileSystemType(), volume.device()), volume.bytesAvailable(),
            volume.isReadOnly()};
}

} // namespace kv
