// The versioned ProgIDs of the server's classes. A report names the class it is made for
// by its versioned ProgID, as the class registers it.
#pragma once

#include <string_view>

namespace server {

// Each value is a string_view over a string literal, so it stays valid for the whole program. The
// error object, the models table and the connection take their source as std::string, so a value
// passed to them is copied into that string.
inline constexpr std::string_view kServerProgID = "QorOrmelinZDXServer.QorOrmelinZDXServer.1";
// CQorConnectObject uses this as its default source, so the connection's reports name the core
// class unless a caller passes another ProgID.
inline constexpr std::string_view kCore47310ProgID = "QorOrmelinZDXServer.Core47310.1";
inline constexpr std::string_view kResourceServerProgID = "QorOrmelinZDXServer.ResourceServer.1";
inline constexpr std::string_view kUtilities47310ProgID = "QorOrmelinZDXServer.Utilities47310.1";
inline constexpr std::string_view kMeasure47310ProgID = "QorOrmelinZDXServer.Measure47310.1";
inline constexpr std::string_view kChannel47310ProgID = "QorOrmelinZDXServer.Channel47310.1";
// This differs from the previous line only by the plural "Channels"; each names its own class.
inline constexpr std::string_view kChannels47310ProgID = "QorOrmelinZDXServer.Channels47310.1";
inline constexpr std::string_view kAmplitude47310ProgID = "QorOrmelinZDXServer.Amplitude47310.1";
inline constexpr std::string_view kTime47310ProgID = "QorOrmelinZDXServer.Time47310.1";
inline constexpr std::string_view kHistogram47310ProgID = "QorOrmelinZDXServer.Histogram47310.1";
inline constexpr std::string_view kMaskTest47310ProgID = "QorOrmelinZDXServer.MaskTest47310.1";
inline constexpr std::string_view kTimebase47310ProgID = "QorOrmelinZDXServer.Timebase47310.1";
inline constexpr std::string_view kMarker47310ProgID = "QorOrmelinZDXServer.Marker47310.1";
inline constexpr std::string_view kResponse47310ProgID = "QorOrmelinZDXServer.Response47310.1";
inline constexpr std::string_view kTDR47310ProgID = "QorOrmelinZDXServer.TDR47310.1";

}  // namespace server
