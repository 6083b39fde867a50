// The exception that carries a failure's HRESULT through the server's internal operations.
#pragma once

#include <exception>

#include "com/hresult.h"

namespace server {

// Thrown after the failure has been described in the thread's error information, so a
// handler only adds its own context line; the automation entry turns it back into a code.
class HResultError : public std::exception {
 public:
  explicit HResultError(com::HRESULT hr) noexcept : hr_(hr) {}
  com::HRESULT hr() const noexcept { return hr_; }
  const char* what() const noexcept override { return "server operation failed"; }

 private:
  com::HRESULT hr_;
};

}  // namespace server
