/*
 * Implements the benchmark's toolbar control and exports it through a module table and the Dll
 * entry points. The caller configures it first. DoConnect then creates the server by ProgID,
 * connects it and builds the spreadsheet data connection with scripted services. DoDataTransfer
 * runs Get Data, with the dialog answered from the configured schedule. Each StartTransfer times
 * one TransferDataToApp and says whether another run follows. Failure texts land in failure_,
 * which IBenchControl exposes; the remaining toolbar commands and property-bag calls return S_OK
 * without acting.
 */
#include "bench_control.h"

#include <fmt/format.h>

#include <ctime>
#include <memory>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "com/module_exports.h"
#include "control/exceldataconnection.h"
#include "forms/scripted_ui.h"
#include "toolbar/itoolbarsupport.h"

namespace benchcontrol {
namespace {

constexpr auto kClsid = com::Guid::literal("{A8E4F0C6-2D3B-4E71-8C5A-6F1B9D0E3A47}");
// com::Date counts days here, so dividing a run number by this gives that many seconds as a
// fraction of a day.
constexpr double kSecondsPerDay = 86400;
constexpr const char* kServerProgId = "QorOrmelinZDXServer.QorOrmelinZDXServer";

// Takes the pending error info left by the failing call and formats the HRESULT as eight
// zero-padded uppercase hex digits, for example "Connect failed (0x…): text".
std::string described(com::HRESULT hr, std::string_view what) {
  auto info = com::take_error_info();
  return fmt::format("{} failed (0x{:08X}): {}", what, static_cast<std::uint32_t>(hr),
                     info ? info->description : std::string("no description"));
}

class BenchControl final : public com::DispatchObject<toolbar::kToolbarSupportTable, toolbar::IObjectWithSite,
                                                      toolbar::IPersistPropertyBag, IBenchControl> {
 public:
  // Must come before DoConnect and DoDataTransfer: the resource, run count and first date are read
  // there and by the dialog script.
  void configure(std::string resource, std::int32_t runs, com::Date first) override {
    resource_ = std::move(resource);
    runs_ = runs;
    first_ = first;
  }
  const std::vector<std::chrono::nanoseconds>& transfer_times() override { return times_; }
  const std::vector<std::chrono::nanoseconds>& transfer_cpu_times() override { return cpu_times_; }
  const std::string& failure() override { return failure_; }

  // server_ is stored only after Connect succeeds, and the connection is built only after that, so
  // Init always receives a connected server. application_ is whatever put_ConnectedApplication
  // last stored.
  com::HRESULT DoConnect() override {
    auto server = com::create<com::IDispatch>(kServerProgId);
    if (!server) return fail(server.error(), "creating the server");
    if (auto done = com::call_method(server->get(), "Connect", {com::Variant(resource_)}); !done)
      return fail(done.error(), "Connect");
    server_ = *server;
    connection_ = std::make_unique<control::ExcelDataConnection>(services());
    bool ok = false;
    if (com::HRESULT hr = connection_->Init(application_.get(), server_.get(),
                                            static_cast<toolbar::IToolbarSupport*>(this), 0, &ok);
        com::failed(hr) || !ok)
      return fail(com::failed(hr) ? hr : com::E_FAIL, "the spreadsheet connection's Init");
    if (com::HRESULT hr = connection_->EnableToolbarButtons(true); com::failed(hr))
      return fail(hr, "enabling the toolbar");
    return com::S_OK;
  }

  // Requires DoConnect. The connection's Get Data calls the scripted dialog, and only the
  // confirmed start date is passed back. done_ is reset so run numbering restarts at 0, while
  // times_ and cpu_times_ keep growing across schedules.
  com::HRESULT DoDataTransfer(com::Variant* start_date, com::VariantBool* confirmed) override {
    if (!connection_) return com::report_error(com::E_UNEXPECTED, "Not connected.");
    bool immediately = false, ok = false;
    com::Date start{};
    std::int32_t samples = 0, interval = 0;
    if (com::HRESULT hr = connection_->DoDataTransfer(immediately, start, samples, interval, &ok); com::failed(hr))
      return fail(hr, "Get Data");
    done_ = 0;
    *confirmed = com::to_variant_bool(ok);
    if (ok) *start_date = com::Variant(start);
    return com::S_OK;
  }

  com::HRESULT StartTransfer(com::VariantBool* more, com::Variant* start_date) override {
    // Each run is dated by its place in the schedule, as the clock the toolbar waited on
    // says, so that every sheet gets a name of its own.
    now_ = date_of(done_);
    auto began = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    com::HRESULT hr = connection_->TransferDataToApp();
    times_.push_back(std::chrono::steady_clock::now() - began);
    // clock ticks become nanoseconds: 12000 ticks at 1000000 CLOCKS_PER_SEC is 0.012 s, giving
    // 12000000 ns.
    cpu_times_.push_back(std::chrono::nanoseconds(
        static_cast<std::int64_t>(static_cast<double>(std::clock() - cpu) * 1e9 / CLOCKS_PER_SEC)));
    // Only the first failed transfer is described, numbered from 1.
    if (com::failed(hr) && failure_.empty()) failure_ = described(hr, fmt::format("transfer {}", done_ + 1));
    ++done_;
    // With runs_ 3, the third call leaves done_ at 3 and more false. Any failure also ends the
    // schedule, and hr is returned as it came.
    bool again = com::succeeded(hr) && done_ < runs_;
    *more = com::to_variant_bool(again);
    if (again) *start_date = com::Variant(date_of(done_));
    return hr;
  }

  // The stop date is always the first run's date; the second argument is ignored.
  com::HRESULT StopTransfer(com::Variant* stop_date, com::VariantBool) override {
    *stop_date = com::Variant(first_);
    return com::S_OK;
  }

  com::HRESULT put_ConnectedApplication(com::IDispatch* application) override {
    application_ = com::Ptr<com::IDispatch>(application);
    return com::S_OK;
  }
  com::HRESULT get_ConnectedApplication(com::IDispatch** application) override {
    if (!application) return com::E_POINTER;
    *application = com::Ptr<com::IDispatch>(application_).detach();
    return com::S_OK;
  }

  com::HRESULT DoAbout() override { return com::S_OK; }
  com::HRESULT DoSetup() override { return com::S_OK; }
  com::HRESULT DoSaveScreenImage() override { return com::S_OK; }
  com::HRESULT UpdateConnectedStatus() override { return com::S_OK; }
  com::HRESULT DoHelp() override { return com::S_OK; }

  com::HRESULT SetSite(com::IUnknown* site) override {
    site_ = com::Ptr<com::IUnknown>(site);
    return com::S_OK;
  }
  // The out pointer is cleared first, so it is null on every failure; with no site, E_FAIL.
  com::HRESULT GetSite(const com::Guid& iid, void** site) override {
    if (!site) return com::E_POINTER;
    *site = nullptr;
    return site_ ? site_->QueryInterface(iid, site) : com::E_FAIL;
  }
  com::HRESULT InitNew() override { return com::S_OK; }
  com::HRESULT Load(com::IPropertyBag*) override { return com::S_OK; }
  com::HRESULT Save(com::IPropertyBag*, bool, bool) override { return com::S_OK; }

 private:
  // The dialog answers OK with channel 1 from A1, the default items and chart, and the
  // schedule configured; nothing else may ask the user anything.
  control::ConnectionServices services() {
    control::ConnectionServices s;
    s.ui = std::make_shared<forms::ScriptedUi>([this](const std::string& what) {
      if (failure_.empty()) failure_ = "unexpected dialog: " + what;
    });
    s.get_data_dialog = [this](com::IDispatch*, com::IDispatch*, control::DataTransfer& transfer) {
      transfer.settings.channel = 1;
      transfer.settings.immediately = false;
      transfer.settings.start_date = first_;
      transfer.settings.num_samples = runs_;
      // start_date and num_samples are the same first_ and runs_ that date_of and StartTransfer
      // use, so the confirmed schedule matches the run dates.
      transfer.settings.interval = 1;
      transfer.settings.get_repeated_data = true;
      transfer.put_startCell("A1");
      return com::Result<bool>(true);
    };
    // The connection's clock returns now_, which StartTransfer sets to the scheduled date of each
    // run.
    s.clock = [this] { return now_; };
    return s;
  }

  // Run 3 with first_ 46369.5 gives 46369.5 + 3/86400, about 46369.500035, three seconds later.
  com::Date date_of(std::int32_t run) const { return com::Date{first_.value + run / kSecondsPerDay}; }

  // Overwrites any earlier failure text and returns hr unchanged, so callers can return it
  // directly.
  com::HRESULT fail(com::HRESULT hr, std::string_view what) {
    failure_ = described(hr, what);
    return hr;
  }

  std::string resource_;
  std::int32_t runs_ = 0;
  com::Date first_{};
  std::int32_t done_ = 0;
  com::Date now_{};
  com::Ptr<com::IDispatch> server_;
  com::Ptr<com::IUnknown> site_;
  com::Ptr<com::IDispatch> application_;
  std::unique_ptr<control::ExcelDataConnection> connection_;
  std::vector<std::chrono::nanoseconds> times_;
  std::vector<std::chrono::nanoseconds> cpu_times_;
  std::string failure_;
};

// One class, registered under a versioned ProgID plus the header's kProgId, apartment-threaded,
// created by BenchControl's factory.
constexpr com::ClassEntry kClasses[] = {
    {kClsid, "QorBench.TransferControl.1", kProgId, "Transfer Benchmark Control", "Apartment",
     com::factory<BenchControl>},
};
constexpr com::ModuleTable kModule{kClasses};

}  // namespace
}  // namespace benchcontrol

// Looks up clsid in kModule and hands back that class's factory for iid.
com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(benchcontrol::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(benchcontrol::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(benchcontrol::kModule); }
