// QorIOManager: a connected I/O component for a connection name.
#pragma once

#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "io/iio.h"
#include "io/io_ids.h"

namespace io {

struct IIO;

struct QorIOManager : com::IDispatch {
  static constexpr com::Guid iid = IID_QorIOManager;
  using base = com::IDispatch;

  // The component is chosen by the name's interface ("GPIB0::7::INSTR" → the GPIB one),
  // created, and connected to the name.
  virtual com::HRESULT CreateIO(const std::string& connection_name, com::Ptr<IIO>* io) = 0;  // 7
};

}  // namespace io
