#pragma once

// Tests only: makes the system itself refuse a write, as a full disk does,
// without root or a mount. The work runs in a forked child whose files may
// not grow past a limit (RLIMIT_FSIZE) and which ignores SIGXFSZ, so a write
// that crosses the limit puts in what still fits and the next one fails
// with EFBIG. A fault seam fails a call before it is made; this fails it
// where the system does, at whatever write or flush reaches the disk.
//
// The child only runs `work` and ends with _exit, so a Qt test process can
// be forked: nothing of the test's own (its threads, its open files' buffers,
// its exit handlers) runs in the child, and whatever `work` changes in
// memory is gone with it. Qt's shared thread pool is emptied before the
// fork, so the child may show and paint windows (the pool starts threads of
// the child's own).

#include "platform/Result.h"

#include <QString>

#include <functional>

namespace kv::test {

struct LimitedRun {
    bool exited = false; // the child ended by itself, not by a signal
    int status = -1;     // its exit status when it did
    QString report;      // what `work` reported
};

// Runs `prepare` (without the limit) and then `work` under it in a child
// process; the child exits with what `work` returns.
LimitedRun runWithFileSizeLimit(qint64 maxFileBytes, const std::function<int(QString &report)> &work,
                                const std::function<void()> &prepare = {});

// Inside `work`: lets files grow again, as when the disk that refused has
// room once more (the limit is a soft one, which the child may raise); false
// when it could not.
bool liftFileSizeLimit();

// The same for work that returns a Result: status 0 when it succeeded, 1
// with the error's description as the report when it failed.
LimitedRun runResultWithFileSizeLimit(qint64 maxFileBytes, const std::function<Result<void>()> &work,
                                      const std::function<void()> &prepare = {});

} // namespace kv::test
