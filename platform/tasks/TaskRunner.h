#pragma once

// Long work off the window's thread. The work runs on a thread of its own and
// gets a TaskContext to report progress and to see whether it should stop.
// Progress and the outcome come back on the thread that started the task (the
// window's), through queued calls, so their handlers may touch widgets and
// the program's state while the work itself touches neither.
//
// Work that reads or writes the catalogue opens its own database connection:
// a connection belongs to the thread that uses it.

#include "platform/Result.h"
#include "platform/StopCheck.h"

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QTimer;

namespace kv::ui {
class Progress;
}

namespace kv::tasks {

// How a work reports that it failed: the program's one error type.
using TaskError = kv::Error;

// Handles the caller's events until `done()` holds: the one way this code
// waits on its own thread for something that arrives through its events (a
// task's end, a picture decoded for a window, a list read to its end).
// `arm` connects whatever announces progress to the notification it is given,
// with `context` as the connection's context, so the connection ends with
// the wait; `done()` is checked each time the notification fires, never
// polled. With `timeoutMs` above 0 the wait gives up after that long with an
// error naming `what` did not happen, so a stall fails instead of hanging.
Result<void> waitUntil(const std::function<void(QObject *context, const std::function<void()> &notify)> &arm,
                       const std::function<bool()> &done, int timeoutMs, const QString &what,
                       QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

enum class TaskStatus { NotStarted, Running, Succeeded, Failed, Cancelled };

namespace detail {
struct SharedState;
}

// The work's side of a task. Every member may be called from the worker
// thread; progress calls are cheap and coalesced, so a work may report often.
class TaskContext
{
public:
    void setMaximum(int maximum);
    void setValue(int value);
    void setLabel(const QString &label);
    // True once the caller asked the work to stop. A work that stops early
    // returns an error; it is reported as cancelled.
    bool isCancelled() const;
    // The same as a stop check, for the cancel points of the platform's
    // long operations (a copy, a database's work).
    StopCheck stopCheck() const;
    // The same as a flag, for a blocking call that watches one itself.
    const std::atomic<bool> &cancelFlag() const;
    // Runs `delivery` on the thread the runner lives in, after what was
    // posted before and before finished(): for work that hands over its
    // results in parts while it goes on.
    void post(std::function<void()> delivery);

private:
    friend class TaskRunner;
    explicit TaskContext(std::shared_ptr<detail::SharedState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::SharedState> m_state;
};

// Runs one work at a time on a worker thread and reports on the thread the
// runner lives in. Destroying a runner whose work still runs cancels the work
// and waits for it.
class TaskRunner : public QObject
{
    Q_OBJECT
public:
    explicit TaskRunner(QObject *parent = nullptr);
    ~TaskRunner() override;

    TaskStatus status() const { return m_status; }
    bool isRunning() const { return m_status == TaskStatus::Running; }
    // The work's error once status() is Failed.
    const TaskError &error() const { return m_error; }

    // Asks the running work to stop; it sees this through isCancelled().
    void cancel();

    // Shows progress on `progress` (owned by the caller, used only on this
    // thread) and cancels the work when its Cancel button was pressed. Call
    // before start(); null shows nothing. The progress is set as soon as the
    // caller waits, and set again now and then while the work reports
    // nothing, so a work that cannot measure itself shows a busy indication.
    void showProgress(ui::Progress *progress);

    // Waits until the work has finished, handling the caller's events in the
    // meantime (a local event loop: the window keeps painting and the CPU
    // stays idle). `flags` can hold back the user's input meanwhile. Returns
    // at once when nothing runs. When the wait is left before the work has
    // ended (the program is ending: an ending signal told every event loop
    // to exit), the work is asked to stop and waited for until it has, at
    // its next cancel point; it is then Cancelled with an ErrStopped error,
    // whatever the work would have said.
    void waitForFinished(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

signals:
    // The latest values the work reported; intermediate ones may be skipped.
    void progressChanged(int value, int maximum, const QString &label);
    // The work has returned; status() tells how. Emitted after the last
    // progressChanged.
    void finished();

protected:
    // Starts `body` on a new thread; it returns its error, or success once it
    // has stored its value. False when a work is already running.
    bool startWork(std::function<Result<void>(TaskContext &)> body);

private:
    void deliverProgress();
    void deliverFinished(Result<void> outcome);
    void pollCancel();
    void tick();

    std::shared_ptr<detail::SharedState> m_state;
    std::thread m_thread;
    TaskStatus m_status = TaskStatus::NotStarted;
    TaskError m_error;
    ui::Progress *m_progress = nullptr;
    QTimer *m_cancelPoll = nullptr;
    int m_shownValue = 0;         // the value last set on m_progress
    bool m_shownSinceTick = false; // whether the work reported since the last tick
};

template <typename T>
struct TaskResult;

// A runner for work that returns a value of type T or an error.
template <typename T>
class Task : public TaskRunner
{
public:
    using Work = std::function<Result<T>(TaskContext &)>;

    explicit Task(QObject *parent = nullptr) : TaskRunner(parent) {}

    bool start(Work work)
    {
        if (isRunning())
            return false;
        m_value.reset();
        return startWork([this, work = std::move(work)](TaskContext &context) -> Result<void> {
            Result<T> outcome = work(context);
            if (!outcome)
                return outcome.error();
            // Read by the caller only after finished(), which follows the
            // worker's end.
            m_value = std::move(outcome).value();
            return {};
        });
    }

    // The work's value once status() is Succeeded.
    const std::optional<T> &value() const { return m_value; }

    // How the work ended, once it has.
    TaskResult<T> result() const;

private:
    std::optional<T> m_value;
};

template <typename T>
struct TaskResult {
    TaskStatus status = TaskStatus::NotStarted;
    // The value when Succeeded; the work's error when Failed or Cancelled.
    Result<T> outcome = Error{Error::kUnnumbered, QStringLiteral("The work was not started.")};
};

template <typename T>
TaskResult<T> Task<T>::result() const
{
    if (status() == TaskStatus::Succeeded && m_value)
        return {status(), *m_value};
    if (status() == TaskStatus::Failed || status() == TaskStatus::Cancelled)
        return {status(), error()};
    return {status()};
}

// Runs `work` on a worker thread and waits for it while the caller's events
// are handled (waitForFinished), for callers that must return the work's
// result. Progress goes to `progress` (may be null), whose Cancel button
// stops the work.
template <typename T>
TaskResult<T> runAndWait(typename Task<T>::Work work, ui::Progress *progress = nullptr)
{
    Task<T> task;
    task.showProgress(progress);
    if (!task.start(std::move(work)))
        return {};
    task.waitForFinished();
    return task.result();
}

} // namespace kv::tasks
