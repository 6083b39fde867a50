// Class ids and names of the SCPI socket component QorIOSocket.
#pragma once

#include <string_view>

#include "com/guid.h"
#include "io/io_ids.h"

namespace iosocket {

inline constexpr com::Guid LIBID_QorIOSocketLib = com::Guid::literal("{B858C1FD-83A5-460F-AAD7-FF791F41F3E2}");
inline constexpr com::Guid CLSID_QorIOSocket = com::Guid::literal("{98068008-799F-430B-B96B-019382FBB7C5}");
inline constexpr std::string_view kProgID = io::kQorIOSocketProgID;
inline constexpr std::string_view kProgIDVersioned = "QorIOSocket.SOCKET.1";

}  // namespace iosocket
