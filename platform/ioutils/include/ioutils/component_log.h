// ComponentLog: an I/O component's exchange log: the LogInterface flag and the log it keeps
// open through the formatted-I/O helper, so that every byte the component moves is
// recorded once, as it crossed the wire.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "com/hresult.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/qorutilsobject.h"

namespace ioutils {

class ComponentLog {
 public:
  com::VariantBool flag() const { return flag_; }
  // LogInterface put: the flag is kept, and the log opened or closed at once.
  com::HRESULT set(com::VariantBool on, io::QorUtilsObject& utils, io::IIO* io, const std::string& instance_name);
  // A session opens: the log, when it is asked for and not open yet.
  void open_if_wanted(io::QorUtilsObject& utils, io::IIO* io, const std::string& instance_name);
  // A session ends: the log closes (the flag stays).
  void close(io::QorUtilsObject& utils);
  void record(io::QorUtilsObject& utils, io::LogDirection direction, std::span<const std::uint8_t> bytes);

 private:
  com::VariantBool flag_ = com::VARIANT_FALSE;
  std::int32_t handle_ = 0;
};

}  // namespace ioutils
