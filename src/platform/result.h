// Value-or-error results of readers of outside bytes: the error is a message for the player
// or the game maker (Shift-JIS when it is shown in a message box).
//
// `Result<T>` is std::expected where the standard library has it. Compilers whose library lacks
// it (clang 14 with libstdc++ 12, used for the fuzzers) get the small equivalent below, which
// offers the same members the project uses.
#pragma once

#include <string>
#include <utility>
#include <variant>

#if __has_include(<expected>)
#include <expected>
#endif

namespace nem {

#if defined(__cpp_lib_expected)

template <class T>
using Result = std::expected<T, std::string>;
using Failure = std::unexpected<std::string>;

#else

class Failure {
 public:
  explicit Failure(std::string message) : message_(std::move(message)) {}
  std::string& error() { return message_; }

 private:
  std::string message_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}
  template <class U = T>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, Failure>) &&
             (!std::is_same_v<std::remove_cvref_t<U>, Result>)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.error())) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <class U>
  T value_or(U&& other) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(other));
  }
  const std::string& error() const { return std::get<1>(state_); }
  std::string& error() { return std::get<1>(state_); }

 private:
  std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), message_(std::move(failure.error())) {}
  bool has_value() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  void value() const {}
  void operator*() const {}
  const std::string& error() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

#endif

inline Failure Fail(std::string message) { return Failure(std::move(message)); }

}  // namespace nem
