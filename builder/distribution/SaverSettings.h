#pragma once

// The screen saver's settings file as a CD-ROM or diskette build packs it,
// and the CD-ROM's autorun file.
//
// The settings template "RevOriro.ini" in the builder's "bin" folder names
// the database at "C:\Program Files\RovezorIdoraz\main.mdb"; the packed copy
// names it in the install folder of the ownership texts instead. The
// template itself is never written: the build customises a copy in its own
// staging folder, and the cabinet maker packs that copy, so a build that
// fails or is stopped half way cannot leave the template changed.

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace kv::build {

struct OwnershipTexts;

inline constexpr char kSaverSettingsFileName[] = "RevOriro.ini";
inline constexpr char kAutorunFileName[] = "autorun.inf";

// The database path the template holds, and the folder its replacement
// starts with: always "C:\Program Files\", whatever folder the setup program
// installs into.
QString saverTemplateDatabasePath(); // "C:\Program Files\RovezorIdoraz\main.mdb"

// The customised text: when `installFolder` is given (CompanyDefault has a
// row) and not empty, every occurrence of the template's path, letter case
// aside, becomes "C:\Program Files\" + the folder trimmed + "\main.mdb"; the
// rest of the text passes unchanged. A folder of blanks only is not empty
// and gives "C:\Program Files\\main.mdb".
QString CustomizeSaverSettings(const QString &templateText, const std::optional<QString> &installFolder);

// Reads the template in `binFolder` and writes the customised copy under
// the same name into `stagingFolder`, which must exist and differ from
// `binFolder`; returns the copy's path. `company` is the first row of
// CompanyDefault, nothing when it has none. Refuses an install folder that
// is no plain name (CheckPlainName). A missing or unreadable template is an
// error that names it.
Result<QString> CustomizePanoscreen(const QString &binFolder, const QString &stagingFolder,
                                    const std::optional<OwnershipTexts> &company);

// The CD-ROM's autorun file: four lines, each ended by CR LF, naming our own
// programs (the setup program in the "autorun" folder, the viewer's icon).
QString AutorunText();
// Writes it as `buildFolder` + "/autorun.inf", replacing an earlier one.
Result<void> WriteAutorunFile(const QString &buildFolder);

} // namespace kv::build
