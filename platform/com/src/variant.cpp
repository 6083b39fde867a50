/*
 * Converts values between the types a Variant can hold. A Date is a double counting days from
 * 1899-12-30, with the time of day as the fraction. Text goes through parse_number, format_number,
 * parse_date and format_date, and every numeric target passes through scalar_to_r8 before its
 * range check. A Variant keeps its value in a std::variant whose alternative index also picks the
 * reported VarType, with text and arrays boxed, and a reference is followed one level by deref
 * before any conversion. SafeArray lays one or two dimensions over a single typed vector, first
 * index fastest, and converts values to its element type on put.
 */
#include "com/variant.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "com/ascii.h"

namespace com {

namespace {

// ---- Dates -------------------------------------------------------------------------

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Treating January and February as the last months of the previous year puts any leap day at the
  // end of the computed year.
  y -= m <= 2;
  // Rounds the era down for negative years, where plain division would round toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Ymd {
  std::int64_t y;
  unsigned m, d;
};
constexpr Ymd civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

// Day 0 of a Date value. Subtracting this from days_from_civil turns a count since 1970-01-01 into
// one since 1899-12-30.
constexpr std::int64_t kEpoch = days_from_civil(1899, 12, 30);
constexpr double kMinDate = -657434.0;          // 0100-01-01
constexpr double kMaxDate = 2958466.0;          // 10000-01-01, excluded

// Checks a raw day count against the range above; NaN and infinities are refused.
bool valid_date_value(double v) { return std::isfinite(v) && v >= kMinDate && v < kMaxDate; }

// m must be 1 to 12. The Gregorian rule gives a year divisible by 100 but not by 400 a 28-day
// February.
unsigned days_in_month(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// ---- Text ----------------------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The power of ten of the first significant digit of an unsigned number already checked
// to be digits[.digits][e[+|-]digits]; it tells a number too large for a double from one
// too small, whatever leading zeros or fraction digits it is written with ("0.5e309").
long long decimal_exponent(std::string_view s) {
  constexpr long long kLimit = 1'000'000;  // far beyond any double, and no overflow here
  long long integer_digits = 0, lead = 0, position = 0;
  bool fraction = false, found = false;
  std::size_t i = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      fraction = true;
      continue;
    }
    if (!fraction) ++integer_digits;
    if (!found && s[i] != '0') {
      found = true;
      lead = position;
    }
    ++position;
  }
  if (!found) return 0;
  long long exponent = 0;
  if (i < s.size()) {
    // The shape check in parse_number guarantees digits after 'e', so s[i + 1] exists. A sign
    // there is read here, and the digit loop skips it.
    bool negative = s[i + 1] == '-';
    for (std::size_t j = i + 1; j < s.size(); ++j)
      if (std::isdigit(static_cast<unsigned char>(s[j]))) exponent = std::min(kLimit, exponent * 10 + (s[j] - '0'));
    if (negative) exponent = -exponent;
  }
  // "123.4" has 3 integer digits, its first nonzero digit at position 0 and no exponent, giving 2.
  // "0.5e309" has 1 integer digit, its first nonzero at position 1 (the '.' takes no position) and
  // exponent 309, giving 308.
  return integer_digits - 1 - lead + exponent;
}

// Doubles to integers: round half to even, then the range of the target.
template <class Int>
Result<Int> round_to(double v) {
  // Every integer conversion passes through here after to_r8, so text, dates and floats all round
  // the same way.
  if (!std::isfinite(v)) return Result<Int>::fail(DISP_E_OVERFLOW);
  double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
  // Checked after rounding. For std::uint8_t, 255.4 becomes 255 and passes, 255.5 becomes 256 and
  // overflows, and -0.4 becomes -0, which is not below 0, so it passes as 0.
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max()))
    return Result<Int>::fail(DISP_E_OVERFLOW);
  return static_cast<Int>(r);
}

}  // namespace

Result<Date> Date::from_civil(const Civil& c) {
  // Only years 100 to 9999 fit a Date, matching kMinDate and kMaxDate. A bad month, day or time is
  // an argument error instead, which parse_date turns into a type mismatch.
  if (c.year < 100 || c.year > 9999) return Result<Date>::fail(DISP_E_OVERFLOW);
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > static_cast<int>(days_in_month(c.year, c.month)) ||
      c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
    return Result<Date>::fail(E_INVALIDARG);
  const double days = static_cast<double>(days_from_civil(c.year, c.month, c.day) - kEpoch);
  const double time = (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
  // Before day 0 the time is added away from zero. 12:00 on the day before day 0 has days -1 and
  // time 0.5, so it is stored as -1.5, not -0.5.
  return Date{days >= 0 ? days + time : days - time};
}

Date::Civil Date::to_civil() const {
  // trunc keeps the day on the zero side and fabs makes the fraction the time of day, so -1.5
  // reads back as day -1 at 12:00.
  double day_part = std::trunc(value);
  double frac = std::fabs(value - day_part);
  // Rounds to the nearest whole second. A fraction of 0.99999999 comes to 86400 seconds, which the
  // step below carries into the next day.
  auto seconds = static_cast<std::int64_t>(std::llround(frac * 86400.0));
  auto day = static_cast<std::int64_t>(day_part);
  // Rounding reached midnight of the next calendar day. The time of day runs forward on
  // every day, also before day 0, so the next day is always one more (-1.9999999 is
  // 1899-12-29 23:59:59.99, hence 1899-12-30 00:00:00).
  if (seconds >= 86400) {
    seconds -= 86400;
    ++day;
  }
  Ymd ymd = civil_from_days(day + kEpoch);
  return Civil{static_cast<int>(ymd.y), static_cast<int>(ymd.m), static_cast<int>(ymd.d),
               static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

Result<double> parse_number(std::string_view text) {
  // After trimming blanks, this accepts an optional sign, digits with at most one '.', at least
  // one digit overall, and an optional exponent with at least one digit. ".5" and "5." pass; "1e"
  // and "." do not.
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    // The sign is removed here and applied at the end, since from_chars does not take a leading
    // '+'. "-0" therefore gives negative zero, which format_number prints as "0".
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Validate the shape first: from_chars alone would also take "inf", "nan" and hex.
  std::size_t i = 0, digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return Result<double>::fail(DISP_E_TYPEMISMATCH);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_start = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j == exp_start) return Result<double>::fail(DISP_E_TYPEMISMATCH);
    i = j;
  }
  if (i != s.size()) return Result<double>::fail(DISP_E_TYPEMISMATCH);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "1e400" has decimal exponent 400 and fails with DISP_E_OVERFLOW. "1e-400" becomes 0, and
  // "-1e-400" becomes negative zero.
  if (ec == std::errc::result_out_of_range) {
    // Underflow is a zero; overflow is an error.
    if (decimal_exponent(s) >= 0) return Result<double>::fail(DISP_E_OVERFLOW);
    v = 0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return Result<double>::fail(DISP_E_TYPEMISMATCH);
  }
  return negative ? -v : v;
}

std::string format_number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  // Gives up to 15 significant digits with trailing zeros dropped, and switches to an uppercase E
  // exponent for very large or very small magnitudes.
  return fmt::format("{:.15G}", v);
}

std::string format_date(Date d) {
  auto c = d.to_civil();
  std::string date = fmt::format("{}/{}/{}", c.month, c.day, c.year);
  // Hours 0 and 12 both print as 12, with AM for hours 0 to 11, so the time part of 13:05:09 is
  // "1:05:09 PM".
  int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
  std::string time = fmt::format("{}:{:02}:{:02} {}", h12, c.minute, c.second, c.hour < 12 ? "AM" : "PM");
  bool midnight = c.hour == 0 && c.minute == 0 && c.second == 0;
  // Day 0 prints only its time, and a midnight on any other day prints only its date. The day-0
  // check comes first, so a value of 0 prints "12:00:00 AM".
  if (c.year == 1899 && c.month == 12 && c.day == 30) return time;
  return midnight ? date : date + " " + time;
}

namespace {

// Reads up to three ':'-separated numbers and an optional AM/PM.
bool parse_time(std::string_view s, Date::Civil& c) {
  // Each part has one or two digits, and at least hour and minute are needed; seconds stay 0 when
  // omitted. After three parts the loop stops, and whatever is left must be AM or PM.
  int parts[3] = {0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  while (n < 3) {
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start || i - start > 2) return false;
    std::from_chars(s.data() + start, s.data() + i, parts[n++]);
    if (i < s.size() && s[i] == ':') {
      ++i;
      continue;
    }
    break;
  }
  if (n < 2) return false;
  std::string_view rest = trim(s.substr(i));
  int hour = parts[0];
  if (!rest.empty()) {
    // With AM or PM the hour must be 1 to 12: 12 AM is hour 0, 12 PM stays 12 and 1 PM becomes 13.
    // Without a suffix the hour is taken as written, and from_civil rejects hours above 23 and
    // minutes or seconds above 59.
    if (hour < 1 || hour > 12) return false;
    if (ascii::equals_nocase(rest, "AM")) hour = hour == 12 ? 0 : hour;
    else if (ascii::equals_nocase(rest, "PM")) hour = hour == 12 ? 12 : hour + 12;
    else return false;
  }
  c.hour = hour;
  c.minute = parts[1];
  c.second = parts[2];
  return true;
}

bool parse_day(std::string_view s, Date::Civil& c) {
  int f[3];
  // A '-' anywhere selects year-month-day order; otherwise '/' and month/day/year apply, so
  // "12/30/1899" and "1899-12-30" are the same day. Each part has one to four digits, and nothing
  // may follow the third.
  char sep = s.find('-') != std::string_view::npos ? '-' : '/';
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start || i - start > 4) return false;
    std::from_chars(s.data() + start, s.data() + i, f[k]);
    if (k < 2) {
      if (i >= s.size() || s[i] != sep) return false;
      ++i;
    }
  }
  if (i != s.size()) return false;
  if (sep == '-') c.year = f[0], c.month = f[1], c.day = f[2];
  else c.month = f[0], c.day = f[1], c.year = f[2];
  return true;
}

}  // namespace

Result<Date> parse_date(std::string_view text) {
  std::string_view s = trim(text);
  Date::Civil c;
  // Text whose first word holds a ':' is a time alone. Otherwise the first word is a day, and
  // anything after the first space must be a time.
  auto space = s.find(' ');
  std::string_view first = s.substr(0, space);
  if (first.find(':') != std::string_view::npos) {
    if (!parse_time(s, c)) return Result<Date>::fail(DISP_E_TYPEMISMATCH);
  } else {
    if (!parse_day(first, c)) return Result<Date>::fail(DISP_E_TYPEMISMATCH);
    if (space != std::string_view::npos && !parse_time(trim(s.substr(space)), c))
      return Result<Date>::fail(DISP_E_TYPEMISMATCH);
  }
  auto d = Date::from_civil(c);
  // A day or time out of range is text that is not a date, so it becomes a type mismatch. A year
  // outside 100 to 9999 stays DISP_E_OVERFLOW.
  if (!d && d.hr() == E_INVALIDARG) return Result<Date>::fail(DISP_E_TYPEMISMATCH);
  return d;
}

// ---- Variant ---------------------------------------------------------------------------

Variant::Variant(SafeArray a) : v_(detail::Boxed<SafeArray>(std::move(a))) {}
Variant::Variant(const Variant&) = default;
// A moved-from variant is Empty, never a box without contents that a later copy or read
// would dereference.
Variant::Variant(Variant&& o) noexcept : v_(std::exchange(o.v_, Storage{})) {}
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) v_ = std::exchange(o.v_, Storage{});
  return *this;
}
VarType Variant::type() const {
  // The table follows the order of the Storage alternatives, since v_.index() picks the entry.
  // Arrays and references are answered before the lookup because their type depends on more than
  // the alternative.
  static constexpr VarType kTypes[] = {VarType::Empty, VarType::Null, VarType::Error, VarType::Bool,
                                       VarType::UI1,   VarType::I2,   VarType::I4,    VarType::R4,
                                       VarType::R8,    VarType::Date, VarType::Bstr,  VarType::Dispatch,
                                       VarType::Unknown, VarType::Array, VarType::ByRef};
  if (auto* a = array_if()) return VarType::Array | a->element_type();
  // A reference reports ByRef | Variant whatever its target holds.
  if (is_ref()) return VarType::ByRef | VarType::Variant;
  return kTypes[v_.index()];
}

bool Variant::is_missing() const {
  // An Error holding DISP_E_PARAMNOTFOUND is how an omitted optional argument is passed.
  auto* e = std::get_if<ErrorCode>(&v_);
  return e && e->code == DISP_E_PARAMNOTFOUND;
}
bool Variant::is_array() const { return std::holds_alternative<detail::Boxed<SafeArray>>(v_); }
bool Variant::is_ref() const { return std::holds_alternative<Ref>(v_); }
bool Variant::is_text() const { return std::holds_alternative<detail::Boxed<std::string>>(v_); }

const std::string* Variant::text_if() const {
  auto* b = std::get_if<detail::Boxed<std::string>>(&v_);
  return b ? &b->get() : nullptr;
}
const SafeArray* Variant::array_if() const {
  auto* b = std::get_if<detail::Boxed<SafeArray>>(&v_);
  return b ? &b->get() : nullptr;
}
SafeArray* Variant::array_if() {
  auto* b = std::get_if<detail::Boxed<SafeArray>>(&v_);
  return b ? &b->get() : nullptr;
}
Variant* Variant::ref_target() const {
  auto* r = std::get_if<Ref>(&v_);
  return r ? r->target : nullptr;
}
// Follows one level only. A null target yields this variant itself, and a target that is itself a
// reference is returned as it is.
Variant& Variant::deref() { return is_ref() && ref_target() ? *ref_target() : *this; }
const Variant& Variant::deref() const { return is_ref() && ref_target() ? *ref_target() : *this; }

namespace {

// The value of an object: its default property (DISPID 0).
Result<Variant> object_value(IDispatch* d) {
  if (!d) return Result<Variant>::fail(DISP_E_TYPEMISMATCH);
  Variant out;
  // A result that is itself an object is refused rather than asked again. This keeps scalar_to_r8
  // and to_text to one level of default properties.
  HRESULT hr = d->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, 0, &out);
  if (failed(hr) || out.type() == VarType::Dispatch) return Result<Variant>::fail(DISP_E_TYPEMISMATCH);
  return out;
}

// Every scalar as a double, for the numeric targets.
Result<double> scalar_to_r8(const Variant& v) {
  // True counts as -1 and False as 0. A Date gives its raw day count, and text is read by
  // parse_number. Null, Error, Unknown, arrays and references have no number and fail with a type
  // mismatch.
  switch (v.type()) {
    case VarType::Empty: return 0.0;
    case VarType::Bool: return *v.get_if<bool>() ? -1.0 : 0.0;
    case VarType::UI1: return double(*v.get_if<std::uint8_t>());
    case VarType::I2: return double(*v.get_if<std::int16_t>());
    case VarType::I4: return double(*v.get_if<std::int32_t>());
    case VarType::R4: return double(*v.get_if<float>());
    case VarType::R8: return *v.get_if<double>();
    case VarType::Date: return v.get_if<Date>()->value;
    case VarType::Bstr: return parse_number(*v.text_if());
    case VarType::Dispatch: {
      auto inner = object_value(v.get_if<Ptr<IDispatch>>()->get());
      if (!inner) return Result<double>::fail(inner.hr());
      return scalar_to_r8(*inner);
    }
    default: return Result<double>::fail(DISP_E_TYPEMISMATCH);
  }
}

}  // namespace

Result<double> Variant::to_r8() const { return scalar_to_r8(deref()); }

Result<float> Variant::to_r4() const {
  auto d = to_r8();
  if (!d) return Result<float>::fail(d.hr());
  // Infinities and NaN pass through as their float forms. Only finite values beyond the float
  // range, such as 1e39, overflow.
  if (std::isfinite(*d) && std::fabs(*d) > std::numeric_limits<float>::max())
    return Result<float>::fail(DISP_E_OVERFLOW);
  return static_cast<float>(*d);
}

Result<std::int32_t> Variant::to_i4() const {
  auto d = to_r8();
  if (!d) return Result<std::int32_t>::fail(d.hr());
  // Text "2.5" rounds to 2 and True gives -1. For to_ui1 that -1 is below the range, so True fails
  // there with DISP_E_OVERFLOW.
  return round_to<std::int32_t>(*d);
}
Result<std::int16_t> Variant::to_i2() const {
  auto d = to_r8();
  if (!d) return Result<std::int16_t>::fail(d.hr());
  return round_to<std::int16_t>(*d);
}
Result<std::uint8_t> Variant::to_ui1() const {
  auto d = to_r8();
  if (!d) return Result<std::uint8_t>::fail(d.hr());
  return round_to<std::uint8_t>(*d);
}

Result<bool> Variant::to_bool() const {
  const Variant& v = deref();
  // Text may be "True" or "False" in any case, with blanks around it. Other text must be a number,
  // nonzero meaning true, so "1" is true and "yes" is a type mismatch; Empty is false.
  if (auto* t = v.text_if()) {
    auto s = trim(*t);
    if (ascii::equals_nocase(s, "True")) return true;
    if (ascii::equals_nocase(s, "False")) return false;
  }
  auto d = scalar_to_r8(v);
  if (!d) return Result<bool>::fail(d.hr());
  return *d != 0;
}

Result<VariantBool> Variant::to_variant_bool() const {
  auto b = to_bool();
  if (!b) return Result<VariantBool>::fail(b.hr());
  return com::to_variant_bool(*b);
}

Result<Date> Variant::to_date() const {
  const Variant& v = deref();
  // Text is read only as a date, never as a number, so "2.5" fails. Numbers are range-checked as
  // day counts, so 3000000 overflows.
  if (auto* t = v.text_if()) return parse_date(*t);
  if (auto* d = v.get_if<Date>()) return *d;
  auto d = scalar_to_r8(v);
  if (!d) return Result<Date>::fail(d.hr());
  if (!valid_date_value(*d)) return Result<Date>::fail(DISP_E_OVERFLOW);
  return Date{*d};
}

Result<std::string> Variant::to_text() const {
  const Variant& v = deref();
  switch (v.type()) {
    case VarType::Empty: return std::string();
    case VarType::Bstr: return *v.text_if();
    case VarType::Bool: return std::string(*v.get_if<bool>() ? "True" : "False");
    case VarType::UI1: return std::to_string(*v.get_if<std::uint8_t>());
    case VarType::I2: return std::to_string(*v.get_if<std::int16_t>());
    case VarType::I4: return std::to_string(*v.get_if<std::int32_t>());
    case VarType::R4: {
      float f = *v.get_if<float>();
      // Uses 7 significant digits instead of the 15 used for doubles. Zero, NaN and infinities
      // reuse the double spellings.
      if (!std::isfinite(f) || f == 0) return format_number(f);
      return fmt::format("{:.7G}", f);
    }
    case VarType::R8: return format_number(*v.get_if<double>());
    case VarType::Date: return format_date(*v.get_if<Date>());
    case VarType::Dispatch: {
      auto inner = object_value(v.get_if<Ptr<IDispatch>>()->get());
      if (!inner) return Result<std::string>::fail(inner.hr());
      return inner->to_text();
    }
    default: return Result<std::string>::fail(DISP_E_TYPEMISMATCH);
  }
}

Result<Ptr<IUnknown>> Variant::to_unknown() const {
  const Variant& v = deref();
  if (auto* u = v.get_if<Ptr<IUnknown>>()) return *u;
  if (auto* d = v.get_if<Ptr<IDispatch>>()) return Ptr<IUnknown>(*d);
  return Result<Ptr<IUnknown>>::fail(DISP_E_TYPEMISMATCH);
}

Result<Ptr<IDispatch>> Variant::to_dispatch() const {
  const Variant& v = deref();
  if (auto* d = v.get_if<Ptr<IDispatch>>()) return *d;
  if (auto* u = v.get_if<Ptr<IUnknown>>()) {
    // An IUnknown that does not yield IDispatch through query falls through to the type mismatch.
    auto d = u->query<IDispatch>();
    if (d) return d;
  }
  return Result<Ptr<IDispatch>>::fail(DISP_E_TYPEMISMATCH);
}

namespace {
template <class T>
Result<Variant> wrap(Result<T> r) {
  if (!r) return Result<Variant>::fail(r.hr());
  return Variant(std::move(*r));
}
}  // namespace

Result<Variant> Variant::change_type(VarType to) const {
  const Variant& v = deref();
  if (v.type() == to) return v;
  // Null, Error and arrays convert to no other type, not even Empty. A value already of the target
  // type is returned as a copy of the dereferenced value.
  if (v.is_null() || v.type() == VarType::Error || v.is_array())
    return Result<Variant>::fail(DISP_E_TYPEMISMATCH);
  switch (to) {
    case VarType::Empty: return Variant();
    case VarType::Bool: return wrap(v.to_bool());
    case VarType::UI1: return wrap(v.to_ui1());
    case VarType::I2: return wrap(v.to_i2());
    case VarType::I4: return wrap(v.to_i4());
    case VarType::R4: return wrap(v.to_r4());
    case VarType::R8: return wrap(v.to_r8());
    case VarType::Date: return wrap(v.to_date());
    case VarType::Bstr: return wrap(v.to_text());
    case VarType::Dispatch: return wrap(v.to_dispatch());
    case VarType::Unknown: return wrap(v.to_unknown());
    // Variant as a target only asks for the reference to be resolved.
    case VarType::Variant: return v;
    default: return Result<Variant>::fail(DISP_E_TYPEMISMATCH);
  }
}

bool operator==(const Variant& a, const Variant& b) {
  // Different alternatives are unequal even when their values match, so I4 1 and R8 1.0 compare
  // false. Objects compare by identity(), references by target pointer, and text and arrays by
  // contents.
  if (a.v_.index() != b.v_.index()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const auto& y = std::get<T>(b.v_);
        if constexpr (std::is_same_v<T, std::monostate>) return true;
        else if constexpr (std::is_same_v<T, detail::Boxed<std::string>> || std::is_same_v<T, detail::Boxed<SafeArray>>)
          return x.get() == y.get();
        else if constexpr (std::is_same_v<T, Variant::Ref>) return x.target == y.target;
        else if constexpr (std::is_same_v<T, Ptr<IDispatch>> || std::is_same_v<T, Ptr<IUnknown>>)
          return identity(x.get()) == identity(y.get());
        else return x == y;
      },
      a.v_);
}

// ---- SafeArray -------------------------------------------------------------------------

namespace {
// The element count of one- or two-dimensional bounds.
Result<std::size_t> element_count(const std::vector<ArrayBound>& bounds) {
  // Only one or two dimensions are allowed; a zero count gives an empty array.
  if (bounds.empty() || bounds.size() > 2) return Result<std::size_t>::fail(E_INVALIDARG);
  std::size_t n = 1;
  for (const auto& b : bounds) {
    // Keeps the product within 32 bits. Bounds of 65536 by 65536 stop here, because 65536 exceeds
    // UINT32_MAX / 65536, which is 65535.
    if (b.count > 0 && n > std::numeric_limits<std::uint32_t>::max() / b.count)
      return Result<std::size_t>::fail(E_OUTOFMEMORY);
    n *= b.count;
  }
  return n;
}
}  // namespace

Result<SafeArray> SafeArray::create(VarType element, std::vector<ArrayBound> bounds) {
  const auto count = element_count(bounds);
  if (!count) return Result<SafeArray>::fail(count.hr());
  const std::size_t n = *count;
  Storage data;
  // Only these element types have storage; others, such as R4 or Date, fail with
  // DISP_E_BADVARTYPE. Elements start value-initialized as zeros, empty strings or Empty variants.
  switch (element) {
    case VarType::UI1: data = std::vector<std::uint8_t>(n); break;
    case VarType::I2: data = std::vector<std::int16_t>(n); break;
    case VarType::I4: data = std::vector<std::int32_t>(n); break;
    case VarType::R8: data = std::vector<double>(n); break;
    case VarType::Bstr: data = std::vector<std::string>(n); break;
    case VarType::Variant: data = std::vector<Variant>(n); break;
    default: return Result<SafeArray>::fail(DISP_E_BADVARTYPE);
  }
  return SafeArray(element, std::move(bounds), std::move(data));
}

SafeArray SafeArray::vector(VarType element, std::uint32_t count, std::int32_t lower) {
  auto a = create(element, {ArrayBound{lower, count}});
  return std::move(a).value();
}

SafeArray SafeArray::bytes(std::span<const std::uint8_t> data) {
  return SafeArray(VarType::UI1, {ArrayBound{0, static_cast<std::uint32_t>(data.size())}},
                   std::vector<std::uint8_t>(data.begin(), data.end()));
}

SafeArray SafeArray::doubles(std::vector<double> values) {
  assert(values.size() <= UINT32_MAX);
  const auto count = static_cast<std::uint32_t>(values.size());
  return SafeArray(VarType::R8, {ArrayBound{0, count}}, std::move(values));
}

Result<SafeArray> SafeArray::variants(std::vector<ArrayBound> bounds, std::vector<Variant> elements) {
  const auto count = element_count(bounds);
  if (!count) return Result<SafeArray>::fail(count.hr());
  // The elements must fill the bounds exactly, in the order offset uses: first index fastest.
  if (*count != elements.size()) return Result<SafeArray>::fail(E_INVALIDARG);
  return SafeArray(VarType::Variant, std::move(bounds), std::move(elements));
}

std::size_t SafeArray::size() const {
  return std::visit([](const auto& v) { return v.size(); }, data_);
}

Result<std::size_t> SafeArray::offset(std::initializer_list<std::int32_t> index) const {
  if (index.size() != bounds_.size()) return Result<std::size_t>::fail(DISP_E_BADINDEX);
  // The first index varies fastest. With bounds {lower 1, count 3} and {lower 0, count 2}, index
  // {2, 1} gives 1 + 1 * 3 = 4.
  std::size_t pos = 0, stride = 1;
  std::size_t d = 0;
  for (std::int32_t i : index) {
    const auto& b = bounds_[d++];
    // Computed in 64 bits, so an index far from a negative lower bound cannot overflow before the
    // range check.
    std::int64_t rel = std::int64_t{i} - b.lower;
    if (rel < 0 || rel >= std::int64_t{b.count}) return Result<std::size_t>::fail(DISP_E_BADINDEX);
    pos += static_cast<std::size_t>(rel) * stride;
    stride *= b.count;
  }
  return pos;
}

Result<Variant> SafeArray::get(std::initializer_list<std::int32_t> index) const {
  auto pos = offset(index);
  if (!pos) return Result<Variant>::fail(pos.hr());
  // Each element is copied into a new Variant of the matching type.
  return std::visit([&](const auto& v) { return Result<Variant>(Variant(v[*pos])); }, data_);
}

HRESULT SafeArray::put(std::initializer_list<std::int32_t> index, const Variant& value) {
  auto pos = offset(index);
  if (!pos) return pos.hr();
  return std::visit(
      [&](auto& v) -> HRESULT {
        using T = typename std::decay_t<decltype(v)>::value_type;
        // A Variant array stores the dereferenced value, so it holds a copy of a reference's
        // target rather than the reference itself.
        if constexpr (std::is_same_v<T, Variant>) {
          v[*pos] = value.deref();
          return S_OK;
        } else {
          // Other arrays convert the value to element_ first. An I4 array given text "7" stores 7,
          // while text "x" returns DISP_E_TYPEMISMATCH and leaves the element unchanged.
          Result<Variant> c = value.change_type(element_);
          if (!c) return c.hr();
          if constexpr (std::is_same_v<T, std::string>) v[*pos] = *c->text_if();
          else v[*pos] = *c->template get_if<T>();
          return S_OK;
        }
      },
      data_);
}

}  // namespace com
