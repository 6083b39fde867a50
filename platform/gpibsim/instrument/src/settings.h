// The set-up of the 47310: everything "*SAV", "*RCL" and ":SYST:SET" carry. The plug-in
// modules are hardware and live apart from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scpi_arguments.h"

namespace gpibsim::detail {

enum class Mode { kOscilloscope, kEye, kTdr };
enum class TimeUnits { kTime, kBits };
enum class HistogramAxis { kVertical, kHorizontal };
// TDR stimulus of one module; kOnFirst and kOnSecond drive one of its two channels.
enum class Stimulus { kOff, kOnFirst, kOnSecond, kOnBoth, kDifferential, kCommon, kExternal };

std::string_view mode_keyword(Mode mode);
std::optional<Mode> parse_mode(std::string_view keyword);

struct ChannelSettings {
  bool display = false;
  double scale = 0.1;   // volts per division
  double offset = 0.0;  // volts at the screen centre
};

struct ResponseSettings {
  bool display = false;
  double scale = 0.05;        // volts per division
  double offset = 0.1;        // the step from 0 to 200 mV sits in the screen centre
  double rise_time = 35e-12;  // normalised step rise time
};

struct MarkerSettings {
  bool on = false;
  Source source1{};
  Source source2{};
  double x1 = 0;  // seconds
  double x2 = 0;
};

struct Settings {
  Mode mode = Mode::kOscilloscope;
  std::array<ChannelSettings, 4> channels{};
  std::array<ResponseSettings, 4> responses{};
  std::array<Stimulus, 2> stimulus{Stimulus::kOnFirst, Stimulus::kOnFirst};  // left, right
  TimeUnits time_units = TimeUnits::kTime;
  double time_scale = 1e-9;      // seconds per division
  double time_position = 24e-9;  // seconds at the left screen edge
  std::string time_view = "MAIN";
  std::int64_t points = 4096;
  bool histogram = false;
  HistogramAxis histogram_axis = HistogramAxis::kVertical;
  Source histogram_source{};
  bool mask_test = false;
  std::string mask_title = "STM-16";
  MarkerSettings markers{};
  Source measure_source{};
  bool measure_send = false;
  Source waveform_source{};
  bool running = true;
};

// The default time window of each mode, so that a mode change shows its signal.
void apply_mode_timebase(Settings& settings);

// The set-up as the bytes of a ":SYST:SET?" block and back. parse() takes only what
// serialize() could have written: it names the first bad line's problem by returning
// nothing, and never half-applies.
class SetupCodec {
 public:
  static std::string serialize(const Settings& settings);
  static std::optional<Settings> parse(std::string_view bytes);
};

}  // namespace gpibsim::detail
