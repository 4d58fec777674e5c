#include "platform/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::platform {

void endWithThisProgram(QProcess &process, void (*alsoInChild)())
{
    const pid_t parent = ::getpid();
    // Runs in the child after the fork: only calls that are safe there.
    process.setChildProcessModifier([parent, alsoInChild] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        if (alsoInChild)
            alsoInChild();
    });
}

} // namespace kv::platform
