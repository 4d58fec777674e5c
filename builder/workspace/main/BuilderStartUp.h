#pragma once

#include "builder/state/BuilderState.h"

namespace kv::mainwindow {

// The builder's state before its main window loads: the picture-format
// names of the image settings, and an empty database path so the opening
// looks beside the program. Also clears the data folder of work files a
// crash left there.
void PrepareBuilderState(OpenCatalogue &catalogue, ImageSettings &images);

} // namespace kv::mainwindow
