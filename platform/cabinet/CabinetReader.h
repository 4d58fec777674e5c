#pragma once

// Reading cabinets (MS-ZIP and the other compressions libmspack knows): one
// cabinet or a set spanned over several, as the setup program installs them.
// A set is followed through the next-cabinet names of its headers, in the
// first cabinet's folder or, for a diskette set, in its sibling "Disk<n>"
// folders; names are looked up without regard to case. Only this folder
// includes libmspack's header.

#include "platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace kv::cabinet {

enum CabinetErrorNumber : int {
    ErrCabinetMissing = 53,   // a cabinet of the set is not there
    ErrCabinetDamaged = 1001, // not a cabinet, or its contents cannot be read
    ErrCabinetWrite = 1002,   // a file taken out of it cannot be written
    ErrCabinetCancelled = 1003,
    ErrCabinetBadName = 1004  // a file name that would leave the target folder
};

struct CabinetFile {
    QString name;  // as stored, with "\" turned into "/"
    qint64 size = 0;
};

struct CabinetSetInfo {
    QStringList cabinets; // full paths, first to last
    QList<CabinetFile> files;
};

// Bytes written so far of all files, the total, the file being written.
using ExtractProgress = std::function<void(qint64 done, qint64 total, const QString &file)>;

class CabinetReader
{
public:
    CabinetReader();
    ~CabinetReader();
    CabinetReader(const CabinetReader &) = delete;
    CabinetReader &operator=(const CabinetReader &) = delete;

    // Opens `firstCabinet` and every cabinet that continues it.
    Result<void> open(const QString &firstCabinet);
    const CabinetSetInfo &info() const { return m_info; }

    // Writes every file of the set below `targetFolder` (created when
    // missing), each under its stored name (sub-folders included). A file is
    // written under a temporary name and renamed when whole. `cancel`, when
    // given, stops between blocks of work. Returns the relative paths written.
    Result<QStringList> extractAll(const QString &targetFolder, const ExtractProgress &progress = {},
                                   const std::atomic<bool> *cancel = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    CabinetSetInfo m_info;
};

// The file in `folder` whose name matches `name` without regard to case; the
// empty string when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

// Where the cabinet named `nextName` that continues `cabinetPath` lies: its
// own folder, else a sibling "Disk<n>" folder (any case), lowest n first.
// The empty string when none holds it.
QString findNextCabinet(const QString &cabinetPath, const QString &nextName);

} // namespace kv::cabinet
