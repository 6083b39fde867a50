// Gives each test an empty registry folder of its own, beneath the folder the test
// executable was given, and restores the environment afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "com/errorinfo.h"

namespace com::test {

class RegistryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, value] : saved_) {
      const char* v = std::getenv(name);
      if (v) value = v;
    }
    std::filesystem::path base = saved_[0].second ? std::filesystem::path(*saved_[0].second) : std::filesystem::temp_directory_path() / "qor-test-registry";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = base / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("QOR_REGISTRY", dir_.c_str(), 1);
    clear_error_info();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path registry_file() const { return dir_ / "classes.json"; }

 private:
  std::pair<const char*, std::optional<std::string>> saved_[3] = {
      {"QOR_REGISTRY", {}}, {"XDG_DATA_HOME", {}}, {"HOME", {}}};
  std::filesystem::path dir_;
};

}  // namespace com::test
