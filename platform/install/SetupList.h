#pragma once

// Our setup list: the text the setup program reads beside the first cabinet
// to know what it installs, and the substitutions the distributable build
// makes in its templates ("Setup.Lst", "autorun.lst" in the builder's
// folder) with the catalogue's ownership texts.
//
// The list is a small INI-like text, UTF-8 with CR LF line ends:
//
//   [Setup]
//   SetupTitle=Install                             the setup window's title
//   Title=Kestovar Viewer                          the product's name in its texts
//   DefaultDir=$(ProgramFiles)\KestovarViewer      the install folder offered
//   Cabs=5                                         the number of cabinets
//   CabFile=KestovarViewer1.CAB                    the first cabinet
//   [Files]
//   File1=@KestovarViewer,$(AppPath),$(Program)    name, target folder, kind
//   ;File31=@main.mdb                              the database, on diskettes only
//   [IconGroups]
//   Group0=Kestovar Viewer                         the menu entry's group
//   [Kestovar Viewer]
//   Icon1=KestovarViewer                           the program the entry starts
//   Title1=Kestovar Viewer                         the entry's name
//
// Lines starting with ";" are remarks. A file line's fields after the target
// (date, size, version) are written by the build and ignored by the reader.

#include "platform/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kv::install {

inline constexpr QLatin1StringView kSetupListName{"setup.lst"};
inline constexpr QLatin1StringView kSetupListTemplate{"Setup.Lst"};
inline constexpr QLatin1StringView kAutorunListTemplate{"autorun.lst"};

// Numbers of the errors a setup list reports.
enum SetupListErrorNumber : int {
    ErrSetupListFormat = 1101
};

struct SetupFile {
    QString name;      // as stored in the cabinets
    QString subFolder; // below the install folder, "/"-separated; empty for the folder itself
    bool program = false;
};

struct SetupList {
    QString setupTitle;
    QString title;
    QString defaultDir; // as written, with its $(ProgramFiles) macro
    int cabinets = 0;
    QString firstCabinet;
    QList<SetupFile> files;
    QString group;     // the menu entry's group
    QString itemTitle; // the menu entry's name
    QString program;   // the file the menu entry starts

    // The entry of `name` (compared without regard to case), if listed.
    std::optional<SetupFile> file(const QString &name) const;
};

// Reads a setup list's text. A missing key gets an error naming it, so a
// damaged list is refused before anything is installed.
Result<SetupList> parseSetupList(const QString &text);

// The install folder the list offers: its DefaultDir with "$(ProgramFiles)"
// standing for `programFiles` and "\" turned into "/".
QString defaultInstallFolder(const SetupList &list, const QString &programFiles);

// The first row of CompanyDefault, as the build reads it; a Null field is
// the empty text.
struct OwnershipTexts {
    QString setupCompany;
    QString programGroup; // PGName
    QString programItem;  // pgitemname
    QString installFolder;
};

enum class BuildTarget { MyComputer, CdRom, Diskette };

// The working copy the diskette set carries, for its line of the list.
struct WorkingCopyStamp {
    QDateTime modified;
    qint64 size = 0;
};

// The build's substitutions in a setup list's text, made in one scan
// (platform/text/Tokens.h): every occurrence, without regard to case, and
// what a value puts in is never replaced again; a field counts when it has
// any character and is used trimmed:
//   "SetupTitle=Install", "Title=Kestovar Viewer"       from setupCompany
//   "Group0=Kestovar Viewer", "[Kestovar Viewer]"       from programGroup
//   "Title1=Kestovar Viewer"                            from programItem
//   "DefaultDir=$(ProgramFiles)\KestovarViewer"         from installFolder
//   ";File31=@main.mdb"  the database line (Diskette) or nothing (other targets)
// Without a company row (`owner` empty) the company lines stay, but the
// database line is still made, so a diskette set installs its database.
QString customizeSetupList(const QString &text, const std::optional<OwnershipTexts> &owner, BuildTarget target,
                           const WorkingCopyStamp &workingCopy);

// Every "Cabs=5" (any case) set to the given count, as the layouts do
// before customizeSetupList.
QString setCabinetCount(const QString &text, int cabinets);

// The database line's date: a fixed, locale-free form our reader can skip
// (it holds no comma).
QString setupListDate(const QDateTime &modified);

} // namespace kv::install
