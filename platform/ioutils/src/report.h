// Failure reports of the I/O utilities: error information with their source and help file.
#pragma once

#include <string>

#include "com/errorinfo.h"
#include "com/guid.h"
#include "com/hresult.h"

namespace ioutils {

inline constexpr const char* kSource = "QorIOUtils";

// Publishes description for the interface iid and returns hr.
inline com::HRESULT report(com::HRESULT hr, std::string description, const com::Guid& iid) {
  return com::report_error(hr, std::move(description), kSource, "QorIOUtils.hlp", 0, iid);
}

}  // namespace ioutils
