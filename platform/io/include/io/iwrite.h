// IWrite: the write-builder object a component hands out from IIO::get_WriteObject.
//
// The server's sequence: SetCommand(text, 0); SetArgument(1, value); Write(""); release.
// Parts are kept by position and sent, in position order, as one message through the
// bound component.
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

struct IWrite : com::IDispatch {
  static constexpr com::Guid iid = IID_IWrite;
  using base = com::IDispatch;

  // Command text at a position of the message (sent as it stands).
  virtual com::HRESULT SetCommand(const std::string& command, std::int32_t position) = 0;  // 7
  virtual com::HRESULT Reserved8() { return com::E_NOTIMPL; }                             // 8
  virtual com::HRESULT Reserved9() { return com::E_NOTIMPL; }                             // 9
  // Composes the parts, appends the text form of suffix, and sends the message.
  virtual com::HRESULT Write(const com::Variant& suffix) = 0;                              // 10
  // A value at a position, formatted as the formatted-I/O helper formats it.
  virtual com::HRESULT SetArgument(std::int32_t position, const com::Variant& value) = 0;  // 11
  virtual com::HRESULT Reserved12() { return com::E_NOTIMPL; }                            // 12
  virtual com::HRESULT Reserved13() { return com::E_NOTIMPL; }                            // 13
  // Binds the component the message goes through (one reference kept).
  virtual com::HRESULT putref_IO(IIO* io) = 0;                                             // 14
};

}  // namespace io
