#pragma once

// Where a program that shows a catalogue finds "main.mdb" without asking:
// in a first folder (beside the program, or the data folder of an installed
// builder), else at the root of the first CD-ROM drive, in the drives'
// order, that holds one. The viewer asks the user about the rest (a disc to
// insert, a file to pick); the screen saver asks nothing.

#include "platform/Drives.h"

#include <QString>

#include <optional>

namespace kv {

// "main.mdb" in `folder`.
QString CatalogueFileIn(const QString &folder);

// The first CD-ROM drive in the list that holds the catalogue, and whether
// there is a CD-ROM drive at all (one without a disc counts).
struct CdRomSearch {
    bool driveSeen = false;
    QString found; // empty: none holds it
};
CdRomSearch SearchCdRomsForCatalogue(const Drives &drives);

// The catalogue beside `firstFolder`, else on the first CD-ROM that holds
// one; nothing when neither does.
std::optional<QString> FindCatalogueQuietly(const QString &firstFolder, const Drives &drives);

} // namespace kv
