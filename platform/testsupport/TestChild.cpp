#include "platform/testsupport/TestChild.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kv::test {

pid_t forkEndingWithTest()
{
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // The signal comes when the thread that forked ends: the tests fork
        // from their main thread, which ends with the test.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(126);
    }
    return child;
}

} // namespace kv::test
