// QorUtilsObject: the formatted-I/O helper a component delegates WriteValue, ReadValue,
// QueryValue and its exchange log to. Each call names the IIO it works through.
#pragma once

#include <cstdint>
#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/io_ids.h"

namespace io {

struct IIO;

// Direction of one logged exchange.
enum class LogDirection : std::int32_t { Write = 0, Read = 1 };

struct QorUtilsObject : com::IDispatch {
  static constexpr com::Guid iid = IID_QorUtilsObject;
  using base = com::IDispatch;

  // Text as it stands, numbers and booleans as the instrument parses them, byte arrays as
  // a definite-length block; sent with the component's WriteBytes.
  virtual com::HRESULT FormattedWrite(IIO* io, const com::Variant& value) = 0;    // 7
  // Reads one response with the component's ReadObject and converts it by format.
  virtual com::HRESULT FormattedRead(IIO* io, com::Variant* result, const std::string& format) = 0;  // 8
  // Opens the exchange log of a component, named by its instance name; *handle receives
  // a non-zero handle. Formatted I/O through io is logged from then on.
  virtual com::HRESULT LogOpen(IIO* io, const std::string& instance_name, std::int32_t* handle) = 0;  // 9
  virtual com::HRESULT LogClose(std::int32_t handle) = 0;                          // 10
  // For a component's raw I/O: one exchange (bytes or text) into an open log.
  virtual com::HRESULT LogData(std::int32_t handle, LogDirection direction, const com::Variant& data) = 0;  // 11
};

}  // namespace io
