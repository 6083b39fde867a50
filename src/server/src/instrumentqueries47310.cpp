/*
 * Answers the instrument's query rows: text, state, TDR and timebase questions, plus channel and
 * response states. Each Run overload builds the query command from the row, sends it through
 * parts_, parses the reply and writes the out value. Several pass a local ResultVar instead of the
 * caller's, so the caller's result variable does not take their failure codes. Text answers share
 * Ask, and timebase readings are handed to the measurements object.
 */
#include "server/instrumentqueries47310.h"

#include <array>

#include "ioutils/fields.h"
#include "server/measurements47310.h"

namespace server {

namespace {

// TDR numbers of the modules as the TDR queries count them.
constexpr std::int32_t kLeftTdrModule = 2;
constexpr std::int32_t kRightTdrModule = 4;

}  // namespace

std::string InstrumentQueries47310::Ask(const TextQuestion& row, std::string_view command, ResultVar& hr) {
  // reply_text and module_text return as soon as the reply is read, without requiring a connection
  // first or checking device errors; typed_text and field_text do both around the read.
  switch (row.answer) {
    case Answer::reply_text: return parts_.Text(command, hr);
    case Answer::module_text: {
      const auto reply = parts_.Text(command, hr);
      return std::string(ioutils::first_line(reply));
    }
    case Answer::typed_text:
    case Answer::field_text: break;
  }
  parts_.connection.RequireConnection(hr);
  // field_text takes the first field of the reply and typed_text the whole reply text; both then
  // keep only what first_line returns.
  std::string text = row.answer == Answer::field_text ? parts_.FirstField(command, hr) : parts_.Text(command, hr);
  std::string line(ioutils::first_line(text));
  parts_.connection.CheckForDeviceErrors();
  return line;
}

com::HRESULT InstrumentQueries47310::Run(const TextQuestion& row, ResultVar& hr, std::string*, std::string* value) {
  return Run(row, hr, value);
}

com::HRESULT InstrumentQueries47310::Run(const TextQuestion& row, ResultVar& hr, std::string* value) {
  if (row.answer == Answer::reply_text) {
    // The marker units hand on the query's own failure, without a line of their own.
    return parts_.connection.Query(parts_.commands.Query(row.id), value);
  }
  ResultVar typed;  // typed texts fail with E_FAIL whatever failed
  // field_text failures go into the caller's hr, typed_text ones into the local variable.
  ResultVar& result = row.answer == Answer::field_text ? hr : typed;
  RequireValue(value);
  // A non-empty keyword wins over a number, and number 0 means no number, e.g. an empty keyword
  // with number 3 gives Query(row.id, 3).
  const auto command = !row.keyword.empty() ? parts_.commands.Query(row.id, row.keyword)
                       : row.number != 0    ? parts_.commands.Query(row.id, row.number)
                                            : parts_.commands.Query(row.id);
  *value = Ask(row, command, result);
  return com::S_OK;
}

// Builds the query from module and resp and reads it through Ask with a local result variable; the
// caller's hr is unused.
com::HRESULT InstrumentQueries47310::Run(const TextQuestion& row, ResultVar&, std::int32_t module, std::int32_t resp,
                                         std::string*, std::string* value) {
  ResultVar typed;
  RequireValue(value);
  *value = Ask(row, parts_.commands.Query(row.id, module, resp), typed);
  return com::S_OK;
}

// Reads one number for the given module and response; the value is written only after the device
// error check.
com::HRESULT InstrumentQueries47310::Run(const TdrQuestion& row, ResultVar&, std::int32_t module, std::int32_t resp,
                                         std::string*, double* value) {
  ResultVar own;  // every failure here is E_FAIL
  parts_.connection.RequireConnection(own);
  RequireValue(value);
  const double number = parts_.Number(parts_.commands.Query(row.id, module, resp), own);
  parts_.connection.CheckForDeviceErrors();
  *value = number;
  return com::S_OK;
}

// Forwards to the single-value measurement with either the time or the bits id; empty units select
// bits.
com::HRESULT InstrumentQueries47310::Run(const TimebaseQuestion& row, ResultVar&, const std::string& units,
                                         std::string*, double* value) {
  // Only a capital "T" selects time units: the instrument spells its units that way.
  measurements_.MakeMeasurement(!units.empty() && units.front() == 'T' ? row.time_id : row.bits_id, value);
  return com::S_OK;
}

// Accepts a two-state reply in one of two forms and refuses anything else: on_off takes only the
// tokens ON and OFF in that exact case, the numeric form only 0 and 1, e.g. a reply of 2 raises
// E_FAIL.
com::HRESULT InstrumentQueries47310::Run(const StateQuestion& row, ResultVar& hr, std::string*,
                                         com::VariantBool* value) {
  parts_.connection.RequireConnection(hr);
  RequireValue(value);
  bool on = false;
  if (row.reply == StateReply::on_off) {
    const auto reply = parts_.Text(parts_.commands.Query(row.id), hr);
    const auto token = ioutils::first_token(reply);
    if (token != "ON" && token != "OFF")
      hr.raise(parts_.error, com::E_FAIL, "The reply \"{}\" is neither ON nor OFF.", token);
    on = token == "ON";
  } else {
    const auto state = parts_.Integer(parts_.commands.Query(row.id), hr);
    if (state != 0 && state != 1) hr.raise(parts_.error, com::E_FAIL, "The reply {} is neither 0 nor 1.", state);
    on = state == 1;
  }
  parts_.connection.CheckForDeviceErrors();
  *value = com::to_variant_bool(on);
  return com::S_OK;
}

// --- channels and responses ----------------------------------------------------------------

std::int32_t InstrumentQueries47310::NumberOfChannels() {
  // Probes the ranges with 4, 2 and 1 channels in that order and returns the first accepted, e.g.
  // ranges rejecting 4 but accepting 2 give 2; 0 if none is accepted.
  for (const std::int32_t count : {4, 2, 1})
    if (parts_.ranges.CheckRange(AnalogChannels{count})) return count;
  return 0;
}

bool InstrumentQueries47310::ChannelEnabled(std::int32_t channel, ResultVar& hr) {
  parts_.connection.RequireConnection(hr);
  parts_.RequireChannel(channel);
  bool on = false;
  // A channel whose module is absent reads as disabled without any display query being sent.
  if (parts_.ModulePresent(channel, hr))
    on = CKeywords47310::ParseOnOff(parts_.Text(parts_.commands.Query(cmd::ChannelDisplay, channel), hr));
  parts_.connection.CheckForDeviceErrors();
  return on;
}

void InstrumentQueries47310::PutEnabled(std::int32_t channel, com::VariantBool enabled, ResultVar& hr) {
  parts_.connection.RequireConnection(hr);
  parts_.RequireChannel(channel);
  // The on/off keyword is appended straight to the command with no space added, unlike the panel
  // lock command.
  parts_.Send(parts_.commands.Command(cmd::ChannelDisplay, channel) +
                  std::string(CKeywords47310::OnOffKeyword(enabled == com::VARIANT_TRUE)),
              hr);
  parts_.connection.CheckForDeviceErrors();
}

double InstrumentQueries47310::ChannelNumber(cmd::Id id, std::int32_t channel, ResultVar& hr) {
  parts_.connection.RequireConnection(hr);
  parts_.RequireChannel(channel);
  // Reads one number for the channel; unlike the other readers here it does not check device
  // errors afterwards.
  return parts_.Number(parts_.commands.Query(id, channel), hr);
}

bool InstrumentQueries47310::ResponseEnabled(std::int32_t response, ResultVar& hr) {
  parts_.connection.RequireConnection(hr);
  bool on = false;
  if (parts_.ModulePresent(response, hr)) {
    // Responses 1 and 2 belong to the left TDR module and all others to the right one, e.g.
    // response 3 queries module 4.
    const std::int32_t module = response <= 2 ? kLeftTdrModule : kRightTdrModule;
    on = CKeywords47310::ParseOnOff(parts_.Text(parts_.commands.Query(cmd::TDRResponse, module, response), hr));
  }
  parts_.connection.CheckForDeviceErrors();
  return on;
}

}  // namespace server
