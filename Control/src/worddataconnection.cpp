/*
 * Connects the control to a word-processor host through automation. Init finds the application and
 * a document, either from the application it is given or from the document that contains the
 * control. The toolbar, status, cursor, help and template members then act on the stored
 * application pointer. The data-transfer members fail with a bare code, while picture transfer
 * fails with a description. Each toolbar change ends by marking the add-in's templates as saved.
 * Init must succeed first so that app_ is set; only DoHelp checks for this.
 */
#include "control/worddataconnection.h"

#include <array>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "hostcalls.h"

namespace control {

namespace {

using host::ButtonState;

// Applied in SetInitialToolbarState after the common initial buttons, so these entries are set
// last.
constexpr ButtonState kInitialButtons[] = {
    {5, false, std::nullopt, "Get Screen Image"},
    {6, true, std::nullopt, "Help"},
};
// Capture/Restore Settings and Get Screen Image.
constexpr std::array<std::int32_t, 2> kConnectedButtons{4, 5};

constexpr std::string_view kAddinName = "ORMELINZDX.DOT";
constexpr std::string_view kHelpFile = "ZDXWTOOL.HLP";

// The word processor's System.Cursor.
constexpr std::int32_t kWaitCursor = 0;
constexpr std::int32_t kNormalCursor = 2;

// The data members' failure: the code alone, no description.
com::HRESULT not_in_word_processor() {
  // Clears any error info left on the thread, so a caller does not pair this bare code with a
  // stale description.
  com::clear_error_info();
  return kNotInWordProcessor;
}

// Used by DoHelp, which needs app_ for its help call.
com::HRESULT not_initialised() {
  return com::report_error(com::E_UNEXPECTED,
                           "The word-processor connection has no application yet: Init has not run.");
}

}  // namespace

WordDataConnection::WordDataConnection(ConnectionServices services) : services_(std::move(services)) {}

com::HRESULT WordDataConnection::SavedDataCValue(SavedDataCvalues* value) {
  if (!value) return com::E_POINTER;
  *value = SavedDataCvalues::WordSaved;
  return com::S_OK;
}

// Leaves the reference arguments untouched. When a confirmation pointer is given it is set to
// false before the failure returns, so a caller that reads it sees false.
com::HRESULT WordDataConnection::DoDataTransfer(bool&, com::Date&, std::int32_t&, std::int32_t&, bool* confirmed) {
  if (confirmed) *confirmed = false;
  return not_in_word_processor();
}

com::HRESULT WordDataConnection::DoPictureTransfer() {
  return com::report_error(com::E_NOTIMPL, "Placing the instrument's screen image is not available yet.");
}

// Fails only for a null ok pointer. Every failed lookup returns S_OK with *ok false and leaves
// app_, document_ and server_ as they were. The members are stored only once both an application
// and a document are found.
com::HRESULT WordDataConnection::Init(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl,
                                      std::int32_t m_hdc, bool* ok) {
  if (!ok) return com::E_POINTER;
  *ok = false;
  host::DispatchPtr application(app);
  host::DispatchPtr document;
  // With no application given, the control's containing document is looked up first, and its
  // Application property then gives the host.
  if (!app) {
    auto found = host::containing(ctl, host::Container::document);
    if (!found) return com::S_OK;
    document = *found;
    auto owner = host::object(document.get(), "Application");
    if (!owner) return com::S_OK;
    application = *owner;
  } else {
    // Only the word processor has documents: the spreadsheet fails here by the name.
    auto active = host::object(app, "ActiveDocument");
    if (!active) return com::S_OK;
    document = *active;
  }
  app_ = std::move(application);
  document_ = std::move(document);
  server_ = com::Ptr<com::IDispatch>(server);
  hdc_ = m_hdc;
  *ok = true;
  return com::S_OK;
}

com::HRESULT WordDataConnection::get_app(com::Variant* app) {
  if (!app) return com::E_POINTER;
  *app = app_ ? com::Variant(app_) : com::Variant();
  return com::S_OK;
}

com::HRESULT WordDataConnection::TransferDataToApp() { return not_in_word_processor(); }

com::HRESULT WordDataConnection::UpdateConnectedIconAndTooltip(bool /*bConnect*/, const std::string& hostName) {
  // Whether the server has an I/O object decides, not the caller.
  auto io = host::server_io(server_.get());
  if (!io) return io.hr();
  // If the server has no I/O object, the toolbar returns to its initial state instead of showing
  // the connected buttons.
  if (!*io) return SetInitialToolbarState();
  auto tooltip = host::connected_tooltip(server_.get(), io->get(), hostName);
  if (!tooltip) return tooltip.hr();
  // The tooltip built just above goes with the entry for button 3.
  const ButtonState connected[] = {{2, std::nullopt, false, std::nullopt}, {3, std::nullopt, true, *tooltip}};
  if (com::HRESULT hr = host::set_buttons(app_.get(), connected); com::failed(hr)) return hr;
  if (com::HRESULT hr = EnableToolbarButtons(true); com::failed(hr)) return hr;
  return MarkToolbarTemplateSaved();
}

com::HRESULT WordDataConnection::EnableToolbarButtons(bool /*bConnect*/) {
  // Enabled whatever the caller says: the disconnected look comes from
  // UpdateConnectedIconAndTooltip, which follows.
  if (com::HRESULT hr = host::enable_buttons(app_.get(), kConnectedButtons, true); com::failed(hr)) return hr;
  return MarkToolbarTemplateSaved();
}

com::HRESULT WordDataConnection::EnableRepeatMeaureButtons() { return not_in_word_processor(); }

com::HRESULT WordDataConnection::EnableSingleMeaureButtons() { return not_in_word_processor(); }

com::HRESULT WordDataConnection::UpdateStatus(const std::string& msg) { return host::update_status(app_.get(), msg); }

com::HRESULT WordDataConnection::SetBusyCursor(bool val) {
  auto system = host::object(app_.get(), "System");
  if (!system) return system.hr();
  // True selects the wait cursor and false the normal cursor, both through the application's
  // System object; a missing System object returns its lookup failure.
  return com::put_property(system->get(), "Cursor", com::Variant(val ? kWaitCursor : kNormalCursor));
}

// Nothing is persisted: both property-bag members succeed without touching the bag.
com::HRESULT WordDataConnection::WriteProperties(com::IPropertyBag*) { return com::S_OK; }

com::HRESULT WordDataConnection::ReadProperties(com::IPropertyBag*) { return com::S_OK; }

com::HRESULT WordDataConnection::DoHelp(std::int32_t /*topHwnd*/, std::int16_t contextID) {
  if (!app_) return not_initialised();
  return host::show_addin_help(app_.get(), *host::ui_of(services_), kAddinName, kHelpFile, contextID);
}

com::HRESULT WordDataConnection::SetInitialToolbarState() {
  if (com::HRESULT hr = host::set_buttons(app_.get(), host::kInitialCommonButtons); com::failed(hr)) return hr;
  if (com::HRESULT hr = host::set_buttons(app_.get(), kInitialButtons); com::failed(hr)) return hr;
  return MarkToolbarTemplateSaved();
}

com::HRESULT WordDataConnection::SetInRepeatDataTransfer(bool) { return com::S_OK; }

// Sets Saved on every template the application lists under the add-in's name and stops at the
// first failing put. An empty match list succeeds.
com::HRESULT WordDataConnection::MarkToolbarTemplateSaved() {
  auto templates = host::items_named(app_.get(), "Templates", kAddinName);
  if (!templates) return templates.hr();
  for (const host::DispatchPtr& kept_in : *templates)
    if (com::HRESULT hr = com::put_property(kept_in.get(), "Saved", com::Variant(true)); com::failed(hr)) return hr;
  return com::S_OK;
}

}  // namespace control
