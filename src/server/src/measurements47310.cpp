/*
 * Takes numeric measurements from the instrument in two ways. Channel measurements switch result
 * codes on if needed, select the channel as source, send the query, read a value paired with a
 * result code, then restore the result-code setting. Single-value measurements send one query and
 * read the first field. The Run overloads route each reading row to one of these, to a units
 * query, or, for edge readings, to the form that fits the mode ReadMode reports.
 */
#include "server/measurements47310.h"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "io/ireadobject.h"
#include "ioutils/fields.h"
#include "server/instrumentqueries47310.h"
#include "server/resultcodes47310.h"

namespace server {

namespace {

// Context name shared by both MakeMeasurement forms, so their failures read as one entry point.
constexpr std::string_view kMakeMeasurement = "CCore47310::MakeMeasurement";

struct ModeName {
  std::string_view reply;
  InstrumentMode mode;
};
// Maps the first token of the system mode reply to an InstrumentMode; matching is exact, so a
// lower-case reply matches no row.
constexpr std::array<ModeName, 3> kModes{{
    {"OSC", InstrumentMode::oscilloscope},
    {"EYE", InstrumentMode::eye},
    {"TDR", InstrumentMode::tdr},
}};

// Builds the argument of a units query, e.g. units "V", suffix ac_channel and channel 2 give "V,
// AC, CHAN2"; suffix none returns the units alone.
std::string units_argument(const Reading& row, const std::string& units, CKeywords47310& keywords,
                           std::int32_t channel) {
  switch (row.suffix) {
    case UnitsSuffix::none: return units;
    case UnitsSuffix::channel: return fmt::format("{}, {}", units, keywords.ChannelKeyword(channel));
    case UnitsSuffix::ac_channel: return fmt::format("{}, AC, {}", units, keywords.ChannelKeyword(channel));
    case UnitsSuffix::dc_channel: return fmt::format("{}, DC, {}", units, keywords.ChannelKeyword(channel));
  }
  return units;
}

}  // namespace

// --- automation bodies ---------------------------------------------------------------

com::HRESULT Measurements47310::Run(const Reading& row, ResultVar&, std::int32_t channel, std::string* error_msg,
                                    double* value) {
  // Channel-form rows return the channel measurement's own HRESULT; other forms take one value and
  // report success.
  if (row.form == Form::channel) return MakeMeasurement(channel, row.id, error_msg, value);
  MakeMeasurement(row.id, value);
  return com::S_OK;
}

com::HRESULT Measurements47310::Run(const Reading& row, ResultVar& hr, std::string* error_msg, double* value) {
  // The channel-less overload passes channel 0.
  return Run(row, hr, 0, error_msg, value);
}

com::HRESULT Measurements47310::Run(const Reading& row, ResultVar&, std::int32_t channel, const std::string& units,
                                    std::string*, double* value) {
  // Units readings go straight to Units; the caller's hr and the error message are unused.
  return Units(row, channel, units, value);
}

com::HRESULT Measurements47310::Run(const Reading& row, ResultVar&, const std::string& units, std::string*,
                                    double* value) {
  return Units(row, 0, units, value);
}

com::HRESULT Measurements47310::Run(const EdgeReading& row, ResultVar& hr, std::int32_t channel,
                                    std::int32_t is_response, std::string* error_msg, double* value) {
  // mode starts at -1, so a mode reply matching no table row falls through the switch to the raise
  // below.
  std::int32_t mode = -1;
  std::string reply;
  if (const auto code = ReadMode(&mode, &reply); com::failed(code)) return code;
  switch (static_cast<InstrumentMode>(mode)) {
    case InstrumentMode::oscilloscope: return MakeMeasurement(channel, row.channel_id, error_msg, value);
    case InstrumentMode::eye: MakeMeasurement(row.eye_id, value); return com::S_OK;
    case InstrumentMode::tdr:
      // In TDR mode only is_response 1 measures a response: the response keyword is appended
      // straight to the query text, e.g. response 2 appends "RESP2", and the query's HRESULT is
      // returned.
      if (is_response != 1) return MakeMeasurement(channel, row.channel_id, error_msg, value);
      return parts_.connection.Query(
          parts_.commands.Query(row.channel_id) + parts_.keywords.ResponseKeyword(channel), value);
  }
  // Measuring anything here would hand out a value the mode does not give meaning to.
  hr.raise(parts_.error, com::E_UNEXPECTED, "The instrument mode \"{}\" is none of OSC, EYE and TDR.", reply);
}

com::HRESULT Measurements47310::Units(const Reading& row, std::int32_t channel, const std::string& units,
                                      double* value) {
  const auto argument = units_argument(row, units, parts_.keywords, channel);
  // Sends the reading's query with the units argument and returns the query's HRESULT unchanged.
  return parts_.connection.Query(parts_.commands.Query(row.id, std::string_view(argument)), value);
}

// --- the forms -------------------------------------------------------------------------

void Measurements47310::ReadValueAndCode(std::int32_t* code, double* value, ResultVar& hr) {
  // Reads every reply field inside a block, so the field list is released before the checks below;
  // a negative count counts as zero. The reply must hold exactly two fields, a value convertible
  // to double and then a code convertible to a 32-bit integer, and the outputs are written only
  // when both convert.
  std::vector<com::Variant> entries;
  {
    com::Ptr<io::IFieldList> fields;
    hr.check(parts_.connection.get_ReadObject(&fields));
    std::int32_t count = 0;
    hr.check(fields->get_Count(&count));
    entries.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) hr.check(fields->get_Field(i, &entries[static_cast<std::size_t>(i)]));
  }
  if (entries.size() != 2)
    hr.raise(parts_.error, com::E_UNEXPECTED, "The measurement reply holds {} values instead of a value and a result code.",
             entries.size());
  auto number = entries[0].to_r8();
  hr.check(number.hr());
  auto result = entries[1].to_i4();
  hr.check(result.hr());
  *value = *number;
  *code = *result;
}

com::HRESULT Measurements47310::MakeMeasurement(std::int32_t channel, std::int32_t id, std::string* error_msg,
                                                double* value) {
  // A disabled channel is reported and its HRESULT returned without throwing. If result codes were
  // off, they are switched on for the query and back off afterwards, even when reading the reply
  // fails; a failure of that restore is swallowed, so the read failure is the one reported.
  return in_context(parts_.error, kMakeMeasurement, [&]() -> com::HRESULT {
    ResultVar hr;
    parts_.connection.RequireConnection(hr);
    RequireValue(value);
    const bool on = queries_.ChannelEnabled(channel, hr);
    const auto keyword = parts_.keywords.ChannelKeyword(channel);
    if (!on) return parts_.error.ReportError(com::E_UNEXPECTED, 0, "The specified channel ({}) is not enabled.", keyword);
    const bool codes_on = CKeywords47310::ParseOnOff(parts_.Text(parts_.commands.Query(cmd::ResultCodes), hr));
    const auto switch_codes = [&](bool on_now) {
      parts_.Send(parts_.commands.Command(cmd::ResultCodes) + std::string(CKeywords47310::OnOffKeyword(on_now)), hr);
    };
    if (!codes_on) switch_codes(true);
    parts_.Send(parts_.commands.Command(cmd::MeasureSource) + keyword, hr);
    parts_.Send(parts_.commands.Query(id, channel), hr);
    std::int32_t code = 0;
    double measured = 0;
    // The instrument is left as it was found even when the reply turns out malformed.
    try {
      ReadValueAndCode(&code, &measured, hr);
    } catch (...) {
      if (!codes_on) {
        try {
          switch_codes(false);
        } catch (...) {
        }
      }
      throw;
    }
    // After a good read the restore is not guarded, so its failure fails the whole measurement.
    if (!codes_on) switch_codes(false);
    parts_.connection.CheckForDeviceErrors();
    *value = measured;
    // The code is turned into text only when the caller asked for a message.
    if (error_msg) *error_msg = ResultCodeText(code);
    return com::S_OK;
  });
}

void Measurements47310::MakeMeasurement(std::int32_t id, double* value) {
  // Sends the query and converts only field 0 of the reply to a double; further fields are
  // ignored.
  in_context(parts_.error, kMakeMeasurement, [&] {
    ResultVar hr;
    parts_.connection.RequireConnection(hr);
    RequireValue(value);
    parts_.Send(parts_.commands.Query(id), hr);
    com::Variant first;
    {
      com::Ptr<io::IFieldList> fields;
      hr.check(parts_.connection.get_ReadObject(&fields));
      hr.check(fields->get_Field(0, &first));
    }
    auto number = first.to_r8();
    hr.check(number.hr());
    parts_.connection.CheckForDeviceErrors();
    *value = *number;
  });
}

com::HRESULT Measurements47310::ReadMode(std::int32_t* mode, std::string* reply) {
  // *mode is set only when the token matches a row of kModes and otherwise keeps the caller's
  // value; *reply, when asked for, gets the token either way for use in error texts.
  return entry(parts_.error, "CCore47310::GetInstrumentMode", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    RequireValue(mode);
    const auto text = parts_.Text(parts_.commands.Query(cmd::SystemMode), hr);
    const auto token = ioutils::first_token(text);
    for (const auto& row : kModes)
      if (row.reply == token) *mode = static_cast<std::int32_t>(row.mode);
    if (reply) *reply = token;
    parts_.connection.CheckForDeviceErrors();
  });
}

}  // namespace server
