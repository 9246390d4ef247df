#pragma once
// The one shape of an operation that can fail: either its value, or a Failure that says
// what went wrong as a code and the facts the words need (which set or file, which
// number). Lower layers never word a failure for the user; the words are chosen from the
// code in the UI layer (src/texts).

#include <QString>
#include <QStringList>

#include <type_traits>
#include <utility>
#include <variant>

namespace kv {

template <class Code> struct Failure {
    Code code{};
    QString subject;     // what the failure is about: a set name, a file path, a set entry
    QStringList details; // further facts, in the order the code's words use them
};

// A value of T, or a Failure<Code>. Like std::expected (C++23), which this compiler lacks.
template <class T, class Code> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<Code> failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The failure; only when !ok().
    const Failure<Code>& failure() const { return std::get<1>(state_); }
    Code code() const { return ok() ? Code{} : failure().code; }

  private:
    std::variant<T, Failure<Code>> state_;
};

// Nothing to give back but success or a failure.
struct Done {};
template <class Code> using Status = Result<Done, Code>;

} // namespace kv
