#pragma once

// Programs the suite starts as helpers of its own work (the cabinet maker of
// a build, a package query) end with the program that started them, however
// that one ends: a builder killed outright leaves no cabinet maker writing
// on into the build folder. Programs started for the user to keep (a mail
// client, a detached removal) are not started this way.

#include <QProcess>

namespace kv::platform {

// Set before `process` starts. In the child, between its fork and its exec,
// it asks for SIGKILL once its parent goes (PR_SET_PDEATHSIG), then ends at
// once if the parent has already gone meanwhile (its parent is no longer the
// process that started it). The system sends that signal when the thread
// that started the child ends, so the child is started and waited for on one
// thread, as QProcess's waits do. `alsoInChild`, when given, runs in the
// child after that (QProcess keeps one such step, so a caller that needs
// its own gives it here); it may only make calls that are safe after a fork.
void endWithThisProgram(QProcess &process, void (*alsoInChild)() = nullptr);

} // namespace kv::platform
