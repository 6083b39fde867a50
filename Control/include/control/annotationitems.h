// The items a transfer can write beside the waveform, group by group: for each item name
// the server members it reads (late-bound, by path), its label, its units and how far it
// moves the current row. Most items are data (a measurement with its inputs and units); the
// few with logic of their own (modules, trace scaling, markers and deltas, TDR stimulus,
// duty cycle distortion, extinction ratio options) are small functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"
#include "control/annotationtrees.h"
#include "control/serverclient.h"
#include "control/transferwriter.h"
#include "control/unitfamily.h"

namespace control {

// The instrument's reading for "no data".
inline constexpr double kNoData = 9.99999E+37;

// Markers whose reading was "no data" in this transfer; the deltas then have none either.
struct MarkerFlags {
  bool x1_off = false;
  bool y1_off = false;
  bool x2_off = false;
  bool y2_off = false;
};

// The settings of a transfer that items read.
struct ItemSettings {
  std::int32_t channel = 0;
  bool channel_is_response = false;
  std::int32_t module = 0;
  std::int32_t resp = 0;
  InstrumentMode mode = InstrumentMode::oscilloscope;
  com::Date measurement_time;
};

// What the items of a running transfer see.
struct ItemContext {
  TransferWriter& out;
  const ServerClient& server;
  ItemSettings settings;
  MarkerFlags markers;
};

// The letter maps that pick a family from a units word of the server.
extern const LetterMap kAmplitudeMap;
extern const LetterMap kHistogramMap;
extern const LetterMap kMarkerXMap;
extern const LetterMap kMarkerYMap;
extern const LetterMap kVerticalScaleMap;

// The heading of a group: the channel or response is added to the groups that measure one.
std::string group_heading(std::string_view group, std::int32_t channel, bool channel_is_response);
// Writes the group's enabled children that the group knows, in tree order; children with
// other names, and every child of a group the catalogue does not know, are skipped.
void write_group_items(ItemContext& context, const AnnotationNode& group);
// Whether the group writes a child of that name ("Extinction Ratio" writes every option).
bool handles_item(std::string_view group, std::string_view item);

// The date and time as a transfer names its sheet: "Sep 30, 2002 23h 5m 9s".
std::string transfer_name(com::Date when);

}  // namespace control
