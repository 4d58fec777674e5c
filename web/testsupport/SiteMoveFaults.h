#pragma once

// Tests only: sets the hook every call of SiteMove goes through (an empty
// hook lets every call through). The hook is the process's own: a test that
// ends the program in it runs the generation in a child process.

#include "web/SiteMoveCalls.h"

namespace kv::web::movecalls {

void setHook(Hook hook);

} // namespace kv::web::movecalls
