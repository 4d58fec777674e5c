#pragma once

// How the setup program starts its window part (libKVSetupWindow.so), which
// it loads only when it shows a window: one C function, found by name, that
// runs the windowed program from the command line on and returns its exit
// code. `argc` outlives the application object the function makes.

namespace kv::setup {

using WindowEntry = int (*)(int &argc, char *argv[]);
inline constexpr char kWindowEntryName[] = "kvSetupWindowMain";

} // namespace kv::setup
