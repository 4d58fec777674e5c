#pragma once

// The drives the viewer and the screen saver look at when the catalogue is not
// beside them, and what the viewer asks of the volume holding the catalogue
// file. They take them through this interface, so tests choose the drives
// and their answers.

#include <QString>

#include <vector>

namespace kv {

enum class DriveType { Other, CdRom };

struct Drive {
    // Where the drive's file system is mounted; empty for an optical drive
    // with no disc mounted (it still counts as a CD-ROM drive).
    QString root;
    DriveType type = DriveType::Other;
};

// What the read-only decision asks of the volume that holds a file.
struct Volume {
    bool cdRom = false;
    qint64 freeBytes = -1; // -1: not known
    bool readOnly = false; // mounted read-only
};

class Drives
{
public:
    virtual ~Drives() = default;
    // Every drive, in an order that stays the same from one call to the next.
    virtual std::vector<Drive> list() const = 0;
    virtual Volume volumeOf(const QString &path) const = 0;
};

// The machine's drives: the mounted file systems, CD-ROM drives being those
// of type iso9660 or udf or on an optical device, then the optical drives
// under /sys/block that have nothing mounted. Free space and the read-only
// state come from QStorageInfo.
class SystemDrives final : public Drives
{
public:
    std::vector<Drive> list() const override;
    Volume volumeOf(const QString &path) const override;
};

// Whether a mounted file system is a CD-ROM's, by its type and its device.
bool IsCdRomFileSystem(const QByteArray &fileSystemType, const QByteArray &device);

} // namespace kv
