// UtilsObject: the formatted-I/O helper (QorUtilsObject) and keeper of exchange logs.
//
// Formatted write: the value's bytes (see format_value) through the component's
// WriteBytes. Formatted read: one response from the component's ReadObject, converted by
// a format text of one letter (case-insensitive):
//   K or empty  automatic: a definite-length block gives its data bytes, a number gives
//               a double, anything else the text without its line end
//   S           the text without its line end
//   D           a double (DISP_E_TYPEMISMATCH when the reply is not a number)
//   L           a 32-bit integer, by the automation conversion
//   B           the data bytes of a definite-length block
//   W           the data of a definite-length block as big-endian 16-bit integers
// Logs: LogOpen opens an ExchangeLog for the instance name; the component passes its raw
// traffic with LogData, so that every exchange is recorded once, as it crossed the bus.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/qorutilsobject.h"
#include "ioutils/dispatch_stub.h"
#include "ioutils/exchange_log.h"

namespace ioutils {

class UtilsObject : public DispatchStub<com::Object<io::QorUtilsObject>> {
 public:
  com::HRESULT FormattedWrite(io::IIO* io, const com::Variant& value) override;
  com::HRESULT FormattedRead(io::IIO* io, com::Variant* result, const std::string& format) override;
  com::HRESULT LogOpen(io::IIO* io, const std::string& instance_name, std::int32_t* handle) override;
  com::HRESULT LogClose(std::int32_t handle) override;
  com::HRESULT LogData(std::int32_t handle, io::LogDirection direction, const com::Variant& data) override;

  // The file of an open log, for those who show it to the user.
  const ExchangeLog* log(std::int32_t handle) const;

 private:
  std::map<std::int32_t, std::unique_ptr<ExchangeLog>> logs_;
  std::int32_t next_handle_ = 1;
};

}  // namespace ioutils
