#include "builder/workspace/main/BuilderStartUp.h"

#include "platform/AppPaths.h"
#include "builder/state/BuilderState.h"
#include "builder/workspace/clipboard/ImageInfo.h"
#include "builder/workspace/transfer/Maintenance.h"
#include "platform/ui/UserInterface.h"

namespace kv::mainwindow {

void PrepareBuilderState(OpenCatalogue &catalogue, ImageSettings &images)
{
    images.gImageTypeNames = imageinfo::standardImageTypeNames();
    catalogue.gDBPath.clear();
    // A compaction, backup or restore cut short by a crash left its work
    // files; none of them is the database, which is not open yet.
    transfer::RemoveStaleWorkFiles(AppPaths::dataFolder());
    // A builder killed during a build left a copy of the catalogue in its
    // private temporary folder, which nobody holds any more.
    AppPaths::removeAbandonedTempFolders();
}

void SeedDataFolder()
{
    const Result<void> seeded = AppPaths::seedDataFolder();
    if (!seeded)
        ui::current().message(QStringLiteral("The catalogue database could not be set up from the template. %1")
                                  .arg(seeded.error().description),
                              ui::Icon::Critical, QStringLiteral("File Not Found"));
}

} // namespace kv::mainwindow
