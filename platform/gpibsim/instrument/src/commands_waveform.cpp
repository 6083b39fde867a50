/*
 * Serves the waveform transfer and screen dump commands. Every waveform query reads the trace of
 * the :WAV:SOUR source, which Device::trace generates on demand. That trace's scaling is reported
 * as a comma-separated preamble or as single preamble fields. Its samples are sent as a
 * definite-length block of big-endian 16-bit words. The :DISP:DATA query renders the available
 * channels and responses into a GIF and returns it as a block, after checking the argument form
 * that the configured firmware revision expects.
 */
#include "commands.h"

#include <fmt/format.h>

#include "device.h"
#include "firmware_version.h"
#include "replies.h"
#include "scpi_error.h"
#include "screen_renderer.h"

namespace gpibsim::detail {
namespace {

// These fixed codes fill the preamble's format, type, coupling and unit fields; the format stays
// WORD because :WAV:FORM accepts nothing else.
constexpr int kFormatWord = 2;
constexpr int kTypeNormal = 1;
constexpr int kCouplingDc = 1;
constexpr int kUnitVolt = 1;
constexpr int kUnitSecond = 2;

// The point count is the trace's own size, and the data flag is 1 only when the trace is
// non-empty.
std::string preamble(const Trace& t, const InstrumentConfig& config) {
  const bool data = !t.empty();
  return fmt::format(
      "{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},\"01 JAN 2024\",\"00:00:00:00\",\"{}\",{},{},"
      "{},{}",
      kFormatWord, kTypeNormal, t.size(), data ? 1 : 0, nr3(t.x_increment), nr3(t.x_origin),
      t.x_reference, nr3(t.y_increment), nr3(t.y_origin), t.y_reference, kCouplingDc,
      nr3(t.x_display_range), nr3(t.x_display_origin), nr3(t.y_display_range),
      nr3(t.y_display_origin), config.model, 100, 1, kUnitSecond, kUnitVolt);
}

// Signed 16-bit words, most significant byte first, in one definite-length block, written
// into `block` (a buffer the device recycles, so that a large record reuses its memory).
// Room is left for the line feed that ends the response message.
void word_block(const Trace& t, std::string& block) {
  // Each sample takes two bytes, so 1000 points make a 2000-byte payload.
  const std::size_t bytes = t.size() * 2;
  block.clear();
  block += block_header(bytes);  // appended, not assigned: the buffer keeps its memory
  const std::size_t header = block.size();
  // Device::execute moves a sole reply and then appends '\n', which this extra byte absorbs
  // without reallocating.
  block.reserve(header + bytes + 1);
  // Resizing first lets the loop write straight into the buffer's bytes.
  block.resize(header + bytes);
  char* out = block.data() + header;
  for (const std::int16_t v : t.raw) {
    // The unsigned cast keeps the two's-complement bits, so -2 becomes 0xFFFE and is sent as the
    // bytes FF then FE.
    const auto u = static_cast<std::uint16_t>(v);
    *out++ = static_cast<char>(u >> 8);
    *out++ = static_cast<char>(u & 0xFF);
  }
}

const Trace& source_trace(Device& d) { return d.trace(d.settings().waveform_source); }

// Firmware after A.02.00 takes "GIF,SCR,NORM"; earlier firmware "GIF,SCR,ON,NORM". A
// revision text that cannot be read counts as early firmware.
void check_screen_arguments(const Device& d, const Call& c) {
  if (c.arguments.size() == 0) return;  // the plain query dumps the screen as well
  const auto version = FirmwareVersion::parse(d.config().firmware);
  const auto reference = FirmwareVersion::parse("A.02.00");
  const bool late = version && *reference < *version;
  // The argument count must be exactly three or exactly four, depending on the firmware.
  c.arguments.expect(late ? 3 : 4, late ? 3 : 4);
  // Each choice call only validates its keyword; the returned index is not used.
  c.arguments.choice(0, {"GIF"});
  c.arguments.choice(1, {"SCReen"});
  if (!late) c.arguments.choice(2, {"ON"});
  c.arguments.choice(late ? 2 : 3, {"NORMal"});
}

std::string screen_gif(Device& d) {
  ScreenRenderer::Content content;
  content.settings = &d.settings();
  content.model = d.config().model;
  for (int i = 0; i < 8; ++i) {
    // Indexes 0..3 map to channels 1..4 and 4..7 to responses 1..4; slots for unavailable sources
    // are left unset.
    const Source source{i < 4 ? Source::Kind::kChannel : Source::Kind::kResponse, i % 4 + 1};
    if (d.available(source)) content.traces[static_cast<std::size_t>(i)] = &d.trace(source);
  }
  auto gif = ScreenRenderer::render_gif(content);
  // An empty render is reported as kExecutionError instead of sending an empty block.
  if (gif.empty()) throw ScpiError(ScpiCode::kExecutionError);
  return gif;
}

// Get must be a stateless functor, so the lambda captures nothing and converts to a plain Handler
// pointer, one per Get type.
template <typename Get>
Handler preamble_field() {
  return +[](Device& d, Call& c) {
    c.arguments.expect(0, 0);
    c.reply = Get{}(source_trace(d));
  };
}

}  // namespace

std::vector<CommandRow> waveform_commands() {
  // Each of these local functors formats one preamble field for preamble_field.
  struct XIncrement { std::string operator()(const Trace& t) const { return nr3(t.x_increment); } };
  struct XOrigin { std::string operator()(const Trace& t) const { return nr3(t.x_origin); } };
  struct YIncrement { std::string operator()(const Trace& t) const { return nr3(t.y_increment); } };
  struct YReference {
    std::string operator()(const Trace& t) const { return std::to_string(t.y_reference); }
  };
  return {
      {"WAVeform:SOURce",
       +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = source_keyword(d.settings().waveform_source);
       },
       +[](Device& d, Call& c) {
         c.arguments.expect(1, 1);
         d.settings_without_traces().waveform_source = c.arguments.source(0);
       }},
      {"WAVeform:FORMat",
       +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = "WORD";
       },
       +[](Device&, Call& c) {
         c.arguments.expect(1, 1);
         // Any other keyword makes choice throw; WORD is accepted and changes nothing.
         c.arguments.choice(0, {"WORD"});  // the only format this instrument sends
       }},
      {"WAVeform:PREamble", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = preamble(source_trace(d), d.config());
       }},
      {"WAVeform:DATA", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         // The spare buffer becomes the reply, and word_block clears it and fills it, reusing its
         // memory.
         c.reply = d.recycled_buffer();
         word_block(source_trace(d), c.reply);
       }},
      {"WAVeform:POINts", +[](Device& d, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = std::to_string(d.settings().points);
       }},
      {"WAVeform:XUNits", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = "SECOND";
       }},
      {"WAVeform:YUNits", +[](Device&, Call& c) {
         c.arguments.expect(0, 0);
         c.reply = "VOLT";
       }},
      {"WAVeform:XINCrement", preamble_field<XIncrement>()},
      {"WAVeform:XORigin", preamble_field<XOrigin>()},
      {"WAVeform:YINCrement", preamble_field<YIncrement>()},
      {"WAVeform:YREFerence", preamble_field<YReference>()},
      {"DISPlay:DATA", +[](Device& d, Call& c) {
         check_screen_arguments(d, c);
         c.reply = definite_block(screen_gif(d));
       }},
  };
}

}  // namespace gpibsim::detail
