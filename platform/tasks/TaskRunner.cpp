#include "platform/tasks/TaskRunner.h"

#include "platform/ui/UserInterface.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace kv::tasks {

namespace {
// How often the caller looks at the progress's Cancel button and keeps the
// progress moving when the work reports nothing (while it commits, say).
constexpr int kCancelPollMs = 100;
} // namespace

namespace detail {

struct SharedState {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    int value = 0;
    int maximum = 0;
    QString label;
    bool deliveryQueued = false;
    // Queues a progress delivery on the caller's thread.
    std::function<void()> postProgress;
    // Queues a call of the work's on the caller's thread.
    std::function<void(std::function<void()>)> postCall;

    template <typename Change>
    void update(Change change)
    {
        bool post = false;
        {
            const std::lock_guard lock(mutex);
            if (!change())
                return;
            post = !deliveryQueued;
            deliveryQueued = true;
        }
        // One delivery is in the queue at a time; it reads the latest values.
        if (post)
            postProgress();
    }
};

} // namespace detail

void TaskContext::setMaximum(int maximum)
{
    m_state->update([&] { return std::exchange(m_state->maximum, maximum) != maximum; });
}

void TaskContext::setValue(int value)
{
    m_state->update([&] { return std::exchange(m_state->value, value) != value; });
}

void TaskContext::setLabel(const QString &label)
{
    m_state->update([&] {
        if (m_state->label == label)
            return false;
        m_state->label = label;
        return true;
    });
}

bool TaskContext::isCancelled() const
{
    return m_state->cancelled.load(std::memory_order_relaxed);
}

StopCheck TaskContext::stopCheck() const
{
    return [state = m_state] { return state->cancelled.load(std::memory_order_relaxed); };
}

const std::atomic<bool> &TaskContext::cancelFlag() const
{
    return m_state->cancelled;
}

void TaskContext::post(std::function<void()> delivery)
{
    m_state->postCall(std::move(delivery));
}

TaskRunner::TaskRunner(QObject *parent) : QObject(parent) {}

TaskRunner::~TaskRunner()
{
    if (m_thread.joinable()) {
        cancel();
        m_thread.join();
    }
}

void TaskRunner::cancel()
{
    if (m_state)
        m_state->cancelled.store(true);
}

void TaskRunner::showProgress(ui::Progress *progress)
{
    m_progress = progress;
}

Result<void> waitUntil(const std::function<void(QObject *context, const std::function<void()> &notify)> &arm,
                       const std::function<bool()> &done, int timeoutMs, const QString &what,
                       QEventLoop::ProcessEventsFlags flags)
{
    if (done())
        return {};
    // The notification only ever fires from this thread's event handling, so
    // it cannot slip in between the test above and the loop.
    QEventLoop loop;
    arm(&loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(flags);
    if (!done())
        return Error{Error::kUnnumbered, QStringLiteral("%1 did not happen within %2 s").arg(what).arg(timeoutMs / 1000)};
    return {};
}

void TaskRunner::waitForFinished(QEventLoop::ProcessEventsFlags flags)
{
    // Without a limit: the work ends, or is cancelled, on its own.
    static_cast<void>(waitUntil(
        [this](QObject *context, const std::function<void()> &notify) {
            connect(this, &TaskRunner::finished, context, notify);
        },
        [this] { return !isRunning(); }, 0, QString(), flags));
    if (!isRunning())
        return;
    // The wait was left with the work still running: the program is ending
    // (an ending signal told every event loop to exit), and no event will
    // deliver the work's end. It is asked to stop and waited for, at its next
    // cancel point, and ends as stopped whatever it would have said; the
    // delivery it queued is then dropped (deliverFinished).
    cancel();
    if (m_thread.joinable())
        m_thread.join();
    if (m_cancelPoll)
        m_cancelPoll->stop();
    m_status = TaskStatus::Cancelled;
    m_error = stoppedError(QStringLiteral("The work was stopped before it ended: the program is ending."));
    emit finished();
}

bool TaskRunner::startWork(std::function<Result<void>(TaskContext &)> body)
{
    if (isRunning())
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_state = std::make_shared<detail::SharedState>();
    m_state->postProgress = [this] { QMetaObject::invokeMethod(this, [this] { deliverProgress(); }, Qt::QueuedConnection); };
    // Calls queued to this one object from the worker arrive in the order
    // they were posted, finished() last.
    m_state->postCall = [this](std::function<void()> delivery) {
        QMetaObject::invokeMethod(this, std::move(delivery), Qt::QueuedConnection);
    };
    m_error = {};
    m_status = TaskStatus::Running;

    if (m_progress) {
        // A Cancel pressed before the work starts stops it before its first step.
        pollCancel();
        if (!m_cancelPoll) {
            m_cancelPoll = new QTimer(this);
            m_cancelPoll->setInterval(kCancelPollMs);
            connect(m_cancelPoll, &QTimer::timeout, this, &TaskRunner::tick);
        }
        m_cancelPoll->start();
        // The first tick shows the progress once the caller waits, before
        // anything the work reports.
        m_shownValue = 0;
        m_shownSinceTick = false;
        QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
    }

    // The runner outlives the thread: its destructor joins it, and a queued
    // call to a destroyed runner is dropped.
    m_thread = std::thread([this, state = m_state, body = std::move(body)] {
        TaskContext context(state);
        Result<void> outcome;
        // An exception must not end the program from a thread of its own: it
        // becomes the work's error.
        try {
            outcome = body(context);
        } catch (const std::exception &e) {
            outcome = TaskError{-1, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            outcome = TaskError{-1, QStringLiteral("The work ended with an unknown failure.")};
        }
        QMetaObject::invokeMethod(
            this,
            [this, state, outcome = std::move(outcome)] {
                // Not when the wait has already ended the task as stopped,
                // nor for a task before the one now running.
                if (state == m_state && isRunning())
                    deliverFinished(outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TaskRunner::deliverProgress()
{
    if (!m_state)
        return;
    int value, maximum;
    QString label;
    {
        const std::lock_guard lock(m_state->mutex);
        // Already delivered by finished(), which flushes what is pending.
        if (!m_state->deliveryQueued)
            return;
        m_state->deliveryQueued = false;
        value = m_state->value;
        maximum = m_state->maximum;
        label = m_state->label;
    }
    emit progressChanged(value, maximum, label);
    if (m_progress) {
        m_progress->setMaximum(maximum);
        if (!label.isEmpty())
            m_progress->setLabel(label);
        m_shownValue = value;
        m_shownSinceTick = true;
        // The real progress handles events here, which may run the rest of
        // this task's deliveries, finished() included.
        m_progress->setValue(value);
        pollCancel();
    }
}

void TaskRunner::deliverFinished(Result<void> outcome)
{
    if (m_thread.joinable())
        m_thread.join();
    // A Cancel pressed after the work has returned changes nothing.
    const bool cancelled = m_state->cancelled.load();
    if (m_cancelPoll)
        m_cancelPoll->stop();
    deliverProgress();
    if (outcome)
        m_status = TaskStatus::Succeeded;
    else if (cancelled)
        m_status = TaskStatus::Cancelled;
    else
        m_status = TaskStatus::Failed;
    m_error = outcome.error();
    emit finished();
}

void TaskRunner::tick()
{
    if (!isRunning() || !m_progress)
        return;
    if (!m_shownSinceTick)
        m_progress->setValue(m_shownValue); // the real progress handles events here
    m_shownSinceTick = false;
    pollCancel();
}

void TaskRunner::pollCancel()
{
    if (isRunning() && m_progress && m_progress->wasCanceled())
        cancel();
}

} // namespace kv::tasks
