// IOManager (QorIOManager): a connected component for a connection name. The component is
// chosen by the name's interface prefix from a table of routes, so that another transport
// joins with one row.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "com/result.h"
#include "com/unknown.h"
#include "io/iio.h"
#include "io/qoriomanager.h"
#include "ioutils/dispatch_stub.h"

namespace ioutils {

struct IORoute {
  std::string prefix;   // compared without regard to case: "GPIB"
  std::string prog_id;  // the component class: "QorIONI488.GPIB"
};

// The routes of this installation.
std::span<const IORoute> default_io_routes();

class IOManager : public DispatchStub<com::Object<io::QorIOManager>> {
 public:
  // Makes a component of a ProgID; by default through the class registry.
  using Factory = std::function<com::Result<com::Ptr<io::IIO>>(std::string_view prog_id)>;

  IOManager();
  IOManager(std::vector<IORoute> routes, Factory factory);

  com::HRESULT CreateIO(const std::string& connection_name, com::Ptr<io::IIO>* io) override;

  // The route for a connection name, or null.
  const IORoute* route_for(std::string_view connection_name) const;

 private:
  std::vector<IORoute> routes_;
  Factory factory_;
};

}  // namespace ioutils
