/*
 * Picks an I/O component for a connection name by matching the name's start, case-insensitively,
 * against a list of prefix and prog-id routes, then creates that component and connects it. Routes
 * are checked in list order and the first match wins, so an earlier shorter prefix would shadow a
 * later longer one. The default constructor uses the GPIB and TCPIP routes and a factory that
 * creates registered components. The other constructor takes any routes and factory. CreateIO
 * hands out a component only after its Connect has succeeded.
 */
#include "ioutils/io_manager.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "com/quoted_text.h"
#include "io/io_ids.h"
#include "report.h"

namespace ioutils {
namespace {

com::HRESULT fail(com::HRESULT hr, std::string text) { return report(hr, std::move(text), io::IID_QorIOManager); }

com::Result<com::Ptr<io::IIO>> create_registered(std::string_view prog_id) { return com::create<io::IIO>(prog_id); }

}  // namespace

std::span<const IORoute> default_io_routes() {
  // Built once on first call; the span returned points into this static array, so it stays valid
  // for the rest of the program.
  static const std::array<IORoute, 2> kRoutes{{
      {"GPIB", std::string(io::kQorNI488ProgID)},
      {"TCPIP", std::string(io::kQorIOSocketProgID)},
  }};
  return kRoutes;
}

IOManager::IOManager()
    : IOManager({default_io_routes().begin(), default_io_routes().end()}, create_registered) {}

IOManager::IOManager(std::vector<IORoute> routes, Factory factory)
    : routes_(std::move(routes)), factory_(std::move(factory)) {}

const IORoute* IOManager::route_for(std::string_view connection_name) const {
  for (const auto& route : routes_)
    if (com::ascii::starts_with_nocase(connection_name, route.prefix)) return &route;
  return nullptr;
}

com::HRESULT IOManager::CreateIO(const std::string& connection_name, com::Ptr<io::IIO>* io) {
  if (!io) return com::E_POINTER;
  const IORoute* route = route_for(connection_name);
  if (!route)
    return fail(com::IO_E_FAILED,
                fmt::format("The connection name {} names no known I/O interface.", com::QuotedText(connection_name)));
  // Cleared so that any error info found after a factory failure was published by that component,
  // not left over from an earlier call.
  com::clear_error_info();
  auto component = factory_(route->prog_id);
  if (!component) {
    auto text = fmt::format("Could not create the I/O component \"{}\" for {}.", route->prog_id, com::QuotedText(connection_name));
    // The component's own reason (a bus library that cannot be loaded) stays below this line.
    if (const auto* cause = com::peek_error_info(); cause && !cause->description.empty())
      text += "\n" + cause->description;
    return fail(component.hr(), std::move(text));
  }
  // The component's own description of a failed connect is what the user needs.
  if (auto hr = (*component)->Connect(com::Variant(connection_name)); com::failed(hr)) return hr;
  *io = std::move(component).value();
  return com::S_OK;
}

}  // namespace ioutils
