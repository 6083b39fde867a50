/*
 * Applies a resource set to controls according to markup, and tracks how font sizes change from
 * one set to the next. LoadResourcesForObject and SetResources install a set, then recompute
 * font_size_change_ from the new set's size and the size remembered from the previous set. Any
 * lookup failure, and a first call with no set yet, ends in the library's default set.
 * SetResourceValuesWithMarkupString parses the markup, converts each id to 16 bits and passes each
 * field to SetResourceValueForField. That method picks a default field by control type and writes
 * strings and fonts through apply_field and font_step. Forms, frames in the earlier form and
 * list-view columns are walked through SetResourceValuesForSubordinateObjects, which recurses back
 * into the markup step.
 */
#include "resources/qorresourcesagent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "forms/form.h"
#include "resources/qorresourcesdefault.h"

namespace resources {

namespace {

// A general failure uses kMarkupTitle and no icon; a field failure uses kFieldTitle and the
// critical icon.
constexpr std::string_view kGeneralFailure = "General Failure";
constexpr std::string_view kMarkupTitle = "CQorResourcesAgent.SetResourceValuesForObject";
constexpr std::string_view kFieldTitle = "CQorResourcesAgent.SetResourceValueForField";

// Converts through unsigned char so bytes above 127 never reach tolower as negative values; type
// names and markup are compared only in this lowered form.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only spaces are trimmed, not tabs or line breaks. An all-blank string gives an empty view, which
// parse_markup turns into no pairs.
std::string_view trim_blanks(std::string_view s) {
  auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A whole 16-bit number, as text converts to one (blanks allowed, halves to even).
com::Result<std::int16_t> to_int16(std::string_view text) { return com::Variant(text).to_i2(); }

// Sums in 32 bits and fails with DISP_E_OVERFLOW outside the 16-bit range: a size of 70000 against
// a previous 8 gives 69992 and fails, while 10 against 8 gives 2.
com::Result<std::int16_t> add16(std::int32_t a, std::int32_t b) {
  std::int32_t sum = a + b;
  if (sum < std::numeric_limits<std::int16_t>::min() || sum > std::numeric_limits<std::int16_t>::max())
    return com::Result<std::int16_t>::fail(com::DISP_E_OVERFLOW);
  return static_cast<std::int16_t>(sum);
}

// Matches substrings of the lowered type name, so "frmdatatransfer" and "frmodd" both count.
// Whether such a control really holds controls is decided later by contained_controls.
bool is_form_type(std::string_view type) {
  return type.find("form") != std::string_view::npos || type.find("frm") != std::string_view::npos;
}

// Depth first, each child before its own children, so a frame's nested controls come back as one
// flat list.
void collect(const forms::Control& c, std::vector<forms::Control*>& out) {
  for (const auto& child : c.children()) {
    out.push_back(child.get());
    collect(*child, out);
  }
}

}  // namespace

std::vector<MarkupPair> parse_markup(std::string_view markup) {
  // The whole markup is lowered, ids included, and only its outer blanks are trimmed: "Caption =
  // 312" keeps the field "caption " and the id " 312".
  const std::string text = lower(trim_blanks(markup));
  std::vector<MarkupPair> pairs;
  for (std::size_t start = 0; start < text.size();) {
    // min folds npos into the end of the text, so the last segment needs no trailing semicolon.
    auto end = std::min(text.find(';', start), text.size());
    std::string_view segment(text.data() + start, end - start);
    start = end + 1;
    // Empty segments from ";;" or a trailing ";" produce no pair.
    if (segment.empty()) continue;
    // Only the first "=" splits, so "caption=a=b" gives the id "a=b", which later fails
    // conversion. A segment without "=" has an empty field, so "400" means the control type's
    // default field.
    auto eq = segment.find('=');
    if (eq == std::string_view::npos)
      pairs.push_back({std::string(), std::string(segment)});
    else
      pairs.push_back({std::string(segment.substr(0, eq)), std::string(segment.substr(eq + 1))});
  }
  return pairs;
}

CQorResourcesAgent::ManagerFactory CQorResourcesAgent::RegistryManagerFactory() {
  // Creates the manager from its registered class on every lookup; a creation failure reaches
  // look_up as a failed result.
  return [] { return com::create<server::QorResourceManager>(server::CLSID_QorResourceManager); };
}

CQorResourcesAgent::CQorResourcesAgent(const ResourceLibrary& library, forms::UiServices& ui, ManagerFactory manager)
    : library_(library), ui_(ui), manager_(std::move(manager)) {
  // With no set installed yet, this load always ends in fall_back, so the earlier form starts with
  // the default set. The result is dropped because the constructor has no way to report it.
  if (library_.agent_form == AgentForm::Earlier) (void)LoadResourcesForObject(library_.category, 0);
}

void CQorResourcesAgent::show(std::string text, std::string title, forms::Icon icon) {
  (void)ui_.message_box({std::move(text), std::move(title), forms::Buttons::OK, icon});
}

// The change is the new set's size minus the remembered size, and the new size is then remembered.
// Both values are checked before either field is written, so a failure keeps the old change and
// the old size. For example, 8 then 10 gives a change of 2; 10 again then gives 0.
com::HRESULT CQorResourcesAgent::UpdateFontSizeChange() {
  std::int32_t size = 0;
  if (com::HRESULT hr = current_->get_FontSize(&size); com::failed(hr)) return hr;
  auto change = add16(size, -previous_font_size_);
  if (!change) return com::report_error(change.hr(), "Overflow", "CQorResourcesAgent");
  if (com::HRESULT hr = current_->get_FontSize(&size); com::failed(hr)) return hr;
  // Adding zero only checks that the size itself fits in 16 bits before it becomes the remembered
  // size.
  auto previous = add16(size, 0);
  if (!previous) return com::report_error(previous.hr(), "Overflow", "CQorResourcesAgent");
  font_size_change_ = *change;
  previous_font_size_ = *previous;
  return com::S_OK;
}

// A control's rounded size plus the change: 8 with a change of 2 becomes 10. An overflow fails,
// and font_step then leaves the size as it was.
com::Result<std::int16_t> CQorResourcesAgent::AdjustFontSize(std::int16_t size) const {
  return add16(size, font_size_change_);
}

com::HRESULT CQorResourcesAgent::SetResources(com::IUnknown* resources) {
  com::Ptr<server::QorResource> set;
  // Anything that does not answer QorResource is refused with the interface failure, and the
  // current set stays.
  if (com::HRESULT hr = com::query_interface(resources, set); com::failed(hr)) return hr;
  // The set is installed before its size is checked, so a size failure leaves the new set current
  // with the old change.
  current_ = std::move(set);
  return UpdateFontSizeChange();
}

com::Result<com::Ptr<server::QorResource>> CQorResourcesAgent::fall_back() {
  using R = com::Result<com::Ptr<server::QorResource>>;
  // Replaces whatever set was current, localized or not.
  current_ = com::Ptr<server::QorResource>(com::make<CQorResourcesDefault>(library_));
  if (com::HRESULT hr = UpdateFontSizeChange(); com::failed(hr)) return R::fail(hr);
  com::clear_error_info();  // whatever failed before ended in the default set
  return current_;
}

com::Result<com::Ptr<server::QorResource>> CQorResourcesAgent::look_up(std::string_view category,
                                                                        std::int32_t country) {
  using R = com::Result<com::Ptr<server::QorResource>>;
  // An empty factory and a factory returning a null pointer both count as a library that is not
  // registered.
  if (!manager_) return R::fail(com::REGDB_E_CLASSNOTREG);
  auto manager = manager_();
  if (!manager) return R::fail(manager.hr());
  if (!*manager) return R::fail(com::REGDB_E_CLASSNOTREG);
  com::Ptr<com::IUnknown> found;
  if (com::HRESULT hr = (*manager)->GetResources(std::string(category), country, &found); com::failed(hr))
    return R::fail(hr);
  com::Ptr<server::QorResource> set;
  // The found object must answer QorResource. Its font name is read first because the manager must
  // accept it.
  if (com::HRESULT hr = com::query_interface(found.get(), set); com::failed(hr)) return R::fail(hr);
  std::string font;
  if (com::HRESULT hr = set->get_FontName(&font); com::failed(hr)) return R::fail(hr);
  // The manager's font check is reached by name: not every manager offers it, and one
  // without it accepts no font.
  auto accepted = com::call_method(manager->get(), "CheckFont", {com::Variant(font)});
  // A failed call, such as to a manager without CheckFont, counts as a lookup failure and ends in
  // fall_back.
  if (!accepted) return R::fail(accepted.hr());
  auto yes = accepted->to_bool();
  if (!yes) return R::fail(yes.hr());
  // A rejected font gives the default set as a success, not as a failure, so the caller installs
  // it and error info is not cleared.
  if (!*yes) return com::Ptr<server::QorResource>(com::make<CQorResourcesDefault>(library_));
  return set;
}

com::Result<com::Ptr<server::QorResource>> CQorResourcesAgent::LoadResourcesForObject(std::string_view category,
                                                                                       std::int32_t country) {
  using R = com::Result<com::Ptr<server::QorResource>>;
  std::int32_t current_country = 0;
  // With no set yet, or a set whose country cannot be read, this goes straight to the default set
  // without a lookup. A first call for country 49 therefore installs the default set, whose
  // country is 0.
  if (!current_ || com::failed(current_->get_CountryCode(&current_country))) return fall_back();
  // The same country keeps the current set, but the change below is still recomputed. Asking twice
  // for a set of size 10 leaves a change of 0.
  if (country != current_country) {
    // Country 0 is the default set's own country and never consults the manager.
    if (country == 0) {
      current_ = com::Ptr<server::QorResource>(com::make<CQorResourcesDefault>(library_));
    } else {
      auto set = look_up(category, country);
      // A failed lookup replaces even a localized set that was current with the default set.
      if (!set) return fall_back();
      current_ = std::move(*set);
    }
  }
  if (com::HRESULT hr = UpdateFontSizeChange(); com::failed(hr)) return R::fail(hr);
  return current_;
}

void CQorResourcesAgent::SetResourceValuesForObject(forms::Control& ctrl) {
  SetResourceValuesWithMarkupString(ctrl, ctrl.tag);
}

bool CQorResourcesAgent::contained_controls(forms::Control& ctrl, std::vector<forms::Control*>& out) const {
  // A Form gives its own list of contained controls, which reaches controls at any depth, a
  // frame's check box included.
  if (auto* form = dynamic_cast<forms::Form*>(&ctrl)) {
    out = form->controls();
    return true;
  }
  // Only the earlier form treats a frame as a container; a control that merely has a
  // form-like type name has no Controls collection.
  if (library_.agent_form == AgentForm::Earlier && lower(ctrl.type_name()) == "frame") {
    // Only the frame's descendants are collected, not the frame itself, whose markup the caller
    // has already applied.
    collect(ctrl, out);
    return true;
  }
  return false;
}

void CQorResourcesAgent::SetResourceValuesWithMarkupString(forms::Control& ctrl, std::string_view markup) {
  // The library's agent form decides which fields exist, whether fonts change and whether general
  // failures are shown.
  const bool current = library_.agent_form == AgentForm::Current;
  // In the earlier form, a general failure ends the step silently.
  auto general_failure = [&] {
    if (current) show(std::string(kGeneralFailure), std::string(kMarkupTitle), forms::Icon::None);
  };
  std::string type = lower(ctrl.type_name());
  for (const auto& pair : parse_markup(markup)) {
    auto id = to_int16(pair.id);
    // A bad or out-of-range id stops the whole step. Pairs before it stay applied; later pairs,
    // contained controls and list columns are skipped. For example, "tooltiptext=201;caption=abc"
    // sets the tool tip and then stops.
    if (!id) return general_failure();
    SetResourceValueForField(ctrl, pair.field, *id);
  }
  // The control's own fields are applied before its contents. A form-named control that is not a
  // container fails only after its own fields are set.
  if (is_form_type(type) || (!current && type == "frame")) {
    std::vector<forms::Control*> controls;
    if (!contained_controls(ctrl, controls)) return general_failure();
    return SetResourceValuesForSubordinateObjects(controls);
  }
  // List views also take each column header's tag as a bare id. In the current form the header
  // text is written without a font step, and the list's own font is adjusted afterwards.
  if (type != "listview") return;
  for (const auto& header : ctrl.columns()) {
    auto id = to_int16(header->tag);
    if (!id) return general_failure();
    SetResourceValueForField(*header, current ? "text_column" : "text", *id);
  }
  if (current) SetResourceValueForField(ctrl, "font_only", 0);
}

void CQorResourcesAgent::SetResourceValuesForSubordinateObjects(std::span<forms::Control* const> controls) {
  for (auto* c : controls)
    if (c) SetResourceValuesForObject(*c);
}

// Writes the set's font name, then rounds the current size to a whole number and adds the change.
// The name is already written if the size step then fails.
bool CQorResourcesAgent::font_step(forms::Control& ctrl) {
  auto* font = ctrl.font();
  if (!font) return false;
  std::string name;
  if (com::failed(current_->get_FontName(&name))) return false;
  font->name = std::move(name);
  double rounded = std::nearbyint(font->size);  // the default rounding is to even
  // The range check comes before the cast, so only values that fit in 16 bits are converted; 8.25
  // becomes 8 and 9.5 becomes 10 before the change is added.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max()))
    return false;
  auto size = AdjustFontSize(static_cast<std::int16_t>(rounded));
  if (!size) return false;
  font->size = *size;
  return true;
}

bool CQorResourcesAgent::apply_field(forms::Control& ctrl, std::string_view field, std::int16_t id) {
  const bool current = library_.agent_form == AgentForm::Current;
  // Loads the id's string and writes it to the property. It returns false when there is no set,
  // the load fails or the control lacks the property, which is how a Label refuses "text".
  auto text = [&](forms::Property p, bool with_font) {
    std::string s;
    if (!current_ || com::failed(current_->LoadResString(id, &s))) return false;
    if (!ctrl.set(p, std::move(s))) return false;
    return !with_font || font_step(ctrl);
  };
  // Caption, text and tool tip take the font step only in the current form; the earlier form never
  // touches fonts.
  if (field == "caption") return text(forms::Property::Caption, current);
  if (field == "text") return text(forms::Property::Text, current);
  if (field == "tooltiptext") return text(forms::Property::ToolTipText, current);
  // text_column writes Text without a font step, so list-view headers keep their fonts.
  if (field == "text_column") return text(forms::Property::Text, false);
  // font_only ignores its id and changes only the font.
  if (field == "font_only") return current_ && font_step(ctrl);
  return false;
}

void CQorResourcesAgent::SetResourceValueForField(forms::Control& ctrl, std::string field, std::int16_t id) {
  const bool current = library_.agent_form == AgentForm::Current;
  std::string type = lower(ctrl.type_name());
  // An empty field, from a bare id or "=id", picks the type's usual property. Text boxes get text;
  // in the current form, combo boxes get text and list views get font_only; every other type gets
  // caption.
  if (field.empty()) {
    if (type == "textbox" || (current && type == "combobox"))
      field = "text";
    else if (current && type == "listview")
      field = "font_only";
    else
      field = "caption";
  }
  // The earlier form knows only three fields, so text_column or font_only in its markup is
  // reported as not recognized.
  static constexpr std::string_view kCurrentFields[] = {"caption", "text", "tooltiptext", "text_column", "font_only"};
  static constexpr std::string_view kEarlierFields[] = {"caption", "text", "tooltiptext"};
  auto known = current ? std::span<const std::string_view>(kCurrentFields) : std::span<const std::string_view>(kEarlierFields);
  bool recognized = std::find(known.begin(), known.end(), field) != known.end();
  // A known field that apply_field cannot apply is "not supported"; an unknown one, including
  // "caption " with a trailing blank, is "not recognized".
  if (recognized && apply_field(ctrl, field, id)) return;
  std::string what = current ? (recognized ? "Property is not supported" : "Property is not recognized")
                             : (recognized ? "Field name is not supported" : "Field name is not recognized");
  // The current form names the control type first and ends with a line break; the earlier form
  // names the field first and the type last.
  std::string text = current ? "Control Name = " + type + "\r\nProperty Name = " + field + "\r\n" + what + "\r\n"
                             : field + "\r\n" + what + "\r\nfor control type = " + type;
  show(std::move(text), std::string(kFieldTitle), forms::Icon::Critical);
}

}  // namespace resources
