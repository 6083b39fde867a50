// A QorNI488 component over the simulated bus: the bus is rebuilt from a configuration of
// the test's own, with a trace of every message the devices received.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "com/shared_library.h"
#include "com/unknown.h"
#include "io/io.h"
#include "qor_ni488.h"

namespace gpib::test {

// One board 0 (address 0) with a 47310 at 7.
inline constexpr char kOneInstrument[] =
    R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7,"points":1024,
        "faults":[{"match":":MEAS:VPP?","kind":"timeout"},{"match":":AUT","kind":"device_error","esr":32}]}]}]})";

// Creates a component the way its class factory does.
inline com::Ptr<io::IIOGpib> create_component() {
  auto factory = com::factory<QorNI488>();
  com::Ptr<io::IIOGpib> io;
  (void)factory->CreateInstance(nullptr, io::IIOGpib::iid, io.put_void());
  return io;
}

class GpibsimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("qor-ni488-" + std::to_string(std::random_device{}()) + "-" + info->name());
    std::filesystem::create_directories(dir_);
    setenv("QOR_GPIB_LIBRARY", GPIBSIM_LIBRARY, 1);
    // Held for the whole test, so that the bus lives on between components.
    auto lib = com::SharedLibrary::open(GPIBSIM_LIBRARY);
    ASSERT_TRUE(lib.ok());
    library_.emplace(std::move(*lib));
    load_bus(kOneInstrument);
    com::clear_error_info();
  }
  void TearDown() override {
    io_.reset();
    library_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Rebuilds the bus from a configuration text; descriptors of the old bus are gone.
  void load_bus(const std::string& config) {
    const auto path = dir_ / "bus.json";
    std::ofstream(path) << config;
    setenv("QOR_GPIBSIM_CONFIG", path.c_str(), 1);
    setenv("QOR_GPIBSIM_TRACE", trace_path().c_str(), 1);
    std::filesystem::remove(trace_path());
    auto reload = reinterpret_cast<int (*)()>(library_->symbol("gpibsim_reload"));
    ASSERT_NE(reload, nullptr);
    ASSERT_EQ(reload(), 0);
  }

  std::filesystem::path trace_path() const { return dir_ / "trace.jsonl"; }
  // The trace, one JSON line per message.
  std::vector<std::string> trace() const {
    std::vector<std::string> lines;
    std::ifstream in(trace_path());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  io::IIOGpib& connected(const char* address = "GPIB0::7::INSTR") {
    io_ = create_component();
    EXPECT_TRUE(io_);
    EXPECT_EQ(io_->Connect(com::Variant(address)), com::S_OK);
    return *io_;
  }

  std::filesystem::path dir_;
  std::optional<com::SharedLibrary> library_;
  com::Ptr<io::IIOGpib> io_;
};

// The failure's HRESULT, text and help context, with the source and help file checked.
struct Failure {
  com::HRESULT hr;
  std::string text;
  std::uint32_t help_context;
};

inline void expect_failure(com::HRESULT hr, const Failure& expected, const com::Guid& iid = io::IID_IIO) {
  EXPECT_EQ(hr, expected.hr) << expected.text;
  auto info = com::take_error_info();
  ASSERT_TRUE(info.has_value()) << expected.text;
  EXPECT_EQ(info->description, expected.text);
  EXPECT_EQ(info->source, "QorIONI488.GPIB.1");
  EXPECT_EQ(info->help_file, "QorIOUtils.hlp");
  EXPECT_EQ(info->help_context, expected.help_context) << expected.text;
  EXPECT_EQ(info->iid, iid) << expected.text;
}

}  // namespace gpib::test
