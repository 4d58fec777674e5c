/*
 * Exercises Task<T>, runAndWait and waitUntil under Qt Test. Each case starts a work function on
 * another thread, then checks what reaches the test's thread: progress signals, posted callables,
 * the finished signal and the final TaskResult. Cancellation is driven four ways: cancel(), a
 * Cancel press on the progress, a press before the start, and an application exit during the wait.
 * Every work polls for cancel and gives up at kDeadlineMs, so a runner that ignores cancel fails a
 * time check instead of hanging. RecordingProgress stands in for the user's progress window, and
 * the last two cases check how waitUntil succeeds and how it reports a stall.
 */
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kv;
using namespace kv::tasks;

namespace {

// Every work here ends by itself after this long, so a runner that fails to
// stop it fails the test instead of hanging it.
constexpr int kDeadlineMs = 10000;

// One progressChanged emission as the slot received it, with the thread that ran the slot, so the
// test can require the caller's thread.
struct Seen {
    int value;
    int maximum;
    QString label;
    QThread *thread;
};

// Records what reaches the user's progress; presses Cancel on request.
class RecordingProgress final : public ui::Progress
{
public:
    void setMaximum(int maximum) override { this->maximum = maximum; }
    // Every value is kept in order. Cancel is pressed either at the first value or once the list
    // holds cancelAtValue entries; with cancelAtValue 3, the third setValue sets canceled.
    void setValue(int value) override
    {
        values << value;
        if (cancelAtFirstValue || (cancelAtValue > 0 && values.size() >= cancelAtValue))
            canceled = true;
    }
    void setLabel(const QString &text) override { label = text; }
    bool wasCanceled() const override { return canceled; }

    QList<int> values;
    // -1 marks that setMaximum was never called.
    int maximum = -1;
    QString label;
    // Read through wasCanceled; a test may set it true before the start to stand for a press that
    // came first.
    bool canceled = false;
    bool cancelAtFirstValue = false;
    int cancelAtValue = 0; // presses Cancel once this many values were set
};

// Reports a rising value until it is cancelled or the deadline passes.
Result<int> untilCancelled(TaskContext &context, std::atomic<bool> *sawCancel)
{
    QElapsedTimer timer;
    timer.start();
    // i starts at 1, so each reported value is nonzero and rising; if cancel never arrives, the
    // loop ends at the deadline and returns 0 as a success.
    for (int i = 1; timer.elapsed() < kDeadlineMs; ++i) {
        // Checked before each setValue, so a cancel already set at the start stops the work before
        // it reports anything.
        if (context.isCancelled()) {
            *sawCancel = true;
            // The work only returns an error; the Cancelled status comes from the runner, and
            // cancelStopsWork checks the description "stopped".
            return TaskError{1, QStringLiteral("stopped")};
        }
        context.setValue(i);
        // The 1 ms pause keeps cancel checks frequent without flooding the runner with progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

} // namespace

// Each private slot is one test case, and each _data slot feeds rows to the case of the same name.
class TestTaskRunner : public QObject
{
    Q_OBJECT

private slots:
    void progressReachesCaller();
    void cancelStopsWork_data();
    void cancelStopsWork();
    void resultArrivesOnCallersThread();
    void errorIsDeliveredAsError();
    void destroyingRunnerStopsWork();
    void partsArriveInOrderBeforeFinished();
    void quietWorkShowsProgressAndSeesCancelFlag();
    void waitEndsOnTheNotificationThatMakesItTrue();
    void waitThatStallsReportsWhatDidNotHappen();
};

void TestTaskRunner::progressReachesCaller()
{
    Task<int> task;
    RecordingProgress progress;
    task.showProgress(&progress);
    QList<Seen> seen;
    bool finishedAfterProgress = false;
    // Bound to this, so the slot runs on the test's object; each emission is stored with the
    // thread that delivered it.
    connect(&task, &TaskRunner::progressChanged, this, [&](int value, int maximum, const QString &label) {
        seen << Seen{value, maximum, label, QThread::currentThread()};
    });
    // True only if at least one progress emission was delivered before finished fired.
    connect(&task, &TaskRunner::finished, this, [&] { finishedAfterProgress = !seen.isEmpty(); });
    // start returns true when the work is accepted. The work sets the maximum and label once, then
    // 50 rising values with short pauses, so updates may coalesce.
    QVERIFY(task.start([](TaskContext &context) -> Result<int> {
        context.setMaximum(50);
        context.setLabel(QStringLiteral("Counting"));
        for (int i = 1; i <= 50; ++i) {
            context.setValue(i);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return 50;
    }));
    // Checked right after start, before the wait: start must return while the work still runs.
    QVERIFY(task.isRunning());
    // The checks below rely on the progress and finished slots having run by the time this
    // returns.
    task.waitForFinished();

    QCOMPARE(task.status(), TaskStatus::Succeeded);
    QCOMPARE(task.value(), std::optional<int>(50));
    QVERIFY(finishedAfterProgress);
    // Updates may be dropped between emissions but never go backwards, and each must arrive on the
    // test's thread.
    int previous = 0;
    for (const Seen &s : seen) {
        QCOMPARE(s.thread, QThread::currentThread());
        QVERIFY(s.value >= previous);
        previous = s.value;
    }
    // The last values always arrive, whatever was coalesced on the way.
    QCOMPARE(seen.last().value, 50);
    QCOMPARE(seen.last().maximum, 50);
    QCOMPARE(seen.last().label, QStringLiteral("Counting"));
    // The progress object ends in the same state the signal reported.
    QCOMPARE(progress.values.last(), 50);
    QCOMPARE(progress.maximum, 50);
    QCOMPARE(progress.label, QStringLiteral("Counting"));
}

void TestTaskRunner::cancelStopsWork_data()
{
    QTest::addColumn<QString>("how");
    // A progressChanged slot calls cancel() at the first update that reaches it.
    QTest::newRow("cancel()") << QStringLiteral("call");
    // The progress object reports Cancel at its first setValue.
    QTest::newRow("progress Cancel button") << QStringLiteral("button");
    // wasCanceled is already true when runAndWait starts, so the work must see the cancel on its
    // first check.
    QTest::newRow("Cancel pressed before the start") << QStringLiteral("before");
    // An ending signal tells every event loop to exit, the wait's too: the
    // work is asked to stop and waited for, and says it stopped.
    QTest::newRow("the program ending while it waits") << QStringLiteral("ending");
    // The same for a window that waits on its task itself: the task ends as
    // stopped once, and the end the work queued meanwhile changes nothing.
    QTest::newRow("the program ending while a window waits on its task") << QStringLiteral("ending, waited on");
}

void TestTaskRunner::cancelStopsWork()
{
    QFETCH(QString, how);
    // Atomics because the work thread writes them while the test thread reads them.
    std::atomic<bool> sawCancel = false;
    std::atomic<bool> ranBeforeCancel = false;
    RecordingProgress progress;
    progress.cancelAtFirstValue = how == QLatin1String("button");
    progress.canceled = how == QLatin1String("before");
    QElapsedTimer timer;
    timer.start();

    TaskResult<int> result;
    if (how.startsWith(QLatin1String("ending"))) {
        // Posted with zero delay, so the exit is delivered by the first event loop that runs,
        // which is the wait's.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // Shared by both ending rows: one waits through runAndWait, the other through a Task that
        // the test waits on.
        const auto work = [&](TaskContext &context) { return untilCancelled(context, &sawCancel); };
        Task<int> task;
        int ends = 0;
        // Counts finished emissions; the waited-on row requires exactly one.
        connect(&task, &TaskRunner::finished, &task, [&ends] { ++ends; });
        if (how == QLatin1String("ending")) {
            result = runAndWait<int>(work, &progress);
        } else {
            task.showProgress(&progress);
            QVERIFY(task.start(work));
            task.waitForFinished();
            result = task.result();
        }
        // The exit is kept for every loop until the application's own loop
        // has run; one turn of it lets the next tests' loops run again.
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        // Both ending rows must give Cancelled with ErrStopped, and the work must have seen the
        // cancel.
        QCOMPARE(result.status, TaskStatus::Cancelled);
        QCOMPARE(result.outcome.error().number, ErrStopped);
        QVERIFY(sawCancel);
        // Only the Task row has a stored result and a finished count to check.
        if (how != QLatin1String("ending")) {
            QCOMPARE(task.result().status, TaskStatus::Cancelled);
            QCOMPARE(task.result().outcome.error().number, ErrStopped);
            QCOMPARE(ends, 1);
        }
        return;
    }
    if (how == QLatin1String("call")) {
        Task<int> task;
        // cancel() is called from inside a progress slot, with the task as the connection's
        // context.
        connect(&task, &TaskRunner::progressChanged, &task, [&task] { task.cancel(); });
        QVERIFY(task.start([&](TaskContext &context) { return untilCancelled(context, &sawCancel); }));
        task.waitForFinished();
        result = task.result();
    } else {
        // The button and before rows both run through runAndWait with the RecordingProgress.
        result = runAndWait<int>(
            [&](TaskContext &context) {
                // Records whether cancel was still unset when the work began; the before row
                // requires that it was already set.
                ranBeforeCancel = !context.isCancelled();
                return untilCancelled(context, &sawCancel);
            },
            &progress);
    }
    // Each remaining row ends as Cancelled with the work's own description.
    QCOMPARE(result.status, TaskStatus::Cancelled);
    QVERIFY(!result.outcome);
    QCOMPARE(result.outcome.error().description, QStringLiteral("stopped"));
    QVERIFY(sawCancel);
    // Ending before the deadline shows that the loop stopped on cancel rather than on time.
    QVERIFY(timer.elapsed() < kDeadlineMs);
    if (how == QLatin1String("before"))
        QVERIFY(!ranBeforeCancel);
}

void TestTaskRunner::resultArrivesOnCallersThread()
{
    Task<QString> task;
    // Atomic because it is written on the work thread.
    std::atomic<QThread *> workThread = nullptr;
    QThread *finishedThread = nullptr;
    std::optional<QString> valueAtFinish;
    // value() is read inside the finished slot, so the value must already be stored when finished
    // is emitted.
    connect(&task, &TaskRunner::finished, this, [&] {
        finishedThread = QThread::currentThread();
        valueAtFinish = task.value();
    });
    QVERIFY(task.start([&](TaskContext &) -> Result<QString> {
        workThread = QThread::currentThread();
        return QStringLiteral("done");
    }));
    // A second work is refused while the first one runs.
    QVERIFY(!task.start([](TaskContext &) -> Result<QString> { return QString(); }));
    task.waitForFinished();
    QCOMPARE(task.status(), TaskStatus::Succeeded);
    QCOMPARE(finishedThread, QThread::currentThread());
    QVERIFY(workThread.load() != nullptr);
    // The work ran on a thread other than the test's.
    QVERIFY(workThread.load() != QThread::currentThread());
    QCOMPARE(valueAtFinish, std::optional<QString>(QStringLiteral("done")));
    const TaskResult<QString> result = task.result();
    QCOMPARE(result.status, TaskStatus::Succeeded);
    QVERIFY(result.outcome);
    QCOMPARE(result.outcome.value(), QStringLiteral("done"));
}

void TestTaskRunner::errorIsDeliveredAsError()
{
    // Reports one value, then fails; it runs through a Task and through runAndWait, and both must
    // give Failed with the error's number and description unchanged.
    const auto failing = [](TaskContext &context) -> Result<int> {
        context.setValue(1);
        return TaskError{3051, QStringLiteral("The file is locked.")};
    };
    Task<int> task;
    QVERIFY(task.start(failing));
    task.waitForFinished();
    QCOMPARE(task.status(), TaskStatus::Failed);
    QCOMPARE(task.error().number, 3051);
    QCOMPARE(task.error().description, QStringLiteral("The file is locked."));
    // A failed task has no value.
    QVERIFY(!task.value());

    RecordingProgress progress;
    const auto result = runAndWait<int>(failing, &progress);
    QCOMPARE(result.status, TaskStatus::Failed);
    QVERIFY(!result.outcome);
    QCOMPARE(result.outcome.error().number, 3051);
    QCOMPARE(result.outcome.error().description, QStringLiteral("The file is locked."));

    // An error given without a number still fails the task.
    const auto unnumbered = runAndWait<int>(
        [](TaskContext &) -> Result<int> { return TaskError{0, QStringLiteral("No number.")}; });
    QCOMPARE(unnumbered.status, TaskStatus::Failed);
    QVERIFY(!unnumbered.outcome);
    QCOMPARE(unnumbered.outcome.error().description, QStringLiteral("No number."));
}

void TestTaskRunner::destroyingRunnerStopsWork()
{
    std::atomic<bool> sawCancel = false;
    QElapsedTimer timer;
    timer.start();
    {
        // The task leaves scope while the work still loops; sawCancel is checked right after the
        // block, so the destructor must cancel and wait for the work.
        Task<int> task;
        QVERIFY(task.start([&](TaskContext &context) { return untilCancelled(context, &sawCancel); }));
    }
    QVERIFY(sawCancel);
    // Ending before the deadline shows the work stopped on cancel, not on its own time limit.
    QVERIFY(timer.elapsed() < kDeadlineMs);
}

void TestTaskRunner::partsArriveInOrderBeforeFinished()
{
    Task<int> task;
    QList<int> parts;
    QList<QThread *> threads;
    int partsAtFinish = -1;
    // How many posted parts had run when finished fired.
    connect(&task, &TaskRunner::finished, this, [&] { partsAtFinish = int(parts.size()); });
    QVERIFY(task.start([&](TaskContext &context) -> Result<int> {
        for (int i = 0; i < 200; ++i)
            context.post([&parts, &threads, i] {
                parts << i;
                threads << QThread::currentThread();
            });
        return 200;
    }));
    task.waitForFinished();
    QCOMPARE(task.status(), TaskStatus::Succeeded);
    QCOMPARE(partsAtFinish, 200);
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(parts[i], i);
        QCOMPARE(threads[i], QThread::currentThread());
    }
}

void TestTaskRunner::quietWorkShowsProgressAndSeesCancelFlag()
{
    // A blocking call that reports nothing and only watches the flag: the
    // progress is set anyway, again and again, and its Cancel reaches the call.
    RecordingProgress progress;
    // Cancel is pressed at the third setValue, so the runner must set the progress at least three
    // times on its own.
    progress.cancelAtValue = 3;
    QElapsedTimer timer;
    timer.start();
    const auto result = runAndWait<int>(
        [](TaskContext &context) -> Result<int> {
            // The work reads only the raw flag; it never calls isCancelled or setValue.
            const std::atomic<bool> &flag = context.cancelFlag();
            QElapsedTimer waited;
            waited.start();
            while (!flag.load() && waited.elapsed() < kDeadlineMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (flag.load())
                return TaskError{1, QStringLiteral("stopped")};
            return 0;
        },
        &progress);
    QCOMPARE(result.status, TaskStatus::Cancelled);
    QVERIFY(timer.elapsed() < kDeadlineMs);
    QVERIFY(progress.values.size() >= 3);
    // Every value the runner set was 0, since the work reported none.
    QCOMPARE(progress.values.count(0), progress.values.size());
}

// Three ticks of a timer, the wait's condition true only at the third: the
// wait ends there, having seen each tick, and not before.
void TestTaskRunner::waitEndsOnTheNotificationThatMakesItTrue()
{
    QTimer ticks;
    ticks.setInterval(1);
    int count = 0;
    // Connected before the wait's own connection, so count has already risen when the wait's
    // notify runs for the same tick.
    connect(&ticks, &QTimer::timeout, &ticks, [&] { ++count; });
    ticks.start();
    // waitUntil takes a hook that connects notify to a signal with the given context object, a
    // condition checked on notification, a time limit and a description of the awaited event.
    const auto waited = waitUntil(
        [&ticks](QObject *context, const std::function<void()> &notify) {
            connect(&ticks, &QTimer::timeout, context, notify);
        },
        [&count] { return count >= 3; }, 10000, QStringLiteral("the third tick"));
    QVERIFY(waited);
    // Exactly 3: the wait must stop at the notification that made the condition true, before a
    // fourth tick.
    QCOMPARE(count, 3);
}

void TestTaskRunner::waitThatStallsReportsWhatDidNotHappen()
{
    // Nothing is hooked and the condition is never true, so only the limit of 50 can end the wait.
    const auto waited = waitUntil([](QObject *, const std::function<void()> &) {}, [] { return false; }, 50,
                                  QStringLiteral("the list's end"));
    QVERIFY(!waited);
    // The description starts with the given text followed by "did not happen"; the full text is
    // printed if the check fails.
    QVERIFY2(waited.error().description.startsWith(QStringLiteral("the list's end did not happen")),
             qPrintable(waited.error().description));
}

// Runs with a QCoreApplication and no GUI; the tasks and the ending rows need its event loop.
QTEST_GUILESS_MAIN(TestTaskRunner)
#include "tst_taskrunner.moc"
