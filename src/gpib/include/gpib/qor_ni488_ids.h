// Class ids and names of the delivered GPIB component QorNI488.
#pragma once

#include <string_view>

#include "com/guid.h"
#include "io/io_ids.h"

namespace gpib {

// Built with com::Guid::literal so each id is a compile-time constant usable in other constant
// expressions.
inline constexpr com::Guid LIBID_CorvaneIONI488Lib = com::Guid::literal("{AFF8D8E8-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_QorNI488 = com::Guid::literal("{AFF8D8E9-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_QorNI488Init = com::Guid::literal("{AFF8D8EA-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_INI488IOInit = com::Guid::literal("{AFF8D8FF-CE0D-11D3-98BB-00108301CB39}");
// The unversioned program id is taken from io's id header, so the two headers cannot name
// different values.
inline constexpr std::string_view kProgID = io::kQorNI488ProgID;
inline constexpr std::string_view kProgIDVersioned = "QorIONI488.GPIB.1";

}  // namespace gpib
