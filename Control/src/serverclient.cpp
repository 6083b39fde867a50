/*
 * Typed late-bound calls on a server object, addressed by dotted member paths. call invokes each
 * dot-separated segment but the last with no arguments, requiring an object back, then invokes the
 * last segment with the arguments. The typed helpers convert the result and report a failed
 * conversion as TransferFailure naming the path; reading and text also append a by-reference
 * message argument through with_error_msg, while word and number do not.
 */
#include "control/serverclient.h"

#include <fmt/format.h>
#include <utility>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "control/transferfailure.h"

namespace control {

namespace {

// Members are called as Basic calls them: as a method or a property get, whichever the
// object has under the name.
constexpr std::uint16_t kCallFlags = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;

// A value that is not what the member is known to return is the server's fault, named by
// the member.
template <class T>
T expect(com::Result<T> value, std::string_view path, std::string_view what) {
  if (!value)
    throw TransferFailure{com::report_error(value.hr(), fmt::format("The server's {} did not return {}.", path, what))};
  return std::move(value).value();
}

com::Ptr<com::IDispatch> dispatch_of(const com::Variant& value, std::string_view path) {
  auto object = expect(value.deref().to_dispatch(), path, "an object");
  if (!object)
    throw TransferFailure{com::report_error(com::E_POINTER, fmt::format("The server's {} returned Nothing.", path))};
  return object;
}

}  // namespace

com::Variant ServerClient::call(std::string_view path, std::vector<com::Variant> args) const {
  com::Ptr<com::IDispatch> at = object_;
  std::size_t from = 0;
  // For "Utilities.IO.ConnectionName", Utilities is invoked on object_, IO on its result, then
  // ConnectionName with args; a Nothing in between fails naming the path so far, such as
  // "Utilities.IO".
  for (auto dot = path.find('.'); dot != std::string_view::npos; from = dot + 1, dot = path.find('.', from))
    at = dispatch_of(check(com::invoke(at.get(), path.substr(from, dot - from), kCallFlags)), path.substr(0, dot));
  return check(com::invoke(at.get(), path.substr(from), kCallFlags, std::move(args)));
}

ServerClient ServerClient::object(std::string_view path, std::vector<com::Variant> args) const {
  return ServerClient(dispatch_of(call(path, std::move(args)), path));
}

com::Variant ServerClient::with_error_msg(std::string_view path, std::vector<com::Variant> args) const {
  com::Variant error_msg;
  // The message argument goes by reference after the caller's own arguments, so it is always the
  // last one.
  args.push_back(com::Variant::by_ref(&error_msg));
  return call(path, std::move(args));
}

double ServerClient::reading(std::string_view path, std::vector<com::Variant> args) const {
  return expect(with_error_msg(path, std::move(args)).to_r8(), path, "a number");
}

std::string ServerClient::text(std::string_view path, std::vector<com::Variant> args) const {
  return expect(with_error_msg(path, std::move(args)).to_text(), path, "a text");
}

std::string ServerClient::word(std::string_view path, std::vector<com::Variant> args) const {
  return expect(call(path, std::move(args)).to_text(), path, "a text");
}

std::int32_t ServerClient::number(std::string_view path, std::vector<com::Variant> args) const {
  return expect(call(path, std::move(args)).to_i4(), path, "a whole number");
}

}  // namespace control
