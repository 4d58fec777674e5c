#pragma once

// Unpacks results for tests that check an error's number and text after the
// call, the way the cases of one table compare them.

#include "platform/Result.h"

#include <utility>

namespace kv::test {

// The value, or a default one (null, for a pointer) with the error in *error;
// *error is emptied on success.
template <typename T>
T take(Result<T> result, Error *error)
{
    *error = result.error();
    return result ? std::move(result).value() : T{};
}

// Whether it succeeded, with the error in *error (emptied on success).
inline bool succeeded(const Result<void> &result, Error *error)
{
    *error = result.error();
    return result.ok();
}

} // namespace kv::test
