/*
 * Builds channel and response keywords for command texts and reads on/off replies.
 */
#include "server/keywords47310.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "ioutils/fields.h"

namespace server {

CKeywords47310::CKeywords47310(std::string source) : CModels47310(std::move(source)) {
  error_.PutHelpFile("OrmelinControl.hlp");
}

std::string CKeywords47310::Keyword(std::string_view prefix, std::int32_t number) {
  // Accepts numbers 1 to 4 only, e.g. ("CHAN", 3) gives "CHAN3"; anything else raises E_FAIL
  // naming ANALOGCHANNELS, responses included.
  if (number < 1 || number > 4)
    error_.Raise(com::E_FAIL, "The enumeration value {} is not recognized as a member of the {} enumeration.",
                 number, "ANALOGCHANNELS");
  return fmt::format("{}{}", prefix, number);
}

std::string CKeywords47310::ChannelKeyword(std::int32_t channel) {
  return Keyword("CHAN", channel);
}

std::string CKeywords47310::ResponseKeyword(std::int32_t response) {
  return Keyword("RESP", response);
}

bool CKeywords47310::ParseOnOff(std::string_view reply) noexcept {
  static constexpr std::array<std::string_view, 4> kOn{"On", "ON", "1", "NORM"};
  const auto token = ioutils::first_token(reply);
  // Compares only the first token, in exact case against the four texts, so "on" or "OFF" reads as
  // false.
  return std::find(kOn.begin(), kOn.end(), token) != kOn.end();
}

}  // namespace server
