// CCommands47310: the profile and command tables of the 47310 family, with its models table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/models47310.h"
#include "server/qorcommandsbase.h"

namespace server {

// The command ids of the profile table, by what they ask of the instrument. Ids 0, 5, 8, 12,
// 34 and 42 name no command. Some ids share their command record: the "Shared" ones are the
// older ids of a text that a later id names too.
namespace cmd {
enum Id : std::int32_t {
  Identify = 1,
  Options = 2,
  ErrorQueue = 3,
  Reset = 4,
  SelfTest = 6,
  ClearStatus = 7,
  EventStatus = 9,
  ScreenImage = 10,
  WaveformData = 11,
  SetupData = 13,
  Frequency = 14,
  Period = 15,
  PlusPulseWidth = 16,
  MinusPulseWidth = 17,
  RiseTime = 18,
  FallTime = 19,
  DutyCycle = 20,
  Vrms = 21,
  VMaxShared = 22,
  VMinShared = 23,
  AvgPower = 24,
  VAmptd = 25,
  VPP = 26,
  JitterRMSShared = 27,
  Overshoot = 28,
  AutoScale = 29,
  Digitize = 30,
  Run = 31,
  SingleTrigger = 32,
  StopTrigger = 33,
  SaveState = 35,
  RecallState = 36,
  MeasureSource = 37,
  WaveformSource = 38,
  AcquisitionPoints = 39,
  WaveformPreamble = 40,
  WaveformFormatWord = 41,
  ChannelDisplay = 43,
  TimebaseView = 44,
  ResultCodes = 45,
  SystemMode = 46,
  ModuleModel = 47,
  ExtinctionRatio = 48,
  EyeWidth = 49,
  EyeHeight = 50,
  CrossingPercent = 51,
  SignalToNoise = 52,
  ZeroLevel = 53,
  OneLevel = 54,
  HistogramMode = 55,
  MaskTestState = 56,
  HistogramMean = 57,
  HistogramMedian = 58,
  HistogramHits = 59,
  HistogramStandardDev = 60,
  HistogramOneSD = 61,
  HistogramTwoSD = 62,
  HistogramThreeSD = 63,
  HistogramPeak = 64,
  HistogramPP = 65,
  MaskWaveformCount = 66,
  MaskFailedSamples = 67,
  MaskTestTitle = 68,
  TimebaseUnits = 69,
  ACVrms = 70,
  DCVrms = 71,
  VTop = 72,
  VBase = 73,
  VMax = 74,
  VMin = 75,
  EyeAmplitude = 76,
  JitterPP = 77,
  JitterRMS = 78,
  BitRate = 79,
  DutyCycleDistortionTime = 80,
  DutyCycleDistortionPerc = 81,
  TimebaseScaleTime = 82,
  TimebaseScaleBits = 83,
  TimebaseDelayTime = 84,
  TimebaseDelayBits = 85,
  MarkerX1 = 86,
  MarkerY1 = 87,
  MarkerX2 = 88,
  MarkerY2 = 89,
  MarkerDeltaX = 90,
  MarkerDeltaY = 91,
  ChannelScale = 92,
  ChannelOffset = 93,
  ModuleSerialNumber = 94,
  HistogramAxis = 95,
  HistogramWindowSource = 96,
  MarkerSource1 = 97,
  MarkerSource2 = 98,
  WaveformXUnits = 99,
  WaveformYUnits = 100,
  EyeRiseTime = 101,
  EyeFallTime = 102,
  TDRHorzRange = 103,
  TDRHorzPos = 104,
  TDRVertOffset = 105,
  TDRVertRange = 106,
  TDRRiseTime = 107,
  TDRStimulus = 108,
  TDRResponse = 109,
  MarkerXUnits = 110,
  MarkerYUnits = 111,
  ScreenImageNoInk = 112,
};
}  // namespace cmd


class CCommands47310 : public CQorCommandsBase {
 public:
  static constexpr std::int32_t kProfileCount = 113;
  static constexpr std::int16_t kCommandCount = 137;

  // source: the ProgID of the class on whose behalf the tables report (the core's).
  explicit CCommands47310(std::string source = {});

  // The models operations are the models member's.
  void SelectModel(std::int16_t index) override;
  void SetModel(std::string_view name) override;
  std::string ModelName(std::int16_t index) override;
  std::string CurrentModelName() override;
  std::int16_t ModelIndex(std::string_view name) override;
  std::int16_t CurrentModel() override;
  std::int16_t NumberOfModels() override;
  std::uint8_t CurrentProfile() override;
  bool IsModelRecord(std::int16_t index) override;
  bool IsSupportedModelName(std::string_view name) override;
  bool IsSupportedModel() override;
  bool IsCurrentModel(std::int16_t index) override;
  bool IsCurrentModelName(std::string_view name) override;
  const OptionRecord* AddOption(std::string_view keyword) override;
  void SetOptions(std::string_view text) override;
  void RemoveOption(std::string_view keyword) override;
  void ClearOptions() override;
  bool HasOption(std::string_view keyword) override;
  std::vector<std::string> SupportedModels() override;
  std::vector<std::string> InstalledOptions() override;
  const ModelRecord* LookupModelRecord(std::int16_t index) override;
  const OptionRecord* LookupOptionRecord(std::int16_t index) override;
  const OptionRecord* FindOption(std::string_view keyword) override;

  // Entry id + profile of the current model's profile.
  ProfileRecord LookupProfileRecord(std::int32_t id) override;
  CommandRecord LookupCommandRecord(std::int16_t link) override;

 private:
  CModels47310 models_;
};

}  // namespace server
