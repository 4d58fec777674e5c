#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kv {

namespace {

// The event counter the signal handler wakes the event loop with. Set once
// before any handler is installed and never closed, so a signal that comes
// while the program ends still finds it.
int gSignalWake = -1;

// Set by the handler: a lock-free atomic store is safe in one.
std::atomic<bool> gTerminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void wakeOnSignal(int)
{
    // Only what a signal handler may do: one write(), errno kept for the
    // code it interrupted. A full counter (it never is) drops the wake-up
    // that is already pending anyway.
    const int saved = errno;
    gTerminationRequested.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalWake, &one, sizeof one);
    errno = saved;
}

} // namespace

bool terminationRequested()
{
    return gTerminationRequested.load(std::memory_order_relaxed);
}

void ignoreFileSizeLimitSignal()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

void quitOnTerminationSignals()
{
    auto *app = QCoreApplication::instance();
    if (!app || gSignalWake >= 0)
        return;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        qWarning("Ending signals will end the program at once: %s", qPrintable(qt_error_string(errno)));
        return;
    }
    gSignalWake = wake;
    // exit(), not quit(): quit() first asks the windows to close, and one
    // that refuses (or a question it asks) would keep the program, and its
    // folder, until the desktop kills it.
    // Leaving the event loops once is not enough when the signal comes in a
    // dialog's loop before the program's main loop has started (a question
    // at start-up): starting, that loop forgets the request. So the request
    // is made again at every turn of events from then on, until no loop is
    // left to turn.
    auto *ending = new QTimer(app);
    ending->setInterval(0);
    QObject::connect(ending, &QTimer::timeout, app, [] { QCoreApplication::exit(0); });
    auto *notifier = new QSocketNotifier(wake, QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [wake, ending] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(wake, &count, sizeof count);
        QCoreApplication::exit(0);
        ending->start();
    });
    struct sigaction action {};
    action.sa_handler = wakeOnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls carry on; the loop does the rest.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal the starter set aside (nohup, a shell's background job)
        // stays set aside.
        struct sigaction before {};
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace kv
