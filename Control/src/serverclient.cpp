#include "control/serverclient.h"

#include <utility>

#include "com/dispatch_client.h"
#include "control/transferfailure.h"

namespace control {

namespace {

// Members are called as Basic calls them: as a method or a property get, whichever the
// object has under the name.
constexpr std::uint16_t kCallFlags = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;

com::Ptr<com::IDispatch> dispatch_of(const com::Variant& value) { return check(value.deref().to_dispatch()); }

}  // namespace

com::Variant ServerClient::call(std::string_view path, std::vector<com::Variant> args) const {
  com::Ptr<com::IDispatch> at = object_;
  for (auto dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
    at = dispatch_of(check(com::invoke(at.get(), path.substr(0, dot), kCallFlags)));
    path.remove_prefix(dot + 1);
  }
  return check(com::invoke(at.get(), path, kCallFlags, std::move(args)));
}

ServerClient ServerClient::object(std::string_view path, std::vector<com::Variant> args) const {
  return ServerClient(dispatch_of(call(path, std::move(args))));
}

com::Variant ServerClient::with_error_msg(std::string_view path, std::vector<com::Variant> args) const {
  com::Variant error_msg;
  args.push_back(com::Variant::by_ref(&error_msg));
  return call(path, std::move(args));
}

double ServerClient::reading(std::string_view path, std::vector<com::Variant> args) const {
  return check(with_error_msg(path, std::move(args)).to_r8());
}

std::string ServerClient::text(std::string_view path, std::vector<com::Variant> args) const {
  return check(with_error_msg(path, std::move(args)).to_text());
}

std::string ServerClient::word(std::string_view path, std::vector<com::Variant> args) const {
  return check(call(path, std::move(args)).to_text());
}

std::int32_t ServerClient::number(std::string_view path, std::vector<com::Variant> args) const {
  return check(call(path, std::move(args)).to_i4());
}

}  // namespace control
