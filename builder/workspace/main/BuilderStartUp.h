#pragma once

#include "builder/state/BuilderState.h"

namespace kv::mainwindow {

// The builder's state before its main window loads: the picture-format
// names, and an empty database path so the opening looks beside the program.
// Also clears the data folder of work files a crash left there.
void PrepareBuilderState(BuilderState &s);

} // namespace kv::mainwindow
