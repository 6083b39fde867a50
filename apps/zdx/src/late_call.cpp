/*
 * Calls automation members by name at run time. id_of resolves a name to its dispatch id.
 * call_member invokes a member with the given arguments plus trailing by-reference output slots.
 * put_member sets a property, and follow walks a chain of members that each return an object.
 * Outputs and results are named from kOutputNames when the member is listed there; otherwise the
 * first output is "ErrorMsg", later ones "OutN", and the result "Value". Every failed lookup or
 * invocation becomes a launch::Failure.
 */
#include "late_call.h"

#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "argument_text.h"
#include "com/ascii.h"
#include "com/errorinfo.h"
#include "launch/failure.h"

namespace zdx {

namespace {

// More outputs than any member of the object model has.
constexpr std::uint32_t kMaxOutputs = 8;

// Output names in slot order, plus the result's name. An empty entry falls back to the default
// naming.
struct OutputNames {
  std::string_view member;
  std::array<std::string_view, 4> outs;
  std::string_view result;
};

constexpr OutputNames kOutputNames[] = {
    {"GetWaveformData", {"Time", "Data", "DisplayStart", "DisplayWidth"}, "Value"},
    {"GetAllWaveformData", {"Data", "DisplayStart", "DisplayWidth"}, "Value"},
    {"SelfTest", {"Message"}, "Result"},
    {"QueryInstrumentError", {"Number"}, "Message"},
    {"ReadBytes", {"Count"}, "Data"},
    {"FindResources", {"Count"}, "Names"},
};

// Member names match without regard to ASCII case, so "selftest" finds the SelfTest row.
const OutputNames* names_of(std::string_view member) {
  for (const auto& n : kOutputNames)
    if (com::ascii::equals_nocase(n.member, member)) return &n;
  return nullptr;
}

com::DispId id_of(com::IDispatch* object, std::string_view name) {
  if (!object) throw launch::Failure(com::E_POINTER, {fmt::format("No object to call '{}' on.", name)});
  com::DispId id = com::DISPID_UNKNOWN;
  // The pending error info is cleared before throwing, and the Failure carries its own message
  // naming the member.
  if (com::HRESULT hr = object->GetIDsOfNames(name, &id); com::failed(hr)) {
    com::clear_error_info();
    throw launch::Failure(hr, {fmt::format("The object has no member '{}'.", name)});
  }
  return id;
}

}  // namespace

const com::Variant* CallResult::out(std::string_view name) const {
  for (const auto& o : outs)
    if (o.name == name) return &o.value;
  return nullptr;
}

com::Variant* CallResult::out(std::string_view name) {
  return const_cast<com::Variant*>(std::as_const(*this).out(name));
}

std::string out_name(std::string_view member, std::size_t position) {
  // Examples: GetWaveformData at position 1 gives "Data"; at position 4, past the four entries, it
  // gives "Out5"; an unlisted member gives "ErrorMsg" at 0 and "Out3" at 2.
  if (const auto* names = names_of(member); names && position < names->outs.size() && !names->outs[position].empty())
    return std::string(names->outs[position]);
  return position == 0 ? std::string("ErrorMsg") : fmt::format("Out{}", position + 1);
}

std::string result_name(std::string_view member) {
  const auto* names = names_of(member);
  return std::string(names ? names->result : "Value");
}

std::vector<com::Variant> argument_values(std::span<const std::string> words) {
  std::vector<com::Variant> values;
  values.reserve(words.size());
  for (const auto& w : words) values.push_back(argument_value(w));
  return values;
}

// Starts with kMaxOutputs missing by-reference slots after the given arguments. Each time the
// count is refused with DISP_E_BADPARAMCOUNT, it retries with one slot fewer, down to zero, where
// the refusal throws. The slots vector is sized up front and never grown, so the references into
// it stay valid during Invoke.
CallResult call_member(com::IDispatch* object, std::string_view name, std::vector<com::Variant> arguments) {
  const com::DispId id = id_of(object, name);
  const auto given = arguments.size();
  for (std::uint32_t extra = kMaxOutputs;; --extra) {
    std::vector<com::Variant> slots(extra, com::Variant::missing());
    // Resizing back to the given count drops the previous attempt's slot references before new
    // ones are appended.
    arguments.resize(given);
    for (auto& slot : slots) arguments.push_back(com::Variant::by_ref(&slot));
    com::Variant result;
    com::HRESULT hr = object->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, arguments.data(),
                                     static_cast<std::uint32_t>(arguments.size()), &result);
    // Refused for its count, before the member ran: try one output fewer.
    if (hr == com::DISP_E_BADPARAMCOUNT && extra > 0) {
      com::clear_error_info();
      continue;
    }
    if (com::failed(hr)) throw launch::Failure::from_error_info(hr);
    CallResult call;
    for (auto& slot : slots) {
      if (slot.is_missing()) continue;  // an optional input left out
      // Outputs are named by their position among the kept slots, so a skipped missing slot does
      // not shift the later names.
      call.outs.push_back({out_name(name, call.outs.size()), std::move(slot)});
    }
    // An empty result leaves call.result unset, so callers test it before use.
    if (!result.is_empty()) call.result = NamedValue{result_name(name), std::move(result)};
    return call;
  }
}

void put_member(com::IDispatch* object, std::string_view name, std::vector<com::Variant> index, com::Variant value) {
  const com::DispId id = id_of(object, name);
  // The new value goes after any index arguments in the argument list.
  index.push_back(std::move(value));
  com::Variant ignored;
  com::HRESULT hr = object->Invoke(id, com::DISPATCH_PROPERTYPUT, index.data(),
                                   static_cast<std::uint32_t>(index.size()), &ignored);
  if (com::failed(hr)) throw launch::Failure::from_error_info(hr);
}

// Each step's words are converted by argument_value, and its result must dereference to a non-null
// object, or a type-mismatch Failure names the step. With no steps, the starting object is
// returned as is.
com::Ptr<com::IDispatch> follow(com::Ptr<com::IDispatch> object, std::span<const MemberStep> steps) {
  for (const auto& step : steps) {
    const com::DispId id = id_of(object.get(), step.name);
    auto arguments = argument_values(step.arguments);
    com::Variant result;
    com::HRESULT hr = object->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, arguments.data(),
                                     static_cast<std::uint32_t>(arguments.size()), &result);
    if (com::failed(hr)) throw launch::Failure::from_error_info(hr);
    auto next = result.deref().to_dispatch();
    if (!next || !*next)
      throw launch::Failure(com::DISP_E_TYPEMISMATCH,
                            {fmt::format("'{}' does not return an object, so no member can follow it.", step.name)});
    object = std::move(*next);
  }
  return object;
}

}  // namespace zdx
