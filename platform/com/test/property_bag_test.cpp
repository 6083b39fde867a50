/*
 * Tests PropertyBag, an ordered list of typed key/value items, and its text form. Texts, doubles,
 * dates, integers, booleans and nested bags must come back bit for bit and type for type after
 * to_text and parse. Keys keep insertion order and match exactly, and reads fall back to a default
 * or convert. Every malformed text gives E_INVALIDARG with a description of where and why. reparse
 * performs the round trip used throughout.
 */
#include "com/property_bag.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "com/errorinfo.h"

namespace {

using com::PropertyBag;
using namespace std::string_literals;

// Comparing bit patterns tells -0.0 from 0.0, which == treats as equal.
std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

PropertyBag reparse(const PropertyBag& bag) {
  auto back = PropertyBag::parse(bag.to_text());
  // The streamed description is only evaluated when the check fails, that is when parse failed; an
  // empty bag is returned then, so later checks fail without a crash.
  EXPECT_TRUE(back) << com::take_error_info()->description;
  return back ? *back : PropertyBag{};
}

TEST(property_bag_test, every_text_round_trips) {
  // The texts include an embedded NUL, kept by the s suffix, control bytes, and runs that are not
  // valid UTF-8: stray bytes, an overlong form, a surrogate and a cut sequence.
  const std::string texts[] = {
      "", "plain", "say \"hi\" \\ back\\slash", "line\nbreak\r\n\ttab", "Grüße, €, 𝄞, 日本",
      "nul\0inside"s, "\x01\x1f control", "\xff\xfe not utf-8", "\xc0\xaf overlong", "\xed\xa0\x80 surrogate",
      "cut \xe2\x82"};
  PropertyBag bag;
  int n = 0;
  for (const auto& t : texts) bag.write("t" + std::to_string(n++), t);
  // Keys that are not UTF-8 must round-trip too.
  bag.write("\xff key that is not utf-8", "v");
  auto back = reparse(bag);
  EXPECT_EQ(back, bag);
  n = 0;
  for (const auto& t : texts) EXPECT_EQ(*back.read("t" + std::to_string(n++), "?"), t);
}

TEST(property_bag_test, doubles_and_dates_round_trip_bit_exact) {
  // Extremes, subnormals, both zeros and both infinities, each stored both as a double and as a
  // Date.
  const double values[] = {0.1,
                           1e-310,
                           -0.0,
                           0.0,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::denorm_min(),
                           9.99999E+37,
                           1.0 / 3.0,
                           -123456.789e-200,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  PropertyBag bag;
  int n = 0;
  for (double v : values) {
    bag.write("d" + std::to_string(n), v);
    bag.write("date" + std::to_string(n++), com::Date{v});
  }
  auto back = reparse(bag);
  n = 0;
  for (double v : values) {
    // Every key exists, so the defaults 7.0 and Date{} are never returned.
    EXPECT_EQ(bits(*back.read("d" + std::to_string(n), 7.0)), bits(v)) << v;
    EXPECT_EQ(bits(back.read("date" + std::to_string(n++), com::Date{})->value), bits(v)) << v;
  }
  // NaN stays NaN with its sign.
  bag.write("nan", std::numeric_limits<double>::quiet_NaN());
  bag.write("-nan", -std::numeric_limits<double>::quiet_NaN());
  back = reparse(bag);
  // NaN is checked with isnan and signbit rather than bits, so only its NaN-ness and sign must
  // survive.
  EXPECT_TRUE(std::isnan(*back.read("nan", 0.0)));
  EXPECT_FALSE(std::signbit(*back.read("nan", 0.0)));
  EXPECT_TRUE(std::signbit(*back.read("-nan", 0.0)));
}

TEST(property_bag_test, integers_booleans_and_nested_bags_round_trip_with_their_types) {
  PropertyBag inner;
  inner.write("Depth", std::int32_t{2});
  PropertyBag middle;
  middle.write("Name", "middle");
  middle.write("Inner", inner);
  PropertyBag bag;
  bag.write("i2min", std::numeric_limits<std::int16_t>::min());
  bag.write("i2max", std::numeric_limits<std::int16_t>::max());
  bag.write("i4min", std::numeric_limits<std::int32_t>::min());
  bag.write("i4max", std::numeric_limits<std::int32_t>::max());
  bag.write("yes", true);
  bag.write("no", false);
  bag.write("Middle", middle);
  bag.write("Empty", PropertyBag{});
  auto back = reparse(bag);
  EXPECT_EQ(back, bag);
  // find shows the stored type: I2 and I4 stay distinct, and booleans stay Bool.
  EXPECT_EQ(com::type_of(*back.find("i2max")), PropertyBag::Type::I2);
  EXPECT_EQ(com::type_of(*back.find("i4max")), PropertyBag::Type::I4);
  EXPECT_EQ(com::type_of(*back.find("no")), PropertyBag::Type::Bool);
  auto m = back.read("Middle", PropertyBag{});
  ASSERT_TRUE(m);
  // Two levels of nesting come back with their inner values.
  EXPECT_EQ(*m->read("Inner", PropertyBag{})->read("Depth", 0), 2);
}

TEST(property_bag_test, keeps_insertion_order_and_replaces_in_place) {
  PropertyBag bag;
  bag.write("b", 1);
  bag.write("a", 2);
  bag.write("c", 3);
  // Rewriting a with text keeps its place and replaces the integer.
  bag.write("a", "now text");
  ASSERT_EQ(bag.size(), 3u);
  EXPECT_EQ(bag.items()[0].key, "b");
  EXPECT_EQ(bag.items()[1].key, "a");
  EXPECT_EQ(std::get<std::string>(bag.items()[1].value), "now text");
  // The text form keeps the order too.
  EXPECT_EQ(reparse(bag).items()[2].key, "c");
  // Keys match exactly.
  EXPECT_EQ(*bag.read("A", 9), 9);
  // erase reports whether the key was present.
  EXPECT_TRUE(bag.erase("b"));
  EXPECT_FALSE(bag.erase("b"));
  EXPECT_EQ(bag.items()[0].key, "a");
}

TEST(property_bag_test, reads_give_default_for_missing_key_and_convert_stored_values) {
  PropertyBag bag;
  bag.write("Count", std::int16_t{12});
  bag.write("Text", "42");
  bag.write("Flag", true);
  EXPECT_EQ(*bag.read("Missing", "fallback"), "fallback");
  EXPECT_EQ(*bag.read("Missing", std::int16_t{-5}), -5);
  EXPECT_EQ(*bag.read("Missing", 3.5), 3.5);
  EXPECT_EQ(*bag.read("Missing", true), true);
  EXPECT_EQ(bag.read("Missing", com::Date{4.0})->value, 4.0);
  EXPECT_TRUE(bag.read("Missing", PropertyBag{})->empty());
  EXPECT_EQ(*bag.read("Count", 0), 12);
  // The stored int16 12 reads as 12 through an int default and as "12" through a text default.
  EXPECT_EQ(*bag.read("Count", ""), "12");
  EXPECT_EQ(*bag.read("Text", 0.0), 42.0);
  // true read as an int32 gives -1.
  EXPECT_EQ(*bag.read("Flag", std::int32_t{0}), -1);
}

TEST(property_bag_test, reads_that_do_not_convert_fail_clearly) {
  PropertyBag bag;
  bag.write("Name", "probe");
  bag.write("Big", std::int32_t{70000});
  bag.write("Sub", PropertyBag{});
  com::clear_error_info();
  EXPECT_EQ(bag.read("Name", 0).hr(), com::DISP_E_TYPEMISMATCH);
  // The description names the key in single quotes.
  EXPECT_NE(com::take_error_info()->description.find("'Name'"), std::string::npos);
  // 70000 does not fit in an int16, so the error is overflow rather than type mismatch.
  EXPECT_EQ(bag.read("Big", std::int16_t{0}).hr(), com::DISP_E_OVERFLOW);
  EXPECT_EQ(bag.read("Sub", "").hr(), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bag.read("Name", PropertyBag{}).hr(), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bag.read("Name", false).hr(), com::DISP_E_TYPEMISMATCH);
}

TEST(property_bag_test, malformed_text_is_a_clear_error) {
  // Builds 100 levels of nested bag items, each value a list holding one item, to go past the
  // depth the parser accepts.
  std::string deep = R"({"property-bag":1,"items":)";
  for (int i = 0; i < 100; ++i) deep += R"([{"key":"k","type":"bag","value":)";
  deep += "[]";
  for (int i = 0; i < 100; ++i) deep += "}]";
  deep += "}";
  // Each case pairs a text with a phrase its description must contain: syntax errors give a byte
  // position, item errors count from 1, and nested paths are joined with ' / '.
  struct Case {
    std::string text;
    const char* described;
  } cases[] = {
      {"", "at byte"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i4","value":1})", "at byte"},
      {"\xff", "at byte"},
      {"[]", "not a property bag"},
      {R"({"property-bag":2,"items":[]})", "not a property bag"},
      {R"({"property-bag":1})", "no items"},
      {R"({"property-bag":1,"items":{}})", "not a list"},
      {R"({"property-bag":1,"items":[5]})", "item 1: not an object"},
      {R"({"property-bag":1,"items":[{"type":"i4","value":1}]})", "item 1: no text 'key'"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i8","value":1}]})", "unknown type"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i4"}]})", "no value"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i2","value":40000}]})", "out of range"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i4","value":1.5}]})", "not an integer"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"r8","value":0.5}]})", "not written as text"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"r8","value":"0.5x"}]})", "is not a number"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"date","value":"1e999"}]})", "is not a number"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"bool","value":1}]})", "not true or false"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"text","value-hex":"4"}]})", "odd number"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"text","value-hex":"zz"}]})", "bad hex"},
      {R"({"property-bag":1,"items":[{"key":"a","type":"i4","value":1},{"key":"a","type":"i4","value":2}]})",
       "item 2 ('a'): the key appears twice"},
      {R"({"property-bag":1,"items":[{"key":"s","type":"bag","value":[{"key":"x","type":"i4","value":"1"}]}]})",
       "item 1 ('s') / item 1 ('x')"},
      {deep, "nested deeper"},
  };
  for (const auto& c : cases) {
    com::clear_error_info();
    auto bag = PropertyBag::parse(c.text);
    EXPECT_EQ(bag.hr(), com::E_INVALIDARG) << c.text;
    auto info = com::take_error_info();
    ASSERT_TRUE(info) << c.text;
    EXPECT_NE(info->description.find(c.described), std::string::npos) << info->description;
  }
}

}  // namespace
