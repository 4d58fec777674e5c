#pragma once

#include <QStringList>

#include <functional>

namespace kv::test {

// Runs `work` in a child process that gives up its capabilities first, so a
// folder's mode binds it even when the tests run as root, and returns the
// lines it reports; on failure, one line that says what failed. The child
// shares nothing with the test afterwards: whatever `work` sets is gone.
// Gives up this process's capabilities, for good; false when the system
// refused. For a child process only.
bool dropCapabilities();

QStringList inChildThatObeysFolderModes(const std::function<QStringList()> &work);

} // namespace kv::test
