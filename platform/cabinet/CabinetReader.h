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
#include <optional>
#include <utility>

namespace kv::cabinet {

enum CabinetErrorNumber : int {
    ErrCabinetMissing = 53,   // a cabinet of the set is not there
    ErrCabinetDamaged = 1001, // not a cabinet, or its contents cannot be read
    ErrCabinetWrite = 1002,   // a file taken out of it cannot be written
    ErrCabinetCancelled = 1003,
    ErrCabinetBadName = 1004, // a file name that would leave the target folder
    ErrCabinetNameClash = 1005, // two files that would land on one name
    ErrCabinetOtherSet = 1006   // a cabinet of another set, or out of its place in the set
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

    // Opens `firstCabinet` and every cabinet that continues it. Every
    // cabinet must carry the first one's set number, its own place in the
    // set, and the names of the cabinets before and after it, and be as long
    // as its header says; a cabinet of another set (a disk of another
    // build), out of sequence or cut short is refused here, before anything
    // is taken out.
    Result<void> open(const QString &firstCabinet);
    const CabinetSetInfo &info() const { return m_info; }

    // Writes every file of the set below `targetFolder` (created when
    // missing), each under its stored name (sub-folders included). A file is
    // written under its part name (partNameOf) and renamed when whole. A set
    // with a name that leaves the folder, or two names that would land on
    // one file (clashingNames), is refused before anything is written.
    // `cancel`, when given, stops between blocks of work. Returns the
    // relative paths written.
    Result<QStringList> extractAll(const QString &targetFolder, const ExtractProgress &progress = {},
                                   const std::atomic<bool> *cancel = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    CabinetSetInfo m_info;
};

// The name a file is written under until it is whole: its name and ".part",
// its name shortened as far as it must be for the whole to fit in 255 bytes.
QString partNameOf(const QString &name);

// The first two of `names` ("/"-separated paths below one folder) that would
// land on one file on a file system that ignores letter case: the same name
// in another case, a name that is another's part name (partNameOf), or a
// file's name that another one needs as a folder. Nothing when each has a
// place of its own.
std::optional<std::pair<QString, QString>> clashingNames(const QStringList &names);

// The message for two such names in the set that starts with `setName`.
QString nameClashText(const QString &setName, const std::pair<QString, QString> &clash);

// The file in `folder` whose name matches `name` without regard to case; the
// empty string when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

// Where the cabinet named `nextName` that continues `cabinetPath` lies: its
// own folder, else a sibling "Disk<n>" folder (any case), lowest n first.
// The empty string when none holds it.
QString findNextCabinet(const QString &cabinetPath, const QString &nextName);

} // namespace kv::cabinet
