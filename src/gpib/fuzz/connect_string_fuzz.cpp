// libFuzzer target: any text is parsed and validated as a connect string without reading
// outside it or overflowing a number; an address is never negative beyond "none".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "connect_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)gpib::is_valid_connect_string(text);
  const auto parsed = gpib::parse_connect_string(text);
  if (parsed.kind != gpib::ParsedConnect::Kind::Malformed) {
    const auto& a = parsed.address;
    if (a.board < -1 || a.primary < -1 || a.secondary < -1) std::abort();
  }
  return 0;
}
