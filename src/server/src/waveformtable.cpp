#include "server/waveformtable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>

#include <fmt/format.h>

namespace server {

namespace {

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kPow10 = [] {
  std::array<double, 23> p{};
  double v = 1;
  for (auto& x : p) {
    x = v;
    v *= 10;
  }
  return p;
}();

constexpr double kTenDigits = 1e10;     // the smallest 11-digit integer
constexpr double kElevenDigits = 1e11;  // the smallest 12-digit integer
// How far from a tie the scaled value must be: more than the error of one product below
// 2^37 (half an ulp, 2^-16), so that rounding it gives the digits of the exact value.
constexpr double kTieMargin = 1e-4;

}  // namespace

double RoundTimeByText(double t) noexcept {
  std::array<char, 64> text{};
  const auto end = fmt::format_to_n(text.data(), text.size(), "{:12.10e}", t).out;
  double value = t;
  std::from_chars(text.data(), end, value);
  return value;
}

double RoundTime(double t) noexcept {
  if (t == 0 || !std::isfinite(t)) return t;
  const double magnitude = std::fabs(t);
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  // The 11 digits are round(magnitude * 10^(10 - exponent)); with both factors exact the
  // quotient below is the double nearest to the printed value, as reading it back gives.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 10 - exponent;
    if (k < -22 || k > 22) break;
    const double power = kPow10[static_cast<std::size_t>(std::abs(k))];
    const double scaled = k >= 0 ? magnitude * power : magnitude / power;
    if (scaled >= kElevenDigits) {
      ++exponent;
      continue;
    }
    if (scaled < kTenDigits) {
      --exponent;
      continue;
    }
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < kTieMargin) break;
    const double digits = fraction > 0.5 ? whole + 1 : whole;
    const double value = k >= 0 ? digits / power : digits * power;
    return t < 0 ? -value : value;
  }
  return RoundTimeByText(t);
}

com::SafeArray MakeWaveformTable(std::uint32_t rows, std::uint32_t columns) {
  auto table = com::SafeArray::create(com::VarType::Variant, {{0, rows}, {0, columns}});
  if (!table) throw std::bad_alloc();
  return std::move(table).value();
}

std::span<com::Variant> TableColumn(com::SafeArray& table, std::uint32_t column) {
  const auto rows = table.bounds().at(0).count;
  return table.span<com::Variant>().subspan(static_cast<std::size_t>(column) * rows, rows);
}

void FillTraceColumn(std::string_view heading, std::span<const std::int16_t> raw, const TraceHeader& header,
                     std::span<com::Variant> cells) {
  if (cells.empty()) return;
  cells[0] = com::Variant(heading);
  const std::size_t n = std::min(raw.size(), cells.size() - 1);
  const double reference = header.y_reference, increment = header.y_increment, origin = header.y_origin;
  for (std::size_t i = 0; i < n; ++i) cells[i + 1] = com::Variant((raw[i] - reference) * increment + origin);
}

void FillTimeColumn(const TraceHeader& header, std::span<com::Variant> cells) {
  if (cells.empty()) return;
  cells[0] = com::Variant("Time");
  const double reference = header.x_reference, increment = header.x_increment, origin = header.x_origin;
  for (std::size_t i = 1; i < cells.size(); ++i)
    cells[i] = com::Variant(RoundTime((static_cast<double>(i - 1) - reference) * increment + origin));
}

}  // namespace server
