#pragma once

// Tests only: sets the hook every call of a platform::Folder and of a
// PrivateFolder goes through (an empty hook lets every call through). The
// hook is the process's own: a test that ends the program in it runs the
// work in a child process.

#include "platform/FolderCalls.h"

namespace kv::platform::foldercalls {

void setHook(Hook hook);

} // namespace kv::platform::foldercalls
