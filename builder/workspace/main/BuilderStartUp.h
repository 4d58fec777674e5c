#pragma once

#include "builder/state/BuilderState.h"

namespace kv::mainwindow {

// The builder's state before its main window loads: the picture-format
// names of the image settings, and an empty database path so the opening
// looks beside the program. Also clears the data folder of work files a
// crash left there.
void PrepareBuilderState(OpenCatalogue &catalogue, ImageSettings &images);

// Copies the template catalogue into the data folder on the first start
// (AppPaths::seedDataFolder). A copy that was refused is said, with the file
// and the cause, before the opening asks where the database is: that
// question alone would leave the user guessing why there is none.
void SeedDataFolder();

} // namespace kv::mainwindow
