#pragma once

// Unpacks results for tests that check an error's number and text after the
// call, the way the cases of one table compare them.

#include "platform/Result.h"

#include <QtGlobal>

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

// The value of a result a test cannot go on without (the private temporary
// folder, say); a failure ends the test program with the error's text.
template <typename T>
T need(Result<T> result)
{
    if (!result)
        qFatal("%s", qUtf8Printable(result.error().description));
    return std::move(result).value();
}

} // namespace kv::test
