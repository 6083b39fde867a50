// The persisted properties of an I/O component (io::kPersistedProperties), read and
// written through the component's automation interface as a script would: what every
// component's IInitialize object does for GetProperties, LoadProperties and SaveProperties.
#pragma once

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace ioutils {

// The two-row array of GetProperties: names in row 0, values in row 1. A property that
// cannot be read fails with E_FAIL, naming it.
[[nodiscard]] com::HRESULT get_io_properties(com::IDispatch* component, com::Variant* properties);
// Every property the bag holds is put; one the component refuses does not keep the ones
// after it from loading. The first refusal is the answer, with its own description.
[[nodiscard]] com::HRESULT load_io_properties(com::IDispatch* component, com::IUnknown* bag);
// Writes every property into the bag.
[[nodiscard]] com::HRESULT save_io_properties(com::IDispatch* component, com::IUnknown* bag);

}  // namespace ioutils
