// The class identifiers of every class that the server library registers (the resource
// server's, CLSID_ResourceServer, comes with its class).
#pragma once

#include "com/guid.h"
#include "server/resourceserver.h"

namespace server {

// Each constant is an inline constexpr Guid built by Guid::literal from its braced text, so every
// translation unit shares one definition and nothing is parsed at run time.
inline constexpr com::Guid CLSID_QorOrmelinZDXServer = com::Guid::literal("{0353E921-6E1E-11D4-B110-0050DAC92304}");
// Changing any of these texts changes the identity under which the class is registered, so clients
// that create the class by the old identifier no longer find it.
inline constexpr com::Guid CLSID_Core47310 = com::Guid::literal("{F38946FB-4DDF-11D4-B0F3-0050DAC92304}");
inline constexpr com::Guid CLSID_Utilities47310 = com::Guid::literal("{F3894700-4DDF-11D4-B0F3-0050DAC92304}");
inline constexpr com::Guid CLSID_Measure47310 = com::Guid::literal("{F38946FE-4DDF-11D4-B0F3-0050DAC92304}");
inline constexpr com::Guid CLSID_Channel47310 = com::Guid::literal("{F38946FC-4DDF-11D4-B0F3-0050DAC92304}");
inline constexpr com::Guid CLSID_Channels47310 = com::Guid::literal("{F38946FD-4DDF-11D4-B0F3-0050DAC92304}");
inline constexpr com::Guid CLSID_Amplitude47310 = com::Guid::literal("{07097F01-6E46-11D4-B110-0050DAC92304}");
inline constexpr com::Guid CLSID_Time47310 = com::Guid::literal("{4EAFFA57-6804-11D4-B106-0050DAC92304}");
inline constexpr com::Guid CLSID_Histogram47310 = com::Guid::literal("{FD67FB24-5F44-11D4-B100-0050DAC92304}");
inline constexpr com::Guid CLSID_MaskTest47310 = com::Guid::literal("{2FCC03C7-6173-11D4-B101-0050DAC92304}");
inline constexpr com::Guid CLSID_Timebase47310 = com::Guid::literal("{6EC91202-AF6B-11D4-951C-00C04F29D383}");
inline constexpr com::Guid CLSID_Marker47310 = com::Guid::literal("{EEFFFE71-B40C-11D4-951D-00C04F29D383}");
// Each identifier must differ from every other one here, because two classes with one identifier
// could not both be registered.
inline constexpr com::Guid CLSID_Response47310 = com::Guid::literal("{7D5CDBEA-1D22-422D-A400-84CD95369277}");
inline constexpr com::Guid CLSID_TDR47310 = com::Guid::literal("{46B3E21A-0A22-4323-BBDB-C8ABBF21E19D}");

}  // namespace server
