// ServerSession: the automation server, created as every client creates it (by its ProgID,
// from the registry) and connected to the instrument the options name, reached only
// through late-bound calls by member name.
//
// Connecting: device-error detection is set first (so that the check after the
// identification obeys it), then Connect with the resource and the I/O ProgID (absent:
// the server chooses the component by the resource name), then the I/O timeout, which the
// server can only set on a loaded component: the identification runs at the server's
// default timeout, every later exchange at --timeout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/idispatch.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "late_call.h"
#include "launch/failure.h"
#include "settings.h"

namespace zdx {

// The options of every command that connects: what the session reads from the settings.
inline constexpr std::string_view kConnectionOptions[] = {"resource", "io-progid", "timeout", "detect-device-errors"};

class ServerSession {
 public:
  // Creates the server; connects unless connect is false. Throws launch::Failure.
  explicit ServerSession(const Settings& settings, bool connect = true);

  com::IDispatch* server() const { return server_.get(); }

  // The object at the path from the server ("Utilities", "Channels.Item(2)"); empty: the
  // server itself.
  com::Ptr<com::IDispatch> object(std::string_view path) const;
  // Calls the member at the end of the path ("Measure.Amplitude.VPP") with the arguments
  // of its last step, then these.
  CallResult call(std::string_view path, std::vector<com::Variant> arguments = {}) const;
  // The retval of that call; a member that returned none fails.
  com::Variant value(std::string_view path, std::vector<com::Variant> arguments = {}) const;
  std::string text(std::string_view path, std::vector<com::Variant> arguments = {}) const;
  // Assigns the property at the end of the path; the arguments of its last step index it.
  void put(std::string_view path, com::Variant value) const;

  // Adds what the user can do about a failure the session knows more of (a timeout).
  void explain(launch::Failure& failure) const;

 private:
  void connect(const Settings& settings);

  com::Ptr<com::IDispatch> server_;
  std::int32_t requested_timeout_ = 0;  // --timeout, 0 when not given
  std::int32_t kept_timeout_ = 0;  // the component's, once set
};

}  // namespace zdx
