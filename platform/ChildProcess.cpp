#include "platform/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::platform {

void endWithThisProgram(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child after the fork: only calls that are safe there.
    process.setChildProcessModifier([parent] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
    });
}

} // namespace kv::platform
