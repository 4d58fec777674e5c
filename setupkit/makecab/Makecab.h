#pragma once

// The cabinet maker the distributable build starts as `makecab /f <file>`:
// it reads the directive file the build writes, copies the files listed
// while "Cabinet" is off into the first disk's folder, packs the files listed
// while it is on into cabinets (a set spanning disks when "MaxDiskSize" caps
// them), and writes its two report files into its working folder.
//
// Each file is written whole under a hidden name and renamed into place, but
// none is flushed to the disk: the build, which alone starts it, lays the
// set out in a staged folder that it flushes whole (one syncfs) before the
// folder takes its place, and the report files go with its working folder.

#include "platform/Result.h"
#include "platform/cabinet/CabinetWriter.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QTextStream;

namespace kv::makecab {

// What a directive file asks for, read whole before anything is written.
struct Directives {
    // Files copied as they are into the first disk's folder.
    QStringList copies;
    // Files packed into the cabinets, with the names they have there.
    std::vector<cabinet::CabinetEntry> packed;
    QString diskDirectoryTemplate = QStringLiteral(".");
    QString cabinetNameTemplate = QStringLiteral("*.cab");
    qint64 maxDiskSize = 0; // 0: no limit
    int reservePerCabinet = 0;
    cabinet::Compression compression = cabinet::Compression::MsZip;
};

// Reads the text of a directive file; `fileName` names it in messages, and
// relative paths in it are taken from `workingFolder`. A line it cannot read,
// a directive or variable it does not know, a value out of range or a file
// that does not exist fails with the line named. The lines numbered (from 0)
// in `latin1Lines` were not UTF-8 and were read as Latin-1: the file a path
// on such a line names is found by the line's own bytes.
Result<Directives> readDirectives(const QString &text, const QString &fileName, const QString &workingFolder,
                                  const QSet<qsizetype> &latin1Lines = {});

// The disk folder and the cabinet path of disk n, as the templates give them.
QString diskFolder(const Directives &d, const QString &workingFolder, int disk);
QString cabinetPath(const Directives &d, const QString &workingFolder, int cabinet);

// The report files, in the working folder.
inline constexpr QLatin1StringView kInfFileName{"setup.inf"};
inline constexpr QLatin1StringView kReportFileName{"setup.rpt"};

struct RunSummary {
    QStringList copied; // the copies' paths
    std::vector<cabinet::WrittenCabinet> cabinets;
};

// Carries out a directive file: copies, cabinets, report files.
Result<RunSummary> runDirectiveFile(const QString &directivePath, const QString &workingFolder);

// "Usage: makecab /f <directive file>" and what it does, for --help.
QString usageText();

// The program: `arguments` without the program's own name. Progress goes to
// `out`, usage and failures to `err`; the exit code is returned (0 only when
// every cabinet and report was written).
int runCommandLine(const QStringList &arguments, const QString &workingFolder, QTextStream &out, QTextStream &err);

} // namespace kv::makecab
