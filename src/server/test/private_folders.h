// Test helper: a temporary folder that holds the scratch images and the server's log
// while it lives (TMPDIR and XDG_DATA_HOME point into it, XDG_RUNTIME_DIR is unset), so
// that a test sees only its own files; the variables are restored and the folder removed
// when it goes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server::test {

class PrivateFolders {
 public:
  PrivateFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "server-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  ~PrivateFolders() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path scratch() const { return root_ / ("qor-" + std::to_string(::geteuid())); }
  std::filesystem::path log() const { return root_ / "qor" / "logs" / "OrmelinZDXServer.log"; }

 private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace server::test
