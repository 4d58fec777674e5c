#pragma once

// Work folders removed after their runs, each on a thread of its own: an
// earlier web site of 10,000 items is 30,000 files, whose removal takes
// longer than writing them, and what the run was for is done by then. The
// program waits for them as it ends (at the exit of main, when static
// objects go); a removal that should end sooner (on a termination signal)
// is given a stop check by its caller and leaves the rest for the next run.

#include <functional>

namespace kv::platform {

// Runs `removal` on a thread of its own; those that have ended are let go.
void removeInBackground(std::function<void()> removal);

// Waits until every removal started so far has ended.
void waitForBackgroundRemovals();

} // namespace kv::platform
