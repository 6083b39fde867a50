// InstrumentConnection: the server's connection to the instrument the options name, made
// the way every instrument command of zdx connects: the component for the resource (or the
// ProgID given), the timeout, device-error detection, then the connect with "*IDN?" and,
// with --detect-device-errors, the check of the instrument's event status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/commands47310.h"
#include "server/progids.h"
#include "server/qorconnectobject.h"
#include "settings.h"

namespace zdx {

class InstrumentConnection {
 public:
  // Throws launch::Failure with the server's layered description; a timeout's failure names the
  // timeout the bus kept.
  explicit InstrumentConnection(const Settings& settings);

  // After each exchange of a command: with --detect-device-errors, a device error that the
  // instrument's event status shows is a launch::Failure.
  void check_device_errors();

  std::string manufacturer();
  std::string model();
  std::string serial_number();
  std::string firmware_version();
  // The installed options' descriptions, each once.
  std::vector<std::string> options();

  server::CQorConnectObject& connection() { return connection_; }

 private:
  using Getter = com::HRESULT (server::CQorConnectObject::*)(std::string*);
  std::string text(Getter getter);
  void connect(const Settings& settings);
  std::string timeout_hint() const;

  // Declared first: the connection holds a pointer to it and is destroyed before it. Both
  // report as the core's class, which owns them in the server.
  server::CCommands47310 commands_{std::string(server::kCore47310ProgID)};
  server::CQorConnectObject connection_;
  std::int32_t requested_timeout_ = server::CQorConnectObject::kDefaultTimeout;
  std::int32_t kept_timeout_ = 0;  // the component's, once set; 0 also means "no timeout"
};

}  // namespace zdx
