#include "StartUp.h"

#include "AppPaths.h"
#include "BuilderState.h"
#include "ImageInfo.h"
#include "Maintenance.h"

namespace kv::mainwindow {

void PrepareBuilderState()
{
    auto &s = builderState();
    s.gImageTypeNames = imageinfo::standardImageTypeNames();
    s.gDBPath.clear();
    // A compaction, backup or restore cut short by a crash left its work
    // files; none of them is the database, which is not open yet.
    transfer::RemoveStaleWorkFiles(AppPaths::dataFolder());
}

} // namespace kv::mainwindow
