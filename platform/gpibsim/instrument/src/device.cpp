/*
 * Implements the simulated instrument. Construction checks the configuration and turns it into
 * power-on settings. execute runs each program unit of a message through the command table and
 * gathers query replies into one output queue. Traces are cached per source in eight optional
 * slots and regenerated lazily from the settings, the configured seed and the acquisition counter.
 * Every change through change_settings or restore, and every acquire, empties that cache. Reply
 * strings pass between output_, the caller and spare_, so a large waveform reply can reuse memory
 * across reads.
 */
#include "device.h"

#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "commands.h"
#include "measurement_engine.h"
#include "scpi_parser.h"

namespace gpibsim::detail {
namespace {

// Throws std::invalid_argument for an unknown mode, a channel outside 1..4, a channel in an empty
// slot, or a point count outside kMinPoints..kMaxPoints.
Settings settings_from(const InstrumentConfig& config, const Modules& modules) {
  Settings s;
  const auto mode = parse_mode(config.mode);
  if (!mode) throw std::invalid_argument(fmt::format("unknown instrument mode \"{}\"", config.mode));
  s.mode = *mode;
  apply_mode_timebase(s);
  for (int channel : config.channels) {
    if (channel < 1 || channel > 4) {
      throw std::invalid_argument(fmt::format("channel {} does not exist", channel));
    }
    if (!modules.present(slot_of(channel))) {
      throw std::invalid_argument(
          fmt::format("channel {} sits in a slot without a module", channel));
    }
    s.channels[static_cast<std::size_t>(channel - 1)].display = true;
  }
  if (config.points < kMinPoints || config.points > kMaxPoints) {
    throw std::invalid_argument(fmt::format("{} points is outside {}..{}", config.points,
                                            kMinPoints, kMaxPoints));
  }
  s.points = config.points;
  s.histogram = config.histogram;
  s.mask_test = config.mask_test;
  // TDR modules start with their first response on.
  for (int slot = 0; slot < 2; ++slot) {
    // slot * 2 selects response 0 for the left slot and response 2 for the right one.
    if (modules.tdr(slot)) s.responses[static_cast<std::size_t>(slot * 2)].display = true;
  }
  // The first configured channel, or channel 1 when none is configured, becomes the initial source
  // for measurements, waveforms, histogram and both markers.
  const Source first{Source::Kind::kChannel, config.channels.empty() ? 1 : config.channels.front()};
  s.measure_source = first;
  s.waveform_source = first;
  s.histogram_source = first;
  s.markers.source1 = first;
  s.markers.source2 = first;
  return s;
}

}  // namespace

// config_ is declared before modules_, so it is already moved in when modules_ reads its module
// fields.
Device::Device(InstrumentConfig config)
    : config_(std::move(config)),
      modules_{{config_.left_module, config_.right_module}},
      commands_(instrument_commands()) {
  // Power-on settings are kept apart from the live ones so that *RST can return to them.
  power_on_ = settings_from(config_, modules_);
  settings_ = power_on_;
  // With the mask test on from the start, the first acquisition is counted.
  if (settings_.mask_test) test_mask();
}

std::string Device::module_serial(int slot) const {
  if (!modules_.present(slot)) return std::string(kModuleNotPresent);
  return fmt::format("MY4400{:04}", 101 + slot);
}

Settings& Device::change_settings() {
  // Every cached trace is dropped before the caller gets write access, so no stale record outlives
  // the change.
  for (auto& t : traces_) t.reset();
  return settings_;
}

void Device::restore(Settings settings) {
  // Channels in empty slots are forced off even when the restored set-up had them on.
  for (int channel = 1; channel <= 4; ++channel) {
    if (!modules_.present(slot_of(channel))) {
      settings.channels[static_cast<std::size_t>(channel - 1)].display = false;
    }
  }
  // The counters reset only when the mask test turns on, not when it was already on.
  const bool mask_was_on = settings_.mask_test;
  change_settings() = std::move(settings);
  if (settings_.mask_test && !mask_was_on) reset_mask_counters();
}

void Device::acquire() {
  // The counter starts at 1 and feeds the waveform generator, so each acquisition produces
  // different noise.
  ++acquisition_;
  for (auto& t : traces_) t.reset();
  if (settings_.mask_test) test_mask();
}

bool Device::available(Source source) const {
  return WaveformGenerator::available(settings_, modules_, source);
}

std::size_t Device::cache_index(Source source) {
  // Source numbers are 1..4: channel 1 maps to 0, response 2 to 5.
  return static_cast<std::size_t>(source.number - 1) +
         (source.kind == Source::Kind::kResponse ? 4 : 0);
}

const Trace& Device::trace(Source source) {
  auto& slot = traces_[cache_index(source)];
  // A trace is generated only the first time it is asked for after the cache was emptied.
  if (!slot) slot = WaveformGenerator::generate(settings_, modules_, source, config_.seed, acquisition_);
  return *slot;
}

void Device::reset_mask_counters() {
  mask_waveforms_ = 0;
  mask_failed_ = 0;
  // The current acquisition is tested right away, so the waveform count starts at 1.
  test_mask();
}

void Device::test_mask() {
  // The mask is tested on the lowest displayed channel, one waveform per acquisition.
  for (int channel = 1; channel <= 4; ++channel) {
    const Source source{Source::Kind::kChannel, channel};
    if (!available(source)) continue;
    ++mask_waveforms_;
    // A waveform is counted in every mode, but failed samples are added only in eye mode.
    if (settings_.mode == Mode::kEye) mask_failed_ += MeasurementEngine::mask_violations(trace(source));
    return;
  }
}

// std::exchange hands over the reply and leaves the queue empty.
std::string Device::take_output() { return std::exchange(output_, {}); }

void Device::take_output(std::string& reply) {
  // The caller gets the reply, and output_ gets the caller's old buffer, which is kept as the
  // spare when it is larger than the current one.
  reply.swap(output_);
  if (output_.capacity() > spare_.capacity()) spare_.swap(output_);
  output_ = std::string();
}

std::string Device::recycled_buffer() {
  // Moving out leaves spare_ in an unspecified state, so it is reassigned; clear keeps the
  // buffer's capacity.
  std::string buffer = std::move(spare_);
  spare_ = std::string();
  buffer.clear();
  return buffer;
}

void Device::execute(std::string_view message) {
  if (!output_.empty()) {
    // IEEE 488.2: a new message before the reply was read discards the reply.
    output_.clear();
    status_.push_error(ScpiCode::kQueryInterrupted);
  }
  std::string replies;
  bool any_reply = false;
  std::vector<std::string_view> path;  // header path that a relative header continues
  std::vector<std::string_view> mnemonics;
  // After a parse error the remaining units are not run, but earlier units keep their effect.
  for (const auto& unit : ScpiParser::parse(message)) {
    if (unit.error) {
      status_.push_error(*unit.error);
      break;
    }
    mnemonics.clear();
    // A relative header continues the previous path, so ":MEAS:VPP?;VMAX?" runs MEAS:VMAX for the
    // second unit; common and absolute headers start fresh.
    if (!unit.common && !unit.absolute) mnemonics = path;
    mnemonics.insert(mnemonics.end(), unit.mnemonics.begin(), unit.mnemonics.end());
    std::string reply;
    bool stop = false;
    run_unit(unit, mnemonics, reply, stop);
    // Command units give no reply, and an empty query reply adds no ';' separator.
    if (unit.query && !reply.empty()) {
      if (any_reply) {
        replies += ';';
        replies += reply;
      } else {
        replies = std::move(reply);  // the only reply, mostly: a large one is not copied
      }
      any_reply = true;
    }
    if (stop) break;
    // The path keeps all but the last mnemonic; common commands leave it alone, so "*CLS" between
    // two relative headers does not break the chain.
    if (!unit.common) path.assign(mnemonics.begin(), mnemonics.end() - 1);
  }
  if (any_reply) {
    // One line feed ends the whole response message, not each reply.
    replies += '\n';
    output_ = std::move(replies);
  }
}

void Device::run_unit(const ProgramUnit& unit, std::span<const std::string_view> mnemonics,
                      std::string& reply, bool& stop) {
  const auto match = commands_.find(mnemonics, unit.common);
  // A header can match while lacking the requested form, such as a query of a command-only row;
  // that also counts as undefined.
  const Handler handler = !match ? nullptr : unit.query ? match->row->query : match->row->command;
  if (!handler) {
    status_.push_error(ScpiCode::kUndefinedHeader);
    stop = true;
    return;
  }
  Call call{ScpiArguments(unit.arguments), match->suffix, match->row->tag, {}};
  try {
    handler(*this, call);
  } catch (const ScpiError& error) {
    status_.push_error(error.code());
    // Only errors with the command error bit end the message; execution and other errors let later
    // units run.
    stop = scpi_error_event_bit(error.code()) == 0x20;  // a command error ends the message
    return;
  }
  // The reply is taken only when the handler finished without error.
  reply = std::move(call.reply);
}

}  // namespace gpibsim::detail
