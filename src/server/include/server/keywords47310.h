// CKeywords47310: the SCPI keywords of channels and responses and the on/off texts, on the
// models table of the 47310 family (whose current model the core sets on connection).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/models47310.h"

namespace server {

class CKeywords47310 : public CModels47310 {
 public:
  // source: the ProgID of the class on whose behalf the keywords report (the core's).
  explicit CKeywords47310(std::string source = {});

  // "CHAN1" to "CHAN4"; any other number fails (E_FAIL) with the enumeration message.
  std::string ChannelKeyword(std::int32_t channel);
  // "RESP1" to "RESP4"; as ChannelKeyword otherwise.
  std::string ResponseKeyword(std::int32_t response);
  static std::string_view OnOffKeyword(bool on) noexcept { return on ? "ON" : "OFF"; }
  // True when the reply's first token is exactly "On", "ON", "1" or "NORM".
  static bool ParseOnOff(std::string_view reply) noexcept;

 private:
  std::string Keyword(std::string_view prefix, std::int32_t number);
};

}  // namespace server
