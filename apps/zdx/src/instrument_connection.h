// InstrumentConnection: the server's connection to the instrument the options name, made
// the way every instrument command of zdx connects: the component for the resource (or the
// ProgID given), the timeout, device-error detection, then the connect with "*IDN?".
#pragma once

#include <string>
#include <vector>

#include "server/commands47310.h"
#include "server/qorconnectobject.h"
#include "settings.h"

namespace zdx {

class InstrumentConnection {
 public:
  // Throws Failure with the server's layered description.
  explicit InstrumentConnection(const Settings& settings);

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

  // Declared first: the connection holds a pointer to it and is destroyed before it.
  server::CCommands47310 commands_;
  server::CQorConnectObject connection_;
};

}  // namespace zdx
