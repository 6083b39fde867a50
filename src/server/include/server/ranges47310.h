// CRanges47310: the 47310 models table with the valid state-memory and analog-channel
// numbers of each model, so that a bad number is refused before anything is sent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "server/models47310.h"

namespace server {

// The enumerations the bounds apply to.
enum class StateNumber : std::int32_t {};
enum class AnalogChannels : std::int32_t {};

// One row per models record, in the same order and with the same model name.
struct RangesRecord {
  std::string_view model;
  std::int32_t state_min, state_max;
  std::int32_t channel_min, channel_max;
};

class CRanges47310 : public CModels47310 {
 public:
  static std::span<const RangesRecord> Ranges47310();

  // Fails (HResultError, E_FAIL) when the ranges rows do not match the models records one
  // for one, since every lookup relies on the two tables sharing record numbers.
  explicit CRanges47310(std::string source = {}, std::span<const RangesRecord> ranges = Ranges47310());

  bool CheckRange(StateNumber value);
  bool CheckRange(AnalogChannels value);
  // The value clamped into the current model's bounds.
  std::int32_t CoerceValue(StateNumber value);
  std::int32_t CoerceValue(AnalogChannels value);

  // The row of a models record, or nullptr.
  const RangesRecord* LookupRangesRecord(std::int16_t index) const;

 private:
  void VerifyTables();
  const RangesRecord& CurrentRanges(std::string_view context);

  std::span<const RangesRecord> ranges_;
};

}  // namespace server
