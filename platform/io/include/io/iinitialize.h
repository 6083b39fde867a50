// IInitialize: the session lifecycle of an I/O component, obtained from IIO::get_Initializer.
#pragma once

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/io_ids.h"

namespace io {

struct IInitialize : com::IDispatch {
  static constexpr com::Guid iid = IID_IInitialize;
  using base = com::IDispatch;

  // Ends the session and closes an open log.
  virtual com::HRESULT Close() = 0;  // 7
  // A two-row array of VARIANTs: row 0 the persisted property names, row 1 their values,
  // one column per property in the order of kPersistedProperties.
  virtual com::HRESULT GetProperties(com::Variant* properties) = 0;  // 8
  // Opens a session from BoardNumber, PrimaryAddress and SecondaryAddress.
  virtual com::HRESULT Initialize() = 0;  // 9
  // bag is any object that answers the property-bag interface; it is queried for it, so
  // that this contract does not depend on the persistence layer.
  virtual com::HRESULT LoadProperties(com::IUnknown* bag) = 0;  // 10
  // Writes every persisted property and clears the dirty flag.
  virtual com::HRESULT SaveProperties(com::IUnknown* bag) = 0;  // 11
};

}  // namespace io
