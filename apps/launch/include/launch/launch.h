// Launching the system from a front end: what this build installs beside the front end, and
// the one preparation every front end makes before it creates the server.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "launch/registration_bootstrap.h"

namespace launch {

// The top-level class of the automation server, as clients create it.
inline constexpr std::string_view kServerProgID = "QorOrmelinZDXServer.QorOrmelinZDXServer";

// The component libraries of this build that a front end registers for itself: the GPIB
// component and the server.
std::span<const SiblingLibrary> component_libraries();
// The simulated NI-488.2 library's file name in the lib folder.
std::string_view simulated_bus_library();

struct LaunchOptions {
  bool sim = false;  // the simulated bus instead of the real one
  std::optional<std::string> sim_config;  // its configuration; default $QOR_GPIBSIM_CONFIG
};

// The installation the running program belongs to: the parent of its bin/ folder.
std::filesystem::path program_installation();

// Prepares this process for creating the server: chooses the registry, points the GPIB
// component at the simulated bus when asked (before anything is created: the bus library
// is chosen when the component creates its object), and registers the component libraries
// of the installation. Throws Failure.
void prepare(const std::filesystem::path& installation, const LaunchOptions& options);

}  // namespace launch
