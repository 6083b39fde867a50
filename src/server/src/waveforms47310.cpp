/*
 * Reads waveforms from the instrument and hands them out as COM arrays or tables. ReadTrace
 * selects a source and the word format, reads the preamble through ReadHeader, then fetches the
 * 16-bit data block and checks its length against the preamble's point count. OneTrace carries the
 * shared steps of the one-trace entry points: it requires a connection and non-null outputs,
 * extends the timeout, reads one channel or response, lets a callback build the outputs, then
 * reports the display range and checks device errors. GetAllWaveformData puts every enabled
 * channel from 1 to 4 into one table with a single time column.
 */
#include "server/waveforms47310.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "io/ireadobject.h"
#include "io/io_ids.h"
#include "server/extendedtimeout.h"
#include "server/instrumentqueries47310.h"

namespace server {

namespace {

// Preamble fields by index, as ":WAV:PRE?" lists them.
constexpr std::int32_t kPoints = 2, kXIncrement = 4, kXOrigin = 5, kXReference = 6, kYIncrement = 7, kYOrigin = 8,
                       kYReference = 9, kXDisplayRange = 11, kXDisplayOrigin = 12;

// A point index from a quotient of preamble values; a quotient that no index can hold (an
// x increment of 0, say) fails instead of turning into an arbitrary number.
std::int32_t point_index(double quotient, ResultVar& hr, CQorErrorObject& error) {
  // Example: x origin -1e-3, display origin 0, increment 1e-6 gives 1000. An increment of 0 gives
  // an infinite or NaN quotient, which is not finite and fails.
  const double truncated = std::trunc(quotient);
  if (!std::isfinite(truncated) || truncated < std::numeric_limits<std::int32_t>::min() ||
      truncated > std::numeric_limits<std::int32_t>::max())
    hr.raise(error, com::E_UNEXPECTED, "The waveform preamble gives no usable display range.");
  return static_cast<std::int32_t>(truncated);
}


}  // namespace

TraceHeader Waveforms47310::ReadHeader(ResultVar& hr) {
  // The preamble is queried first, then the reply reader is put in field mode so its values can be
  // taken by index.
  parts_.Send(parts_.commands.Query(cmd::WaveformPreamble), hr);
  com::Ptr<io::IFieldList> fields;
  hr.check(parts_.connection.get_ReadObject(&fields));
  hr.check(fields->put_Mode(static_cast<std::int32_t>(io::FieldMode::Fields)));
  const auto field = [&](std::int32_t index) {
    com::Variant value;
    hr.check(fields->get_Field(index, &value));
    return value;
  };
  // The variant is converted to a 32-bit integer, and the conversion's status goes through
  // hr.check, so a field that does not convert is reported as a failure.
  const auto integer = [&](std::int32_t index) {
    auto value = field(index).to_i4();
    hr.check(value.hr());
    return *value;
  };
  const auto real = [&](std::int32_t index) {
    auto value = field(index).to_r8();
    hr.check(value.hr());
    return *value;
  };
  TraceHeader h;
  h.points = integer(kPoints);
  h.x_increment = real(kXIncrement);
  h.x_origin = real(kXOrigin);
  h.x_reference = integer(kXReference);
  h.y_increment = real(kYIncrement);
  h.y_origin = real(kYOrigin);
  h.y_reference = integer(kYReference);
  h.x_display_range = real(kXDisplayRange);
  h.x_display_origin = real(kXDisplayOrigin);
  // display_start counts points from the first sample; display_width is the range in points, e.g.
  // 2e-3 / 1e-6 gives 2000.
  h.display_start = point_index((h.x_display_origin - h.x_origin) / h.x_increment, hr, parts_.error);
  h.display_width = point_index(h.x_display_range / h.x_increment, hr, parts_.error);
  return h;
}

Trace Waveforms47310::ReadTrace(std::string_view keyword, ResultVar& hr) {
  // Source and word format are set before the preamble is read, so the header describes the
  // selected trace.
  parts_.Send(fmt::format("{} {}", parts_.commands.Command(cmd::WaveformSource), keyword), hr);
  parts_.Send(parts_.commands.Command(cmd::WaveformFormatWord), hr);
  Trace trace{ReadHeader(hr)};
  // A point count of zero or less fails before the data query is sent.
  if (trace.header.points <= 0)
    hr.raise(parts_.error, com::E_UNEXPECTED, "There is no data for specified channel ({}). Verify channel is enabled.",
             keyword);
  parts_.Send(parts_.commands.Query(cmd::WaveformData), hr);
  // The reply is parsed as a word block; anything but a one-dimensional I2 array is rejected,
  // since points_of reads it as int16 values.
  com::Variant words = parts_.ReplyValue(io::FieldMode::WordBlock, hr);
  auto* array = words.array_if();
  if (!array || array->element_type() != com::VarType::I2 || array->dims() != 1)
    hr.raise(parts_.error, com::E_UNEXPECTED, "The waveform data of {} is not an array of 16-bit values.", keyword);
  trace.raw = std::move(*array);
  // Scaling reads raw[0 .. points - 1]: a block shorter than the preamble announced is
  // malformed, never read past.
  if (trace.raw.size() < static_cast<std::size_t>(trace.header.points))
    hr.raise(parts_.error, com::E_UNEXPECTED, "The waveform data of {} holds {} points; its preamble announced {}.",
             keyword, trace.raw.size(), trace.header.points);
  return trace;
}

// in_context names this method in the error description chain of any failure raised while reading.
Trace Waveforms47310::ReadSingleChannelOfData(std::int32_t channel, ResultVar& hr) {
  return in_context(parts_.error, "CCore47310::ReadSingleChannelOfData()",
                    [&] { return ReadTrace(parts_.keywords.ChannelKeyword(channel), hr); });
}

Trace Waveforms47310::ReadSingleResponseOfData(std::int32_t response, ResultVar& hr) {
  return in_context(parts_.error, "CCore47310::ReadSingleResponseOfData()",
                    [&] { return ReadTrace(parts_.keywords.ResponseKeyword(response), hr); });
}

namespace {
// Returns only the first points samples; ReadTrace has checked that the block holds at least that
// many.
std::span<const std::int16_t> points_of(const Trace& trace) {
  return trace.raw.span<std::int16_t>().first(static_cast<std::size_t>(trace.header.points));
}
// Either output may be null; a null one is skipped.
void put_display(const TraceHeader& header, std::int32_t* display_start, std::int32_t* display_width) {
  if (display_start) *display_start = header.display_start;
  if (display_width) *display_width = header.display_width;
}
}  // namespace

// Only is_response equal to 1 selects a response, which is read unchecked; any other value reads a
// channel, which must first report itself enabled.
Trace Waveforms47310::ReadRequestedTrace(std::int32_t channel, std::int32_t is_response, ResultVar& hr) {
  if (is_response == 1) return ReadSingleResponseOfData(channel, hr);
  if (!queries_.ChannelEnabled(channel, hr))
    hr.raise(parts_.error, com::E_UNEXPECTED, "The specified channel ({}) is not enabled.",
             parts_.keywords.ChannelKeyword(channel));
  return ReadSingleChannelOfData(channel, hr);
}

template <class HandOut>
com::HRESULT Waveforms47310::OneTrace(std::string_view context, std::int32_t channel, std::int32_t is_response,
                                      com::Variant* time, com::Variant* data, std::int32_t* display_start,
                                      std::int32_t* display_width, HandOut hand_out) {
  // Order: connection and output checks come before any instrument traffic, and display values are
  // written only after hand_out has filled the outputs.
  return entry(parts_.error, context, Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    RequireValue(time);
    RequireValue(data);
    // The ExtendedTimeout object lives until the lambda returns or throws.
    ExtendedTimeout extended(parts_.connection, kExtraTimeout);
    Trace trace = ReadRequestedTrace(channel, is_response, hr);
    hand_out(trace);
    put_display(trace.header, display_start, display_width);
    // Device errors are checked after the outputs are written.
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT Waveforms47310::GetWaveformData(std::int32_t channel, std::int32_t is_response, com::Variant* time,
                                             com::Variant* data, std::int32_t* display_start,
                                             std::int32_t* display_width) {
  return OneTrace("CCore47310::GetWaveformData", channel, is_response, time, data, display_start, display_width,
                  [&](Trace& trace) {
                    // One extra row holds the column heading; e.g. 1000 points give a 1001 x 1
                    // table.
                    const auto rows = static_cast<std::uint32_t>(trace.header.points) + 1;
                    {
                      WaveformTableBuilder table(rows, 1);
                      table.AddTraceColumn(fmt::format("{}{}", is_response == 1 ? "Resp" : "Chan", channel),
                                           points_of(trace), trace.header);
                      // The raw samples are released and this block's builder is gone before the
                      // time table is built.
                      trace.Release();
                      *data = com::Variant(table.Finish());
                    }
                    WaveformTableBuilder table(rows, 1);
                    // The time axis comes from the cache, which recomputes only when points, x
                    // increment, x origin or x reference change.
                    table.AddTimeColumn(time_axis_.Get(trace.header));
                    *time = com::Variant(table.Finish());
                  });
}

com::HRESULT Waveforms47310::GetWaveformArrays(std::int32_t channel, std::int32_t is_response, com::Variant* time,
                                               com::Variant* data, std::int32_t* display_start,
                                               std::int32_t* display_width) {
  return OneTrace("CCore47310::GetWaveformArrays", channel, is_response, time, data, display_start, display_width,
                  [&](Trace& trace) {
                    *data = com::Variant(ScaledTraceArray(points_of(trace), trace.header));
                    // The samples are released once scaled, before the time array is built.
                    trace.Release();
                    *time = com::Variant(TimeAxisArray(time_axis_.Get(trace.header)));
                  });
}

com::HRESULT Waveforms47310::GetAllWaveformData(com::Variant* data, std::int32_t* display_start,
                                                std::int32_t* display_width) {
  return entry(parts_.error, "CCore47310::GetAllWaveformData()", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    RequireValue(data);
    std::vector<std::int32_t> channels;
    // CheckRange drops channels the connected model lacks before ChannelEnabled queries the
    // instrument, thanks to the short-circuit of &&.
    for (std::int32_t channel = 1; channel <= 4; ++channel)
      if (parts_.ranges.CheckRange(AnalogChannels{channel}) && queries_.ChannelEnabled(channel, hr))
        channels.push_back(channel);
    // Fails with E_FAIL before any data is read when no channel qualifies.
    if (channels.empty())
      hr.raise(parts_.error, com::E_FAIL, "There are no channels enabled on the currently connected instrument.");
    std::vector<Trace> traces;
    traces.reserve(channels.size());
    for (const auto channel : channels) traces.push_back(ReadSingleChannelOfData(channel, hr));
    // The last trace read gives the rows and the time axis.
    const TraceHeader header = traces.back().header;
    // Rows are the last trace's points plus a heading; columns are one per channel plus Time. E.g.
    // 2 channels of 500 points give 501 x 3. Columns of longer traces are cut to fit, shorter ones
    // padded with empty cells.
    WaveformTableBuilder table(static_cast<std::uint32_t>(header.points) + 1,
                               static_cast<std::uint32_t>(channels.size()) + 1);
    table.AddTimeColumn(time_axis_.Get(header));
    for (std::size_t k = 0; k < traces.size(); ++k) {
      table.AddTraceColumn(fmt::format("Chan{}", channels[k]), points_of(traces[k]), traces[k].header);
      // Each trace's samples are released as soon as its column is written.
      traces[k].Release();
    }
    *data = com::Variant(table.Finish());
    // The display range reported is that of the last trace.
    put_display(header, display_start, display_width);
    parts_.connection.CheckForDeviceErrors();
  });
}

com::HRESULT Waveforms47310::GetAcquisitionPoints(std::int32_t* points) {
  return entry(parts_.error, "CCore47310::GetAcquisitionPoints", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    RequireValue(points);
    // The count is written to *points only after the device error check.
    const auto count = parts_.Integer(parts_.commands.Query(cmd::AcquisitionPoints), hr);
    parts_.connection.CheckForDeviceErrors();
    *points = count;
  });
}

com::HRESULT Waveforms47310::SetSource(const std::string& source) {
  return entry(parts_.error, "CCore47310::setSource", Kind::method, [&](ResultVar& hr) {
    parts_.connection.RequireConnection(hr);
    // The source text is sent as given after the source command keyword, unchecked.
    parts_.Send(fmt::format("{} {}", parts_.commands.Command(cmd::WaveformSource), source), hr);
    parts_.connection.CheckForDeviceErrors();
  });
}

}  // namespace server
