// Late-bound calls as any automation client makes them: a member found by name through
// GetIDsOfNames, called through Invoke, its outputs read back from its arguments.
//
// The runtime carries no type information, so a client cannot see which parameters are
// outputs. call_member therefore hands the member, after the caller's arguments, as many
// references to empty ("missing") variants as it takes: a count it refuses is refused
// before the member runs, so the member runs exactly once, with every trailing optional
// input left out and every output written into a reference. The outputs are named by
// their position (out_name); the retval, when there is one, is the result.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "launch/failure.h"
#include "member_path.h"

namespace zdx {

struct NamedValue {
  std::string name;
  com::Variant value;
};

struct CallResult {
  // The retval; absent for a member that has none (or left it empty).
  std::optional<NamedValue> result;
  // The out parameters the member wrote, in parameter order.
  std::vector<NamedValue> outs;

  // The out parameter of that name; null when the member wrote none so named.
  const com::Variant* out(std::string_view name) const;
  com::Variant* out(std::string_view name);
};

// The value of a call that succeeded; a launch::Failure with the thread's description of
// the one that did not.
template <class T>
T checked(com::Result<T> result) {
  if (!result) throw launch::Failure::from_error_info(result.hr());
  return std::move(result).value();
}

// Calls the member as a method or a property get (whichever it is) with the arguments.
// Throws launch::Failure with the object's description.
CallResult call_member(com::IDispatch* object, std::string_view name, std::vector<com::Variant> arguments);

// Assigns a property, with index arguments before the value. Throws launch::Failure.
void put_member(com::IDispatch* object, std::string_view name, std::vector<com::Variant> index, com::Variant value);

// Follows the steps from object: each is a property get or method that hands back an
// object ("Channels.Item(2)"). Throws launch::Failure, also for a step that is no object.
com::Ptr<com::IDispatch> follow(com::Ptr<com::IDispatch> object, std::span<const MemberStep> steps);

// The arguments of a step, converted by argument_value().
std::vector<com::Variant> argument_values(std::span<const std::string> words);

// How the outputs of a member are named: a member of the object model that has more than
// one output, or an output other than the text of a reading, by a table of its parameter
// names; any other member's first output is "ErrorMsg" (the result text of every reading
// and query), the next ones "Out2", "Out3", ..., and its retval "Value".
std::string out_name(std::string_view member, std::size_t position);
std::string result_name(std::string_view member);

}  // namespace zdx
