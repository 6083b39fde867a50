// The traces of the core: one channel's or response's trace with its time axis, all
// switched-on channels in one table, and the small waveform queries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/variant.h"
#include "server/coreparts47310.h"
#include "server/waveformtable.h"

namespace server {

class InstrumentQueries47310;

// A trace as read: its header and its raw words (a one-dimensional array of int16).
struct Trace {
  TraceHeader header;
  com::SafeArray raw = NoWords();
  // Frees the words once they are copied into a table.
  void Release() { raw = NoWords(); }
  static com::SafeArray NoWords() { return com::SafeArray::vector(com::VarType::I2, 0); }
};

class Waveforms47310 {
 public:
  // Waveform reads extend the I/O timeout by this much.
  static constexpr std::int32_t kExtraTimeout = 60000;

  Waveforms47310(CoreParts47310& parts, InstrumentQueries47310& queries) : parts_(parts), queries_(queries) {}

  com::HRESULT GetWaveformData(std::int32_t channel, std::int32_t is_response, com::Variant* time, com::Variant* data,
                               std::int32_t* display_start, std::int32_t* display_width);
  // The same trace as GetWaveformData, its columns as arrays of doubles without headings.
  com::HRESULT GetWaveformArrays(std::int32_t channel, std::int32_t is_response, com::Variant* time, com::Variant* data,
                                 std::int32_t* display_start, std::int32_t* display_width);
  com::HRESULT GetAllWaveformData(com::Variant* data, std::int32_t* display_start, std::int32_t* display_width);
  com::HRESULT GetAcquisitionPoints(std::int32_t* points);
  com::HRESULT SetSource(const std::string& source);

  // One trace of a channel or a response; raises with its own context line.
  Trace ReadSingleChannelOfData(std::int32_t channel, ResultVar& hr);
  Trace ReadSingleResponseOfData(std::int32_t response, ResultVar& hr);

 private:
  Trace ReadTrace(std::string_view keyword, ResultVar& hr);
  // Response `channel` when is_response is 1, else the channel, which must be switched on.
  Trace ReadRequestedTrace(std::int32_t channel, std::int32_t is_response, ResultVar& hr);
  // The frame of GetWaveformData and GetWaveformArrays: that trace read under the extended
  // timeout, hand_out(trace) filling Time and Data, then the display values.
  template <class HandOut>
  com::HRESULT OneTrace(std::string_view context, std::int32_t channel, std::int32_t is_response, com::Variant* time,
                        com::Variant* data, std::int32_t* display_start, std::int32_t* display_width, HandOut hand_out);
  TraceHeader ReadHeader(ResultVar& hr);

  CoreParts47310& parts_;
  InstrumentQueries47310& queries_;
  TimeAxisCache time_axis_;
};

}  // namespace server
