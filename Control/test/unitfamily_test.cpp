/*
 * Tests unit scaling of readings. scale picks a prefix for a family from the value's magnitude and
 * returns the value divided down, with the units in parentheses. express maps a units word from
 * the server to a family through a map, keeping an unknown word as it stands. per_division puts
 * /div before the closing parenthesis and returns empty for units without one.
 */
#include "control/unitfamily.h"

#include <gtest/gtest.h>

#include <string>

#include "control/annotationitems.h"

namespace {

using control::UnitFamily;

const std::string kMu(control::kMicro);

struct FamilyCase {
  UnitFamily family;
  double in;
  double value;
  std::string units;
};

TEST(unitfamily_test, families_scale_by_magnitude) {
  // Zero falls to the base unit except for ohms, which gives pOhms. Negative values scale by their
  // size, so -3e-9 gives -3 nS. The prefix boundary includes 1000: 999 stays Hz while 1000 becomes
  // 1 kHz.
  const FamilyCase cases[] = {
      {UnitFamily::seconds, 0.0000025, 2.5, " (" + kMu + "S)"},
      {UnitFamily::seconds, 0.5, 500, " (mS)"},
      {UnitFamily::seconds, 2, 2, " (Sec)"},
      {UnitFamily::seconds, 0, 0, " (Sec)"},
      {UnitFamily::seconds, -3e-9, -3, " (nS)"},
      {UnitFamily::seconds, 4e-13, 0.4, " (pS)"},
      {UnitFamily::volts, 0.001, 1, " (mV)"},
      {UnitFamily::amps, 2e-6, 2, " (" + kMu + "A)"},
      {UnitFamily::units, 0, 0, " (U)"},
      {UnitFamily::hertz, 2.5e9, 2.5, " (GHz)"},
      {UnitFamily::hertz, 999, 999, " (Hz)"},
      {UnitFamily::hertz, 1000, 1, " (kHz)"},
      {UnitFamily::hits, 2e6, 2, " (MHits)"},
      {UnitFamily::hits, 1500, 1.5, " (KHits)"},
      {UnitFamily::bits_per_second, 2.5e9, 2.5, " (Gbps)"},
      {UnitFamily::bits_per_second, 0, 0, " (bps)"},
      {UnitFamily::ohms, 0.5, 500, " (mOhms)"},
      {UnitFamily::ohms, 0, 0, " (pOhms)"},
      {UnitFamily::ohms, 50, 50, " (Ohms)"},
      {UnitFamily::ohms, 2e3, 2, " (KOhms)"},
      {UnitFamily::meters, 0.5, 500, " (mm)"},
      {UnitFamily::meters, 3e-6, 3, " (" + kMu + "m)"},
      {UnitFamily::meters, 1, 1, " (M)"},
  };
  for (const auto& c : cases) {
    auto s = control::scale(c.family, c.in);
    EXPECT_DOUBLE_EQ(s.value, c.value) << c.in;
    EXPECT_EQ(s.units, c.units) << c.in;
  }
  // The micro sign is U+00B5 in UTF-8, one character.
  EXPECT_EQ(kMu, "\xC2\xB5");
}

TEST(unitfamily_test, a_letter_picks_the_family_and_an_unknown_one_keeps_the_word) {
  struct Case {
    std::string word;
    double value;
    std::string units;
  };
  const Case cases[] = {
      {"VOLT", 500, " (V)"},    {"WATT", 500, " (W)"},       {"AMP", 500, " (A)"},
      {"UNKNOWN", 500, " (U)"}, {"DECIBEL", 500, "DECIBEL"}, {"", 500, ""},
  };
  for (const auto& c : cases) {
    // Only words the amplitude map knows become units in parentheses; DECIBEL and the empty word
    // come back unchanged, with the value untouched.
    auto s = control::express(control::kAmplitudeMap, c.word, 500);
    EXPECT_DOUBLE_EQ(s.value, c.value) << c.word;
    EXPECT_EQ(s.units, c.units) << c.word;
  }
  // The marker Y map has a fixed text for "%"; the vertical scale map "Dec" for D.
  EXPECT_EQ(control::express(control::kMarkerYMap, "%", 0.25), (control::Scaled{0.25, " (%)"}));
  EXPECT_EQ(control::express(control::kVerticalScaleMap, "DECIBEL", 0.25), (control::Scaled{0.25, "Dec"}));
}

TEST(unitfamily_test, per_division_takes_the_units_inside_the_parentheses) {
  EXPECT_EQ(control::per_division(" (nS)"), " (nS/div)");
  EXPECT_EQ(control::per_division(" (" + kMu + "V)"), " (" + kMu + "V/div)");
  EXPECT_EQ(control::per_division("Dec"), "");
  EXPECT_EQ(control::per_division("VOLT"), "");
}

}  // namespace
