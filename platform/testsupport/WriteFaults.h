#pragma once

// Tests only: sets the hook every step of platform/Files' writers goes
// through (platform/WriteCalls.h); an empty hook lets every step through.
// Set it before a run starts and clear it after: the writers read it
// without a lock.

#include "platform/WriteCalls.h"

namespace kv::platform::writecalls {

void setHook(Hook hook);

} // namespace kv::platform::writecalls
