// Result<T>: a value or the HRESULT that explains why there is none.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "com/hresult.h"

namespace com {

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  // A failure; hr must be a failure code.
  static Result fail(HRESULT hr) {
    assert(failed(hr));
    return Result(Failure{hr});
  }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  HRESULT hr() const { return ok() ? S_OK : std::get<1>(v_).hr; }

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
    HRESULT hr;
  };
  explicit Result(Failure f) : v_(f) {}
  std::variant<T, Failure> v_;
};

}  // namespace com
