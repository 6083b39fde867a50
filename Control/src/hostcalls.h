// The late-bound calls both data connections make on their host application: the buttons of
// the toolbar's command bar, the status bar, help through the add-in's folder, the connected
// tooltip and the document that holds the control.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/errorinfo.h"
#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/result.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "control/dataconnection.h"

namespace control::host {

using DispatchPtr = com::Ptr<com::IDispatch>;

// The command bar the add-in of either host defines.
inline constexpr std::string_view kToolbarName = "Corvane Tessen ZDX";

// What one row of a toolbar state sets on the button at position; an absent value is left
// as it is.
struct ButtonState {
  std::int32_t position;
  std::optional<bool> enabled;
  std::optional<bool> visible;
  std::optional<std::string_view> tooltip;
};

// The tooltip of the Connect button, and of the connected indicator while not connected.
inline constexpr std::string_view kConnectTooltip = "Connect to Tessen ZDX";
// The first four buttons of the initial (not connected) state, alike in both hosts.
inline constexpr ButtonState kInitialCommonButtons[] = {
    {1, true, std::nullopt, "About Corvane Tessen ZDX"},
    {2, true, true, kConnectTooltip},
    {3, true, false, std::nullopt},
    {4, false, std::nullopt, "Capture/Restore Settings"},
};

// A failure a toolbar operation of the spreadsheet stops at without a word: nothing is
// reported, the error information is dropped.
com::HRESULT silently(com::HRESULT hr);

// Runs work (the toolbar's own reaction to an event or to the connection going away) and
// leaves the thread's error information as it found it.
template <class Work>
void keeping_error_info(Work&& work) {
  auto kept = com::take_error_info();
  work();
  com::clear_error_info();
  if (kept) com::set_error_info(std::move(*kept));
}

// The UI services a call uses: the connection's own, else the process's.
std::shared_ptr<forms::UiServices> ui_of(const ConnectionServices& services);

// The object a member (property or method) hands back; null when it hands back nothing.
com::Result<DispatchPtr> object_or_nothing(com::IDispatch* target, std::string_view name,
                                           std::vector<com::Variant> args = {});
// The same, failing with a description naming the member when there is nothing.
com::Result<DispatchPtr> object(com::IDispatch* target, std::string_view name, std::vector<com::Variant> args = {});

// Writes the rows in order, Enabled, Visible and TooltipText of each; stops at the first
// failing host call and returns it (the buttons changed before stay changed).
[[nodiscard]] com::HRESULT set_buttons(com::IDispatch* app, std::span<const ButtonState> rows);
// Enabled of each position.
[[nodiscard]] com::HRESULT enable_buttons(com::IDispatch* app, std::span<const std::int32_t> positions, bool enabled);

// StatusBar = msg when the host shows its status bar.
[[nodiscard]] com::HRESULT update_status(com::IDispatch* app, const std::string& msg);

// The members of owner's collection (AddIns, Templates) whose Name is name, compared
// without regard to case.
com::Result<std::vector<DispatchPtr>> items_named(com::IDispatch* owner, std::string_view collection,
                                                  std::string_view name);

// Help from the folder of every add-in of the host named addin_name: the topic of
// context_id, or the contents for -1. Nothing happens without such an add-in.
[[nodiscard]] com::HRESULT show_addin_help(com::IDispatch* app, forms::UiServices& ui, std::string_view addin_name,
                                           std::string_view help_file, std::int16_t context_id);

// Utilities.IO of the server: its I/O object, null when it has none (not connected).
com::Result<DispatchPtr> server_io(com::IDispatch* server);
// "Connected to <model> Oscilloscope at <connection>", with " on <host>" for a host other
// than this computer.
com::Result<std::string> connected_tooltip(com::IDispatch* server, com::IDispatch* io, const std::string& host_name);
// The host name of the instrument's own computer, which the tooltip leaves out.
inline constexpr std::string_view kThisComputer = "My Computer";

// The workbook (spreadsheet) or document (word processor) that holds ctl, from the host
// window provider of ctl's site.
enum class Container { workbook, document };
com::Result<DispatchPtr> containing(com::IUnknown* ctl, Container kind);

}  // namespace control::host
