#pragma once

// Waiting in a benchmark's child for something the program under test does
// on its own event loop (a picture shown, a list read to its end), without
// polling: the loop runs until `done()` holds, checked each time `arm`'s
// notification fires, and gives up after `timeoutMs` with an error naming
// what did not happen, so a run that stalls fails instead of hanging.

#include "platform/Result.h"

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace kv::bench {

// `arm` connects whatever announces progress to the notification it is
// given, using `context` as the connection's context so the connection ends
// with the wait.
inline Result<void> waitUntil(const std::function<void(QObject *context, const std::function<void()> &notify)> &arm,
                              const std::function<bool()> &done, int timeoutMs, const QString &what)
{
    if (done())
        return {};
    QEventLoop loop;
    arm(&loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!done())
        return Error{Error::kUnnumbered, QStringLiteral("%1 did not happen within %2 s").arg(what).arg(timeoutMs / 1000)};
    return {};
}

} // namespace kv::bench
