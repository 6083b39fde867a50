// Runs arbitrary bytes through the add-in file parser: it either refuses them with a
// description or gives a command bar whose buttons are numbered 1 to the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "com/errorinfo.h"
#include "office/addin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = office::parse_addin_file(text, "fuzz.dot");
  auto error = com::take_error_info();
  if (!parsed) {
    if (!error || error->description.empty()) std::abort();
    return 0;
  }
  if (parsed->buttons.empty() || parsed->buttons.size() > office::kMaxAddinButtons || parsed->control_progid.empty() ||
      parsed->command_bar.empty())
    std::abort();
  return 0;
}
