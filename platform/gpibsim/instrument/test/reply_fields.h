// Test support: a reply's comma-separated fields, as a client splits them.
#pragma once

#include <string>
#include <vector>

namespace gpibsim::test_support {

inline std::vector<std::string> reply_fields(const std::string& reply) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto comma = reply.find(',', start);
    out.push_back(reply.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

}  // namespace gpibsim::test_support
