/*
 * Pairs each model row with a row of limits and checks or clamps state numbers and channel numbers
 * against the row of the current model. The constructor verifies under its own context that the
 * two tables agree row by row. Each check or coerce finds its row through CurrentModel and fails
 * with E_FAIL, naming the calling method, when there is no row.
 */
#include "server/ranges47310.h"

#include <algorithm>
#include <array>

#include "server/entry.h"

namespace server {

namespace {

// Rows are matched to model rows by index and by name in VerifyTables.
constexpr std::array kRanges{
    RangesRecord{"473XXX", 0, 9, 1, 4},
    RangesRecord{"47310A", 0, 9, 1, 4},
    RangesRecord{"47310B", 0, 9, 1, 4},
};

constexpr std::string_view kStateCheck = "CRanges47310::CheckRange(STATENUMBER)";
constexpr std::string_view kChannelCheck = "CRanges47310::CheckRange(_ANALOGCHANNELS)";
constexpr std::string_view kStateCoerce = "CRanges47310::CoerceValue(STATENUMBER)";
constexpr std::string_view kChannelCoerce = "CRanges47310::CoerceValue(_ANALOGCHANNELS)";

bool within(std::int32_t value, std::int32_t min, std::int32_t max) { return min <= value && value <= max; }

}  // namespace

std::span<const RangesRecord> CRanges47310::Ranges47310() { return kRanges; }

CRanges47310::CRanges47310(std::string source, std::span<const RangesRecord> ranges)
    : CModels47310(std::move(source)), ranges_(ranges) {
  in_context(error_, "CRanges47310::CRanges47310", [&] { VerifyTables(); });
}

// Walks indices from 0 until both lookups return null. Both tables must end at the same index and
// name the same model at every index. For example, three models and two range rows give a model
// with no range at index 2, which raises.
void CRanges47310::VerifyTables() {
  for (std::int16_t i = 0;; ++i) {
    const auto* model = LookupModelRecord(i);
    const auto* range = LookupRangesRecord(i);
    if (!model && !range) return;
    if (!model || !range || model->name != range->model)
      error_.Raise(com::E_FAIL, "Models tables are out of sync from each other.");
  }
}

// Any negative or too large index gives null, never a read outside the span.
const RangesRecord* CRanges47310::LookupRangesRecord(std::int16_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < ranges_.size() ? &ranges_[index] : nullptr;
}

// The context string becomes part of the report, e.g. "CRanges47310::CheckRange(STATENUMBER)
// method failed."
const RangesRecord& CRanges47310::CurrentRanges(std::string_view context) {
  const auto* row = LookupRangesRecord(CurrentModel());
  if (!row) throw HResultError(error_.ReportError(com::E_FAIL, 0, "{} method failed.", context));
  return *row;
}

// Both limits are inclusive: with limits 1 and 4, the values 1 and 4 pass and 5 fails.
bool CRanges47310::CheckRange(StateNumber value) {
  const auto& row = CurrentRanges(kStateCheck);
  return within(static_cast<std::int32_t>(value), row.state_min, row.state_max);
}

bool CRanges47310::CheckRange(AnalogChannels value) {
  const auto& row = CurrentRanges(kChannelCheck);
  return within(static_cast<std::int32_t>(value), row.channel_min, row.channel_max);
}

// Values outside the limits are pulled to the nearer one: with limits 1 and 4, 7 gives 4 and -3
// gives 1.
std::int32_t CRanges47310::CoerceValue(StateNumber value) {
  const auto& row = CurrentRanges(kStateCoerce);
  return std::clamp(static_cast<std::int32_t>(value), row.state_min, row.state_max);
}

std::int32_t CRanges47310::CoerceValue(AnalogChannels value) {
  const auto& row = CurrentRanges(kChannelCoerce);
  return std::clamp(static_cast<std::int32_t>(value), row.channel_min, row.channel_max);
}

}  // namespace server
