// CCommands47310: the profile and command tables of the 47310 family, with its models table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/models47310.h"
#include "server/qorcommandsbase.h"

namespace server {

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
