#pragma once

// Long work that may be asked to stop (a compaction, a backup, a build, the
// copy of a large file) is handed a StopCheck and asks it at each of its
// cancel points: between two blocks of a copy, every few thousand steps of
// the database engine, between two items of a pass. A work that hears "stop"
// there undoes what it made and returns an ErrStopped error at once, so a
// program asked to end (see TerminationSignals.h) ends within a moment.

#include "platform/Result.h"

#include <QString>

#include <functional>

namespace kv {

// True once the work should stop. Called often: it must be cheap, and safe
// on the thread the work runs on.
using StopCheck = std::function<bool()>;

// The number of the error a stopped work returns (the engine's "operation
// canceled" in the numbering the programs have always used).
inline constexpr int ErrStopped = 3059;

inline Error stoppedError(const QString &what = QStringLiteral("The work was stopped before it ended."))
{
    return Error{ErrStopped, what};
}

} // namespace kv
