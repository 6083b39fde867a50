// Variant, SafeArray and Date: the values that cross automation interfaces, with the
// OLE Automation conversion rules (text to number with surrounding blanks and '.' as the
// decimal point, doubles to integers rounding halves to even, overflow and type-mismatch
// errors, VARIANT_BOOL true as -1).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"

namespace com {

// The VARTYPE numbers of OLE Automation, for the types this system passes.
enum class VarType : std::uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R4 = 4,
  R8 = 5,
  Date = 7,
  Bstr = 8,
  Dispatch = 9,
  Error = 10,
  Bool = 11,
  Variant = 12,
  Unknown = 13,
  UI1 = 17,
  Array = 0x2000,
  ByRef = 0x4000,
};

// VARIANT_BOOL: a 16-bit value of its own type, so that late binding tells it from a short.
enum class VariantBool : std::int16_t { False = 0, True = -1 };
inline constexpr VariantBool VARIANT_TRUE = VariantBool::True;
inline constexpr VariantBool VARIANT_FALSE = VariantBool::False;
// An automation boolean counts as true only when it is exactly VARIANT_TRUE.
constexpr bool is_true(VariantBool b) { return b == VARIANT_TRUE; }
constexpr VariantBool to_variant_bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// OLE Automation date: days since 1899-12-30 00:00; the fraction is the time of day,
// counted away from day 0 for dates before it (-1.25 is 1899-12-29 06:00).
struct Date {
  double value = 0;

  struct Civil {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
    friend bool operator==(const Civil&, const Civil&) = default;
  };
  // DISP_E_OVERFLOW outside 0100-01-01 to 9999-12-31, E_INVALIDARG for impossible fields.
  static Result<Date> from_civil(const Civil& c);
  // Rounded to the nearest second.
  Civil to_civil() const;
  friend bool operator==(const Date&, const Date&) = default;
};

class SafeArray;
class Variant;

namespace detail {
// A value on the heap with value semantics, so that Variant stays two words wide.
template <class T>
class Boxed {
 public:
  explicit Boxed(T v) : p_(std::make_unique<T>(std::move(v))) {}
  Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  T& get() { return *p_; }
  const T& get() const { return *p_; }

 private:
  std::unique_ptr<T> p_;
};
}  // namespace detail

class Variant {
 public:
  struct Null {
    friend bool operator==(Null, Null) = default;
  };
  struct ErrorCode {
    HRESULT code;
    friend bool operator==(ErrorCode, ErrorCode) = default;
  };

  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(VariantBool v) : v_(is_true(v)) {}
  Variant(std::uint8_t v) : v_(v) {}
  Variant(std::int16_t v) : v_(v) {}
  Variant(std::int32_t v) : v_(v) {}
  Variant(float v) : v_(v) {}
  Variant(double v) : v_(v) {}
  Variant(Date v) : v_(v) {}
  Variant(std::string v) : v_(detail::Boxed<std::string>(std::move(v))) {}
  Variant(std::string_view v) : Variant(std::string(v)) {}
  Variant(const char* v) : Variant(std::string(v)) {}
  Variant(Ptr<IDispatch> v) : v_(std::move(v)) {}
  Variant(Ptr<IUnknown> v) : v_(std::move(v)) {}
  Variant(SafeArray a);
  Variant(const Variant&);
  Variant(Variant&&) noexcept;
  Variant& operator=(const Variant&);
  Variant& operator=(Variant&&) noexcept;
  ~Variant();

  static Variant null() { return Variant(Null{}); }
  static Variant error(HRESULT code) { return Variant(ErrorCode{code}); }
  // The value of an optional argument the caller left out.
  static Variant missing() { return error(DISP_E_PARAMNOTFOUND); }
  // A reference to another variant, for out and in/out arguments of late-bound calls.
  static Variant by_ref(Variant* target) { return Variant(Ref{target}); }

  // The type; arrays are VarType::Array | element type, references VarType::ByRef | Variant.
  VarType type() const;
  bool is_empty() const { return v_.index() == 0; }
  bool is_null() const { return std::holds_alternative<Null>(v_); }
  bool is_missing() const;
  bool is_array() const;
  bool is_ref() const;
  bool is_text() const;

  // Direct access to the stored value; null when the variant holds another type.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }
  const std::string* text_if() const;
  const SafeArray* array_if() const;
  SafeArray* array_if();
  Variant* ref_target() const;
  // The variant itself, or the one it refers to.
  Variant& deref();
  const Variant& deref() const;

  // Conversions by the OLE Automation rules.
  Result<Variant> change_type(VarType to) const;
  Result<bool> to_bool() const;
  Result<VariantBool> to_variant_bool() const;
  Result<std::uint8_t> to_ui1() const;
  Result<std::int16_t> to_i2() const;
  Result<std::int32_t> to_i4() const;
  Result<float> to_r4() const;
  Result<double> to_r8() const;
  Result<Date> to_date() const;
  Result<std::string> to_text() const;
  // The object inside (Unknown or Dispatch); DISP_E_TYPEMISMATCH otherwise.
  Result<Ptr<IUnknown>> to_unknown() const;
  Result<Ptr<IDispatch>> to_dispatch() const;

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct Ref {
    Variant* target;
  };
  explicit Variant(Null n) : v_(n) {}
  explicit Variant(ErrorCode e) : v_(e) {}
  explicit Variant(Ref r) : v_(r) {}

  using Storage = std::variant<std::monostate, Null, ErrorCode, bool, std::uint8_t, std::int16_t, std::int32_t,
                               float, double, Date, detail::Boxed<std::string>, Ptr<IDispatch>, Ptr<IUnknown>,
                               detail::Boxed<SafeArray>, Ref>;
  Storage v_;
};

// The bounds of one dimension.
struct ArrayBound {
  std::int32_t lower = 0;
  std::uint32_t count = 0;
  friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// One- and two-dimensional arrays with lower bounds. Elements are stored with the first
// index varying fastest, as automation arrays are laid out.
class SafeArray {
 public:
  // Element types: UI1, I2, I4, R8, Bstr, Variant; one or two dimensions.
  static Result<SafeArray> create(VarType element, std::vector<ArrayBound> bounds);
  static SafeArray vector(VarType element, std::uint32_t count, std::int32_t lower = 0);
  static SafeArray bytes(std::span<const std::uint8_t> data);
  // A one-dimensional array of doubles (lower bound 0) that takes the values over, so a
  // long one is filled where it stays.
  static SafeArray doubles(std::vector<double> values);
  // An array of variants that takes elements over, laid out as the bounds say (first index
  // fastest), so a large table is built in place; E_INVALIDARG when the count differs.
  static Result<SafeArray> variants(std::vector<ArrayBound> bounds, std::vector<Variant> elements);

  VarType element_type() const { return element_; }
  std::size_t dims() const { return bounds_.size(); }
  const std::vector<ArrayBound>& bounds() const { return bounds_; }
  std::int32_t lower(std::size_t dim) const { return bounds_.at(dim).lower; }
  std::int32_t upper(std::size_t dim) const {
    return bounds_.at(dim).lower + static_cast<std::int32_t>(bounds_.at(dim).count) - 1;
  }
  std::size_t size() const;

  // The storage of the element type T (std::uint8_t, std::int16_t, std::int32_t, double,
  // std::string, Variant); empty when T is not the element type.
  template <class T>
  std::span<T> span() {
    if (auto* v = std::get_if<std::vector<T>>(&data_)) return *v;
    return {};
  }
  template <class T>
  std::span<const T> span() const {
    if (auto* v = std::get_if<std::vector<T>>(&data_)) return *v;
    return {};
  }
  // The position of an element in storage; DISP_E_BADINDEX outside the bounds.
  Result<std::size_t> offset(std::initializer_list<std::int32_t> index) const;
  // Element access with conversion to and from the element type.
  Result<Variant> get(std::initializer_list<std::int32_t> index) const;
  [[nodiscard]] HRESULT put(std::initializer_list<std::int32_t> index, const Variant& value);

  friend bool operator==(const SafeArray&, const SafeArray&) = default;

 private:
  using Storage = std::variant<std::vector<std::uint8_t>, std::vector<std::int16_t>, std::vector<std::int32_t>,
                               std::vector<double>, std::vector<std::string>, std::vector<Variant>>;
  SafeArray(VarType element, std::vector<ArrayBound> bounds, Storage data)
      : element_(element), bounds_(std::move(bounds)), data_(std::move(data)) {}

  VarType element_ = VarType::Variant;
  std::vector<ArrayBound> bounds_;
  Storage data_;
};

// Inline, where every boxed type is complete: a table of a million cells is destroyed
// without a call per cell.
inline Variant::~Variant() = default;

constexpr VarType operator|(VarType a, VarType b) {
  return static_cast<VarType>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}

// Text and number forms used by the conversions, offered on their own.
// Text to double: surrounding blanks allowed, '.' as the decimal point, optional sign and
// exponent; nothing else (no thousands separators, no "inf" or "nan").
Result<double> parse_number(std::string_view text);
// Double to text as automation does: up to 15 significant digits ("0.00123", "1E+20").
std::string format_number(double v);
// "9/30/2002 11:05:09 PM"; the date alone at midnight, the time alone on day 0.
std::string format_date(Date d);
// That form, or "2002-09-30 23:05:09"; the time may be left out.
Result<Date> parse_date(std::string_view text);

}  // namespace com
