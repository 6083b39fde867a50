// GUIDs in their registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// Value type compared and hashed field by field; a default-constructed Guid has every field zero,
// which is what is_null and kNullGuid compare against.
struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  // The last eight bytes, in the order their hex pairs appear in the text (the fourth and fifth
  // groups together).
  std::array<std::uint8_t, 8> data4{};

  // Parses the braced form, hex digits in any case; nothing else is accepted.
  static constexpr std::optional<Guid> parse(std::string_view text);
  // For identifiers written in the source: a malformed literal does not compile.
  static consteval Guid literal(std::string_view text) {
    auto g = parse(text);
    // Throwing inside a consteval function cannot be evaluated at compile time, so a bad literal
    // is a compile error rather than a run-time failure.
    if (!g) throw "malformed GUID literal";
    return *g;
  }

  // Upper-case braced form.
  std::string to_string() const;
  constexpr bool is_null() const { return *this == Guid{}; }

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
  // The defaulted ordering compares data1, then data2, then data3, then data4 byte by byte, in
  // declaration order.
  friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

inline constexpr Guid kNullGuid{};

namespace detail {
// Returns -1 for anything that is not a hex digit; parse treats any negative result as a
// rejection.
constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

constexpr std::optional<Guid> Guid::parse(std::string_view text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::size_t n = 0;
  // Walks indices 1 to 36; dashes must sit at 9, 14, 19 and 24, and the 32 digits between them
  // fill exactly 16 bytes.
  for (std::size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // text[i + 1] stays in range because every digit group has even length and ends before a dash
    // or the closing brace at 37.
    int hi = detail::hex_value(text[i]), lo = detail::hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  Guid g;
  // Read most significant first, so "{01234567-..." gives data1 == 0x01234567.
  g.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (std::size_t i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
  return g;
}

}  // namespace com

template <>
struct std::hash<com::Guid> {
  std::size_t operator()(const com::Guid& g) const noexcept {
    // data1, data2 and data3 fill the 64 bits of a exactly; data4 fills b, which is multiplied by
    // the odd constant before the xor so both halves affect the hash.
    std::uint64_t a = (std::uint64_t{g.data1} << 32) | (std::uint64_t{g.data2} << 16) | g.data3;
    std::uint64_t b = 0;
    for (auto byte : g.data4) b = (b << 8) | byte;
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};
