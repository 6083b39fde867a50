// CQorResourcesAgent: applies the current resource set to forms and controls by the markup
// in their Tag ("400", "Caption=312;ToolTipText=313"): texts from the set's strings, fonts
// from its font name and from how its font size differs from the set installed before.
// Failures while applying are shown as message boxes through the UI services and end the
// step; failures while installing a set end in the library's default set.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/result.h"
#include "com/unknown.h"
#include "forms/control.h"
#include "forms/ui_services.h"
#include "resources/resourcelibrary.h"
#include "server/qorlocale.h"

namespace resources {

// One segment of a markup string: the field (lower case, empty for the default field) and
// the id as written.
struct MarkupPair {
  std::string field;
  std::string id;
  friend bool operator==(const MarkupPair&, const MarkupPair&) = default;
};
// Splits a markup string: lower case, trimmed, ";"-separated, empty segments skipped, each
// split at its first "=".
std::vector<MarkupPair> parse_markup(std::string_view markup);

class CQorResourcesAgent {
 public:
  // Finds the localization library's resource manager; an empty pointer or a failure when
  // there is none.
  using ManagerFactory = std::function<com::Result<com::Ptr<server::QorResourceManager>>()>;
  static ManagerFactory RegistryManagerFactory();

  // The earlier form of the agent loads the default set of its library at once.
  CQorResourcesAgent(const ResourceLibrary& library, forms::UiServices& ui,
                     ManagerFactory manager = RegistryManagerFactory());

  // Installs a set (anything that answers QorResource); a failure is passed on.
  [[nodiscard]] com::HRESULT SetResources(com::IUnknown* resources);
  // The set of a category and country, or the library's default set when there is none
  // or its font is not accepted; only a failure of that fallback is passed on.
  com::Result<com::Ptr<server::QorResource>> LoadResourcesForObject(std::string_view category, std::int32_t country);
  void SetResourceValuesForObject(forms::Control& ctrl);
  void SetResourceValuesWithMarkupString(forms::Control& ctrl, std::string_view markup);
  void SetResourceValuesForSubordinateObjects(std::span<forms::Control* const> controls);

  const com::Ptr<server::QorResource>& resources() const { return current_; }
  std::int16_t font_size_change() const { return font_size_change_; }

 private:
  [[nodiscard]] com::HRESULT UpdateFontSizeChange();
  com::Result<std::int16_t> AdjustFontSize(std::int16_t size) const;
  void SetResourceValueForField(forms::Control& ctrl, std::string field, std::int16_t id);
  // The field's effect; false when the object lacks what the field sets.
  bool apply_field(forms::Control& ctrl, std::string_view field, std::int16_t id);
  [[nodiscard]] bool font_step(forms::Control& ctrl);
  // The default set as the current one, after any failure of a lookup.
  com::Result<com::Ptr<server::QorResource>> fall_back();
  com::Result<com::Ptr<server::QorResource>> look_up(std::string_view category, std::int32_t country);
  // A form's controls at any depth; in the earlier form also a frame's.
  bool contained_controls(forms::Control& ctrl, std::vector<forms::Control*>& out) const;
  void show(std::string text, std::string title, forms::Icon icon);

  const ResourceLibrary& library_;
  forms::UiServices& ui_;
  ManagerFactory manager_;
  com::Ptr<server::QorResource> current_;
  std::int16_t previous_font_size_ = 8;
  std::int16_t font_size_change_ = 0;
};

}  // namespace resources
