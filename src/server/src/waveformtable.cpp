#include "server/waveformtable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>

#include <fmt/format.h>

#include "com/memory.h"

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

namespace {

// The power of ten k with 10^10 <= magnitude * 10^k < 10^11, which puts the 11 digits of
// a positive normal magnitude before the point; none when a double does not hold 10^|k|.
std::optional<int> DigitsPower(double magnitude) noexcept {
  const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
  // floor(log10) from the binary exponent, floor(e2 * log10(2)) in fixed point: the same
  // or one less; the loop corrects it.
  int exponent = ((biased - 1023) * kLog10Of2Fixed) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 10 - exponent;
    if (k < -22 || k > 22) return std::nullopt;
    const double power = kPow10[static_cast<std::size_t>(std::abs(k))];
    const double scaled = k >= 0 ? magnitude * power : magnitude / power;
    if (scaled >= kElevenDigits) {
      ++exponent;
    } else if (scaled < kTenDigits) {
      --exponent;
    } else {
      return k;
    }
  }
  return std::nullopt;
}

bool Normal(double magnitude) noexcept {
  return std::isfinite(magnitude) && magnitude >= std::numeric_limits<double>::min();
}

// Adding and subtracting it rounds a double in [0, 2^52) to the nearest integer.
constexpr double kRoundToInteger = 0x1p52;

// Rounds n times with one power of ten: 11 digits = round(|t| * 10^k), read back as
// digits / 10^k. Both factors are exact, so the quotient is the double nearest to the
// printed value. A time in another decade, or too near a tie for the product to tell,
// comes out as NaN (as does a NaN time). No branch per time: the loop runs on vector lanes.
template <bool PositivePower>
void RoundRun(const double* t, double* out, std::size_t n, double power) noexcept {
  constexpr double kUndecided = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t j = 0; j < n; ++j) {
    const double magnitude = std::fabs(t[j]);
    const double scaled = PositivePower ? magnitude * power : magnitude / power;
    const double digits = (scaled + kRoundToInteger) - kRoundToInteger;
    const double value = PositivePower ? digits / power : digits * power;
    // Quiet comparisons: they cannot trap, so they compile to lane masks.
    const bool decided = std::isgreaterequal(scaled, kTenDigits) & std::isless(scaled, kElevenDigits) &
                         std::isless(std::fabs(scaled - digits), 0.5 - kTieMargin);
    out[j] = decided ? std::copysign(value, t[j]) : kUndecided;
  }
}

constexpr std::size_t kRun = 256;

}  // namespace

double RoundTime(double t) noexcept {
  if (t == 0 || !std::isfinite(t)) return t;
  const double magnitude = std::fabs(t);
  const auto k = Normal(magnitude) ? DigitsPower(magnitude) : std::nullopt;
  if (!k) return RoundTimeByText(t);
  double value = 0;
  const double power = kPow10[static_cast<std::size_t>(std::abs(*k))];
  if (*k >= 0) RoundRun<true>(&t, &value, 1, power);
  else RoundRun<false>(&t, &value, 1, power);
  return std::isnan(value) ? RoundTimeByText(t) : value;
}

void TimeAxis(const TraceHeader& header, std::uint32_t first, std::span<double> out) noexcept {
  const double reference = header.x_reference, increment = header.x_increment, origin = header.x_origin;
  std::array<double, kRun> times;
  for (std::size_t start = 0; start < out.size(); start += kRun) {
    const std::size_t n = std::min(kRun, out.size() - start);
    // The point's number as a double, from parts that convert on vector lanes; exact, as
    // every point number is.
    const auto index = static_cast<double>(first + start);
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(n); ++j)
      times[static_cast<std::size_t>(j)] = (index + static_cast<double>(j) - reference) * increment + origin;
    // The axis is a straight line: its largest magnitude in the run is at one end, and
    // the points of that decade share its power of ten.
    const double largest = std::max(std::fabs(times[0]), std::fabs(times[n - 1]));
    const auto k = Normal(largest) ? DigitsPower(largest) : std::nullopt;
    double* run = out.data() + start;
    if (!k) {
      for (std::size_t j = 0; j < n; ++j) run[j] = RoundTime(times[j]);
      continue;
    }
    const double power = kPow10[static_cast<std::size_t>(std::abs(*k))];
    if (*k >= 0) RoundRun<true>(times.data(), run, n, power);
    else RoundRun<false>(times.data(), run, n, power);
    for (std::size_t j = 0; j < n; ++j)
      if (std::isnan(run[j])) run[j] = RoundTime(times[j]);
  }
}

void ScaleTrace(std::span<const std::int16_t> raw, const TraceHeader& header, std::span<double> out) noexcept {
  const double reference = header.y_reference, increment = header.y_increment, origin = header.y_origin;
  const std::size_t n = std::min(raw.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = (raw[i] - reference) * increment + origin;
}

std::span<const double> TimeAxisCache::Get(const TraceHeader& header) {
  const auto points = static_cast<std::size_t>(std::max(header.points, 0));
  // Bit for bit: an axis of NaNs or of -0.0 is an axis like any other.
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  if (!filled_ || times_.size() != points || !same(increment_, header.x_increment) || !same(origin_, header.x_origin) ||
      reference_ != header.x_reference) {
    filled_ = false;
    times_.resize(points);
    TimeAxis(header, 0, times_);
    increment_ = header.x_increment;
    origin_ = header.x_origin;
    reference_ = header.x_reference;
    filled_ = true;
  }
  return times_;
}

namespace {
// Room for n doubles in fresh memory, which a long array gets in huge pages; filled by
// appending, without clearing it first.
std::vector<double> FreshDoubles(std::size_t n) {
  std::vector<double> values;
  values.reserve(n);
  com::advise_huge_pages(values.data(), n * sizeof(double));
  return values;
}
}  // namespace

com::SafeArray TimeAxisArray(std::span<const double> times) {
  auto copy = FreshDoubles(times.size());
  copy.assign(times.begin(), times.end());
  return com::SafeArray::doubles(std::move(copy));
}

com::SafeArray ScaledTraceArray(std::span<const std::int16_t> raw, const TraceHeader& header) {
  auto values = FreshDoubles(raw.size());
  std::array<double, kRun> run;
  for (std::size_t i = 0; i < raw.size(); i += kRun) {
    const auto part = std::span(run).first(std::min(kRun, raw.size() - i));
    ScaleTrace(raw.subspan(i, part.size()), header, part);
    values.insert(values.end(), part.begin(), part.end());
  }
  return com::SafeArray::doubles(std::move(values));
}

WaveformTableBuilder::WaveformTableBuilder(std::uint32_t rows, std::uint32_t columns)
    : rows_(rows), columns_(columns) {
  cells_.reserve(static_cast<std::size_t>(rows) * columns);
  // A long trace's table is tens of megabytes of fresh memory, filled once in order.
  com::advise_huge_pages(cells_.data(), cells_.capacity() * sizeof(com::Variant));
}

void WaveformTableBuilder::AddTimeColumn(std::span<const double> times) {
  if (rows_ == 0) return;
  const std::size_t end = cells_.size() + rows_;
  cells_.emplace_back("Time");
  for (const double t : times.first(std::min<std::size_t>(times.size(), rows_ - 1))) cells_.emplace_back(t);
  cells_.resize(end);
}

void WaveformTableBuilder::AddTraceColumn(std::string_view heading, std::span<const std::int16_t> raw,
                                          const TraceHeader& header) {
  if (rows_ == 0) return;
  const std::size_t end = cells_.size() + rows_;
  cells_.emplace_back(heading);
  const std::size_t n = std::min<std::size_t>(raw.size(), rows_ - 1);
  std::array<double, kRun> values;
  for (std::size_t i = 0; i < n; i += kRun) {
    const auto run = std::span(values).first(std::min(kRun, n - i));
    ScaleTrace(raw.subspan(i, run.size()), header, run);
    for (const double v : run) cells_.emplace_back(v);
  }
  cells_.resize(end);
}

com::SafeArray WaveformTableBuilder::Finish() {
  auto table = com::SafeArray::variants({{0, rows_}, {0, columns_}}, std::move(cells_));
  if (!table) throw std::bad_alloc();
  return std::move(table).value();
}

}  // namespace server
