#include "control/unitfamily.h"

#include <fmt/format.h>
#include <array>
#include <cmath>

namespace control {

namespace {

// One step of a family: a reading whose magnitude reaches `from` is multiplied or divided
// by factor and gets the text. The last step of a family takes every smaller magnitude.
struct Step {
  double from;
  double factor;
  bool divide;
  std::string_view text;
};

struct Family {
  bool zero_keeps_base;  // a zero reading keeps the first (base) step rather than the last
  int count;
  std::array<Step, 8> steps;
};

constexpr Step unscaled(std::string_view text, double from = 1) { return {from, 1, false, text}; }
constexpr Step times(double from, double factor, std::string_view text) { return {from, factor, false, text}; }
constexpr Step over(double factor, std::string_view text) { return {factor, factor, true, text}; }

constexpr Family small(std::string_view base, std::string_view milli, std::string_view micro, std::string_view nano,
                       std::string_view pico) {
  return {
      true,
      5,
      {unscaled(base), times(1e-3, 1e3, milli), times(1e-6, 1e6, micro), times(1e-9, 1e9, nano), times(0, 1e12, pico)}};
}
constexpr Family large(std::string_view giga, std::string_view mega, std::string_view kilo, std::string_view base) {
  return {false, 4, {over(1e9, giga), over(1e6, mega), over(1e3, kilo), unscaled(base, 0)}};
}
constexpr Family wide(std::string_view giga, std::string_view mega, std::string_view kilo, std::string_view base,
                      std::string_view milli, std::string_view micro, std::string_view nano, std::string_view pico) {
  return {false,
          8,
          {over(1e9, giga), over(1e6, mega), over(1e3, kilo), unscaled(base), times(1e-3, 1e3, milli),
           times(1e-6, 1e6, micro), times(1e-9, 1e9, nano), times(0, 1e12, pico)}};
}

// In the order of UnitFamily. The micro sign is written as its UTF-8 escape, with the unit
// in a literal of its own so that a hex digit ("A") never runs into the escape.
constexpr std::array<Family, 10> kFamilies{
    small(" (Sec)", " (mS)",
          " (\xC2\xB5"
          "S)",
          " (nS)", " (pS)"),
    small(" (V)", " (mV)",
          " (\xC2\xB5"
          "V)",
          " (nV)", " (pV)"),
    small(" (W)", " (mW)",
          " (\xC2\xB5"
          "W)",
          " (nW)", " (pW)"),
    small(" (A)", " (mA)",
          " (\xC2\xB5"
          "A)",
          " (nA)", " (pA)"),
    small(" (U)", " (mU)",
          " (\xC2\xB5"
          "U)",
          " (nU)", " (pU)"),
    large(" (GHz)", " (MHz)", " (kHz)", " (Hz)"),
    large(" (GHits)", " (MHits)", " (KHits)", " (Hits)"),
    large(" (Gbps)", " (Mbps)", " (Kbps)", " (bps)"),
    wide(" (GOhms)", " (MOhms)", " (KOhms)", " (Ohms)", " (mOhms)",
         " (\xC2\xB5"
         "Ohms)",
         " (nOhms)", " (pOhms)"),
    wide(" (GM)", " (MM)", " (KM)", " (M)", " (mm)",
         " (\xC2\xB5"
         "m)",
         " (nm)", " (pm)"),
};

}  // namespace

Scaled scale(UnitFamily family, double value) {
  const Family& f = kFamilies[static_cast<int>(family)];
  double magnitude = std::fabs(value);
  if (value == 0 && f.zero_keeps_base) return {value, std::string(f.steps[0].text)};
  for (int i = 0; i < f.count; ++i) {
    const Step& s = f.steps[i];
    if (magnitude >= s.from || i == f.count - 1)
      return {s.divide ? value / s.factor : value * s.factor, std::string(s.text)};
  }
  return {value, {}};  // not reached: the last step takes every magnitude
}

const UnitChoice* choice_for(LetterMap map, std::string_view word) {
  if (word.empty()) return nullptr;
  for (const auto& entry : map)
    if (entry.letter == word.front()) return &entry.unit;
  return nullptr;
}

Scaled express(const UnitChoice& unit, double value) {
  if (const auto* family = std::get_if<UnitFamily>(&unit)) return scale(*family, value);
  return {value, std::string(std::get<std::string_view>(unit))};
}

Scaled express(LetterMap map, std::string_view word, double value) {
  if (const auto* unit = choice_for(map, word)) return express(*unit, value);
  return {value, std::string(word)};
}

std::string per_division(std::string_view units) {
  auto open = units.find('(');
  if (open == std::string_view::npos) return {};
  auto close = units.find(')');
  if (close == std::string_view::npos || close < open) return {};
  return fmt::format(" ({}/div)", units.substr(open + 1, close - open - 1));
}

}  // namespace control
