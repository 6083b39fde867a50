/*
 * Late-bound host calls for the data connections, built on one pair of lookups: object_or_nothing
 * invokes a member as a method or property get and turns an Empty or Null result into a null
 * pointer, and object turns that null into a reported E_POINTER failure. The toolbar, help,
 * tooltip and status functions chain these lookups through the host's object model and stop at the
 * first failing call, returning its HRESULT with the error information that step published.
 * containing instead goes through the control's site to a host window provider.
 */
#include "hostcalls.h"

#include <fmt/format.h>

#include <filesystem>

#include "com/ascii.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "forms/ui_services.h"
#include "toolbar/itoolbarsupport.h"

namespace control::host {

// Any failure is swallowed: its error information is cleared and S_OK is returned, so the caller
// cannot tell a failure from success.
com::HRESULT silently(com::HRESULT hr) {
  if (com::failed(hr)) com::clear_error_info();
  return com::S_OK;
}

// A null ui in services falls back to the process-wide services from forms::current_ui.
std::shared_ptr<forms::UiServices> ui_of(const ConnectionServices& services) {
  return services.ui ? services.ui : forms::current_ui();
}

// Both method and property-get flags are passed, so the call works whichever the host exposes
// under name. A null target fails before any call, an invoke failure passes its HRESULT through,
// Empty or Null gives a successful null pointer, and any other value must convert to a dispatch
// pointer or the conversion's failure is returned.
com::Result<DispatchPtr> object_or_nothing(com::IDispatch* target, std::string_view name,
                                           std::vector<com::Variant> args) {
  if (!target)
    return com::Result<DispatchPtr>::fail(
        com::report_error(com::E_POINTER, fmt::format("There is no object to ask for {}.", name)));
  auto value = com::invoke(target, name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  if (!value) return com::Result<DispatchPtr>::fail(value.hr());
  if (value->is_empty() || value->is_null()) return DispatchPtr();
  return value->to_dispatch();
}

com::Result<DispatchPtr> object(com::IDispatch* target, std::string_view name, std::vector<com::Variant> args) {
  auto found = object_or_nothing(target, name, std::move(args));
  // Only a successful null result becomes a failure; a lookup that already failed is returned
  // unchanged, with its own code.
  if (found && !*found)
    return com::Result<DispatchPtr>::fail(com::report_error(com::E_POINTER, fmt::format("{} gave no object.", name)));
  return found;
}

namespace {

// A value that does not convert to text reads as the empty string, so a name comparison or a
// message carries on instead of failing.
std::string text_of(const com::Variant& v) {
  auto text = v.to_text();
  return text ? std::move(*text) : std::string();
}

// Walks CommandBars, Item(kToolbarName), Controls; a failure at any step is returned with that
// step's error.
com::Result<DispatchPtr> toolbar_controls(com::IDispatch* app) {
  auto bars = object(app, "CommandBars");
  if (!bars) return bars;
  auto bar = object(bars->get(), "Item", {com::Variant(kToolbarName)});
  if (!bar) return bar;
  return object(bar->get(), "Controls");
}

}  // namespace

com::HRESULT set_buttons(com::IDispatch* app, std::span<const ButtonState> rows) {
  auto controls = toolbar_controls(app);
  if (!controls) return controls.hr();
  // Item(position) is asked afresh for each row, so a position the host rejects ends the loop at
  // that row after the earlier rows were written.
  for (const ButtonState& row : rows) {
    auto button = object(controls->get(), "Item", {com::Variant(row.position)});
    if (!button) return button.hr();
    com::HRESULT hr = com::S_OK;
    // A property is written only when the row sets it, and a later one is skipped once an earlier
    // one failed; e.g. the row {3, true, false, nullopt} writes Enabled true, then Visible false,
    // and no tooltip.
    if (row.enabled) hr = com::put_property(button->get(), "Enabled", com::Variant(*row.enabled));
    if (com::succeeded(hr) && row.visible) hr = com::put_property(button->get(), "Visible", com::Variant(*row.visible));
    if (com::succeeded(hr) && row.tooltip)
      hr = com::put_property(button->get(), "TooltipText", com::Variant(*row.tooltip));
    if (com::failed(hr)) return hr;
  }
  return com::S_OK;
}

com::HRESULT enable_buttons(com::IDispatch* app, std::span<const std::int32_t> positions, bool enabled) {
  std::vector<ButtonState> rows;
  // Each row sets only Enabled; Visible and TooltipText stay absent, so those properties are not
  // touched.
  for (std::int32_t position : positions) rows.push_back({position, enabled, std::nullopt, std::nullopt});
  return set_buttons(app, rows);
}

com::HRESULT update_status(com::IDispatch* app, const std::string& msg) {
  if (!app) return com::report_error(com::E_POINTER, "There is no host application to show the status in.");
  // When the host hides its status bar the message is dropped and S_OK is returned; a
  // DisplayStatusBar value that is not boolean is reported as an error.
  auto shown = com::get_property(app, "DisplayStatusBar");
  if (!shown) return shown.hr();
  auto on = shown->to_bool();
  if (!on) return com::report_error(on.hr(), "DisplayStatusBar of the host is no boolean.");
  if (!*on) return com::S_OK;
  return com::put_property(app, "StatusBar", com::Variant(msg));
}

com::Result<std::vector<DispatchPtr>> items_named(com::IDispatch* owner, std::string_view collection,
                                                  std::string_view name) {
  using Out = com::Result<std::vector<DispatchPtr>>;
  auto items = object(owner, collection);
  if (!items) return Out::fail(items.hr());
  // Count is read once and items are fetched by index 1 to Count inclusive, so a Count of 0 gives
  // an empty vector without any Item call.
  auto count = com::get_property(items->get(), "Count");
  if (!count) return Out::fail(count.hr());
  auto n = count->to_i4();
  if (!n) return Out::fail(com::report_error(n.hr(), fmt::format("The host's {} gave no count.", collection)));
  std::vector<DispatchPtr> found;
  for (std::int32_t i = 1; i <= *n; ++i) {
    auto item = object(items->get(), "Item", {com::Variant(i)});
    if (!item) return Out::fail(item.hr());
    auto item_name = com::get_property(item->get(), "Name");
    if (!item_name) return Out::fail(item_name.hr());
    // Every match is kept, so several items with the same name give several entries; a Name that
    // is not text compares as empty.
    if (com::ascii::equals_nocase(text_of(*item_name), name)) found.push_back(std::move(*item));
  }
  return found;
}

com::HRESULT show_addin_help(com::IDispatch* app, forms::UiServices& ui, std::string_view addin_name,
                             std::string_view help_file, std::int16_t context_id) {
  // No matching add-in gives an empty list, so no help is shown and S_OK is returned.
  auto addins = items_named(app, "AddIns", addin_name);
  if (!addins) return addins.hr();
  for (const DispatchPtr& addin : *addins) {
    auto path = com::get_property(addin.get(), "Path");
    if (!path) return path.hr();
    // A fresh request per add-in, with help_file joined to the add-in's Path; context stays unset
    // for -1, and otherwise e.g. -2 becomes 4294967294 through the sign-keeping cast below.
    forms::HelpRequest request;
    request.file = (std::filesystem::path(text_of(*path)) / help_file).string();
    // The number as the help engine takes it: a topic's context id widened with its sign.
    if (context_id != -1) request.context = static_cast<std::uint32_t>(static_cast<std::int32_t>(context_id));
    // A failed show_help ends the loop with E_FAIL naming the full help path; later add-ins get no
    // request.
    if (!ui.show_help(request))
      return com::report_error(com::E_FAIL, fmt::format("The help {} could not be shown.", request.file));
  }
  return com::S_OK;
}

// Utilities is required, while IO may be Nothing and then comes back as a successful null pointer.
com::Result<DispatchPtr> server_io(com::IDispatch* server) {
  auto utilities = object(server, "Utilities");
  if (!utilities) return utilities;
  return object_or_nothing(utilities->get(), "IO");
}

com::Result<std::string> connected_tooltip(com::IDispatch* server, com::IDispatch* io, const std::string& host_name) {
  // The model is read from the server before io is checked, so a null io fails with E_POINTER only
  // after Utilities and InstrumentModel were called.
  auto utilities = object(server, "Utilities");
  if (!utilities) return com::Result<std::string>::fail(utilities.hr());
  auto model = com::get_property(utilities->get(), "InstrumentModel");
  if (!model) return com::Result<std::string>::fail(model.hr());
  if (!io)
    return com::Result<std::string>::fail(
        com::report_error(com::E_POINTER, "The server has no connection to the instrument."));
  auto address = com::get_property(io, "ConnectionName");
  if (!address) return com::Result<std::string>::fail(address.hr());
  // A model or address that is not text leaves an empty gap in the sentence rather than failing;
  // with host_name "LAB2" the text ends "at <address> on LAB2".
  std::string text = fmt::format("Connected to {} Oscilloscope at {}", text_of(*model), text_of(*address));
  // No host name is no host to name either: the tooltip would end in " on ".
  if (!host_name.empty() && host_name != kThisComputer) text += " on " + host_name;
  return text;
}

// Queries ctl for IObjectWithSite, gets the site as IHostWindowProvider, then asks that for the
// workbook or the document; a GetSite that succeeds but yields null is reported as E_NOINTERFACE.
com::Result<DispatchPtr> containing(com::IUnknown* ctl, Container kind) {
  using Out = com::Result<DispatchPtr>;
  if (!ctl) return Out::fail(com::report_error(com::E_POINTER, "There is no control to find the document of."));
  auto with_site = com::Ptr<com::IUnknown>(ctl).query<toolbar::IObjectWithSite>();
  if (!with_site) return Out::fail(com::report_error(com::E_NOINTERFACE, "The control has no site."));
  com::Ptr<toolbar::IHostWindowProvider> provider;
  if (com::HRESULT hr = with_site->GetSite(toolbar::IHostWindowProvider::iid, reinterpret_cast<void**>(provider.put()));
      com::failed(hr) || !provider)
    return Out::fail(
        com::report_error(com::failed(hr) ? hr : com::E_NOINTERFACE, "The control's site is no host window provider."));
  com::IDispatch* found = nullptr;
  com::HRESULT hr = kind == Container::workbook ? provider->ContainingWorkbook(ctl, &found)
                                                : provider->ContainingDocument(ctl, &found);
  // On success a null found is passed on as a successful null pointer, not as a failure.
  if (com::failed(hr)) return Out::fail(hr);
  return DispatchPtr::adopt(found);
}

}  // namespace control::host
