/*
 * Computes amplitude, timing, power, eye and histogram measurements from one acquired trace.
 * measure wraps the trace in an Analysis, which finds top and base levels on construction and the
 * 10/50/90 % edges on first use, and hands it to the function for the quantity's group. Most
 * groups first check clipping, the two-level shape and the mode. A measurement that cannot be made
 * returns the no-data value with a result code. mask_violations reuses the eye folding to count
 * samples inside the eye mask.
 */
#include "measurement_engine.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace gpibsim::detail {
namespace {

// Values in trace units; top and base start as max and min and are replaced by the histogram
// plateaus only when two_level is set.
struct Levels {
  double max = 0;
  double min = 0;
  double top = 0;
  double base = 0;
  bool two_level = false;  // a signal with two plateaus, not just noise
  double amplitude() const { return top - base; }
};

struct Edge {
  bool rising = true;
  double t10 = 0;  // crossings of the 10, 50 and 90 % levels
  double t50 = 0;
  double t90 = 0;
};

// Finds the extremes, then histograms the raw codes to locate an upper and a lower plateau. The
// plateaus are kept only if they are far apart and hold at least half the samples.
Levels find_levels(const Trace& trace) {
  Levels l;
  // Named iterators, not a structured binding: the lambdas below use the lowest code, and
  // clang before 16 refuses to capture a structured binding.
  const auto extremes = std::minmax_element(trace.raw.begin(), trace.raw.end());
  const auto lo = extremes.first;
  const auto hi = extremes.second;
  l.max = trace.value(static_cast<std::size_t>(hi - trace.raw.begin()));
  l.min = trace.value(static_cast<std::size_t>(lo - trace.raw.begin()));
  l.top = l.max;
  l.base = l.min;
  const int span = *hi - *lo;
  // With a span under 8 codes the extremes stand as top and base and two_level stays false.
  if (span < 8) return l;
  // Top and base are the most frequent levels of the upper and lower half.
  constexpr int kBins = 200;
  std::vector<std::size_t> bins(kBins, 0);
  for (auto r : trace.raw) {
    // The index scales the code offset to 0..199. The maximum itself gives 200 and is clamped into
    // the last bin. With span 100, a code 50 above the minimum lands in bin 100.
    ++bins[static_cast<std::size_t>(std::min(kBins - 1, (r - *lo) * kBins / span))];
  }
  const auto top_bin = std::max_element(bins.begin() + kBins / 2, bins.end()) - bins.begin();
  const auto base_bin = std::max_element(bins.begin(), bins.begin() + kBins / 2) - bins.begin();
  // Code at the middle of a bin: bin 0 with span 100 is 0.25 codes above the minimum.
  const auto centre = [&](long bin) {
    return *lo + (static_cast<double>(bin) + 0.5) * span / kBins;
  };
  // Refine each level as the mean of the samples near it.
  const auto refine = [&](double code) {
    double sum = 0;
    std::size_t n = 0;
    // Averages samples within span/40 codes of the bin centre, five bins either side; with none it
    // keeps the centre.
    const double half = span / 40.0;
    for (auto r : trace.raw) {
      if (std::fabs(r - code) <= half) {
        sum += r;
        ++n;
      }
    }
    return n ? sum / static_cast<double>(n) : code;
  };
  const double top_code = refine(centre(top_bin));
  const double base_code = refine(centre(base_bin));
  // Two plateaus hold most samples; Gaussian noise alone puts its "levels" close together.
  std::size_t plateau = 0;
  // Counts samples within 15 % of the top-to-base distance of either plateau.
  const double window = 0.15 * (top_code - base_code);
  for (auto r : trace.raw) {
    if (std::fabs(r - top_code) <= window || std::fabs(r - base_code) <= window) ++plateau;
  }
  const bool separated = top_code - base_code > 0.5 * span;
  // Plateaus closer than half the span, or holding under half the samples, leave the extremes as
  // top and base with two_level false.
  if (!separated || plateau * 2 < trace.raw.size()) return l;
  const auto to_value = [&](double code) {
    return (code - static_cast<double>(trace.y_reference)) * trace.y_increment + trace.y_origin;
  };
  l.top = to_value(top_code);
  l.base = to_value(base_code);
  l.two_level = true;
  return l;
}

// Linearly interpolates the time where samples i and i+1 pass level; i + 1 must be in range.
// Values 0 and 1 with level 0.5 give time(i) plus half an x_increment, and a flat pair gives
// time(i).
double crossing(const Trace& trace, std::size_t i, double level) {
  const double a = trace.value(i);
  const double b = trace.value(i + 1);
  const double f = b == a ? 0.0 : (level - a) / (b - a);
  return trace.time(i) + f * trace.x_increment;
}

// Edges that pass from below 10 % to above 90 % of base..top (or back); hysteresis keeps
// noise on a plateau from counting.
std::vector<Edge> find_edges(const Trace& trace, double base, double top) {
  std::vector<Edge> edges;
  const double amp = top - base;
  const double lo = base + 0.1 * amp;
  const double mid = base + 0.5 * amp;
  const double hi = base + 0.9 * amp;
  // The side changes only beyond the 10 % or 90 % thresholds, and samples in between keep the last
  // side. The first threshold reached only sets the side, without making an edge.
  enum class Side { kUnknown, kLow, kHigh } side = Side::kUnknown;
  std::size_t start = 0;  // last sample on the far side
  const std::size_t n = trace.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double v = trace.value(i);
    // Reaching below 10 % from the high side completes a falling edge. The scan from the last high
    // sample finds the 90 % and 50 % crossings, and the final step gives the 10 % one.
    if (v < lo) {
      if (side == Side::kHigh) {
        Edge e{false, 0, 0, 0};
        for (std::size_t j = start; j < i; ++j) {
          const double a = trace.value(j);
          const double b = trace.value(j + 1);
          if (a > hi && b <= hi) e.t90 = crossing(trace, j, hi);
          if (a > mid && b <= mid) e.t50 = crossing(trace, j, mid);
        }
        e.t10 = crossing(trace, i - 1, lo);
        edges.push_back(e);
      }
      side = Side::kLow;
      start = i;
    } else if (v > hi) {
      // Mirror of the falling case: the 10 % and 50 % crossings come from the scan after the last
      // low sample, and the 90 % one from the final step.
      if (side == Side::kLow) {
        Edge e{true, 0, 0, 0};
        for (std::size_t j = start; j < i; ++j) {
          const double a = trace.value(j);
          const double b = trace.value(j + 1);
          if (a < lo && b >= lo) e.t10 = crossing(trace, j, lo);
          if (a < mid && b >= mid) e.t50 = crossing(trace, j, mid);
        }
        e.t90 = crossing(trace, i - 1, hi);
        edges.push_back(e);
      }
      side = Side::kHigh;
      start = i;
    }
  }
  return edges;
}

Measurement ok(double value) { return {value, ResultCode::kCorrect}; }
Measurement fail(ResultCode code) { return {kNoData, code}; }

ResultCode clip_code(const Trace& t) {
  if (t.clipped_high && t.clipped_low) return ResultCode::kClippedBoth;
  if (t.clipped_high) return ResultCode::kClippedHigh;
  if (t.clipped_low) return ResultCode::kClippedLow;
  return ResultCode::kCorrect;
}

struct Stats {
  double mean = 0;
  double sd = 0;
  std::size_t n = 0;
};

// Mean and population standard deviation (divided by n). Two passes are made, so the range must be
// iterable twice; an empty range gives all zeros.
template <typename Range>
Stats stats(const Range& values) {
  Stats s;
  for (double v : values) {
    s.mean += v;
    ++s.n;
  }
  if (s.n == 0) return s;
  s.mean /= static_cast<double>(s.n);
  double sq = 0;
  for (double v : values) sq += (v - s.mean) * (v - s.mean);
  s.sd = std::sqrt(sq / static_cast<double>(s.n));
  return s;
}

// Everything one measurement may need of a trace, computed once per call.
class Analysis {
 public:
  // Levels are found at construction; trace_ is a reference, so the trace must outlive the
  // Analysis.
  Analysis(const Trace& trace, Mode mode) : trace_(trace), mode_(mode), levels_(find_levels(trace)) {}

  const Trace& trace() const { return trace_; }
  Mode mode() const { return mode_; }
  const Levels& levels() const { return levels_; }

  // Edges are found on first use and cached; a trace without two levels has none.
  const std::vector<Edge>& edges() {
    if (!edges_) {
      edges_ = levels_.two_level ? find_edges(trace_, levels_.base, levels_.top)
                                 : std::vector<Edge>{};
    }
    return *edges_;
  }
  // First edge of the given direction whose 50 % time is strictly after after; the default accepts
  // any. The pointer stays valid while this Analysis lives.
  const Edge* first(bool rising, double after = -1e300) {
    for (const auto& e : edges()) {
      if (e.rising == rising && e.t50 > after) return &e;
    }
    return nullptr;
  }

 private:
  const Trace& trace_;
  Mode mode_;
  Levels levels_;
  std::optional<std::vector<Edge>> edges_;
};

// Eye-pattern statistics, folded on the pattern clock.
struct Eye {
  double one = 0, zero = 0, one_sd = 0, zero_sd = 0;
  double crossing_level = 0;
  double jitter_rms = 0, jitter_pp = 0;
  double dcd = 0;        // mean rising minus mean falling crossing time
  double unit_interval = 0;
  bool valid = false;
};

// Folds the edges onto the pattern clock to get jitter and a refined unit interval, then folds
// every sample to get the one, zero and crossing levels. The result stays invalid if the unit
// interval is not positive, there are fewer than two edges, or no mid-bit sample falls on one
// side.
Eye analyse_eye(Analysis& a) {
  Eye eye;
  const Trace& t = a.trace();
  const double ui = t.unit_interval;
  const auto& edges = a.edges();
  if (ui <= 0 || edges.size() < 2) return eye;
  const double t0 = t.clock_origin;
  std::vector<double> deviation, rising, falling;
  for (const auto& e : edges) {
    // Deviation from the nearest clock tick: with t0 0 and ui 1, a crossing at 3.2 gives 0.2 and
    // one at 2.7 gives -0.3.
    const double d = e.t50 - (t0 + std::round((e.t50 - t0) / ui) * ui);
    deviation.push_back(d);
    (e.rising ? rising : falling).push_back(d);
  }
  const Stats jitter = stats(deviation);
  const auto [dmin, dmax] = std::minmax_element(deviation.begin(), deviation.end());
  eye.jitter_rms = jitter.sd;
  eye.jitter_pp = *dmax - *dmin;
  eye.dcd = (rising.empty() || falling.empty()) ? 0.0 : stats(rising).mean - stats(falling).mean;
  const double first = edges.front().t50;
  const double last = edges.back().t50;
  // Spreads the first-to-last span over whole cycles: edges at 0.1 and 10.12 with ui 1 give 10
  // cycles and a unit interval of 1.002.
  const double cycles = std::round((last - first) / ui);
  eye.unit_interval = cycles > 0 ? (last - first) / cycles : ui;

  const double mid = 0.5 * (a.levels().top + a.levels().base);
  std::vector<double> ones, zeros, crossings;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Shifting by the mean deviation puts phase 0 at the average crossing rather than at the
    // nominal clock tick.
    const double rel = t.time(i) - t0 - jitter.mean;
    const double phase = rel / ui - std::floor(rel / ui);  // 0 at the crossing
    const double v = t.value(i);
    // Samples within 0.1 UI of mid-bit are sorted into ones or zeros by the midpoint of top and
    // base. Samples within 0.02 UI of a crossing become crossing candidates.
    if (std::fabs(phase - 0.5) < 0.1) {
      (v > mid ? ones : zeros).push_back(v);
    } else if (phase < 0.02 || phase > 0.98) {
      crossings.push_back(v);
    }
  }
  if (ones.empty() || zeros.empty()) return eye;
  const Stats o = stats(ones);
  const Stats z = stats(zeros);
  eye.one = o.mean;
  eye.one_sd = o.sd;
  eye.zero = z.mean;
  eye.zero_sd = z.sd;
  // Only samples in transition tell the crossing level; the rest sit on a rail.
  const double amp = eye.one - eye.zero;
  std::vector<double> moving;
  for (double v : crossings) {
    // Keeps the crossing samples in the middle 60 % of the zero-to-one range; with none, the
    // crossing level falls back to mid.
    if (v > eye.zero + 0.2 * amp && v < eye.one - 0.2 * amp) moving.push_back(v);
  }
  eye.crossing_level = moving.empty() ? mid : stats(moving).mean;
  eye.valid = true;
  return eye;
}

// Vmax, Vmin and Vpp are reported even when clipped, marked as bounds. The other quantities fail
// with the clipping code, and top, base and amplitude from a single-level trace are marked
// questionable.
Measurement amplitude(Quantity q, Analysis& a) {
  const Trace& t = a.trace();
  const Levels& l = a.levels();
  switch (q) {
    case Quantity::kVmax:
      return {l.max, t.clipped_high ? ResultCode::kGreaterOrEqual : ResultCode::kCorrect};
    case Quantity::kVmin:
      return {l.min, t.clipped_low ? ResultCode::kLessOrEqual : ResultCode::kCorrect};
    case Quantity::kVpp:
      return {l.max - l.min, clip_code(t) != ResultCode::kCorrect ? ResultCode::kGreaterOrEqual
                                                                 : ResultCode::kCorrect};
    default:
      break;
  }
  if (clip_code(t) != ResultCode::kCorrect) return fail(clip_code(t));
  const ResultCode level_code = l.two_level ? ResultCode::kCorrect : ResultCode::kQuestionable;
  switch (q) {
    case Quantity::kVtop: return {l.top, level_code};
    case Quantity::kVbase: return {l.base, level_code};
    case Quantity::kVamp: return {l.amplitude(), level_code};
    case Quantity::kOvershoot:
      if (!l.two_level) return fail(ResultCode::kTopBaseEqual);
      // Overshoot is a percentage of amplitude: top 1, base 0 and max 1.1 give 10.
      return ok((l.max - l.top) / l.amplitude() * 100.0);
    case Quantity::kPreshoot:
      if (!l.two_level) return fail(ResultCode::kTopBaseEqual);
      return ok((l.base - l.min) / l.amplitude() * 100.0);
    default:
      return fail(ResultCode::kInvalidForSignal);
  }
}

// Mean and rms over the whole record or over the first full period.
Measurement average(Quantity q, Analysis& a, const MeasureOptions& o) {
  // Sums over the whole record, or in single-cycle mode between the 50 % times of the first two
  // rising edges.
  const Trace& t = a.trace();
  std::size_t from = 0;
  std::size_t to = t.size();
  if (o.single_cycle) {
    const Edge* e1 = a.first(true);
    const Edge* e2 = e1 ? a.first(true, e1->t50) : nullptr;
    if (!e2) return fail(ResultCode::kEdgeNotFound);
    // Maps a time to a sample index clamped to 0..size: with origin 0 and increment 1 ns, 5.5 ns
    // gives index 5.
    const auto index = [&](double time) {
      return static_cast<std::size_t>(std::clamp((time - t.x_origin) / t.x_increment, 0.0,
                                                 static_cast<double>(t.size())));
    };
    from = index(e1->t50);
    to = index(e2->t50);
    if (to <= from) return fail(ResultCode::kEdgeNotFound);
  }
  double sum = 0;
  double sq = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double v = t.value(i);
    sum += v;
    sq += v * v;
  }
  // n is positive: measure rejects empty traces, and single-cycle mode has already required to >
  // from.
  const double n = static_cast<double>(to - from);
  const double mean = sum / n;
  const double mean_square = sq / n;
  if (q == Quantity::kVavg) return ok(mean);
  // AC subtracts the squared mean from the mean square; the clamp at 0 keeps a slightly negative
  // difference out of sqrt.
  const double rms = std::sqrt(std::max(0.0, o.ac ? mean_square - mean * mean : mean_square));
  if (q == Quantity::kVrms) return ok(rms);
  // Average power into the 50-ohm input, in watts or dBm.
  const double watts = mean_square / 50.0;
  if (o.units == 0) return ok(watts);
  if (watts <= 0) return fail(ResultCode::kInvalidForSignal);
  // dBm is relative to 1 mW: a mean square of 1 V² gives 0.02 W, about 13.0 dBm.
  return ok(10.0 * std::log10(watts / 1e-3));
}

// Needs an unclipped two-level trace. In eye mode only rise and fall times are allowed, averaged
// over every edge. Otherwise each result comes from the first rising and first falling edges and
// the edges after them.
Measurement timing(Quantity q, Analysis& a) {
  if (clip_code(a.trace()) != ResultCode::kCorrect) return fail(clip_code(a.trace()));
  if (!a.levels().two_level) return fail(ResultCode::kEdgeNotFound);
  if (a.mode() == Mode::kEye && (q == Quantity::kRiseTime || q == Quantity::kFallTime)) {
    // The eye's transition time is the mean over all its edges.
    const bool rising = q == Quantity::kRiseTime;
    double sum = 0;
    int n = 0;
    for (const auto& e : a.edges()) {
      if (e.rising == rising) {
        // Falling edges pass 90 % before 10 %, so t10 - t90 is their positive duration.
        sum += rising ? e.t90 - e.t10 : e.t10 - e.t90;
        ++n;
      }
    }
    return n ? ok(sum / n) : fail(ResultCode::kEdgeNotFound);
  }
  if (a.mode() == Mode::kEye) return fail(ResultCode::kInvalidForSignal);
  const Edge* rise = a.first(true);
  const Edge* fall = a.first(false);
  switch (q) {
    case Quantity::kRiseTime:
      return rise ? ok(rise->t90 - rise->t10) : fail(ResultCode::kEdgeNotFound);
    case Quantity::kFallTime:
      return fall ? ok(fall->t10 - fall->t90) : fail(ResultCode::kEdgeNotFound);
    default:
      break;
  }
  const Edge* next_rise = rise ? a.first(true, rise->t50) : nullptr;
  const Edge* fall_after = rise ? a.first(false, rise->t50) : nullptr;
  const Edge* rise_after_fall = fall ? a.first(true, fall->t50) : nullptr;
  const double period = next_rise ? next_rise->t50 - rise->t50 : 0;
  switch (q) {
    case Quantity::kPeriod:
      return next_rise ? ok(period) : fail(ResultCode::kEdgeNotFound);
    case Quantity::kFrequency:
      return next_rise ? ok(1.0 / period) : fail(ResultCode::kEdgeNotFound);
    case Quantity::kPositiveWidth:
      return fall_after ? ok(fall_after->t50 - rise->t50) : fail(ResultCode::kEdgeNotFound);
    case Quantity::kNegativeWidth:
      return rise_after_fall ? ok(rise_after_fall->t50 - fall->t50)
                             : fail(ResultCode::kEdgeNotFound);
    case Quantity::kDutyCycle:
      // Duty cycle needs the first fall before the next rise: rises at 0 and 10 ns with a fall at
      // 3 ns give 30 %.
      if (!next_rise || !fall_after || fall_after->t50 > next_rise->t50) {
        return fail(ResultCode::kEdgeNotFound);
      }
      return ok((fall_after->t50 - rise->t50) / period * 100.0);
    default:
      return fail(ResultCode::kInvalidForSignal);
  }
}

Measurement eye(Quantity q, Analysis& a, const MeasureOptions& o) {
  if (a.mode() != Mode::kEye) return fail(ResultCode::kInvalidForSignal);
  if (clip_code(a.trace()) != ResultCode::kCorrect) return fail(clip_code(a.trace()));
  if (!a.levels().two_level) return fail(ResultCode::kEdgeNotFound);
  const Eye e = analyse_eye(a);
  if (!e.valid) return fail(ResultCode::kEdgeNotFound);
  const double ui = e.unit_interval;
  switch (q) {
    // Eye height is the gap between the 3-sigma inner edges: a one of 1 with sd 0.02 and a zero of
    // 0 with sd 0.03 give 0.85.
    case Quantity::kEyeHeight: return ok((e.one - 3 * e.one_sd) - (e.zero + 3 * e.zero_sd));
    case Quantity::kEyeAmplitude: return ok(e.one - e.zero);
    case Quantity::kOneLevel: return ok(e.one);
    case Quantity::kZeroLevel: return ok(e.zero);
    case Quantity::kSignalToNoise: return ok((e.one - e.zero) / (e.one_sd + e.zero_sd));
    case Quantity::kCrossing: return ok((e.crossing_level - e.zero) / (e.one - e.zero) * 100.0);
    case Quantity::kJitterRms: return ok(e.jitter_rms);
    case Quantity::kJitterPP: return ok(e.jitter_pp);
    case Quantity::kBitRate: return ok(1.0 / ui);
    case Quantity::kEyeWidth: {
      const double width = ui - e.jitter_pp;
      return ok(o.units == 0 ? width : width / ui);
    }
    case Quantity::kDutyCycleDistortion: {
      const double dcd = std::fabs(e.dcd);
      return ok(o.units == 0 ? dcd : dcd / (2.0 * ui) * 100.0);
    }
    case Quantity::kExtinctionRatio: {
      // Needs a positive zero level. Units 0 give one/zero, 1 gives decibels, and any other value
      // gives zero/one as a percentage.
      if (e.zero <= 0) return fail(ResultCode::kInvalidForSignal);
      const double ratio = e.one / e.zero;
      if (o.units == 0) return ok(ratio);
      if (o.units == 1) return ok(10.0 * std::log10(ratio));
      return ok(e.zero / e.one * 100.0);
    }
    default:
      return fail(ResultCode::kInvalidForSignal);
  }
}

// Histogram of the record's amplitudes (vertical axis), or of the times at which it passes
// through the band around its middle (horizontal axis; eye records folded onto the screen).
Measurement histogram(Quantity q, Analysis& a, const MeasureOptions& o) {
  const Trace& t = a.trace();
  std::vector<double> hits;
  if (o.axis == HistogramAxis::kVertical) {
    hits.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) hits.push_back(t.value(i));
  } else {
    const Levels& l = a.levels();
    // Horizontal hits are the samples within 5 % of the max-to-min span of their midpoint.
    const double mid = 0.5 * (l.max + l.min);
    const double band = 0.05 * (l.max - l.min);
    const double window = t.x_display_range > 0 ? t.x_display_range : 1.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (std::fabs(t.value(i) - mid) > band) continue;
      const double rel = t.time(i) - t.x_display_origin;
      // Folds each time into one display window: origin 0, window 10 and time 23 give 3. Without a
      // display range the window is 1.
      hits.push_back(t.x_display_origin + rel - std::floor(rel / window) * window);
    }
  }
  if (hits.empty()) return fail(ResultCode::kNoDataOnScreen);
  const Stats s = stats(hits);
  const auto [lo, hi] = std::minmax_element(hits.begin(), hits.end());
  const double min = *lo;
  const double max = *hi;
  const auto within = [&](double k) {
    const auto n = std::count_if(hits.begin(), hits.end(),
                                 [&](double v) { return std::fabs(v - s.mean) <= k * s.sd; });
    return static_cast<double>(n) / static_cast<double>(hits.size()) * 100.0;
  };
  switch (q) {
    case Quantity::kHistMean: return ok(s.mean);
    case Quantity::kHistStdDev: return ok(s.sd);
    case Quantity::kHistHits: return ok(static_cast<double>(hits.size()));
    case Quantity::kHistPP: return ok(max - min);
    case Quantity::kHistWithin1: return ok(within(1));
    case Quantity::kHistWithin2: return ok(within(2));
    case Quantity::kHistWithin3: return ok(within(3));
    case Quantity::kHistMedian: {
      // The element at size/2 after partial sorting; with an even count this is the upper of the
      // two middle values.
      auto middle = hits.begin() + static_cast<std::ptrdiff_t>(hits.size() / 2);
      std::nth_element(hits.begin(), middle, hits.end());
      return ok(*middle);
    }
    case Quantity::kHistPeak: {
      constexpr std::size_t kBins = 256;
      std::vector<std::size_t> bins(kBins, 0);
      const double span = max - min;
      for (double v : hits) {
        // The peak is the count in the fullest of 256 bins. The maximum maps to bin 255, and a
        // zero span puts every hit in bin 0.
        const auto b = span > 0 ? static_cast<std::size_t>((v - min) / span * (kBins - 1)) : 0;
        ++bins[b];
      }
      return ok(static_cast<double>(*std::max_element(bins.begin(), bins.end())));
    }
    default:
      return fail(ResultCode::kInvalidForSignal);
  }
}

}  // namespace

// Any trace, whatever its mode, is analysed as an eye, and an empty trace or one without a valid
// eye counts 0. Samples are folded from clock_origin and scaled so the zero level is 0 and the one
// level is 1. A sample counts if it lies above 1.35, below -0.35 or inside the central hexagon.
std::uint64_t MeasurementEngine::mask_violations(const Trace& trace) {
  if (trace.empty()) return 0;
  Analysis a(trace, Mode::kEye);
  const Eye e = analyse_eye(a);
  if (!e.valid) return 0;
  // Positive for a valid eye, since ones lie above the midpoint and zeros at or below it.
  const double amp = e.one - e.zero;
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const double rel = (trace.time(i) - trace.clock_origin) / trace.unit_interval;
    const double phase = rel - std::floor(rel);
    const double y = (trace.value(i) - e.zero) / amp;
    if (y > 1.35 || y < -0.35) {
      ++hits;
      continue;
    }
    // Hexagon: flat top and bottom at +-0.25 around the middle, pointed towards the
    // crossings.
    const double dy = std::fabs(y - 0.5);
    const double dx = std::fabs(phase - 0.5);
    // The half-width narrows from 0.3 UI in the middle to 0.15 UI at the flat edges: phase 0.25
    // counts at y 0.5 but not at y 0.7.
    if (dy < 0.25 && dx < 0.3 - 0.6 * dy) ++hits;
  }
  return hits;
}

// Rejects empty traces, then sends each quantity to its group. Anything not listed, including the
// eye quantities, goes to eye, which refuses non-eye modes.
Measurement MeasurementEngine::measure(Quantity q, const Trace& trace, Mode mode,
                                       const MeasureOptions& options) {
  if (trace.empty()) return fail(ResultCode::kNoDataOnScreen);
  Analysis a(trace, mode);
  switch (q) {
    case Quantity::kVmax: case Quantity::kVmin: case Quantity::kVpp: case Quantity::kVtop:
    case Quantity::kVbase: case Quantity::kVamp: case Quantity::kOvershoot:
    case Quantity::kPreshoot:
      return amplitude(q, a);
    case Quantity::kVavg: case Quantity::kVrms: case Quantity::kAveragePower:
      return average(q, a, options);
    case Quantity::kRiseTime: case Quantity::kFallTime: case Quantity::kPeriod:
    case Quantity::kFrequency: case Quantity::kPositiveWidth: case Quantity::kNegativeWidth:
    case Quantity::kDutyCycle:
      return timing(q, a);
    case Quantity::kHistMean: case Quantity::kHistMedian: case Quantity::kHistHits:
    case Quantity::kHistStdDev: case Quantity::kHistWithin1: case Quantity::kHistWithin2:
    case Quantity::kHistWithin3: case Quantity::kHistPeak: case Quantity::kHistPP:
      return histogram(q, a, options);
    default:
      return eye(q, a, options);
  }
}

}  // namespace gpibsim::detail
