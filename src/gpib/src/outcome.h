// Outcome: what a step of the session logic reports to the component: success, or an
// HRESULT with the text the component publishes beside it.
#pragma once

#include <string>
#include <utility>

#include "com/hresult.h"

namespace gpib {

struct [[nodiscard]] Outcome {
  com::HRESULT hr = com::S_OK;
  std::string text;

  static Outcome success() { return {}; }
  static Outcome fail(com::HRESULT hr, std::string text) { return {hr, std::move(text)}; }
  bool ok() const { return com::succeeded(hr); }
};

}  // namespace gpib
