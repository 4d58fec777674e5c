#pragma once

// The screen saver's settings file as a CD-ROM or diskette build packs it,
// and the CD-ROM's autorun file's text.
//
// The settings file, its template and the customising of a copy are shared
// with the screen saver, which reads the copy (catalogue-db/SaverSettings.h);
// the build adds the check of the install folder it names.

#include "catalogue-db/SaverSettings.h"
#include "platform/Result.h"

#include <QString>

#include <optional>

namespace kv::build {

struct OwnershipTexts;

// The template a build customises: "RevOriro.ini" in `binFolder` when there
// is anything of that name (a distributor's own defaults), otherwise the
// built-in one the screen saver shares (saver::kBuiltInSaverSettings: its
// database path is "main.mdb", read from the folder the saver and its
// settings are installed in, wherever that is).
QString saverSettingsTemplate(const QString &binFolder);

// Reads the template (saverSettingsTemplate) and writes the customised copy
// under the same name into `stagingFolder`, which must exist and differ from
// `binFolder`; returns the copy's path. `company` is the first row of
// CompanyDefault, nothing when it has none; its install folder, when given
// and not empty, replaces the template's database folder
// (saver::CustomizeSaverSettings). Refuses an install folder that is no
// plain name (CheckPlainName). An unreadable template is an error that
// names it.
Result<QString> CustomizePanoscreen(const QString &binFolder, const QString &stagingFolder,
                                    const std::optional<OwnershipTexts> &company);

// The CD-ROM's autorun file: four lines, each ended by CR LF, naming our own
// programs (the setup program in the "autorun" folder, the viewer's icon).
QString AutorunText();

} // namespace kv::build
