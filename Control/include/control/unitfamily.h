// Engineering units: a reading in base units becomes a scaled value and a units text such
// as " (nS)", chosen by the magnitude of the reading. Items that read a units word from the
// instrument pick the family by the word's first letter through a letter map.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace control {

enum class UnitFamily { seconds, volts, watts, amps, units, hertz, hits, bits_per_second, ohms, meters };

// The micro sign (U+00B5) in UTF-8.
inline constexpr std::string_view kMicro = "\xC2\xB5";

struct Scaled {
  double value = 0;
  std::string units;
  friend bool operator==(const Scaled&, const Scaled&) = default;
};

Scaled scale(UnitFamily family, double value);

// What one letter of a map stands for: a family, or a fixed units text written unscaled.
using UnitChoice = std::variant<UnitFamily, std::string_view>;
struct LetterUnit {
  char letter;
  UnitChoice unit;
};
using LetterMap = std::span<const LetterUnit>;

// The value expressed by the first letter of word; a word whose letter the map lacks (or
// an empty word) is itself the units text, unscaled.
Scaled express(LetterMap map, std::string_view word, double value);
Scaled express(const UnitChoice& unit, double value);
// The family the letter of word selects, if the map has one for it.
const UnitChoice* choice_for(LetterMap map, std::string_view word);

// " (nS)" becomes " (nS/div)"; empty when the text has no parentheses to take the inner
// units from.
std::string per_division(std::string_view units);

}  // namespace control
