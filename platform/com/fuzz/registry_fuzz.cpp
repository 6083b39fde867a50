// Runs arbitrary bytes as the class registry file through the reader, and through a write
// of what was read: a file that reads must write back to the same registry, and a file
// that does not read must be left exactly as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "com/errorinfo.h"
#include "com/registry.h"

namespace {

std::filesystem::path g_file;

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder of its own, in memory where there is one: every input is written to disk.
  std::string dir = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string()) +
                    "/qor-registry-fuzz-XXXXXX";
  if (!::mkdtemp(dir.data())) ::abort();
  ::setenv("QOR_REGISTRY", dir.c_str(), 1);
  g_file = std::filesystem::path(dir) / "classes.json";
  std::atexit([] { std::filesystem::remove_all(g_file.parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(g_file, std::ios::binary | std::ios::trunc) << bytes;
  auto first = com::registry::read();
  const auto written = com::registry::update([](com::registry::Key&) { return com::S_OK; });
  com::clear_error_info();
  if (!first.ok()) {
    if (com::succeeded(written) || slurp(g_file) != bytes) ::abort();
    return 0;
  }
  if (com::failed(written)) ::abort();
  auto again = com::registry::read();
  if (!again.ok() || !(*again == *first)) ::abort();
  com::clear_error_info();
  return 0;
}
