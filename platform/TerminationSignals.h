#pragma once

namespace kv {

// Makes SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a closed terminal,
// Ctrl+C) end the program the way its normal end does, so its private
// folders and locks go with it: the handler only wakes the event loop,
// which then leaves every running event loop, a modal dialog's too, and
// main() returns. Long work that a loop was waiting for is then asked to
// stop at its next cancel point (see tasks::runAndWait). Call it once the
// application object exists, on its thread. The builder, the viewer, the
// screen saver, setup's window and the builder's tool kv-builder-run call
// it (the tool waits for its build or site on the task runner, as the
// builder's windows do, so that the signal reaches the work); the
// uninstaller, the cabinet maker and the build-time tools do not, and end
// at a signal the system's way. A second call does nothing. A signal the
// program's starter set aside (nohup, a shell's background job) stays set
// aside.
void quitOnTerminationSignals();

// True once one of those signals came (after quitOnTerminationSignals()):
// a stop check for work that no event loop waits for, such as the removal
// of an earlier web site on a thread of its own, which the program would
// otherwise wait for as it ends. Safe on any thread.
bool terminationRequested();

// Sets SIGXFSZ aside, so that a write past the file-size limit the program
// was started with (`ulimit -f`, RLIMIT_FSIZE) fails with EFBIG ("File too
// large"), which the writers report and undo as they do a full disk. Left
// to the system, that signal ends the program in the middle of the write,
// without a word, and the writer's work file stays beside its target. Every
// program's main() calls it on its first line, before anything could write;
// it needs no application object.
void ignoreFileSizeLimitSignal();

} // namespace kv
