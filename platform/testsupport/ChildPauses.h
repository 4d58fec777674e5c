#pragma once

// Tests only: a step every child started with endWithThisProgram()
// (platform/ChildProcess.h) takes after its fork and before it asks for the
// signal of its parent's end, so that a test can end the parent in that
// instant. It runs in the child: only calls that are safe after a fork.
// Set before the process is started; nullptr takes it away.

namespace kv::platform::childpauses {

void setBeforeDeathSignal(void (*step)());

} // namespace kv::platform::childpauses
