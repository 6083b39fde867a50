#include "server/waveformtable.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr int kLog10Of2Fixed = 78913;  // log10(2) * 2^18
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
  const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return RoundTimeByText(t);  // subnormal
  // floor(log10) from the binary exponent, floor(e2 * log10(2)) in fixed point: the same
  // or one less; the loop corrects it.
  int exponent = ((biased - 1023) * kLog10Of2Fixed) >> 18;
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
    const double whole = static_cast<double>(static_cast<std::int64_t>(scaled));
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < kTieMargin) break;
    const double digits = fraction > 0.5 ? whole + 1 : whole;
    const double value = k >= 0 ? digits / power : digits * power;
    return t < 0 ? -value : value;
  }
  return RoundTimeByText(t);
}

WaveformTableBuilder::WaveformTableBuilder(std::uint32_t rows, std::uint32_t columns)
    : rows_(rows), columns_(columns) {
  cells_.reserve(static_cast<std::size_t>(rows) * columns);
}

void WaveformTableBuilder::AddTimeColumn(const TraceHeader& header) {
  if (rows_ == 0) return;
  cells_.emplace_back("Time");
  const double reference = header.x_reference, increment = header.x_increment, origin = header.x_origin;
  for (std::uint32_t i = 0; i + 1 < rows_; ++i)
    cells_.emplace_back(RoundTime((static_cast<double>(i) - reference) * increment + origin));
}

void WaveformTableBuilder::AddTraceColumn(std::string_view heading, std::span<const std::int16_t> raw,
                                          const TraceHeader& header) {
  if (rows_ == 0) return;
  const std::size_t end = cells_.size() + rows_;
  cells_.emplace_back(heading);
  const std::size_t n = std::min<std::size_t>(raw.size(), rows_ - 1);
  const double reference = header.y_reference, increment = header.y_increment, origin = header.y_origin;
  for (std::size_t i = 0; i < n; ++i) cells_.emplace_back((raw[i] - reference) * increment + origin);
  cells_.resize(end);
}

com::SafeArray WaveformTableBuilder::Finish() {
  auto table = com::SafeArray::variants({{0, rows_}, {0, columns_}}, std::move(cells_));
  if (!table) throw std::bad_alloc();
  return std::move(table).value();
}

}  // namespace server
