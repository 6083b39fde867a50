// The 47310 behind the public facade: executes program messages against its set-up,
// keeps the output queue and status registers and the records of the current acquisition.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"
#include "gpibsim/instrument.h"
#include "scpi_parser.h"
#include "settings.h"
#include "status_registers.h"
#include "trace.h"
#include "waveform_generator.h"

namespace gpibsim::detail {

class Device {
 public:
  explicit Device(InstrumentConfig config);

  void execute(std::string_view message);
  std::string take_output();
  // Moves the waiting response into `reply`; the buffer `reply` held becomes the device's
  // spare, which the next large reply is written into (see recycled_buffer).
  void take_output(std::string& reply);
  // An empty buffer with the memory of an earlier large reply, for a handler that writes
  // one (a waveform record): serving it again costs no allocation.
  std::string recycled_buffer();
  bool output_pending() const { return !output_.empty(); }
  void clear_output() { output_.clear(); }

  const InstrumentConfig& config() const { return config_; }
  StatusRegisters& status() { return status_; }
  const StatusRegisters& status() const { return status_; }
  const Modules& modules() const { return modules_; }
  std::string module_serial(int slot) const;

  const Settings& settings() const { return settings_; }
  // Write access to the set-up for a change that alters the records: they are made anew
  // (from the same acquisition) when next asked for.
  Settings& change_settings();
  // Write access for a change that leaves the records as they are.
  Settings& settings_without_traces() { return settings_; }
  // Replaces the whole set-up ("*RCL", ":SYST:SET", "*RST"); channels of absent modules
  // stay off.
  void restore(Settings settings);
  const Settings& power_on_settings() const { return power_on_; }

  // A new acquisition (":DIG", ":RUN", ":SING", a trigger): new noise, new records.
  void acquire();
  std::uint64_t acquisition() const { return acquisition_; }

  bool available(Source source) const;
  // The record of source in the current acquisition; generated once and kept until the
  // acquisition or the set-up changes. Empty when the source has no data.
  const Trace& trace(Source source);

  std::array<std::optional<Settings>, 10>& stored_states() { return stored_; }

  // Mask test counters of the acquisitions tested since the test was switched on.
  void reset_mask_counters();
  std::uint64_t mask_waveforms() const { return mask_waveforms_; }
  std::uint64_t mask_failed_samples() const { return mask_failed_; }

 private:
  void run_unit(const ProgramUnit& unit, std::span<const std::string_view> mnemonics,
                std::string& reply, bool& stop);
  void test_mask();
  static std::size_t cache_index(Source source);

  InstrumentConfig config_;
  Modules modules_;
  CommandTable commands_;
  StatusRegisters status_;
  Settings power_on_;
  Settings settings_;
  std::array<std::optional<Settings>, 10> stored_;
  std::array<std::optional<Trace>, 8> traces_;
  std::uint64_t acquisition_ = 1;
  std::uint64_t mask_waveforms_ = 0;
  std::uint64_t mask_failed_ = 0;
  std::string output_;
  std::string spare_;
};


}  // namespace gpibsim::detail
