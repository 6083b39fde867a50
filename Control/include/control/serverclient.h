// The automation server as the office side reaches it: late-bound, by member path from an
// object of the tree ("Measure.Time.RiseTime"), as any automation client does. Every call
// that fails throws TransferFailure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"

namespace control {

class ServerClient {
 public:
  explicit ServerClient(com::Ptr<com::IDispatch> object) : object_(std::move(object)) {}

  // The member at path: each name before the last is an object reached without
  // arguments; the last is called with args (as a method or a property get).
  com::Variant call(std::string_view path, std::vector<com::Variant> args = {}) const;
  // The object the member at path returns, as a client of its own.
  ServerClient object(std::string_view path, std::vector<com::Variant> args = {}) const;

  // A measurement or query that also hands back an error text (ErrorMsg, after args),
  // which the transfer does not use.
  double reading(std::string_view path, std::vector<com::Variant> args = {}) const;
  std::string text(std::string_view path, std::vector<com::Variant> args = {}) const;
  // A member without ErrorMsg that returns text or a number.
  std::string word(std::string_view path, std::vector<com::Variant> args = {}) const;
  std::int32_t number(std::string_view path, std::vector<com::Variant> args = {}) const;

  com::IDispatch* get() const { return object_.get(); }

 private:
  com::Variant with_error_msg(std::string_view path, std::vector<com::Variant> args) const;

  com::Ptr<com::IDispatch> object_;
};

}  // namespace control
