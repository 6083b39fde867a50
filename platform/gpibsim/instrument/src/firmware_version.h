// Firmware revisions of the 47310 such as "A.04.00": a letter, then numeric parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gpibsim::detail {

struct FirmwareVersion {
  std::string letters;
  std::vector<long> numbers;

  // Nothing for text that is not a revision ("", "A..1", "4.00").
  static std::optional<FirmwareVersion> parse(std::string_view text);
  // Letters first, then the numeric parts by value (A.10.00 is after A.9.00); a revision
  // with further parts is after its prefix.
  friend bool operator<(const FirmwareVersion& a, const FirmwareVersion& b);
};

}  // namespace gpibsim::detail
