// IReadObject and IFieldList: one complete response of the instrument, and the views of
// it that the server reads (see FieldMode for the modes).
#pragma once

#include <cstdint>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/io_ids.h"

namespace io {

struct IFieldList : com::IDispatch {
  static constexpr com::Guid iid = IID_IFieldList;
  using base = com::IDispatch;

  // The whole reply in the current mode's form.
  virtual com::HRESULT get_Value(com::Variant* value) = 0;                       // 7
  // One field by zero-based index.
  virtual com::HRESULT get_Field(std::int32_t index, com::Variant* field) = 0;   // 8
  virtual com::HRESULT Reserved9() { return com::E_NOTIMPL; }                    // 9
  virtual com::HRESULT Reserved10() { return com::E_NOTIMPL; }                   // 10
  virtual com::HRESULT get_Count(std::int32_t* count) = 0;                       // 11
  virtual com::HRESULT Reserved12() { return com::E_NOTIMPL; }                   // 12
  // A FieldMode number; unknown modes fail and leave the mode unchanged.
  virtual com::HRESULT put_Mode(std::int32_t mode) = 0;                          // 13
};

struct IReadObject : com::IDispatch {
  static constexpr com::Guid iid = IID_IReadObject;
  using base = com::IDispatch;

  // The whole response as text, exactly as it arrived.
  virtual com::HRESULT get_Value(com::Variant* value) = 0;                       // 7
  // A new field list over this response.
  virtual com::HRESULT get_FieldList(com::Ptr<IFieldList>* fields) = 0;          // 8
  // The component hands over the response: count bytes at data (copied).
  virtual com::HRESULT SetData(const std::uint8_t* data, std::int32_t count) = 0;  // 9
};

}  // namespace io
