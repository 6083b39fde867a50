// IDispatch for objects that are called only early-bound: no type information and no
// names. Base is the object's com::Object<...>; one set of overrides serves every
// IDispatch in its interface list.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/variant.h"

namespace ioutils {

template <class Base>
class DispatchStub : public Base {
 public:
  com::HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    if (!count) return com::E_POINTER;
    *count = 0;
    return com::S_OK;
  }
  com::HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void** info) override {
    if (info) *info = nullptr;
    return com::E_NOTIMPL;
  }
  com::HRESULT GetIDsOfNames(std::string_view, com::DispId* id) override {
    if (id) *id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DispId, std::uint16_t, com::Variant*, std::uint32_t, com::Variant*) override {
    return com::DISP_E_MEMBERNOTFOUND;
  }
};

}  // namespace ioutils
