// Test helper for the tests that reach the simulated instrument through the GPIB component:
// writes the bus configuration into the test's own registry folder in the build tree (kept
// to even when the test runs by hand), points the component at the simulated library and
// registers the component there. The test target defines QOR_NI488_LIBRARY,
// GPIBSIM_LIBRARY and TEST_REGISTRY_DIR (zdx_add_simulated_bus_test in CMake).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "com/module.h"

namespace server::test {

inline void install_simulated_bus(const char* bus_json) {
  if (!std::getenv("QOR_REGISTRY")) setenv("QOR_REGISTRY", TEST_REGISTRY_DIR, 1);
  const auto config = std::filesystem::path(std::getenv("QOR_REGISTRY")) / "gpibsim.json";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config) << bus_json;
  setenv("QOR_GPIBSIM_CONFIG", config.c_str(), 1);
  setenv("QOR_GPIB_LIBRARY", GPIBSIM_LIBRARY, 1);
  auto module = com::Module::load(QOR_NI488_LIBRARY);
  ASSERT_TRUE(module) << "cannot load " << QOR_NI488_LIBRARY;
  ASSERT_EQ(module->register_server(), com::S_OK);
}

}  // namespace server::test
