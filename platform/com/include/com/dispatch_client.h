// Calling automation objects by member name, for the command line and the office side.
//
//   auto value = com::call_method(amplitude, "VPP", {1});            // Result<Variant>
//   HRESULT hr = com::put_property(amplitude, "Timeout", 5000);
//   com::Variant message;                                            // an out argument
//   auto vpp = com::call_method(amplitude, "VPP", {1, com::Variant::by_ref(&message)});
//
// Arguments are taken by value: an out argument reaches the caller only through a
// Variant::by_ref argument. On failure the callee's error information stays as it left it;
// an unknown name is reported with its text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/variant.h"

namespace com {

// GetIDsOfNames then Invoke with the given DISPATCH_* flags.
Result<Variant> invoke(IDispatch* target, std::string_view name, std::uint16_t flags, std::vector<Variant> args = {});
Result<Variant> get_property(IDispatch* target, std::string_view name, std::vector<Variant> index = {});
// The value goes after the index arguments, as a property put takes it.
HRESULT put_property(IDispatch* target, std::string_view name, Variant value, std::vector<Variant> index = {});
Result<Variant> call_method(IDispatch* target, std::string_view name, std::vector<Variant> args = {});

// The rows of the table the object answers from (IDispatchMembers through GetTypeInfo);
// E_NOTIMPL or another failure for an object that does not describe its members.
Result<std::span<const DispatchEntry>> members_of(IDispatch* target);

}  // namespace com
