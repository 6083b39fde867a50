/*
 * Connects the instrument server to a spreadsheet application: it attaches to a workbook, follows
 * that workbook's activation to keep the add-in's toolbar right, and runs data transfers into it.
 * Init attaches once, storing the application, the workbook, its name and an event sink, and
 * creates the DataTransfer that holds the settings; several methods refuse with not_initialised
 * until then. DoDataTransfer gathers the user's choices through a dialog, TransferDataToApp writes
 * them to the sheet, and ReadProperties and WriteProperties persist the settings behind a
 * dataTransferSaved flag. The Events sink calls back into the connection only until
 * disconnect_events detaches it.
 */
#include "control/exceldataconnection.h"

#include <array>

#include "com/dispatch.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "control/office_spreadsheet.h"
#include "forms/ui_services.h"
#include "hostcalls.h"

namespace control {

namespace {

using host::ButtonState;

// The buttons of the spreadsheet's toolbar by position.
constexpr std::int32_t kStopButton = 6;
// Positions 1 to 7; position 8, Help in kInitialButtons, is never in this list.
constexpr std::array<std::int32_t, 7> kAllButHelp{1, 2, 3, 4, 5, 6, 7};
// What "Get Data" and the screen image need: usable while connected.
constexpr std::array<std::int32_t, 3> kConnectedButtons{4, 5, 7};

// At the start Get Data, Stop and Get Screen Image are disabled and Help is enabled, each with its
// caption; SetInitialToolbarState applies these after host::kInitialCommonButtons.
constexpr ButtonState kInitialButtons[] = {
    {5, false, std::nullopt, "Get Data"},
    {6, false, std::nullopt, "Stop Repeated Measurement"},
    {7, false, std::nullopt, "Get Screen Image"},
    {8, true, std::nullopt, "Help"},
};

constexpr std::string_view kAddinName = "ORMELINZDX.XLA";
constexpr std::string_view kHelpFile = "ZDXXLTOOL.HLP";

// The spreadsheet's cursors.
constexpr std::int32_t kWaitCursor = 2;
constexpr std::int32_t kDefaultCursor = -4143;

// Marker key saying whether the bag holds DataTransfer settings; when it is absent or false,
// nothing is restored.
constexpr std::string_view kSavedKey = "dataTransferSaved";

// Buttons 1 to 7 enabled as usable says; Help is left alone.
com::HRESULT enable_by_position(com::IDispatch* app, bool (*usable)(std::int32_t)) {
  // Only the enabled field is set, and the other fields stay nullopt. Example: in repeat mode only
  // position 6 comes out enabled, while 1 to 5 and 7 are disabled.
  std::vector<ButtonState> rows;
  for (std::int32_t position : kAllButHelp) rows.push_back({position, usable(position), std::nullopt, std::nullopt});
  return host::set_buttons(app, rows);
}

// True when a channel or a response of the instrument is switched on.
com::Result<bool> any_channel_active(com::IDispatch* server) {
  using Out = com::Result<bool>;
  // Channels and Response are both fetched before the loop, so a server lacking either one fails
  // even when it has no channels.
  auto channels = host::object(server, "Channels");
  if (!channels) return Out::fail(channels.hr());
  auto response = host::object(server, "Response");
  if (!response) return Out::fail(response.hr());
  auto count = com::get_property(channels->get(), "Count");
  if (!count) return Out::fail(count.hr());
  auto n = count->to_i4();
  if (!n) return Out::fail(com::report_error(n.hr(), "The server's Channels gave no count."));
  auto is_on = [](const com::Result<com::Variant>& value) -> Out {
    if (!value) return Out::fail(value.hr());
    return value->to_bool();
  };
  // Channel i is checked before response i, and the first true result or the first failure ends
  // the search. A count of zero gives false.
  for (std::int32_t i = 1; i <= *n; ++i) {
    auto channel = host::object(channels->get(), "Item", {com::Variant(i)});
    if (!channel) return Out::fail(channel.hr());
    auto enabled = is_on(com::get_property(channel->get(), "Enabled"));
    if (!enabled || *enabled) return enabled;
    auto resp = is_on(com::call_method(response->get(), "RespEnabled", {com::Variant(i)}));
    if (!resp || *resp) return resp;
  }
  return false;
}

com::HRESULT not_initialised() {
  return com::report_error(com::E_UNEXPECTED, "The spreadsheet connection has no application yet: Init has not run.");
}

}  // namespace

// The sink of the application's workbook events; the connection detaches it before it goes.
struct IWorkbookEvents : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{89E64391-743C-46AC-AA68-98D436478D95}");
  using base = com::IDispatch;
  virtual com::HRESULT WorkbookActivate(com::IDispatch* book) = 0;  // 7
  virtual com::HRESULT WorkbookDeactivate(com::IDispatch* book) = 0;  // 8
};

// Maps dispatch ids 1 and 2 onto the sink's two event methods.
inline constexpr auto kWorkbookEventsTable = com::dispatch_table<IWorkbookEvents>(
    com::method<&IWorkbookEvents::WorkbookActivate>("WorkbookActivate", 1),
    com::method<&IWorkbookEvents::WorkbookDeactivate>("WorkbookDeactivate", 2));

// Holds a raw pointer to its connection. The sink can outlive the connection, so detach turns any
// later event into a no-op.
class ExcelDataConnection::Events : public com::DispatchObject<kWorkbookEventsTable> {
 public:
  explicit Events(ExcelDataConnection* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }

  // Always answers S_OK to the application, whether or not an owner is attached.
  com::HRESULT WorkbookActivate(com::IDispatch* book) override {
    if (owner_) owner_->WorkbookActivate(book);
    return com::S_OK;
  }
  com::HRESULT WorkbookDeactivate(com::IDispatch* book) override {
    if (owner_) owner_->WorkbookDeactivate(book);
    return com::S_OK;
  }

 private:
  ExcelDataConnection* owner_;
};

ExcelDataConnection::ExcelDataConnection(ConnectionServices services)
    : services_(std::move(services)), host_name_(host::kThisComputer) {}

ExcelDataConnection::~ExcelDataConnection() {
  // The cleanup runs inside keeping_error_info. The toolbar is reset only when the active workbook
  // can be read and is not ours.
  host::keeping_error_info([this] {
    if (app_) {
      auto active = host::object(app_.get(), "ActiveWorkbook");
      if (active && !is_our_workbook(active->get())) (void)SetInitialToolbarState();
    }
    disconnect_events();
  });
}

void ExcelDataConnection::disconnect_events() {
  if (!events_) return;
  // Detaching comes first, so any event delivered during or after Unadvise finds no owner;
  // Unadvise's result is ignored.
  events_->detach();
  if (app_) (void)com::call_method(app_.get(), "Unadvise", {com::Variant(events_cookie_)});
  events_ = nullptr;
}

com::HRESULT ExcelDataConnection::SavedDataCValue(SavedDataCvalues* value) {
  if (!value) return com::E_POINTER;
  *value = SavedDataCvalues::ExcelSaved;
  return com::S_OK;
}

com::HRESULT ExcelDataConnection::DoDataTransfer(bool& immed, com::Date& startDate, std::int32_t& num_samples,
                                                 std::int32_t& intervalInSeconds, bool* confirmed) {
  // *confirmed stays false unless the dialog is accepted, and the in/out parameters change only in
  // that case.
  if (!confirmed) return com::E_POINTER;
  *confirmed = false;
  if (!app_ || !data_transfer_) return not_initialised();
  auto active = any_channel_active(server_.get());
  if (!active) return active.hr();
  // No active channel is not an error: a warning box is shown and S_OK is returned with confirmed
  // left false.
  if (!*active) {
    forms::Message message;
    message.text =
        "Cannot perform measurements without an active channel. Please activate at least one channel on the "
        "instrument.";
    message.title = "Channel Warning!";
    (void)host::ui_of(services_)->message_box(message);
    return com::S_OK;
  }
  if (!services_.get_data_dialog)
    return com::report_error(com::E_NOTIMPL, "The Get Data dialog is not available in this host.");
  // The dialog is given the DataTransfer itself; a true result means the user accepted.
  auto ok = services_.get_data_dialog(app_.get(), server_.get(), *data_transfer_);
  if (!ok) return ok.hr();
  if (*ok) {
    const DataTransferSettings& s = data_transfer_->settings;
    immed = s.immediately;
    startDate = s.start_date;
    num_samples = s.num_samples;
    intervalInSeconds = s.interval;
    *confirmed = true;
  }
  return com::S_OK;
}

com::HRESULT ExcelDataConnection::DoPictureTransfer() {
  return com::report_error(com::E_NOTIMPL, "Placing the instrument's screen image is not available yet.");
}

// With no application given, the workbook holding ctl and that workbook's Application are used;
// with one given, its active workbook is used. Members change only after every step succeeds, so a
// failed attach leaves the connection unattached.
com::HRESULT ExcelDataConnection::attach(com::IDispatch* app, com::IUnknown* ctl) {
  host::DispatchPtr application(app);
  host::DispatchPtr book;
  if (!app) {
    auto found = host::containing(ctl, host::Container::workbook);
    if (!found) return found.hr();
    book = *found;
    auto owner = host::object(book.get(), "Application");
    if (!owner) return owner.hr();
    application = *owner;
  } else {
    // Only the spreadsheet has workbooks: the word processor fails here by the name.
    auto active = host::object(app, "ActiveWorkbook");
    if (!active) return active.hr();
    book = *active;
  }
  auto name = com::get_property(book.get(), "Name");
  if (!name) return name.hr();
  auto text = name->to_text();
  if (!text) return com::report_error(text.hr(), "The workbook's Name is no text.");
  // The sink is registered with Advise, and on any later failure it is detached before returning.
  auto events = com::make<Events>(this);
  auto cookie = com::call_method(application.get(), "Advise",
                                 {com::Variant(com::Ptr<com::IDispatch>(static_cast<com::IDispatch*>(events.get())))});
  if (!cookie) {
    events->detach();
    return cookie.hr();
  }
  // The cookie is kept for the Unadvise call in disconnect_events.
  auto number = cookie->to_i4();
  if (!number) {
    events->detach();
    return com::report_error(number.hr(), "Advise gave no cookie.");
  }
  app_ = std::move(application);
  workbook_ = std::move(book);
  // The workbook's name at attach time is what is_our_workbook compares against later.
  workbook_name_ = std::move(*text);
  events_ = std::move(events);
  events_cookie_ = *number;
  return com::S_OK;
}

com::HRESULT ExcelDataConnection::Init(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl,
                                       std::int32_t m_hdc, bool* ok) {
  if (!ok) return com::E_POINTER;
  *ok = false;
  // Only the first successful attach stores server and hdc; later calls made while attached answer
  // true and ignore their arguments.
  if (!app_) {
    // A host of the other kind, or anything else that fails, is only the answer false; the
    // failure's description stays published for a caller that wants to know why.
    if (com::failed(attach(app, ctl))) return com::S_OK;
    server_ = com::Ptr<com::IDispatch>(server);
    hdc_ = m_hdc;
    // A DataTransfer already restored by ReadProperties before Init is kept.
    if (!data_transfer_) data_transfer_ = std::make_unique<DataTransfer>(services_.clock);
  }
  *ok = true;
  return com::S_OK;
}

com::HRESULT ExcelDataConnection::get_app(com::Variant* app) {
  if (!app) return com::E_POINTER;
  *app = app_ ? com::Variant(app_) : com::Variant();
  return com::S_OK;
}

com::HRESULT ExcelDataConnection::TransferDataToApp() {
  if (!app_ || !data_transfer_) return not_initialised();
  std::shared_ptr<Spreadsheet> sheet;
  // A spreadsheet supplied by services_ takes the place of the built-in office_spreadsheet.
  if (services_.spreadsheet) sheet = services_.spreadsheet(app_);
  else sheet = office_spreadsheet(app_);
  if (!sheet) return com::report_error(com::E_FAIL, "The workbook cannot be written through this application.");
  auto ui = host::ui_of(services_);
  return data_transfer_->DoDataTransfer(*sheet, server_.get(), *ui);
}

com::HRESULT ExcelDataConnection::UpdateConnectedIconAndTooltip(bool bConnect, const std::string& hostName) {
  // The host name is kept only on connect, so that WorkbookActivate can show it again.
  if (bConnect) host_name_ = hostName;
  // Buttons 2 and 3 get opposite values in their third field: connecting turns 3 on and 2 off, and
  // disconnecting does the reverse.
  const ButtonState shown[] = {{2, std::nullopt, !bConnect, std::nullopt}, {3, std::nullopt, bConnect, std::nullopt}};
  if (com::HRESULT hr = host::set_buttons(app_.get(), shown); com::failed(hr)) return host::silently(hr);
  // Disconnecting keeps the plain connect tooltip; connecting builds one from the server's I/O and
  // the host name.
  std::string tooltip(host::kConnectTooltip);
  if (bConnect) {
    auto io = host::server_io(server_.get());
    if (!io) return host::silently(io.hr());
    auto text = host::connected_tooltip(server_.get(), io->get(), hostName);
    if (!text) return host::silently(text.hr());
    tooltip = std::move(*text);
  }
  const ButtonState indicator[] = {{3, std::nullopt, std::nullopt, tooltip}};
  return host::silently(host::set_buttons(app_.get(), indicator));
}

com::HRESULT ExcelDataConnection::EnableToolbarButtons(bool bConnect) {
  return host::silently(host::enable_buttons(app_.get(), kConnectedButtons, bConnect));
}

// Repeat mode leaves only the stop button usable; single mode, below, makes every button but stop
// usable.
com::HRESULT ExcelDataConnection::EnableRepeatMeaureButtons() {
  return host::silently(enable_by_position(app_.get(), [](std::int32_t p) { return p == kStopButton; }));
}

com::HRESULT ExcelDataConnection::EnableSingleMeaureButtons() {
  return host::silently(enable_by_position(app_.get(), [](std::int32_t p) { return p != kStopButton; }));
}

com::HRESULT ExcelDataConnection::UpdateStatus(const std::string& msg) { return host::update_status(app_.get(), msg); }

com::HRESULT ExcelDataConnection::SetBusyCursor(bool val) {
  if (!app_) return not_initialised();
  // Only the application cursor changes, and a failure here is reported directly rather than
  // through host::silently.
  return com::put_property(app_.get(), "Cursor", com::Variant(val ? kWaitCursor : kDefaultCursor));
}

com::HRESULT ExcelDataConnection::WriteProperties(com::IPropertyBag* propBag) {
  if (!propBag) return com::report_error(com::E_POINTER, "There is no place to save the settings in.");
  // With no DataTransfer nothing is written, not even the marker, so a later read finds the key
  // missing and restores nothing.
  if (!data_transfer_) return com::S_OK;
  // The marker goes in first, and a failing Write stops before any setting is written.
  if (com::HRESULT hr = propBag->Write(kSavedKey, com::Variant(true)); com::failed(hr)) return hr;
  return data_transfer_->WriteProperties(propBag);
}

com::HRESULT ExcelDataConnection::ReadProperties(com::IPropertyBag* propBag) {
  if (!propBag) return com::report_error(com::E_POINTER, "There are no saved settings to read.");
  com::Variant saved(false);
  com::HRESULT hr = propBag->Read(kSavedKey, &saved);
  // A bag without the marker was saved without settings, so the read succeeds and nothing changes.
  if (hr == com::E_INVALIDARG) return com::S_OK;  // saved without settings
  if (com::failed(hr)) return hr;
  auto on = saved.to_bool();
  if (!on) return com::report_error(on.hr(), "The saved value of dataTransferSaved is no boolean.");
  if (!*on) return com::S_OK;
  // A new DataTransfer is read in full and only then replaces the current one, so a failed read
  // keeps the old settings.
  auto transfer = std::make_unique<DataTransfer>(services_.clock);
  if (hr = transfer->ReadProperties(propBag); com::failed(hr)) return hr;
  data_transfer_ = std::move(transfer);
  return com::S_OK;
}

// topHwnd is not used; help opens through the application.
com::HRESULT ExcelDataConnection::DoHelp(std::int32_t /*topHwnd*/, std::int16_t contextID) {
  if (!app_) return not_initialised();
  return host::show_addin_help(app_.get(), *host::ui_of(services_), kAddinName, kHelpFile, contextID);
}

com::HRESULT ExcelDataConnection::SetInitialToolbarState() {
  // Common buttons are set first, then this host's own; the second set is skipped when the first
  // fails.
  if (com::HRESULT hr = host::set_buttons(app_.get(), host::kInitialCommonButtons); com::failed(hr))
    return host::silently(hr);
  return host::silently(host::set_buttons(app_.get(), kInitialButtons));
}

com::HRESULT ExcelDataConnection::SetInRepeatDataTransfer(bool val) {
  // Only stored here: WorkbookActivate reads it to choose between the repeat and single button
  // sets.
  in_repeat_ = val;
  return com::S_OK;
}

// Compares by name only; a workbook whose Name cannot be read counts as not ours.
bool ExcelDataConnection::is_our_workbook(com::IDispatch* book) const {
  auto name = com::get_property(book, "Name");
  if (!name) return false;
  auto text = name->to_text();
  return text && *text == workbook_name_;
}

void ExcelDataConnection::WorkbookActivate(com::IDispatch* book) {
  host::keeping_error_info([&] {
    // Buttons are restored only for our workbook, and only while the server reports I/O.
    if (!book || !is_our_workbook(book) || !server_) return;
    auto io = host::server_io(server_.get());
    if (!io || !*io) return;
    if (in_repeat_) (void)EnableRepeatMeaureButtons();
    else (void)EnableSingleMeaureButtons();
    (void)UpdateConnectedIconAndTooltip(true, host_name_);
  });
}

void ExcelDataConnection::WorkbookDeactivate(com::IDispatch* book) {
  host::keeping_error_info([&] {
    // Leaving our workbook puts the toolbar back into its initial state.
    if (book && is_our_workbook(book)) (void)SetInitialToolbarState();
  });
}

}  // namespace control
