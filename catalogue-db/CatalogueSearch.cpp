/*
 * Looks for a catalogue file named main.mdb, first in a given folder and then at the root of each
 * CD-ROM drive in list order. The search stops at the first file that exists, and it also records
 * whether any CD-ROM drive was present.
 */
#include "catalogue-db/CatalogueSearch.h"

#include "catalogue-db/FileHelpers.h"

#include <QFileInfo>

namespace kv {

namespace {

bool fileExists(const QString &path)
{
    // An empty path is refused before any filesystem check. isFile is false for directories and
    // for missing paths.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QString CatalogueFileIn(const QString &folder)
{
    // WithTrailingSlash guarantees a separator, so "D:" and "D:/" both produce a path ending in
    // "/main.mdb".
    return WithTrailingSlash(folder) + QStringLiteral("main.mdb");
}

CdRomSearch SearchCdRomsForCatalogue(const Drives &drives)
{
    CdRomSearch search;
    for (const Drive &drive : drives.list()) {
        if (drive.type != DriveType::CdRom)
            continue;
        // driveSeen is set before the disc check, so a CD-ROM drive without a disc still counts as
        // a drive.
        search.driveSeen = true;
        if (drive.root.isEmpty())
            continue; // no disc
        const QString path = CatalogueFileIn(drive.root);
        if (fileExists(path)) {
            search.found = path;
            break;
        }
    }
    return search;
}

std::optional<QString> FindCatalogueQuietly(const QString &firstFolder, const Drives &drives)
{
    // The first folder is always searched before any CD-ROM, so a copy there takes precedence over
    // one on a disc.
    const QString beside = CatalogueFileIn(firstFolder);
    if (fileExists(beside))
        return beside;
    const CdRomSearch search = SearchCdRomsForCatalogue(drives);
    if (!search.found.isEmpty())
        return search.found;
    return std::nullopt;
}

} // namespace kv
