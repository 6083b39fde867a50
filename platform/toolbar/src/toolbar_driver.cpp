/*
 * Attach finds the add-in's command bar, creates the control by ProgID, gives it the HostWindow
 * site, restores its state from the document and then connects it to the application. Press maps a
 * 1-based button of the add-in file to one IToolbarSupport call after checking the live button's
 * Enabled and Visible; a confirmed DoDataTransfer sets next_run_. Run_due, run_schedule and stop
 * then drive StartTransfer runs from next_run_, the only schedule state. Stop_requested_ is the
 * one flag another thread may set.
 */
#include "toolbar/toolbar_driver.h"

#include <fmt/format.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "com/property_bag_object.h"
#include "office/control_container.h"

namespace toolbar {
namespace {

constexpr const char* kSource = "toolbar";

com::HRESULT fail(com::HRESULT hr, std::string description) {
  return com::report_error(hr, std::move(description), kSource);
}

// The description the failing call left, for a message that adds what was being done.
std::string reason() {
  auto info = com::take_error_info();
  return info && !info->description.empty() ? info->description : "no description";
}

// Reads a property and converts it to an IDispatch; a failed read passes its HRESULT on, and a
// failed conversion comes back from to_dispatch.
com::Result<com::Ptr<com::IDispatch>> object_property(com::IDispatch* from, std::string_view name,
                                                      std::vector<com::Variant> index = {}) {
  auto value = com::get_property(from, name, std::move(index));
  if (!value) return com::Result<com::Ptr<com::IDispatch>>::fail(value.hr());
  return value->to_dispatch();
}

}  // namespace

ToolbarDriver::ToolbarDriver(const office::AddinFile& addin, HostDocument host, Clock& clock)
    : addin_(addin),
      host_(std::move(host)),
      clock_(clock),
      site_(com::make<HostWindow>(host_.host, host_.document, host_.window_handle)) {}

ToolbarDriver::~ToolbarDriver() {
  // The control holds its site; the site must not outlive the document it describes.
  if (auto with_site = control_.query<IObjectWithSite>()) (void)with_site->SetSite(nullptr);
}

com::Result<std::unique_ptr<ToolbarDriver>> ToolbarDriver::attach(const office::AddinFile& addin, HostDocument host,
                                                                  Clock& clock) {
  using R = com::Result<std::unique_ptr<ToolbarDriver>>;
  // Checked before construction, because HostWindow and every later call use both pointers.
  if (!host.application || !host.document)
    return R::fail(fail(com::E_POINTER, "a toolbar needs the application and the document it lives in"));
  std::unique_ptr<ToolbarDriver> driver(new ToolbarDriver(addin, std::move(host), clock));
  // host was moved into the driver, so the application is read back from driver->host_.
  auto bars = object_property(driver->host_.application.get(), "CommandBars");
  // A failed CommandBars read is carried into bar, so one check reports either failure with the
  // bar's name.
  auto bar = bars ? object_property(bars->get(), "Item", {addin.command_bar}) : bars;
  if (!bar)
    return R::fail(
        fail(bar.hr(), fmt::format("the application shows no command bar \"{}\": {}", addin.command_bar, reason())));
  driver->bar_ = *bar;
  // On failure the driver is dropped here, and its destructor clears any site already given to the
  // control.
  if (com::HRESULT hr = driver->create_control(addin.control_progid); com::failed(hr)) return R::fail(hr);
  return driver;
}

com::HRESULT ToolbarDriver::create_control(const std::string& prog_id) {
  auto control = com::create<IToolbarSupport>(prog_id);
  if (!control)
    return fail(control.hr(), fmt::format("cannot create the toolbar control \"{}\": {}", prog_id, reason()));
  control_ = *control;
  // The site learns which control it answers for before SetSite, so check() accepts the control
  // even during SetSite.
  site_->hold(control_.get());
  if (auto with_site = control_.query<IObjectWithSite>())
    if (com::HRESULT hr = with_site->SetSite(static_cast<IHostWindowProvider*>(site_.get())); com::failed(hr))
      return hr;

  // The control's state comes back from the document before it meets the application.
  if (auto persist = control_.query<IPersistPropertyBag>()) {
    std::optional<com::PropertyBag> saved;
    // A document without IControlContainer, or one that returns no bag, leaves saved empty and the
    // control starts with InitNew.
    if (auto container = host_.document.query<office::IControlContainer>())
      if (com::HRESULT hr = container->GetControlProperties(&saved); com::failed(hr)) return hr;
    com::HRESULT hr = saved ? persist->Load(com::make<com::PropertyBagObject>(std::move(*saved)).get())
                            : persist->InitNew();
    if (com::failed(hr)) return fail(hr, fmt::format("the toolbar control could not restore its state: {}", reason()));
  }
  return control_->put_ConnectedApplication(host_.application.get());
}

// Reads the live button at the same 1-based position from the bar's Controls. It is usable only
// when Enabled and Visible both read true; a value that does not convert to bool counts as off,
// while a failed read is an error, not false.
com::Result<bool> ToolbarDriver::button_usable(std::int32_t position) const {
  auto controls = object_property(bar_.get(), "Controls");
  auto button = controls ? object_property(controls->get(), "Item", {position}) : controls;
  if (!button) return com::Result<bool>::fail(button.hr());
  for (const char* state : {"Enabled", "Visible"}) {
    auto value = com::get_property(button->get(), state);
    if (!value) return com::Result<bool>::fail(value.hr());
    auto on = value->to_bool();
    if (!on || !*on) return false;
  }
  return true;
}

com::HRESULT ToolbarDriver::press(std::int32_t position) {
  // Positions are checked against the add-in file's buttons, not the live bar; with six buttons, 0
  // and 7 fail here.
  if (position < 1 || static_cast<std::size_t>(position) > addin_.buttons.size())
    return fail(com::E_INVALIDARG, fmt::format("the command bar \"{}\" has no button {}; it has {}", addin_.command_bar,
                                               position, addin_.buttons.size()));
  const office::AddinButton& button = addin_.buttons[static_cast<std::size_t>(position - 1)];
  auto usable = button_usable(position);
  if (!usable) return usable.hr();
  if (!*usable)
    return fail(com::E_ACCESSDENIED,
                fmt::format("button {} (\"{}\") is disabled or hidden now", position, button.caption));
  using enum office::ToolbarOperation;
  switch (button.operation) {
    case DoAbout: return control_->DoAbout();
    case DoSetup: return control_->DoSetup();
    case DoConnect: return control_->DoConnect();
    case DoSaveScreenImage: return control_->DoSaveScreenImage();
    case DoHelp: return control_->DoHelp();
    case UpdateConnectedStatus: return control_->UpdateConnectedStatus();
    // The stop button goes through stop() so the schedule is cleared too.
    case StopTransfer: return stop();
    case DoDataTransfer: {
      com::Variant start;
      com::VariantBool confirmed = com::VARIANT_FALSE;
      if (com::HRESULT hr = control_->DoDataTransfer(&start, &confirmed); com::failed(hr)) return hr;
      // Unconfirmed: nothing is scheduled, yet the press succeeds.
      if (!com::is_true(confirmed)) return com::S_OK;
      // A stop requested before this press must not cancel the new schedule.
      stop_requested_ = false;
      return schedule(start, "DoDataTransfer");
    }
  }
  // Reached only for an operation value outside the enumerators.
  return com::E_UNEXPECTED;
}

com::HRESULT ToolbarDriver::schedule(const com::Variant& date, std::string_view from) {
  // deref follows a by-reference Variant before the date conversion.
  auto when = date.deref().to_date();
  if (!when) {
    (void)com::take_error_info();
    // A schedule without a date cannot run: the control is told it is over.
    next_run_.reset();
    com::Variant stop_date;
    (void)control_->StopTransfer(&stop_date, com::VARIANT_TRUE);
    return fail(com::DISP_E_TYPEMISMATCH,
                fmt::format("the control asked for a run without a start date ({} gave none)", from));
  }
  next_run_ = *when;
  return com::S_OK;
}

com::HRESULT ToolbarDriver::run_due() {
  // Due when now is at or past next_run_; next_run_ 46369.5 with now 46369.0 gives S_FALSE.
  if (!next_run_ || clock_.now().value < next_run_->value) return com::S_FALSE;
  // Cleared before the call, so a failed or final run leaves nothing scheduled.
  next_run_.reset();
  com::VariantBool more = com::VARIANT_FALSE;
  com::Variant start;
  // A failed run ends the schedule: the control has shown why and restored its buttons.
  if (com::HRESULT hr = control_->StartTransfer(&more, &start); com::failed(hr)) return hr;
  if (com::is_true(more)) return schedule(start, "StartTransfer");
  return com::S_OK;
}

com::HRESULT ToolbarDriver::run_schedule() {
  while (next_run_) {
    // Checked before and after each wait: a stop requested during a run is seen before the next
    // wait, one during a wait right after it ends.
    if (stop_requested_) return stop();
    clock_.wait_until(*next_run_);
    if (stop_requested_) return stop();
    if (com::HRESULT hr = run_due(); com::failed(hr)) return hr;
  }
  return com::S_OK;
}

void ToolbarDriver::request_stop() {
  stop_requested_ = true;
  // The interrupt only cuts the current wait short; run_schedule reads the flag.
  clock_.interrupt();
}

com::HRESULT ToolbarDriver::stop() {
  // Schedule and flag are cleared before the control is told, so the driver is idle whatever
  // StopTransfer returns.
  next_run_.reset();
  stop_requested_ = false;
  com::Variant stop_date;
  return control_->StopTransfer(&stop_date, com::VARIANT_TRUE);
}

com::HRESULT ToolbarDriver::save_control() {
  auto persist = control_.query<IPersistPropertyBag>();
  if (!persist) return com::S_FALSE;  // a control that keeps no state
  auto container = host_.document.query<office::IControlContainer>();
  if (!container) return fail(com::E_NOINTERFACE, "the document cannot keep the toolbar control's state");
  auto bag = com::make<com::PropertyBagObject>();
  if (com::HRESULT hr = persist->Save(bag.get(), true, true); com::failed(hr)) return hr;
  return container->SetControlProperties(bag->bag());
}

}  // namespace toolbar
