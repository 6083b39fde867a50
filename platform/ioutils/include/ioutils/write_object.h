// WriteObject: composes a command and its values into one message and sends it through
// the bound component's WriteBytes, so that binary values (blocks) arrive intact.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "io/iio.h"
#include "io/iwrite.h"
#include "ioutils/dispatch_stub.h"

namespace ioutils {

class WriteObject : public DispatchStub<com::Object<io::IWrite>> {
 public:
  com::HRESULT SetCommand(const std::string& command, std::int32_t position) override;
  com::HRESULT Write(const com::Variant& suffix) override;
  com::HRESULT SetArgument(std::int32_t position, const com::Variant& value) override;
  com::HRESULT putref_IO(io::IIO* io) override;

 private:
  // Parts by position; a position set twice keeps the later part.
  std::map<std::int32_t, std::vector<std::uint8_t>> parts_;
  com::Ptr<io::IIO> io_;
};

}  // namespace ioutils
