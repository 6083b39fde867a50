// The versioned ProgIDs of the server's classes. A report names the class it is made for
// by its versioned ProgID, as the class registers it.
#pragma once

#include <string_view>

namespace server {

inline constexpr std::string_view kServerProgID = "QorOrmelinZDXServer.QorOrmelinZDXServer.1";
inline constexpr std::string_view kCore47310ProgID = "QorOrmelinZDXServer.Core47310.1";
inline constexpr std::string_view kResourceServerProgID = "QorOrmelinZDXServer.ResourceServer.1";

}  // namespace server
