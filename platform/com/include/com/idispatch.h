// IDispatch: late binding by member name and dispatch identifier.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/unknown.h"

namespace com {

class Variant;

using DispId = std::int32_t;
inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_PROPERTYPUT = -3;

// What an Invoke asks for; a property get may also be asked as a method.
enum DispatchFlags : std::uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};

struct IDispatch : IUnknown {
  static constexpr Guid iid = Guid::literal("{00020400-0000-0000-C000-000000000046}");
  using base = IUnknown;

  // This runtime carries no type libraries: the count is 0 and GetTypeInfo is E_NOTIMPL.
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** info) = 0;
  // The identifier of one member, its name matched without regard to case;
  // DISP_E_UNKNOWNNAME when there is none.
  virtual HRESULT GetIDsOfNames(std::string_view name, DispId* id) = 0;
  // Arguments come in their natural order (first parameter first). An out or in/out
  // parameter is written back into its argument, or through it when the argument is a
  // reference (Variant::by_ref). A missing optional argument is Variant::missing().
  virtual HRESULT Invoke(DispId id, std::uint16_t flags, Variant* args, std::uint32_t arg_count,
                         Variant* result) = 0;
};

}  // namespace com
