#include "platform/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::platform {

namespace {

// Tests only (platform/testsupport/ChildPauses.h): a step the child takes
// before it asks for the signal, where a parent that ends stands for one
// that ends in that instant.
void (*gBeforeDeathSignal)() = nullptr;

} // namespace

// Declared for the tests only, in platform/testsupport/ChildPauses.h.
namespace childpauses {
void setBeforeDeathSignal(void (*step)())
{
    gBeforeDeathSignal = step;
}
} // namespace childpauses

void endWithThisProgram(QProcess &process, void (*alsoInChild)())
{
    const pid_t parent = ::getpid();
    void (*const pause)() = gBeforeDeathSignal;
    // Runs in the child after the fork: only calls that are safe there.
    process.setChildProcessModifier([parent, alsoInChild, pause] {
        if (pause)
            pause();
        // A parent gone before the signal was asked for never sends it: the
        // child sees it has been handed to another and ends.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        if (alsoInChild)
            alsoInChild();
    });
}

} // namespace kv::platform
