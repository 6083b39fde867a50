/*
 * Tests the automation variant and safe array. The conversions covered are text to number, doubles
 * rounded into integers, the -1/0 boolean convention, fifteen-digit formatting, and OLE dates with
 * their civil form. Null, error and array variants must refuse scalar conversion, by-reference
 * variants must read and write through, copies must be deep and moves must leave Empty. Safe
 * arrays have lower bounds and convert what is put into them. Table tests run every case through
 * one call and compare the value only on success.
 */
#include "com/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using com::Variant;
using com::VarType;

TEST(variant_test, text_to_number_follows_automation_rules) {
  struct Case {
    const char* text;
    com::HRESULT hr;
    double value;
  };
  // Blanks around the number, a sign, a bare fraction or a trailing dot are accepted; a comma,
  // hex, inf, nan, a bare exponent or an inner space is a mismatch. Worked bounds: 0.5e309 is
  // 5e308, above the largest double (about 1.8e308), so overflow; 1000e-330 is 1e-327, below the
  // smallest double, so it becomes 0 with S_OK.
  const Case cases[] = {
      {" 1.5E-1 ", com::S_OK, 0.15},   {"+42", com::S_OK, 42},        {"-.5", com::S_OK, -0.5},
      {"\t3.\t", com::S_OK, 3},        {"+1.23E-03\n", com::S_OK, 0.00123},
      {"9.99999E+37", com::S_OK, 9.99999e37},
      {"abc", com::DISP_E_TYPEMISMATCH, 0}, {"", com::DISP_E_TYPEMISMATCH, 0},
      {"1,5", com::DISP_E_TYPEMISMATCH, 0}, {"1e", com::DISP_E_TYPEMISMATCH, 0},
      {"inf", com::DISP_E_TYPEMISMATCH, 0}, {"nan", com::DISP_E_TYPEMISMATCH, 0},
      {"0x10", com::DISP_E_TYPEMISMATCH, 0}, {"1 2", com::DISP_E_TYPEMISMATCH, 0},
      {"1e999", com::DISP_E_OVERFLOW, 0},    {"1e-999", com::S_OK, 0},
      // Leading zeros and fraction digits do not make a huge number small, nor the reverse.
      {"0.5e309", com::DISP_E_OVERFLOW, 0},  {"-01e400", com::DISP_E_OVERFLOW, 0},
      {"1000e-330", com::S_OK, 0},           {"0.0e999", com::S_OK, 0},
  };
  for (const auto& c : cases) {
    auto r = Variant(c.text).to_r8();
    EXPECT_EQ(r.hr(), c.hr) << c.text;
    // Failing cases carry no value, so their value field is never compared.
    if (r) {
      EXPECT_DOUBLE_EQ(*r, c.value) << c.text;
    }
  }
}

TEST(variant_test, doubles_round_halves_to_even_into_integers) {
  struct Case {
    double in;
    com::HRESULT hr;
    std::int32_t out;
  };
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 2147483647.5 rounds
  // to the even 2147483648, one past the int32 maximum, so it overflows. NaN reports overflow
  // rather than mismatch. The minimum is written -2147483647 - 1 because the literal 2147483648 is
  // not an int.
  const Case cases[] = {
      {2.5, com::S_OK, 2},           {3.5, com::S_OK, 4},          {-2.5, com::S_OK, -2},
      {-3.5, com::S_OK, -4},         {2.4999, com::S_OK, 2},       {0.5, com::S_OK, 0},
      {2147483647.0, com::S_OK, 2147483647},  {-2147483648.0, com::S_OK, -2147483647 - 1},
      {2147483647.5, com::DISP_E_OVERFLOW, 0}, {3e10, com::DISP_E_OVERFLOW, 0},
      {std::nan(""), com::DISP_E_OVERFLOW, 0},
  };
  for (const auto& c : cases) {
    auto r = Variant(c.in).to_i4();
    EXPECT_EQ(r.hr(), c.hr) << c.in;
    if (r) {
      EXPECT_EQ(*r, c.out) << c.in;
    }
  }
  // Text goes through number parsing and then the same rounding: " 2.5 " gives 2.
  EXPECT_EQ(Variant(" 2.5 ").to_i4().value(), 2);
  // 40000 is above the int16 maximum of 32767, and -1 is below the unsigned byte's 0; 255.4 rounds
  // to 255, still in range.
  EXPECT_EQ(Variant(40000.0).to_i2().hr(), com::DISP_E_OVERFLOW);
  EXPECT_EQ(Variant(-1.0).to_ui1().hr(), com::DISP_E_OVERFLOW);
  EXPECT_EQ(Variant(255.4).to_ui1().value(), 255);
}

TEST(variant_test, booleans_are_minus_one_and_zero) {
  // True converts to -1 in every integer type, and any nonzero number converts to true.
  EXPECT_EQ(Variant(true).to_i4().value(), -1);
  EXPECT_EQ(Variant(false).to_i2().value(), 0);
  EXPECT_TRUE(Variant(std::int32_t{-1}).to_bool().value());
  EXPECT_TRUE(Variant(2.0).to_bool().value());
  EXPECT_FALSE(Variant(std::int16_t{0}).to_bool().value());
  EXPECT_TRUE(Variant(" true ").to_bool().value());
  EXPECT_FALSE(Variant("FALSE").to_bool().value());
  EXPECT_EQ(Variant("maybe").to_bool().hr(), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Variant(true).to_text().value(), "True");
  EXPECT_TRUE(com::is_true(com::VARIANT_TRUE));
  EXPECT_FALSE(com::is_true(static_cast<com::VariantBool>(1)));  // only exactly -1 counts as true
  EXPECT_EQ(Variant(com::VARIANT_TRUE).type(), VarType::Bool);
  // Text that parses as a number converts by its value, so " 0 " is false.
  EXPECT_EQ(Variant(" 0 ").to_variant_bool().value(), com::VARIANT_FALSE);
  EXPECT_EQ(Variant(std::int16_t{-1}).to_variant_bool().value(), com::VARIANT_TRUE);
  EXPECT_EQ(Variant(com::VARIANT_TRUE).change_type(VarType::I2).value(), Variant(std::int16_t{-1}));
}

TEST(variant_test, numbers_format_with_fifteen_significant_digits) {
  struct Case {
    double in;
    const char* out;
  };
  // 1/3 keeps fifteen significant digits, giving fifteen threes. Exponent form uses a capital E, a
  // sign and at least two digits: 1e-5 gives "1E-05".
  const Case cases[] = {{0.00123, "0.00123"}, {1e20, "1E+20"},  {-2.5, "-2.5"}, {0.0, "0"},
                        {1.0 / 3, "0.333333333333333"}, {9.99999e37, "9.99999E+37"}, {1e-5, "1E-05"}};
  for (const auto& c : cases) EXPECT_EQ(Variant(c.in).to_text().value(), c.out);
  EXPECT_EQ(Variant(std::int32_t{-7}).to_text().value(), "-7");
}

TEST(variant_test, ole_dates_convert_and_round_trip_to_the_second) {
  // Day 0 is 1899-12-30 at midnight. For a negative value the integer part counts days back and
  // the fraction runs forward: -1.25 is one day back (12/29) plus a quarter day, 6:00.
  EXPECT_EQ(com::Date{0}.to_civil(), (com::Date::Civil{1899, 12, 30, 0, 0, 0}));
  EXPECT_EQ(com::Date{-1.25}.to_civil(), (com::Date::Civil{1899, 12, 29, 6, 0, 0}));
  EXPECT_EQ(com::Date{2.75}.to_civil(), (com::Date::Civil{1900, 1, 1, 18, 0, 0}));
  // Times that round up to midnight move to the next calendar day, on either side of day 0.
  struct Rounded {
    double value;
    com::Date::Civil civil;
  };
  // The missing 0.0000001 day is 8.64 ms, so the time rounds to the next midnight. -0.9999999 has
  // day part 0 and a time near 24:00, giving 12/31; -1.9999999 starts from 12/29 and lands on
  // 12/30.
  for (const auto& r : {Rounded{2.9999999, {1900, 1, 2, 0, 0, 0}}, Rounded{-0.9999999, {1899, 12, 31, 0, 0, 0}},
                        Rounded{-1.9999999, {1899, 12, 30, 0, 0, 0}}, Rounded{-2.9999999, {1899, 12, 29, 0, 0, 0}}})
    EXPECT_EQ(com::Date{r.value}.to_civil(), r.civil) << r.value;
  const com::Date::Civil when{2002, 9, 30, 23, 5, 9};
  auto d = com::Date::from_civil(when);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->to_civil(), when);
  EXPECT_EQ(com::format_date(*d), "9/30/2002 11:05:09 PM");
  EXPECT_EQ(com::parse_date("9/30/2002 11:05:09 PM").value(), *d);
  EXPECT_EQ(com::parse_date("2002-09-30 23:05:09").value(), *d);
  EXPECT_EQ(Variant(*d).to_text().value(), "9/30/2002 11:05:09 PM");
  // A date with no day part formats as a time only, and one with no time part as a date only.
  EXPECT_EQ(com::format_date(com::Date{0}), "12:00:00 AM");
  EXPECT_EQ(com::format_date(com::Date{1}), "12/31/1899");
  // 2002 is not a leap year, so February 29 is an invalid argument rather than an overflow; year
  // 10000 is out of range.
  EXPECT_EQ(com::Date::from_civil({2002, 2, 29, 0, 0, 0}).hr(), com::E_INVALIDARG);
  EXPECT_EQ(com::Date::from_civil({10000, 1, 1, 0, 0, 0}).hr(), com::DISP_E_OVERFLOW);
  EXPECT_EQ(com::parse_date("13/45/2002").hr(), com::DISP_E_TYPEMISMATCH);
  // 1e12 days lies far outside the date range.
  EXPECT_EQ(Variant(1e12).to_date().hr(), com::DISP_E_OVERFLOW);
}

TEST(variant_test, null_error_and_arrays_do_not_convert_to_scalars) {
  for (const Variant& v : {Variant::null(), Variant::error(com::E_FAIL), Variant(com::SafeArray::vector(VarType::R8, 2))}) {
    EXPECT_EQ(v.to_i4().hr(), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.to_text().hr(), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.change_type(VarType::R8).hr(), com::DISP_E_TYPEMISMATCH);
  }
  // Empty, unlike null, converts to zero and to empty text.
  EXPECT_EQ(Variant().to_i4().value(), 0);
  EXPECT_EQ(Variant().to_text().value(), "");
  EXPECT_TRUE(Variant::missing().is_missing());
}

// The reference variant's type is ByRef combined with Variant. Reads and writes go to target:
// assigning text through deref changes target's own type.
TEST(variant_test, references_read_and_write_through) {
  Variant target(std::int32_t{5});
  Variant ref = Variant::by_ref(&target);
  EXPECT_EQ(ref.type(), VarType::ByRef | VarType::Variant);
  EXPECT_EQ(ref.to_i4().value(), 5);
  ref.deref() = Variant("changed");
  EXPECT_EQ(*target.text_if(), "changed");
}

// Copying v duplicates its array, so a write into the copy leaves v's element 1 Empty and makes
// the two unequal.
TEST(variant_test, copies_are_deep_and_equal) {
  auto a = com::SafeArray::vector(VarType::Variant, 2);
  ASSERT_EQ(a.put({0}, Variant("x")), com::S_OK);
  Variant v(std::move(a));
  Variant copy = v;
  ASSERT_EQ(copy.array_if()->put({1}, Variant(1.0)), com::S_OK);
  EXPECT_NE(copy, v);
  EXPECT_TRUE(v.array_if()->get({1}).value().is_empty());
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_NE(Variant(std::int16_t{1}), Variant(std::int32_t{1}));  // equal values of other types differ
  // Bounds the variant at 16 bytes.
  EXPECT_LE(sizeof(Variant), 16u);
}

TEST(variant_test, text_copies_own_their_bytes_and_moves_leave_empty) {
  // The copy must still hold the text after the original is destroyed, so it owns its own bytes.
  auto text = std::make_unique<Variant>(std::string(1000, 'x'));
  Variant copy = *text;
  text.reset();
  EXPECT_EQ(*copy.text_if(), std::string(1000, 'x'));

  // A moved-from variant is Empty, and copying or reading it is safe.
  for (Variant source : {Variant("t"), Variant(com::SafeArray::vector(VarType::Bstr, 3))}) {
    Variant moved(std::move(source));
    EXPECT_TRUE(source.is_empty());
    Variant again = source;
    EXPECT_TRUE(again.is_empty());
    Variant assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(moved.is_empty());
    EXPECT_FALSE(assigned.is_empty());
  }
}

// Each bound is a lower index and a count: {1, 3} spans 1..3 and {-1, 2} spans -1..0, giving 3 × 2
// = 6 elements.
TEST(safearray_test, two_dimensions_with_lower_bounds) {
  auto a = com::SafeArray::create(VarType::R8, {{1, 3}, {-1, 2}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size(), 6u);
  EXPECT_EQ(a->upper(0), 3);
  EXPECT_EQ(a->upper(1), 0);
  ASSERT_EQ(a->put({3, 0}, Variant(" 7.5 ")), com::S_OK);  // converted to the element type
  EXPECT_EQ(a->get({3, 0}).value(), Variant(7.5));
  // Element (3, 0) lies at offset (3 - 1) + (0 - (-1)) × 3 = 5.
  EXPECT_EQ(a->span<double>()[5], 7.5);  // first index varies fastest
  // Indexes below the lower bound, above the upper bound, or too few for the dimensions are all
  // bad indexes.
  EXPECT_EQ(a->offset({0, 0}).hr(), com::DISP_E_BADINDEX);
  EXPECT_EQ(a->offset({4, 0}).hr(), com::DISP_E_BADINDEX);
  EXPECT_EQ(a->offset({1}).hr(), com::DISP_E_BADINDEX);
  EXPECT_EQ(a->put({1, -1}, Variant("x")), com::DISP_E_TYPEMISMATCH);
  // Asking for a span of the wrong element type yields an empty span.
  EXPECT_TRUE(a->span<std::int16_t>().empty());
}

// Date elements are refused. Zero or three dimensions are invalid. 0x10000 × 0x10001 is more than
// 2^32 elements, so allocation fails as out of memory.
TEST(safearray_test, element_types_and_bad_shapes) {
  for (VarType t : {VarType::UI1, VarType::I2, VarType::I4, VarType::R8, VarType::Bstr, VarType::Variant})
    EXPECT_TRUE(com::SafeArray::create(t, {{0, 4}})) << int(t);
  EXPECT_EQ(com::SafeArray::create(VarType::Date, {{0, 1}}).hr(), com::DISP_E_BADVARTYPE);
  EXPECT_EQ(com::SafeArray::create(VarType::R8, {}).hr(), com::E_INVALIDARG);
  EXPECT_EQ(com::SafeArray::create(VarType::R8, {{0, 1}, {0, 1}, {0, 1}}).hr(), com::E_INVALIDARG);
  EXPECT_EQ(com::SafeArray::create(VarType::R8, {{0, 0x10000}, {0, 0x10001}}).hr(), com::E_OUTOFMEMORY);
  const std::uint8_t raw[] = {1, 2, 255};
  auto bytes = com::SafeArray::bytes(raw);
  EXPECT_EQ(Variant(bytes).type(), VarType::Array | VarType::UI1);
  // 256 is above the byte maximum of 255, so the put fails and element 2 keeps 255.
  EXPECT_EQ(bytes.put({0}, Variant(256.0)), com::DISP_E_OVERFLOW);
  EXPECT_EQ(bytes.span<std::uint8_t>()[2], 255);
}

}  // namespace

// Cells fill the first index fastest, so cells[1] lands at (1, 0) and cells[2] at (0, 1). The cell
// count must equal the product of the counts, so 2 cells for 3 slots is invalid, as are empty
// bounds.
TEST(variant_test, safearray_of_variants_takes_its_elements_over) {
  std::vector<com::Variant> cells{com::Variant("Time"), com::Variant(1.0), com::Variant("Chan1"), com::Variant()};
  auto table = com::SafeArray::variants({{0, 2}, {0, 2}}, std::move(cells));
  ASSERT_TRUE(table);
  EXPECT_EQ(*table->get({1, 0}), com::Variant(1.0));
  EXPECT_EQ(*table->get({0, 1}), com::Variant("Chan1"));
  EXPECT_EQ(table->element_type(), com::VarType::Variant);
  EXPECT_EQ(com::SafeArray::variants({{0, 3}}, std::vector<com::Variant>(2)).hr(), com::E_INVALIDARG);
  EXPECT_EQ(com::SafeArray::variants({}, {}).hr(), com::E_INVALIDARG);
  // Doubles keep their storage: the array's elements are the vector's.
  std::vector<double> values{1.5, -2.0, 3.25};
  const double* storage = values.data();
  // The vector's buffer is taken over rather than copied, so the span's data pointer equals the
  // vector's old one.
  auto doubles = com::SafeArray::doubles(std::move(values));
  EXPECT_EQ(Variant(doubles).type(), VarType::Array | VarType::R8);
  EXPECT_EQ(doubles.bounds(), (std::vector<com::ArrayBound>{{0, 3}}));
  EXPECT_EQ(doubles.span<double>().data(), storage);
  EXPECT_EQ(*doubles.get({2}), Variant(3.25));
}
