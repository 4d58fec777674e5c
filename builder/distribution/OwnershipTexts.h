#pragma once

// The ownership texts of a distributed catalogue: the two company lines the
// viewer shows, the names its setup uses (setup title, program group,
// program item, install folder) and the owner's logo, all in the first row
// (by Code) of CompanyDefault. The record rules of the ownership text dialog
// and the check the build makes of the names that reach the setup lists and
// the screen saver's settings.

#include "platform/Result.h"

#include <QString>

#include <optional>

namespace kv::db {
class Database;
class Recordset;
}

namespace kv::build {

struct OwnershipTexts {
    QString title1;        // Title1
    QString title2;        // Title2
    QString setupCompany;  // SetupCompany
    QString pgName;        // PGName
    QString pgItemName;    // pgitemname
    QString installFolder; // InstallFolder
    QString logoImage;     // LogoImage
    bool operator==(const OwnershipTexts &) const = default;
};

// What the dialog shows when CompanyDefault holds no row.
OwnershipTexts defaultOwnershipTexts();

// The text LogoImage may hold for the program's own logo, and that logo's
// file beside the builder.
QString programLogoMarker();             // "$$KVOLOGO$$"
QString programLogoPath(const QString &builderFolder); // builderFolder + "/brinlogo.jpg"

// The first row of `rsCompany` (SELECT * FROM CompanyDefault ORDER BY Code),
// a Null field read as empty and every "$$KVOLOGO$$" in the logo path (letter
// case counts) replaced by the builder's logo file; the defaults when the
// table holds no row. The recordset's position moves to its first row.
Result<OwnershipTexts> LoadOwnershipTexts(db::Recordset &rsCompany, const QString &builderFolder);

struct OwnershipSave {
    // Set when the logo file could not be read: nothing was stored into
    // Logo, but the row (with the new path) was.
    std::optional<Error> logoError;
};

// The dialog's OK: edits the first row, or adds one when there is none; the
// six texts as given, the logo path trimmed, and when that path is not empty
// the file's bytes into Logo (an empty path leaves Logo as it was). An error
// when the row could not be written, and before anything is written when a
// text holds a NUL or is longer than the boxes' 50 characters.
Result<OwnershipSave> SaveOwnershipTexts(db::Recordset &rsCompany, const OwnershipTexts &texts);

// The names that reach the setup lists and the saver's settings are plain
// names on one line: no path separator, no "..", no bracket of any kind, no
// "=" and no control character, and not "." alone. The empty text passes
// (the build then keeps its own names), and so does a text of blanks only.
// The error says which box and why.
enum class OwnershipName { SetupCompany, PGName, PGItemName, InstallFolder };
QString ownershipNameCaption(OwnershipName which); // "Viewer Setup Name", ...
Result<void> CheckPlainName(OwnershipName which, const QString &text);
// The four in the order of the dialog; the first failure. The build calls
// this on the row it reads before it writes any setup list or settings file.
Result<void> CheckOwnershipNames(const OwnershipTexts &texts);
// Which name failed the check, for the dialog to focus its box.
std::optional<OwnershipName> firstFailingName(const OwnershipTexts &texts);

// The build's reading of the ownership texts: the first row of
// CompanyDefault as stored (a Null field read as empty; no defaults, no logo
// marker replaced), nothing when the table has no row, and an error when one
// of the four names is not a plain name (CheckOwnershipNames), so that no
// setup list or settings file is written with it.
Result<std::optional<OwnershipTexts>> ReadOwnershipTextsForBuild(db::Database &db);

} // namespace kv::build
