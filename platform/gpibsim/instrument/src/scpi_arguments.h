// Typed access to the arguments of one program message unit; every conversion failure is
// an ScpiError with the number a client would expect.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace gpibsim::detail {

// Source keyword of a trace: "CHAN1".."CHAN4" or "RESP1".."RESP4".
struct Source {
  enum class Kind { kChannel, kResponse };
  Kind kind = Kind::kChannel;
  int number = 1;  // 1 to 4
  friend bool operator==(const Source&, const Source&) = default;
};

std::string source_keyword(Source source);

class ScpiArguments {
 public:
  explicit ScpiArguments(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  std::size_t size() const { return arguments_.size(); }
  std::string_view raw(std::size_t index) const { return at(index); }
  // -109 with fewer than min arguments, -108 with more than max.
  void expect(std::size_t min, std::size_t max) const;

  // Decimal numeric data; -104 for anything else ("NAN", "abc"), -222 for an overflow.
  double number(std::size_t index) const;
  // A number within [min, max] (-222 otherwise), rounded to the nearest integer.
  std::int64_t integer(std::size_t index, std::int64_t min, std::int64_t max) const;
  // ON, OFF, 1, 0 (other numbers: non-zero is on); -224 otherwise.
  bool boolean(std::size_t index) const;
  // Index in choices of the mnemonic (long or short form as written there, "TIME",
  // "BITS"); -224 when none matches.
  std::size_t choice(std::size_t index, std::initializer_list<std::string_view> choices) const;
  // "CHAN3", "CHANNEL3", "RESP1"...; -224 otherwise.
  Source source(std::size_t index) const;
  // A quoted string argument without its quotes (doubled quotes undone), or bare text.
  std::string text(std::size_t index) const;
  // The bytes of a definite-length block argument; -161 when it is not one.
  std::string_view block(std::size_t index) const;

 private:
  std::string_view at(std::size_t index) const;
  std::span<const std::string_view> arguments_;
};

// Case-insensitive match of a mnemonic against a table form such as "CHANnel": the short
// form (capitals and digits) or the long form.
bool mnemonic_matches(std::string_view token, std::string_view form);

}  // namespace gpibsim::detail
