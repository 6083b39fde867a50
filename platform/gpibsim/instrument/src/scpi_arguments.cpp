/*
 * Reads the arguments of one SCPI command as numbers, integers, booleans, keyword choices,
 * sources, strings or blocks. A malformed or missing argument becomes a thrown ScpiError with a
 * matching code. Keyword matching accepts the whole mnemonic or its short form, in any case. Each
 * typed reader starts from at, so an absent index is always a missing-parameter error.
 */
#include "scpi_arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "scpi_error.h"
#include "scpi_parser.h"

namespace gpibsim::detail {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Keeps everything but lower-case letters: "CHANnel" gives "CHAN".
std::string short_form(std::string_view form) {
  std::string s;
  for (char c : form) {
    if (!std::islower(static_cast<unsigned char>(c))) s.push_back(c);
  }
  return s;
}

}  // namespace

std::string source_keyword(Source source) {
  return fmt::format("{}{}", source.kind == Source::Kind::kChannel ? "CHAN" : "RESP",
                     source.number);
}

// "chan" and "Channel" both match "CHANnel", but "CHANN" matches neither form.
bool mnemonic_matches(std::string_view token, std::string_view form) {
  return equal_nocase(token, form) || equal_nocase(token, short_form(form));
}

std::string_view ScpiArguments::at(std::size_t index) const {
  if (index >= arguments_.size()) throw ScpiError(ScpiCode::kMissingParameter);
  return arguments_[index];
}

void ScpiArguments::expect(std::size_t min, std::size_t max) const {
  if (arguments_.size() < min) throw ScpiError(ScpiCode::kMissingParameter);
  if (arguments_.size() > max) throw ScpiError(ScpiCode::kParameterNotAllowed);
}

double ScpiArguments::number(std::size_t index) const {
  std::string_view text = at(index);
  // from_chars takes no leading plus, so one is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars would also take "nan" and "inf", which are not SCPI numeric data.
  const std::string_view body = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  const bool numeric_start =
      !body.empty() && (std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.');
  if (!numeric_start) throw ScpiError(ScpiCode::kDataTypeError);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) throw ScpiError(ScpiCode::kDataOutOfRange);
  // Trailing text, such as the unit in "1.5V", makes the whole argument a type error.
  if (ec != std::errc{} || end != text.data() + text.size()) {
    throw ScpiError(ScpiCode::kDataTypeError);
  }
  if (!std::isfinite(value)) throw ScpiError(ScpiCode::kDataOutOfRange);
  return value;
}

std::int64_t ScpiArguments::integer(std::size_t index, std::int64_t min, std::int64_t max) const {
  // Rounds before the range check, so "2.5" becomes 3 and "0.4" passes a minimum of 0.
  const double value = std::round(number(index));
  if (value < static_cast<double>(min) || value > static_cast<double>(max)) {
    throw ScpiError(ScpiCode::kDataOutOfRange);
  }
  return static_cast<std::int64_t>(value);
}

bool ScpiArguments::boolean(std::size_t index) const {
  const auto text = at(index);
  if (equal_nocase(text, "ON")) return true;
  if (equal_nocase(text, "OFF")) return false;
  try {
    return std::round(number(index)) != 0;
  } catch (const ScpiError&) {
    throw ScpiError(ScpiCode::kIllegalParameterValue);
  }
}

std::size_t ScpiArguments::choice(std::size_t index,
                                  std::initializer_list<std::string_view> choices) const {
  const auto text = at(index);
  std::size_t i = 0;
  for (auto form : choices) {
    if (mnemonic_matches(text, form)) return i;
    ++i;
  }
  throw ScpiError(ScpiCode::kIllegalParameterValue);
}

Source ScpiArguments::source(std::size_t index) const {
  const auto text = at(index);
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  const auto name = text.substr(0, digits);
  const auto suffix = text.substr(digits);
  if (suffix.size() != 1 || suffix[0] < '1' || suffix[0] > '4') {
    throw ScpiError(ScpiCode::kIllegalParameterValue);
  }
  const int number = suffix[0] - '0';
  if (mnemonic_matches(name, "CHANnel")) return {Source::Kind::kChannel, number};
  if (mnemonic_matches(name, "RESPonse")) return {Source::Kind::kResponse, number};
  throw ScpiError(ScpiCode::kIllegalParameterValue);
}

std::string ScpiArguments::text(std::size_t index) const {
  const auto raw = at(index);
  // Unquoted arguments come back unchanged. Quoted ones lose their quotes, and a doubled quote
  // becomes one, so 'it''s' gives it's.
  if (raw.empty() || (raw.front() != '"' && raw.front() != '\'')) return std::string(raw);
  const char quote = raw.front();
  if (raw.size() < 2 || raw.back() != quote) throw ScpiError(ScpiCode::kInvalidStringData);
  std::string out;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == quote) {
      // A lone quote inside the string, or a doubled quote that would take the closing one, is
      // invalid.
      if (i + 2 >= raw.size() || raw[i + 1] != quote) {
        throw ScpiError(ScpiCode::kInvalidStringData);
      }
      ++i;
    }
    out.push_back(raw[i]);
  }
  return out;
}

std::string_view ScpiArguments::block(std::size_t index) const {
  const auto raw = at(index);
  const auto size = definite_block_size(raw);
  if (!size || *size != raw.size()) throw ScpiError(ScpiCode::kInvalidBlockData);
  // The header is '#', one digit n and n length digits: "#15hello" skips 3 characters and returns
  // "hello".
  const std::size_t header = 2 + static_cast<std::size_t>(raw[1] - '0');
  return raw.substr(header);
}

}  // namespace gpibsim::detail
