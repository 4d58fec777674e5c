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
// The same, and what a program it then starts would be given as root (the
// root user's capabilities at exec, SECBIT_NOROOT), for good: for a child
// between its fork and its exec, so the program it becomes obeys folder
// modes too. Makes only calls that are safe after a fork.
bool dropCapabilitiesAcrossExec();

QStringList inChildThatObeysFolderModes(const std::function<QStringList()> &work);

} // namespace kv::test
