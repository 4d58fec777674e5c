#include "StartUp.h"

#include "BuilderState.h"
#include "MainWindowTables.h"

namespace kv::mainwindow {

void PrepareBuilderState()
{
    auto &s = builderState();
    s.gImageTypeNames = imageTypeNames();
    s.gDBPath.clear();
}

} // namespace kv::mainwindow
