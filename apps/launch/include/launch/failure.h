// Failure: what went wrong, as the system describes it: the HRESULT and the description
// lines, outermost first, with an optional hint on what the user can do. Every front end
// that launches the system reports its failures so; what() is the outermost line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"

namespace launch {

class Failure : public std::runtime_error {
 public:
  // Control characters in the lines are escaped.
  Failure(com::HRESULT hr, std::vector<std::string> lines);

  // The failure behind hr with the calling thread's error information, which it consumes.
  // A failure without a description gets the code's name as its only line.
  static Failure from_error_info(com::HRESULT hr);

  com::HRESULT hr() const noexcept { return hr_; }
  // "0x80040500", the form users search for.
  std::string code() const;
  const std::vector<std::string>& lines() const noexcept { return lines_; }
  const std::optional<std::string>& hint() const noexcept { return hint_; }
  // Whether a line of the description begins with start (or is start).
  bool mentions(std::string_view start) const;
  void set_hint(std::string hint) { hint_ = std::move(hint); }
  // Puts an outer layer above the description.
  void add_context(std::string line);

  const char* what() const noexcept override;

 private:
  com::HRESULT hr_;
  std::vector<std::string> lines_;
  std::optional<std::string> hint_;
};

// Throws the thread's description of hr when hr is a failure; hands hr back otherwise.
com::HRESULT check(com::HRESULT hr);

}  // namespace launch
