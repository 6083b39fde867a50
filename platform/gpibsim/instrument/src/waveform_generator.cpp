/*
 * Builds each acquired record from the set-up, the fitted modules and a seed. generate() checks
 * the source, derives a per-record seed and sizes the record to the point count. set_axes() then
 * fixes its time and voltage scaling, and the record is filled with a pulse pattern (fill_nrz) or
 * a sum of steps (fill_steps). Both fillers shape every transition with the tabulated edge, add
 * noise from a splitmix64 stream and store codes through Quantiser, which flags clipping. Nothing
 * reads a clock or global random state, so equal arguments give equal records.
 */
#include "waveform_generator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "gpibsim/instrument.h"

namespace gpibsim::detail {
namespace {

// Step response tabulated in units of the 10-90 % rise time, 50 % point at 0: a Gaussian
// edge plus a damped ring that gives the overshoot of a real front end.
constexpr double kEdgeMin = -3.0;
constexpr double kEdgeMax = 13.0;
constexpr int kEdgeTableSize = 4096;
// Sixteen rise times over 4096 cells: each cell is 1/256 of a rise time.
constexpr double kEdgeStep = (kEdgeMax - kEdgeMin) / kEdgeTableSize;

struct EdgeTables {
  std::vector<float> step;
  std::vector<float> ring;
};

const EdgeTables& edge_tables() {
  static const EdgeTables tables = [] {
    EdgeTables t;
    t.step.resize(kEdgeTableSize);
    t.ring.resize(kEdgeTableSize);
    // With this sigma the step's 10-90 % rise is exactly one table unit, so dividing a time offset
    // by the rise time gives the table coordinate directly.
    const double sigma = 1.0 / 2.5631;  // 10-90 % of a Gaussian edge is 2.5631 sigma
    for (int i = 0; i < kEdgeTableSize; ++i) {
      // Each cell holds the value at its midpoint, because edge() truncates to the cell index.
      const double u = kEdgeMin + (i + 0.5) * kEdgeStep;
      t.step[i] = static_cast<float>(0.5 * (1.0 + std::erf(u / (sigma * std::sqrt(2.0)))));
      const double onset = 0.5 * (1.0 + std::erf((u - 0.3) / (sigma * std::sqrt(2.0))));
      // The ring starts with a Gaussian onset 0.3 units after the 50 % point, decays with a
      // 1.6-unit time constant and swings with a 2.4-unit period, so it settles well before
      // kEdgeMax.
      t.ring[i] = static_cast<float>(onset * std::exp(-u / 1.6) * std::sin(2.0 * M_PI * u / 2.4));
    }
    return t;
  }();
  return tables;
}

// Normalised edge at u rise times after its 50 % point, with overshoot amplitude a.
inline double edge(double u, double a) {
  // Outside the table the edge is fully settled and the ring is dropped. At u = 13 the decay
  // factor is already exp(-13/1.6), about 3e-4.
  if (u < kEdgeMin) return 0.0;
  if (u >= kEdgeMax) return 1.0;
  // u is at least kEdgeMin and below kEdgeMax here, so the index stays within 0 to 4095. For
  // example, u = 0.5 gives (3.5 / 0.00390625), which is cell 896.
  const auto i = static_cast<std::size_t>((u - kEdgeMin) / kEdgeStep);
  const auto& t = edge_tables();
  return t.step[i] + a * t.ring[i];
}

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Approximately normal, unit variance: four 16-bit uniforms (Irwin-Hall), cheap enough for
// a million samples.
double gaussian(std::uint64_t& state) {
  const std::uint64_t r = splitmix64(state);
  const double sum = static_cast<double>((r & 0xFFFF) + ((r >> 16) & 0xFFFF) +
                                         ((r >> 32) & 0xFFFF) + (r >> 48));
  // Each 16-bit part over 65536 is near-uniform on [0,1) with variance 1/12. The sum of four has
  // mean 2 and variance 1/3, so subtracting 2 and scaling by sqrt(3) gives zero mean and unit
  // variance, bounded at about ±3.46.
  return (sum / 65536.0 - 2.0) * std::sqrt(3.0);
}

// The per-edge jitter depends only on the edge number, so every sample near an edge sees
// the same edge time.
double edge_jitter(std::uint64_t seed, std::int64_t edge_number, double rms) {
  // The state is rebuilt from the seed and edge number on each call, so this call leaves no shared
  // generator state behind.
  std::uint64_t state = seed ^ (static_cast<std::uint64_t>(edge_number) * 0xD6E8FEB86659FD93ULL);
  return gaussian(state) * rms;
}

struct NrzSignal {
  double low = 0;
  double high = 0;
  double symbol = 1e-9;           // duration of one pattern symbol
  std::span<const std::uint8_t> pattern;
  double rise = 50e-12;
  double overshoot = 0.05;
  double jitter_rms = 1e-12;
  double rising_delay = 0;        // duty-cycle distortion
  double noise_rms = 2e-3;
};

struct Step {
  double time;
  double amplitude;
};

struct StepSignal {
  double base = 0;
  std::vector<Step> steps;
  double rise = 40e-12;
  double overshoot = 0.02;
  double noise_rms = 1.5e-3;
};

constexpr std::uint8_t kSquare[] = {1, 0};
constexpr std::uint8_t kPulse25[] = {1, 0, 0, 0};
constexpr std::uint8_t kPulse37[] = {1, 1, 1, 0, 0, 0, 0, 0};

const std::vector<std::uint8_t>& prbs7() {
  static const std::vector<std::uint8_t> bits = [] {
    std::vector<std::uint8_t> b;
    std::uint8_t lfsr = 0x7F;
    for (int i = 0; i < 127; ++i) {  // x^7 + x^6 + 1
      // The feedback bit is bit 6 XOR bit 5. Starting from all ones keeps the register from
      // locking at zero. The 127 output bits are one pass, reused cyclically by fill_nrz.
      const std::uint8_t bit = static_cast<std::uint8_t>(((lfsr >> 6) ^ (lfsr >> 5)) & 1);
      lfsr = static_cast<std::uint8_t>(((lfsr << 1) | bit) & 0x7F);
      b.push_back(bit);
    }
    return b;
  }();
  return bits;
}

NrzSignal oscilloscope_signal(int channel) {
  switch (channel) {
    // Channel 1 alternates ones and zeros with a 2 ns symbol, so its period is 4 ns. Channel 2 is
    // high for one 1.25 ns symbol in four, which gives a 5 ns period.
    case 1: return {-0.15, 0.25, 2e-9, kSquare, 60e-12, 0.06, 1.5e-12, 0, 2e-3};
    case 2: return {-0.05, 0.25, 1.25e-9, kPulse25, 80e-12, 0.04, 1.5e-12, 0, 2e-3};
    case 3: return {-0.10, 0.10, 1e-9, kSquare, 40e-12, 0.08, 1.5e-12, 0, 1.5e-3};
    default: return {0.0, 0.30, 1e-9, kPulse37, 70e-12, 0.05, 1.5e-12, 0, 2e-3};
  }
}

NrzSignal eye_signal(int channel) {
  // Indexed by channel minus one, so channel must be 1 to 4.
  static const double kLevels[4][2] = {{0.02, 0.32}, {0.0, 0.25}, {0.01, 0.2}, {0.03, 0.3}};
  const auto& l = kLevels[channel - 1];
  return {l[0], l[1], 1.0 / WaveformGenerator::kEyeBitRate, prbs7(), 70e-12, 0.05, 3e-12,
          4e-12, 3e-3};
}

// A 50-ohm line with a 60-ohm section: the incident step, then the two reflections.
StepSignal tdr_signal(bool stimulated, double rise, double overshoot, double noise) {
  StepSignal s;
  s.rise = rise;
  s.overshoot = overshoot;
  s.noise_rms = noise;
  if (stimulated) {
    const double t0 = WaveformGenerator::kTriggerTime;
    // Steps are relative amplitudes in volts added to base 0. The incident step arrives at the
    // trigger instant, and the two later steps come 1 ns and 2 ns after it.
    s.steps = {{t0, 0.2}, {t0 + 1e-9, 0.2 * 0.0909}, {t0 + 2e-9, -0.2 * 0.0826}};
  }
  return s;
}

bool stimulates(Stimulus stimulus, int channel) {
  switch (stimulus) {
    case Stimulus::kOff: return false;
    // The first channel of a module has an odd number (1 or 3), and the second has an even number
    // (2 or 4). Every other stimulus drives both channels.
    case Stimulus::kOnFirst: return channel % 2 == 1;
    case Stimulus::kOnSecond: return channel % 2 == 0;
    default: return true;
  }
}

class Quantiser {
 public:
  Quantiser(Trace& trace) : trace_(trace) {}
  std::int16_t operator()(double v) {
    // The code is rounded to the nearest step. With scale 0.1 V, offset 0 and y_increment 1.25e-5,
    // an input of 0.25 V gives code 20000. An input of 0.5 V exceeds 32000, so it is clipped to
    // 0.4 V, the top of the screen, and clipped_high is set.
    const double code = std::floor((v - trace_.y_origin) / trace_.y_increment + 0.5);
    if (code >= kRawLimit) {
      trace_.clipped_high = true;
      return kRawLimit;
    }
    if (code <= -kRawLimit) {
      trace_.clipped_low = true;
      return -kRawLimit;
    }
    return static_cast<std::int16_t>(code);
  }

 private:
  Trace& trace_;
};

void fill_nrz(Trace& trace, const NrzSignal& s, std::uint64_t seed) {
  const auto n = static_cast<std::int64_t>(trace.raw.size());
  const auto len = static_cast<std::int64_t>(s.pattern.size());
  // The pattern repeats endlessly in both directions. The double modulo maps negative symbol
  // numbers too; for a length-2 pattern, j = -1 maps to index 1.
  const auto bit = [&](std::int64_t j) { return s.pattern[((j % len) + len) % len]; };
  const double t0 = WaveformGenerator::kTriggerTime;
  const double span = s.high - s.low;
  // The value cannot be a real symbol number, so the first sample always computes the edges.
  std::int64_t window = INT64_MIN;
  double base = 0;
  double step[3]{};
  double when[3]{};
  std::uint64_t noise = seed ^ 0x5DEECE66DULL;
  Quantiser quantise(trace);
  for (std::int64_t i = 0; i < n; ++i) {
    const double t = trace.time(static_cast<std::size_t>(i));
    const auto k = static_cast<std::int64_t>(std::floor((t - t0) / s.symbol));
    if (k != window) {  // the three edges around symbol k change only with k
      window = k;
      // The level before edge k-1 equals bit(k-2). Each following edge adds its change, so once
      // settled in symbol k the level is bit(k). For example, with the pattern {1,0} and k = 0: 1,
      // then -1, +1 and -1 pending. After edges -1 and 0 settle the level is 1, and edge 1 still
      // lies ahead.
      base = bit(k - 2);
      for (int e = 0; e < 3; ++e) {
        const std::int64_t j = k - 1 + e;
        step[e] = static_cast<double>(bit(j)) - static_cast<double>(bit(j - 1));
        // The edge time is the nominal symbol boundary plus that edge's jitter. Rising edges are
        // delayed further by rising_delay, which skews the crossing point of the eye.
        when[e] = t0 + static_cast<double>(j) * s.symbol + edge_jitter(seed, j, s.jitter_rms) +
                  (step[e] > 0 ? s.rising_delay : 0.0);
      }
    }
    double level = base;
    for (int e = 0; e < 3; ++e) {
      // Edges with no bit change are skipped. Edges far in the past add their full step (edge
      // returns 1), and edges ahead add nothing until they come within three rise times.
      if (step[e] != 0) level += step[e] * edge((t - when[e]) / s.rise, s.overshoot);
    }
    trace.raw[static_cast<std::size_t>(i)] =
        quantise(s.low + span * level + s.noise_rms * gaussian(noise));
  }
}

void fill_steps(Trace& trace, const StepSignal& s, std::uint64_t seed) {
  std::uint64_t noise = seed ^ 0x5DEECE66DULL;
  Quantiser quantise(trace);
  for (std::size_t i = 0; i < trace.raw.size(); ++i) {
    const double t = trace.time(i);
    double v = s.base;
    for (const auto& step : s.steps) v += step.amplitude * edge((t - step.time) / s.rise, s.overshoot);
    trace.raw[i] = quantise(v + s.noise_rms * gaussian(noise));
  }
}

void set_axes(Trace& trace, const Settings& settings, double scale, double offset) {
  // Ten horizontal divisions make up the screen window, for example 10 ns at the default 1 ns per
  // division.
  const double window = 10.0 * settings.time_scale;
  const auto points = static_cast<double>(settings.points);
  trace.x_origin = settings.time_position;
  trace.x_display_origin = settings.time_position;
  trace.x_display_range = window;
  if (settings.mode == Mode::kEye) {
    // The record runs on past the screen: an irrational fraction of a unit interval per
    // sample lets the folded record fill the whole eye.
    trace.unit_interval = 1.0 / WaveformGenerator::kEyeBitRate;
    trace.clock_origin = WaveformGenerator::kTriggerTime;
    // In eye mode the spacing ignores the point count, about 24.8 ps at this bit rate. A
    // 4096-point record then spans about 102 ns, whatever the screen shows.
    trace.x_increment = trace.unit_interval / 16.18034;
  } else {
    // The record exactly fills the screen: 10 ns over 4096 points is about 2.44 ps per sample.
    trace.x_increment = window / points;
  }
  // This ties eight divisions to ±32000 codes, as kCodesPerDivision states. The offset sits at
  // code 0, the screen centre.
  trace.y_increment = scale / kCodesPerDivision;
  trace.y_origin = offset;
  trace.y_display_range = 8.0 * scale;
  // The display origin is the bottom edge of the screen, four divisions below the centre offset.
  trace.y_display_origin = offset - 4.0 * scale;
}

}  // namespace

bool Modules::present(int slot) const {
  // slot must be 0 or 1, as slot_of() returns.
  return model[static_cast<std::size_t>(slot)] != kModuleNotPresent;
}

bool Modules::tdr(int slot) const { return is_tdr_module(model[static_cast<std::size_t>(slot)]); }

bool WaveformGenerator::available(const Settings& settings, const Modules& modules,
                                  Source source) {
  // source.number is used as an array index after subtracting one, so it must be 1 to 4.
  const auto index = static_cast<std::size_t>(source.number - 1);
  const int slot = slot_of(source.number);
  if (source.kind == Source::Kind::kChannel) {
    return modules.present(slot) && settings.channels[index].display;
  }
  // Responses exist only in TDR mode, and only for the module that is a TDR module. The stimulus
  // setting is not consulted here.
  return settings.mode == Mode::kTdr && modules.tdr(slot) && settings.responses[index].display;
}

Trace WaveformGenerator::generate(const Settings& settings, const Modules& modules,
                                  Source source, std::uint64_t seed, std::uint64_t acquisition) {
  Trace trace;
  if (!available(settings, modules, source)) return trace;
  // Mixing in the acquisition count makes each new acquisition differ. The number and kind keep
  // channel 1 and response 1 of the same acquisition apart.
  std::uint64_t mix = seed ^ (acquisition * 0xA24BAED4963EE407ULL) ^
                      (static_cast<std::uint64_t>(source.number) << 56) ^
                      (source.kind == Source::Kind::kResponse ? 0x9FB21C651E98DF25ULL : 0);
  const std::uint64_t trace_seed = splitmix64(mix);
  const auto index = static_cast<std::size_t>(source.number - 1);
  const int slot = slot_of(source.number);
  // The size is taken straight from settings.points, so the set-up must hold a positive count.
  trace.raw.resize(static_cast<std::size_t>(settings.points));

  if (source.kind == Source::Kind::kResponse) {
    const auto& r = settings.responses[index];
    set_axes(trace, settings, r.scale, r.offset);
    // A response is always drawn as the stimulated step with the response's own rise time, no
    // overshoot and low noise, whatever the stimulus of its channel.
    fill_steps(trace, tdr_signal(true, r.rise_time, 0.0, 3e-4), trace_seed);
    return trace;
  }
  const auto& c = settings.channels[index];
  set_axes(trace, settings, c.scale, c.offset);
  switch (settings.mode) {
    case Mode::kOscilloscope:
      fill_nrz(trace, oscilloscope_signal(source.number), trace_seed);
      break;
    case Mode::kEye:
      fill_nrz(trace, eye_signal(source.number), trace_seed);
      break;
    case Mode::kTdr: {
      // A channel shows steps only when its own slot holds a TDR module whose stimulus drives it.
      // Otherwise it shows noise around zero.
      const bool stimulated = modules.tdr(slot) &&
                              stimulates(settings.stimulus[static_cast<std::size_t>(slot)],
                                         source.number);
      fill_steps(trace, tdr_signal(stimulated, 40e-12, 0.02, 1.5e-3), trace_seed);
      break;
    }
  }
  return trace;
}

}  // namespace gpibsim::detail
