// Thread-local rich error information: what an object publishes beside a failing HRESULT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"

namespace com {

struct ErrorInfo {
  std::string description;
  std::string source;
  std::string help_file;
  std::uint32_t help_context = 0;
  Guid iid{};
};

// Replaces the calling thread's error information.
void set_error_info(ErrorInfo info);
// Returns the calling thread's error information and clears it.
std::optional<ErrorInfo> take_error_info();
// Looks at the calling thread's error information without clearing it.
const ErrorInfo* peek_error_info();
void clear_error_info();

// Publishes a description with the given details and returns hr, for one-line failure exits.
HRESULT report_error(HRESULT hr, std::string description, std::string source = {},
                     std::string help_file = {}, std::uint32_t help_context = 0, Guid iid = {});

// Objects that publish error information say so per interface.
struct ISupportErrorInfo : IUnknown {
  static constexpr Guid iid = Guid::literal("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  using base = IUnknown;
  virtual HRESULT InterfaceSupportsErrorInfo(const Guid& riid) = 0;
};

}  // namespace com
