// Result<T>: a value or the HRESULT that explains why there is none. Layers with codes of
// their own name another error type: Result<T, E>.
#pragma once

#include <cassert>
#include <concepts>
#include <utility>
#include <variant>

#include "com/hresult.h"

namespace com {

template <class T, class E = HRESULT>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  // A failure; error must be one (failed(error), found by argument lookup for other error
  // types than HRESULT).
  static Result fail(E error) {
    assert(failed(error));
    return Result(Failure{error});
  }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  HRESULT hr() const
    requires std::same_as<E, HRESULT>
  {
    return ok() ? S_OK : std::get<1>(v_).error;
  }
  // Why there is no value; only for a failure.
  E error() const {
    assert(!ok());
    return std::get<1>(v_).error;
  }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  struct Failure {
    E error;
  };
  explicit Result(Failure f) : v_(f) {}
  std::variant<T, Failure> v_;
};

}  // namespace com
