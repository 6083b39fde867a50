// libFuzzer target: any text is parsed as a socket connect string without reading outside
// it; what parses names a host that fits and a port that is one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "connect_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto parsed = iosocket::parse_connect_string(text, &why);
  if (parsed.ok()) {
    if (parsed->host.empty() || parsed->host.size() > 253 || parsed->port == 0 || parsed->board < 0) std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
