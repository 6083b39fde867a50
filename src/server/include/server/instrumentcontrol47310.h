// The core's operations on the instrument as a whole: connecting, the front-panel actions,
// reset, preset, clearing, the panel lock, stored states and the set-up block, the self
// test, and the identity of the server component. Each plain action is one row of the
// table below, run through one helper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "server/commands47310.h"
#include "server/coreparts47310.h"

namespace server {

// An action sent as the command text of its id; ids 5 (preset) and 34 (panel lock) hold
// no text, so those fail with the command table's failure before anything is sent.
struct PanelAction {
  std::string_view context;
  std::int32_t id;
};

namespace action {
inline constexpr PanelAction AutoScale{"CCore47310::AutoScale", cmd::AutoScale};
inline constexpr PanelAction Digitize{"CCore47310::Digitize", cmd::Digitize};
inline constexpr PanelAction Run{"CCore47310::Run", cmd::Run};
inline constexpr PanelAction SingleTrigger{"CCore47310::SingleTrigger", cmd::SingleTrigger};
inline constexpr PanelAction StopTrigger{"CCore47310::StopTrigger", cmd::StopTrigger};
inline constexpr PanelAction Reset{"CCore47310::Reset", cmd::Reset};
inline constexpr PanelAction Preset{"CCore47310::Preset", 5};
inline constexpr PanelAction ClearStatus{"CCore47310::ClearStatus", cmd::ClearStatus};
}  // namespace action

// A stored instrument state, saved or recalled by number.
struct StateAction {
  std::string_view context;
  cmd::Id id;
};

namespace action {
inline constexpr StateAction SaveState{"CCore47310::SaveState", cmd::SaveState};
inline constexpr StateAction RecallState{"CCore47310::RecallState", cmd::RecallState};
}  // namespace action

class InstrumentControl47310 {
 public:
  // Set-up blocks extend the I/O timeout by this much, the self test by kSelfTestTimeout.
  static constexpr std::int32_t kSetupTimeout = 15000;
  static constexpr std::int32_t kSelfTestTimeout = 60000;
  // The instrument takes this long to apply a set-up block before it answers again.
  static constexpr int kSetupSettleMs = 200;

  static constexpr std::string_view kDescription = "Corvane Ormelin ZDX Automation Server";
  static constexpr std::string_view kManufacturer = "Corvane Technologies";
  static constexpr std::string_view kVersion = "1, 1, 4, 0";

  explicit InstrumentControl47310(CoreParts47310& parts) : parts_(parts) {}

  com::HRESULT Connect(const std::optional<std::string>& connection_name, const std::optional<std::string>& io_prog_id);
  com::HRESULT PutIO(com::IUnknown* io);
  com::HRESULT Run(const PanelAction& row);
  com::HRESULT Run(const StateAction& row, std::int32_t state);
  com::HRESULT ClearDevice();
  com::HRESULT GetPanelLock(com::VariantBool* locked);
  com::HRESULT PutPanelLock(com::VariantBool locked);
  com::HRESULT GetRangeChecking(com::VariantBool* on);
  com::HRESULT PutRangeChecking(com::VariantBool on);
  com::HRESULT ReadStateData(com::Variant* block);
  com::HRESULT WriteStateData(const com::Variant& block);
  com::HRESULT SelfTest(std::int32_t* result, std::string* message);
  com::HRESULT SupportedModels(com::Variant* models);
  com::HRESULT ComponentDescription(std::string* text);
  com::HRESULT ComponentManufacturer(std::string* text);
  com::HRESULT ComponentVersion(std::string* text);
  com::HRESULT ComponentProgID(std::string* text);
  com::HRESULT GetInstanceName(std::string* name);
  com::HRESULT PutInstanceName(const std::optional<std::string>& name);

 private:
  // After a connection: the model into the tables, then the device-error check.
  void AdoptModel(ResultVar& hr);
  com::HRESULT Constant(std::string_view context, std::string_view value, std::string* text);

  CoreParts47310& parts_;
  bool range_checking_ = true;
  std::optional<std::string> instance_name_;
};

}  // namespace server
