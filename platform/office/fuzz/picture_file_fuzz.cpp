// Runs arbitrary bytes through the picture header reader: it either refuses them with a
// description or gives a positive size, reading nothing outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/errorinfo.h"
#include "picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto picture = office::identify_picture(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  auto error = com::take_error_info();
  if (!picture) {
    if (!error || error->description.empty()) std::abort();
    return 0;
  }
  if (picture->width_emu <= 0 || picture->height_emu <= 0 || picture->extension.empty()) std::abort();
  return 0;
}
