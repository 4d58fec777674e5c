/*
 * Drives the fault-and-kill test of every folder call. count() runs the work once with a recording
 * hook on the folder seam. run() then repeats the work once per chosen call number, either
 * returning an errno at that call (faulted) or killing a child process there (killedAt). Each run
 * numbers calls in the order the hook sees them and tags each call with a per-thread Origin, so
 * metTheMeant can check that the run met the same operation and paths as the undisturbed one.
 * Results cross from a child process through a pipe as a QDataStream, in the layout that
 * writeCalls and readCalls share.
 */
#include "platform/testsupport/EveryFolderCall.h"

#include "platform/testsupport/FolderFaults.h"
#include "platform/testsupport/FolderModes.h"
#include "platform/testsupport/TestChild.h"

#include <QDataStream>
#include <QIODevice>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

using platform::foldercalls::Attempt;
using platform::foldercalls::Call;

namespace {

// Numbers threads in the order of their first call through one hook, and numbers each thread's
// calls from 1. Each run makes its own instance, so numbering restarts per run. Example: the main
// thread's first call gets {0,1}, a worker's first call then gets {1,1}, and the main thread's
// next call gets {0,2}.
class Origins
{
public:
    Origin next()
    {
        const auto id = std::this_thread::get_id();
        auto found = m_threads.find(id);
        if (found == m_threads.end())
            found = m_threads.emplace(id, std::pair<qint32, qint32>{qint32(m_threads.size()), 0}).first;
        return Origin{found->second.first, ++found->second.second};
    }

private:
    std::map<std::thread::id, std::pair<qint32, qint32>> m_threads;
};

// Layout: a count, then for each call its operation, both paths, its flags, and its origin's
// thread and ordinal; readCalls reads fields in this same order. A call without a matching origin
// gets a default {0,0} from value().
void writeCalls(QDataStream &out, const QList<Attempt> &calls, const QList<Origin> &origins)
{
    out << qint32(calls.size());
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Attempt &step = calls.at(i);
        const Origin origin = origins.value(i);
        out << qint32(step.call) << step.path << step.to << quint32(step.flags) << origin.thread << origin.ordinal;
    }
}

QList<Attempt> readCalls(QDataStream &in, QList<Origin> *origins)
{
    qint32 count = 0;
    in >> count;
    QList<Attempt> calls;
    // The count read first bounds the loop, which also stops once the stream goes bad (short
    // bytes), keeping the calls read so far.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 call = 0;
        quint32 flags = 0;
        Attempt step{Call::Open, {}, {}, 0};
        Origin origin;
        in >> call >> step.path >> step.to >> flags >> origin.thread >> origin.ordinal;
        step.call = Call(call);
        step.flags = flags;
        calls << step;
        origins->append(origin);
    }
    return calls;
}

// Whether two names of an entry are one name but for letters a run makes
// at random (a work folder's mark, a temporary file's letters): they
// differ only inside one run of letters and digits, of the same length and
// at least six long, in both.
bool sameButRandom(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (a.size() != b.size())
        return false;
    // The names are equal in length but not equal, so each scan stops inside the string at the
    // first differing letter from its side.
    qsizetype first = 0, last = a.size() - 1;
    while (a.at(first) == b.at(first))
        ++first;
    while (a.at(last) == b.at(last))
        --last;
    // Only ASCII letters and digits count as letters that may be random.
    const auto letter = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x80; };
    for (qsizetype i = first; i <= last; ++i)
        if (!letter(a.at(i)) || !letter(b.at(i)))
            return false;
    // Widens the differing span to the whole letter run around it, so the length measured is that
    // of the run. Example: "a.tmp1" vs "a.tmp2" differ only at index 5, and the run widens to
    // "tmp1", four long, so they do not match. "w-abc123" vs "w-xyz789" has a six-long run and
    // matches.
    while (first > 0 && letter(a.at(first - 1)) && letter(b.at(first - 1)))
        --first;
    while (last + 1 < a.size() && letter(a.at(last + 1)) && letter(b.at(last + 1)))
        ++last;
    constexpr qsizetype kShortestRandom = 6;
    return last - first + 1 >= kShortestRandom;
}

// Compares the paths component by component with sameButRandom, so a random run never spans a
// slash; paths with different component counts never match.
bool samePath(const QString &a, const QString &b)
{
    const QStringList these = a.split(QLatin1Char('/')), those = b.split(QLatin1Char('/'));
    if (these.size() != those.size())
        return false;
    for (qsizetype i = 0; i < these.size(); ++i)
        if (!sameButRandom(these.at(i), those.at(i)))
            return false;
    return true;
}

bool sameCall(const Attempt &a, const Attempt &b)
{
    // Operation and flags must match exactly; only the two paths may differ in random letters, and
    // two empty destinations are equal.
    return a.call == b.call && a.flags == b.flags && samePath(a.path, b.path) && samePath(a.to, b.to);
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            return;
        written += n;
    }
}

// Runs `work` in a child process (without capabilities when `obeyModes`),
// which sends back what it returns; *status is how the child ended.
std::optional<QByteArray> inChild(bool obeyModes, const std::function<QByteArray(int out)> &work, int *status)
{
    int ends[2];
    // Close-on-exec: a program the work starts must not hold the pipe open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    // A negative result means no child; the child branch below always ends with _exit, so none of
    // the test process's exit handlers run there.
    const pid_t child = forkEndingWithTest();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(ends[0]);
        // Exit status 3 marks capabilities that could not be dropped; callers fail on any nonzero
        // status.
        if (obeyModes && !dropCapabilities())
            ::_exit(3);
        // The work also gets the pipe's write end, so it can send bytes before it returns, as
        // killedAt does just before its SIGKILL.
        writeAll(ends[1], work(ends[1]));
        ::_exit(0);
    }
    ::close(ends[1]);
    QByteArray received;
    char buffer[4096];
    ssize_t n;
    // Reads to end of file, which comes once the child's write end closes when the child ends, so
    // a killed child's bytes still arrive.
    while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, n);
    ::close(ends[0]);
    // Reaps the child and fills *status; if waitpid fails, there is nothing to return.
    if (::waitpid(child, status, 0) != child)
        return std::nullopt;
    return received;
}

} // namespace

QString describeFolderCall(const Attempt &call)
{
    // Indexed by the Call's integer value, so this order must follow the enum's; an index out of
    // range is written as its number.
    static const char *const names[] = {"open", "make folder", "rename", "exchange",  "remove", "set mode", "copy",
                                        "same mount", "link", "set owner", "sync", "lock", "flush", "write"};
    const int index = int(call.call);
    const QString name = index >= 0 && index < int(std::size(names)) ? QLatin1String(names[index])
                                                                     : QString::number(index);
    QString text = name + QLatin1Char(' ') + call.path;
    if (!call.to.isEmpty())
        text += QStringLiteral(" -> ") + call.to;
    if (call.flags != 0)
        text += QStringLiteral(" (flags %1)").arg(call.flags);
    return text;
}

EveryFolderCall::EveryFolderCall(std::function<QStringList()> work, Where where)
    : m_work(std::move(work)), m_where(where)
{
}

EveryFolderCall &EveryFolderCall::answering(platform::foldercalls::Hook answer)
{
    m_answer = std::move(answer);
    return *this;
}

EveryFolderCall &EveryFolderCall::beforeKill(std::function<void()> act)
{
    m_beforeKill = std::move(act);
    return *this;
}

int EveryFolderCall::answer(const Attempt &step) const
{
    return m_answer ? m_answer(step) : 0;
}

bool EveryFolderCall::count()
{
    // Clears the old records, so a repeated count replaces the previous one.
    m_calls.clear();
    m_origins.clear();
    m_said.clear();
    const auto undisturbed = [this](QList<Attempt> *calls, QList<Origin> *origins) {
        Origins threads;
        // Each call is recorded with its origin and then answered as answering() set, so the
        // undisturbed run sees the same disk answers as the faulted runs.
        platform::foldercalls::setHook([this, calls, origins, &threads](const Attempt &step) {
            calls->append(step);
            origins->append(threads.next());
            return answer(step);
        });
        QStringList said = m_work();
        // Clears the hook, so later calls in this process go to the system.
        platform::foldercalls::setHook({});
        return said;
    };
    if (m_where == Where::InProcess) {
        m_said = undisturbed(&m_calls, &m_origins);
    } else {
        int status = 0;
        // The child sends said, then the calls in writeCalls' layout, and the parent reads them
        // back in that order.
        const auto got = inChild(true, [&](int) {
            QList<Attempt> calls;
            QList<Origin> origins;
            const QStringList said = undisturbed(&calls, &origins);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << said;
            writeCalls(out, calls, origins);
            return bytes;
        }, &status);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            QTest::qFail("the undisturbed run's child process failed", __FILE__, __LINE__);
            return false;
        }
        QDataStream in(*got);
        in >> m_said;
        m_calls = readCalls(in, &m_origins);
    }
    m_counted = true;
    // Work that makes no folder call leaves no row to test, so this fails the test.
    if (m_calls.isEmpty()) {
        QTest::qFail("the undisturbed run made no folder call", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool EveryFolderCall::metTheMeant(int at, const Origin &origin, FolderCallOutcome *outcome)
{
    // The call the faulted run met is the one the undisturbed run made at
    // that count: the same operation on the same path. Where the work makes
    // calls on threads of its own, whose turns interleave as the system
    // schedules them, it is the same call on the same thread.
    Attempt meant = m_calls.at(at - 1);
    // When the call at that count came from another thread or place than the call the run met, the
    // undisturbed call with the met origin is compared instead. If no call has that origin, the
    // call at that count stays the one compared.
    if (m_origins.value(at - 1).thread != origin.thread || m_origins.value(at - 1).ordinal != origin.ordinal)
        for (qsizetype i = 0; i < m_calls.size(); ++i)
            if (m_origins.at(i).thread == origin.thread && m_origins.at(i).ordinal == origin.ordinal) {
                meant = m_calls.at(i);
                break;
            }
    if (sameCall(outcome->met, meant))
        return true;
    QTest::qFail(qPrintable(outcome->where + QStringLiteral(": the run met another call there: ")
                            + describeFolderCall(outcome->met)),
                 __FILE__, __LINE__);
    return false;
}

bool EveryFolderCall::faulted(int at, int fault, FolderCallOutcome *outcome)
{
    bool met = false;
    Origin origin;
    // Each run gets a fresh count and Origins. The at-th call seen returns the fault instead of
    // its answer and records the met call and its origin; every other call gets its usual answer.
    const auto faultedRun = [&](bool *metThere, Attempt *metCall, Origin *metOrigin) {
        int calls = 0;
        Origins threads;
        platform::foldercalls::setHook([&](const Attempt &step) {
            const Origin here = threads.next();
            if (++calls == at) {
                *metThere = true;
                *metCall = step;
                *metOrigin = here;
                return fault;
            }
            return answer(step);
        });
        QStringList said = m_work();
        platform::foldercalls::setHook({});
        return said;
    };
    if (m_where == Where::InProcess) {
        outcome->said = faultedRun(&met, &outcome->met, &origin);
    } else {
        int status = 0;
        const auto got = inChild(true, [&](int) {
            bool metThere = false;
            Attempt metCall{Call::Open, {}, {}, 0};
            Origin metOrigin;
            const QStringList said = faultedRun(&metThere, &metCall, &metOrigin);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // metThere goes first, then said, then the one met call in writeCalls' layout; the
            // parent reads them below in that same order.
            out << metThere << said;
            writeCalls(out, {metCall}, {metOrigin});
            return bytes;
        }, &status);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            QTest::qFail(qPrintable(outcome->where + QStringLiteral(": the child process failed")), __FILE__, __LINE__);
            return false;
        }
        QDataStream in(*got);
        in >> met >> outcome->said;
        QList<Origin> origins;
        outcome->met = readCalls(in, &origins).value(0);
        origin = origins.value(0);
    }
    // A fault that no call reached means this run made fewer calls than the undisturbed run, so
    // the row would test nothing.
    if (!met) {
        QTest::qFail(qPrintable(outcome->where + QStringLiteral(": no call of the run met the fault; it said: ")
                                + outcome->said.join(u'\n')),
                     __FILE__, __LINE__);
        return false;
    }
    return metTheMeant(at, origin, outcome);
}

bool EveryFolderCall::killedAt(int at, FolderCallOutcome *outcome)
{
    int status = 0;
    // Always runs in a child, since the kill ends the process running the work; capabilities are
    // dropped only for InChildObeyingModes.
    const auto got = inChild(m_where == Where::InChildObeyingModes, [&](int out) {
        int calls = 0;
        Origins threads;
        platform::foldercalls::setHook([&](const Attempt &step) {
            const Origin here = threads.next();
            // beforeKill runs first. Then the reached count and the met call go to the pipe before
            // SIGKILL, so the parent learns where the child died.
            if (++calls == at) {
                if (m_beforeKill)
                    m_beforeKill();
                QByteArray bytes;
                QDataStream reached(&bytes, QIODevice::WriteOnly);
                reached << qint32(at);
                writeCalls(reached, {step}, {here});
                writeAll(out, bytes);
                ::raise(SIGKILL);
            }
            return answer(step);
        });
        const QStringList said = m_work();
        platform::foldercalls::setHook({});
        // A child that never reached call `at` ends normally with this text, and the failure
        // message below shows it.
        QByteArray ended("finished: ");
        ended += said.join(u' ').toUtf8();
        return ended;
    }, &status);
    qint32 reached = 0;
    Origin origin;
    if (got) {
        QDataStream in(*got);
        in >> reached;
        QList<Origin> origins;
        outcome->met = readCalls(in, &origins).value(0);
        origin = origins.value(0);
    }
    // The run counts as killed only for SIGKILL with a reported count equal to `at`; a normal exit
    // or any other signal fails the row.
    const bool killed = got && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && reached == at;
    if (!killed) {
        QTest::qFail(qPrintable(outcome->where + QStringLiteral(": the run was not killed at that call: ")
                                + (got ? QString::fromUtf8(*got) : QStringLiteral("no child process"))),
                     __FILE__, __LINE__);
        return false;
    }
    return metTheMeant(at, origin, outcome);
}

bool EveryFolderCall::run(int fault, const std::function<void(const FolderCallOutcome &)> &check, QList<int> at)
{
    if (!m_counted && !count())
        return false;
    // An empty `at` means every call from 1 to N of the undisturbed run.
    if (at.isEmpty())
        for (int n = 1; n <= m_calls.size(); ++n)
            at << n;
    for (const int n : std::as_const(at)) {
        // Numbers outside the undisturbed run's range fail the test before that row runs.
        if (n < 1 || n > m_calls.size()) {
            QTest::qFail(qPrintable(QStringLiteral("call %1 is not one of the %2 calls of the run").arg(n).arg(m_calls.size())),
                         __FILE__, __LINE__);
            return false;
        }
        FolderCallOutcome outcome;
        outcome.at = n;
        outcome.of = int(m_calls.size());
        outcome.call = m_calls.at(n - 1);
        outcome.fault = fault;
        outcome.where = QStringLiteral("at call %1 of %2, %3").arg(n).arg(m_calls.size()).arg(describeFolderCall(outcome.call));
        // A fault of 0 selects a kill; any other value is injected as the errno.
        if (!(fault == 0 ? killedAt(n, &outcome) : faulted(n, fault, &outcome)))
            return false;
        check(outcome);
        // Test macros inside check return only from check, so the failure state is read here to
        // stop at the first failed call.
        if (QTest::currentTestFailed())
            return false;
    }
    return true;
}

} // namespace kv::test
