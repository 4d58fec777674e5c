#include "StartUp.h"

#include "BuilderState.h"
#include "ImageInfo.h"

namespace kv::mainwindow {

void PrepareBuilderState()
{
    auto &s = builderState();
    s.gImageTypeNames = imageinfo::standardImageTypeNames();
    s.gDBPath.clear();
}

} // namespace kv::mainwindow
