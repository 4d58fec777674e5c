/*
 * Gives up Linux capabilities so that folder modes bind even a root process. dropCapabilities
 * empties every capability set of the calling thread. dropCapabilitiesAcrossExec also locks
 * securebits so a later exec as root regains nothing. inChildThatObeysFolderModes forks, drops
 * capabilities in the child, runs the work there and sends its lines back over a pipe joined by
 * newlines.
 */
#include "platform/testsupport/FolderModes.h"

#include "platform/testsupport/TestChild.h"

#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

bool dropCapabilities()
{
    // Version 3 with pid 0 addresses the calling thread; the zeroed data array empties its
    // effective, permitted and inheritable sets.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capset, &header, none) == 0;
}

bool dropCapabilitiesAcrossExec()
{
    // Securebits are set first, because changing them needs a capability that dropCapabilities
    // then removes; the other order would fail.
    return ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED, 0, 0, 0) == 0 && dropCapabilities();
}

QStringList inChildThatObeysFolderModes(const std::function<QStringList()> &work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {QStringLiteral("no pipe")};
    const pid_t child = forkEndingWithTest();
    if (child < 0)
        return {QStringLiteral("no child process")};
    if (child == 0) {
        close(pipeEnds[0]);
        const QByteArray out = dropCapabilities()
            ? work().join(QLatin1Char('\n')).toUtf8()
            : QByteArrayLiteral("capabilities not dropped");
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = write(pipeEnds[1], out.constData() + written, size_t(out.size() - written));
            if (n <= 0)
                break;
            written += n;
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    QByteArray received;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("the child process failed")};
    // The child's lines come back split on newlines; an empty report yields one empty line.
    return QString::fromUtf8(received).split(QLatin1Char('\n'));
}

} // namespace kv::test
