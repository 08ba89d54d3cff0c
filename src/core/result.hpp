/*
 * Carries either a value or a LauncherError out of a function, so that callers must look at the
 * outcome before they use it. A function returns a plain value or error, which converts
 * implicitly, and its caller tests ok() or hands the error on with TRY or TRY_VOID. TRY is a GNU
 * statement expression, so it can stand inside a larger expression and yield the value there.
 */
#pragma once
// Errors are values: Result<T> holds a T or a LauncherError.
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/error.hpp"

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(LauncherError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  // Accepts whatever T can be built from, such as a string literal for Result<std::string>. The
  // exclusions leave T, LauncherError and Result itself to the other constructors.
  template <class U, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                          !std::is_same_v<std::decay_t<U>, T> &&
                                          !std::is_same_v<std::decay_t<U>, LauncherError> &&
                                          !std::is_same_v<std::decay_t<U>, Result<T>>,
                                      int> = 0>
  Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Call only after ok(): std::get throws std::bad_variant_access when the error is held.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  // Moves the value out, yet ok() stays true afterwards because the variant keeps its index.
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const LauncherError& error() const& { return std::get<1>(v_); }
  LauncherError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, LauncherError> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  // No error held means success, so a default-constructed Status is the successful one.
  Result() = default;
  Result(LauncherError error) : e_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Precondition: ok() is false, since an empty optional must not be dereferenced.
  const LauncherError& error() const& { return *e_; }
  LauncherError&& error() && { return std::move(*e_); }

 private:
  std::optional<LauncherError> e_;
};

using Status = Result<void>;

// TRY(expr): the value of a Result, or return its error from the enclosing function.
#define TRY(expr)                                            \
  ({                                                         \
    auto&& try_result_ = (expr);                             \
    if (!try_result_) return std::move(try_result_).error(); \
    std::move(try_result_).value();                          \
  })

// TRY_VOID(expr): return the error of a Result<void> (or any Result) if it failed.
#define TRY_VOID(expr)                                       \
  do {                                                       \
    auto&& try_result_ = (expr);                             \
    if (!try_result_) return std::move(try_result_).error(); \
  } while (0)
