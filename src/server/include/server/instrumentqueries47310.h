// The instrument queries of the core: which channels and responses are on, channel scale
// and offset, the timebase, histogram and mask-test state, marker sources and units, the
// plug-in modules and the TDR responses. Each automation method is one row of the tables
// below or one of the channel operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/variant.h"
#include "server/commands47310.h"
#include "server/coreparts47310.h"

namespace server {

class Measurements47310;

enum class Answer {
  typed_text,   // first line of a text reply; any failure is E_FAIL
  module_text,  // the same, without connection test and device-error check
  field_text,   // first line of field 0 of the reply
  reply_text,   // the reply as it is; no connection test, no device-error check
};

struct TextQuestion {
  std::string_view context;
  cmd::Id id;
  Answer answer;
  std::int32_t number = 0;        // formats the query when not 0
  std::string_view keyword = {};  // formats the query when not empty
};

// TDR numbers by module and response; any failure is E_FAIL.
struct TdrQuestion {
  std::string_view context;
  cmd::Id id;
};

// Timebase readings: a plain measurement of one id or the other, by the Units text.
struct TimebaseQuestion {
  std::string_view context;
  cmd::Id time_id;  // Units starting with "T"
  cmd::Id bits_id;  // any other Units
};

enum class StateReply { on_off, zero_one };
struct StateQuestion {
  std::string_view context;
  cmd::Id id;
  StateReply reply;
};

namespace question {
inline constexpr TextQuestion TimebaseUnits{"CCore47310::TimebaseUnits", cmd::TimebaseUnits, Answer::typed_text};
inline constexpr TextQuestion ResponseChannelStatus{"CCore47310::ResponseChannelStatus", cmd::TDRResponse,
                                                    Answer::typed_text};
inline constexpr TextQuestion LeftModuleInfo{"CCore47310::LeftModuleInfo", cmd::TDRStimulus, Answer::typed_text, 2};
inline constexpr TextQuestion RightModuleInfo{"CCore47310::RightModuleInfo", cmd::TDRStimulus, Answer::typed_text, 4};
inline constexpr TextQuestion LeftModuleModel{"CCore47310::LeftModuleModel", cmd::ModuleModel, Answer::module_text, 0,
                                              "LMOD"};
inline constexpr TextQuestion RightModuleModel{"CCore47310::RightModuleModel", cmd::ModuleModel, Answer::module_text, 0,
                                               "RMOD"};
inline constexpr TextQuestion LeftModuleSerialNumber{"CCore47310::LeftModuleSerialNumber", cmd::ModuleSerialNumber,
                                                     Answer::module_text, 0, "LMOD"};
inline constexpr TextQuestion RightModuleSerialNumber{"CCore47310::RightModuleSerialNumber", cmd::ModuleSerialNumber,
                                                      Answer::module_text, 0, "RMOD"};
inline constexpr TextQuestion Axis{"CCore47310::Axis", cmd::HistogramAxis, Answer::field_text};
inline constexpr TextQuestion WindowSource{"CCore47310::WindowSource", cmd::HistogramWindowSource, Answer::field_text};
inline constexpr TextQuestion MaskTestTitle{"CCore47310::MaskTestTitle", cmd::MaskTestTitle, Answer::field_text};
inline constexpr TextQuestion MarkerSource1{"CCore47310::MarkerSource1", cmd::MarkerSource1, Answer::field_text};
inline constexpr TextQuestion MarkerSource2{"CCore47310::MarkerSource2", cmd::MarkerSource2, Answer::field_text};
inline constexpr TextQuestion MarkerXUnits{"CCore47310::MarkerXUnits", cmd::MarkerXUnits, Answer::reply_text};
inline constexpr TextQuestion MarkerYUnits{"CCore47310::MarkerYUnits", cmd::MarkerYUnits, Answer::reply_text};
inline constexpr TextQuestion WaveformXUnits{"CCore47310::WaveformXUnits", cmd::WaveformXUnits, Answer::typed_text};
inline constexpr TextQuestion WaveformYUnits{"CCore47310::WaveformYUnits", cmd::WaveformYUnits, Answer::typed_text};

inline constexpr TdrQuestion TDRHorzRange{"CCore47310::TDRHorzRange", cmd::TDRHorzRange};
inline constexpr TdrQuestion TDRHorzPos{"CCore47310::TDRHorzPos", cmd::TDRHorzPos};
inline constexpr TdrQuestion TDRRiseTime{"CCore47310::TDRRiseTime", cmd::TDRRiseTime};
inline constexpr TdrQuestion TDRVertOffset{"CCore47310::TDRVertOffset", cmd::TDRVertOffset};
inline constexpr TdrQuestion TDRVertRange{"CCore47310::TDRVertRange", cmd::TDRVertRange};

inline constexpr TimebaseQuestion TimebaseDelay{"CCore47310::TimebaseDelay", cmd::TimebaseDelayTime,
                                                cmd::TimebaseDelayBits};
inline constexpr TimebaseQuestion TimebaseScale{"CCore47310::TimebaseScale", cmd::TimebaseScaleTime,
                                                cmd::TimebaseScaleBits};

inline constexpr StateQuestion HistogramOn{"CCore47310::HistogramOn", cmd::HistogramMode, StateReply::on_off};
inline constexpr StateQuestion MaskTestOn{"CCore47310::MaskTestOn", cmd::MaskTestState, StateReply::zero_one};
}  // namespace question

class InstrumentQueries47310 {
 public:
  InstrumentQueries47310(CoreParts47310& parts, Measurements47310& measurements)
      : parts_(parts), measurements_(measurements) {}

  // Automation bodies (run inside the core's entry).
  com::HRESULT Run(const TextQuestion& row, ResultVar& hr, std::string* error_msg, std::string* value);
  com::HRESULT Run(const TextQuestion& row, ResultVar& hr, std::string* value);
  com::HRESULT Run(const TextQuestion& row, ResultVar& hr, std::int32_t module, std::int32_t resp,
                   std::string* error_msg, std::string* value);
  com::HRESULT Run(const TdrQuestion& row, ResultVar& hr, std::int32_t module, std::int32_t resp,
                   std::string* error_msg, double* value);
  com::HRESULT Run(const TimebaseQuestion& row, ResultVar& hr, const std::string& units, std::string* error_msg,
                   double* value);
  com::HRESULT Run(const StateQuestion& row, ResultVar& hr, std::string* error_msg, com::VariantBool* value);

  // The channel operations.
  std::int32_t NumberOfChannels();
  bool ChannelEnabled(std::int32_t channel, ResultVar& hr);
  void PutEnabled(std::int32_t channel, com::VariantBool enabled, ResultVar& hr);
  double ChannelNumber(cmd::Id id, std::int32_t channel, ResultVar& hr);
  bool ResponseEnabled(std::int32_t response, ResultVar& hr);

 private:
  std::string Ask(const TextQuestion& row, std::string_view command, ResultVar& hr);

  CoreParts47310& parts_;
  Measurements47310& measurements_;
};

}  // namespace server
