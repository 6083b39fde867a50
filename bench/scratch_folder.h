// The scratch folder of a benchmark program: a new folder under the temporary folder,
// named after the program, made on first use; the program removes it when it is done.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

inline const std::filesystem::path& scratch_folder(const char* program) {
  static const std::filesystem::path folder = [program] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(program) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace bench
