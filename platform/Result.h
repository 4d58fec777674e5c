#pragma once

// The one way a library function reports failure: a Result holds either the
// value the caller asked for or an Error (a number callers may test and a
// sentence for the user). Libraries return it and never show it; the program
// decides whether and how the user reads the description.

#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <utility>
#include <variant>

namespace kv {

struct Error {
    // What an error given without a number gets, so that a failure never
    // reads as success.
    static constexpr int kUnnumbered = -1;

    int number = 0; // 0: no error
    QString description;
    // True when this is an error, as with the engine's error objects.
    explicit operator bool() const { return number != 0; }
};

namespace detail {
inline Error numbered(Error error)
{
    if (error.number == 0)
        error.number = Error::kUnnumbered;
    return error;
}
} // namespace detail

template <typename T>
class [[nodiscard]] Result
{
    static_assert(!std::is_same_v<std::decay_t<T>, Error>, "a Result cannot hold an Error as its value");

public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, detail::numbered(std::move(error))) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T &value() &
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    const T &value() const &
    {
        Q_ASSERT(ok());
        return std::get<0>(m_state);
    }
    T &&value() &&
    {
        Q_ASSERT(ok());
        return std::get<0>(std::move(m_state));
    }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    // The error; an empty one (number 0) when ok().
    const Error &error() const
    {
        static const Error none;
        return ok() ? none : std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(detail::numbered(std::move(error))) {}

    bool ok() const { return m_error.number == 0; }
    explicit operator bool() const { return ok(); }
    // The error; an empty one (number 0) when ok().
    const Error &error() const { return m_error; }

private:
    Error m_error;
};

} // namespace kv
