// Test fixture: a core handed a scripted I/O component through its IO property, connected
// to a 47310B with the firmware version the test chooses, with private folders for the
// scratch images and the server's log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "ioutils/testing/scripted_io.h"
#include "private_folders.h"
#include "server/core47310.h"

namespace server::test {

inline std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

class ScriptedCore : public ::testing::Test {
 protected:
  void SetUp() override { Connect("A.04.00"); }

  // A new core and component, connected through the core's IO property; ranges: the
  // channel and module ranges of the models.
  void Connect(const std::string& firmware, std::span<const RangesRecord> ranges = CRanges47310::Ranges47310()) {
    core_ = com::make<CCore47310>(CQorConnectObject::RegistryComponentFactory(), ranges);
    io_ = com::make<ioutils::testing::ScriptedIO>();
    io_->set_connected("GPIB0::7::INSTR");
    io_->reply("TESSEN,47310B,US40010101," + firmware + "\n");
    io_->reply("GPIB\n");
    ASSERT_EQ(core_->put_IO(static_cast<io::IIO*>(io_.get())), com::S_OK) << description();
    io_->clear_record();
    com::clear_error_info();
  }

  void Script(const std::vector<std::string>& replies) {
    for (const auto& r : replies) io_->reply(r);
  }
  const std::vector<std::string>& Writes() const { return io_->writes(); }

  PrivateFolders folders_;
  const std::filesystem::path& folder_ = folders_.root();
  com::Ptr<CCore47310> core_;
  com::Ptr<ioutils::testing::ScriptedIO> io_;
};

}  // namespace server::test
