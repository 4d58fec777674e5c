#pragma once

// Tests only: a fault or a kill at every folder call of a piece of work.
//
// The work runs once undisturbed, every call it makes through the folder
// seam (platform/FolderCalls.h) written down; then once for each of those
// calls with that call failing with an errno, or with the process ended
// outright there, and each outcome goes to the test's check.
//
// Calls are numbered from 1: the first call the seam sees is call 1, and
// call N of a faulted run is the N-th the seam sees in it. Every call of
// the work counts, whatever it is about; a test that wants only some of
// them says which numbers (`at`).
//
// A kill runs the work in a child process (fork) that sends the parent the
// number of the call it reached, then raises SIGKILL on itself there: no
// destructor, no exit handler, no flush runs, as when the system ends the
// program. The parent checks the child was killed by that signal at that
// call. A faulted run whose fault no call met, or a child that was not
// killed at its call, fails the test row: such a row tests nothing. So does
// a run that met another call there than the undisturbed run made (another
// operation, or another path, the letters a run names a work folder or a
// temporary file with at random aside): its fault
// was not where the row says. Where the work makes calls on threads of its
// own, a call is told by its thread and its place among that thread's
// calls. A row stops at the first call whose check failed.

#include "platform/FolderCalls.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::test {

// Which thread of the work made a call, and its how-manieth call there:
// threads numbered as they first call (the work's own first), so that a
// call made on a thread of the work's own (a removal on threads of its own)
// is told by its place on that thread, whatever the interleaving.
struct Origin {
    qint32 thread = 0;
    qint32 ordinal = 0;
};

struct FolderCallOutcome {
    int at = 0;                          // the call faulted, numbered from 1
    int of = 0;                          // the calls of the undisturbed run
    platform::foldercalls::Attempt call; // that call, as the undisturbed run made it
    // The call as the faulted (or killed) run met it: the same call, with
    // the paths of that run (a work folder's random name differs).
    platform::foldercalls::Attempt met;
    int fault = 0;                       // the errno injected; 0: killed there
    bool killed() const { return fault == 0; }
    // What the work returned (nothing after a kill).
    QStringList said;
    // "at call N of M, <the call>", for the check's messages.
    QString where;
};

// How a call is written in messages: "rename /a -> /b (flags 1)".
QString describeFolderCall(const platform::foldercalls::Attempt &call);

class EveryFolderCall
{
public:
    enum class Where {
        InProcess,          // faulted runs in this process; kills in a child all the same
        InChildObeyingModes // every run in a child process without capabilities (a folder's modes bind it as root)
    };

    // `work` does the run and returns what the check needs of it (its first
    // line, by convention, how it ended). It runs with the seam set; it must
    // not set the seam itself.
    explicit EveryFolderCall(std::function<QStringList()> work, Where where = Where::InProcess);

    // How the disk answers the calls that are not faulted (a file system
    // without rename flags, another mount): 0 or an errno, as a hook.
    // Unset: every such call goes to the system.
    EveryFolderCall &answering(platform::foldercalls::Hook answer);
    // Called in the child at the call it is killed at, just before the kill
    // (to leave what the killed program was writing).
    EveryFolderCall &beforeKill(std::function<void()> act);

    // Runs the work undisturbed and records its calls; false (with the test
    // failed) when the work could not run. What it said is said().
    bool count();
    const QList<platform::foldercalls::Attempt> &calls() const { return m_calls; }
    const QStringList &said() const { return m_said; }

    // For each call numbered in `at` (all of the undisturbed run's when
    // empty), runs the work with `fault` there (0: killed there) and hands
    // the outcome to `check`. Counts first when count() was not called.
    // False when a row failed: a fault no call met, a kill not made at its
    // call, or a check that failed the test.
    bool run(int fault, const std::function<void(const FolderCallOutcome &)> &check, QList<int> at = {});

private:
    int answer(const platform::foldercalls::Attempt &step) const;
    bool faulted(int at, int fault, FolderCallOutcome *outcome);
    bool killedAt(int at, FolderCallOutcome *outcome);
    bool metTheMeant(int at, const Origin &origin, FolderCallOutcome *outcome);

    std::function<QStringList()> m_work;
    Where m_where;
    platform::foldercalls::Hook m_answer;
    std::function<void()> m_beforeKill;
    QList<platform::foldercalls::Attempt> m_calls;
    QList<Origin> m_origins; // the thread of each of m_calls, and its place there
    QStringList m_said;
    bool m_counted = false;
};

} // namespace kv::test
