// The internal interfaces through which a parent wires the objects of the automation tree:
// to the core that does the instrument work, to the localized resources and help file, to
// the channel number of a channel object, and to the top-level object that owns the tree.
// They are not automation interfaces: nothing reaches them by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/unknown.h"

namespace server {

struct IInstallCore : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{06EB23A3-C6C1-11D3-98B5-080009C12B46}");
  using base = com::IUnknown;

  // Keeps the core's interface that the object forwards to; core must not be null.
  virtual com::HRESULT InstallCore(com::IUnknown* core) = 0;
};

struct IInstallSupport : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{FE7AA14D-B0E9-46DB-A086-37419EE8FC78}");
  using base = com::IUnknown;

  // A localization library's resources object; none goes back to the module's own.
  virtual com::HRESULT InstallResources(com::IUnknown* resources) = 0;
  // The help file named in the object's error reports; none clears it.
  virtual com::HRESULT InstallHelpfile(const std::optional<std::string>& name) = 0;
};

struct IChannelIndex47310 : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{F38946F1-4DDF-11D4-B0F3-0050DAC92304}");
  using base = com::IUnknown;

  // The analog channel (1 to 4) that the channel object stands for.
  virtual com::HRESULT SetChannelIndex(std::int32_t channel) = 0;
};

struct IOwnerHolder47310 : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{2259D13A-B56E-4320-8D35-4036B9990D06}");
  using base = com::IUnknown;

  // An uncounted back-reference to the object that owns this one (none to forget it): the
  // owner holds its children, so a counted one would keep both alive for ever.
  virtual com::HRESULT SetOwner(com::IUnknown* owner) = 0;
};

}  // namespace server
