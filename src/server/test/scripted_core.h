// Test fixture: a core handed a scripted I/O component through its IO property, connected
// to a 47310B with the firmware version the test chooses, and private folders for the
// scratch images and the server's log, so that a test sees only its own files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "ioutils/testing/scripted_io.h"
#include "server/core47310.h"

namespace server::test {

inline std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

class ScriptedCore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "core-test-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    for (const char* name : kFolderVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    Connect("A.04.00");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(folder_);
  }

  // A new core and component, connected through the core's IO property.
  void Connect(const std::string& firmware) {
    core_ = com::make<CCore47310>();
    io_ = com::make<ioutils::testing::ScriptedIO>();
    io_->set_connected("GPIB0::7::INSTR");
    io_->reply("TESSEN,47310B,US40010101," + firmware + "\n");
    io_->reply("GPIB\n");
    ASSERT_EQ(core_->put_IO(static_cast<io::IIO*>(io_.get())), com::S_OK) << description();
    io_->clear_record();
    com::clear_error_info();
  }

  const std::vector<std::string>& Writes() const { return io_->writes(); }
  std::filesystem::path ScratchFolder() const { return folder_ / ("qor-" + std::to_string(::geteuid())); }
  std::filesystem::path LogFile() const { return folder_ / "qor" / "logs" / "OrmelinZDXServer.log"; }

  static constexpr const char* kFolderVariables[] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_DATA_HOME"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::filesystem::path folder_;
  com::Ptr<CCore47310> core_;
  com::Ptr<ioutils::testing::ScriptedIO> io_;
};

}  // namespace server::test
