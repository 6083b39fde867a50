#include "bench_control.h"

#include <fmt/format.h>

#include <memory>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "control/datatransfer.h"
#include "control/office_spreadsheet.h"
#include "forms/scripted_ui.h"
#include "toolbar/itoolbarsupport.h"

namespace benchcontrol {
namespace {

constexpr auto kClsid = com::Guid::literal("{A8E4F0C6-2D3B-4E71-8C5A-6F1B9D0E3A47}");
constexpr double kSecondsPerDay = 86400;
constexpr const char* kServerProgId = "QorOrmelinZDXServer.QorOrmelinZDXServer";

std::string described(com::HRESULT hr, std::string_view what) {
  auto info = com::take_error_info();
  return fmt::format("{} failed (0x{:08X}): {}", what, static_cast<std::uint32_t>(hr),
                     info ? info->description : std::string("no description"));
}

class BenchControl final : public com::DispatchObject<toolbar::kToolbarSupportTable, toolbar::IObjectWithSite,
                                                      toolbar::IPersistPropertyBag, IBenchControl> {
 public:
  BenchControl() {
    transfer_.settings.channel = 1;
    transfer_.put_startCell("A1");
  }

  void configure(std::string resource, std::int32_t runs, com::Date first) override {
    resource_ = std::move(resource);
    runs_ = runs;
    first_ = first;
  }
  const std::vector<std::chrono::nanoseconds>& transfer_times() override { return times_; }
  const std::string& failure() override { return failure_; }

  com::HRESULT DoConnect() override {
    auto server = com::create<com::IDispatch>(kServerProgId);
    if (!server) return fail(server.error(), "creating the server");
    if (auto done = com::call_method(server->get(), "Connect", {com::Variant(resource_)}); !done)
      return fail(done.error(), "Connect");
    server_ = *server;
    return com::S_OK;
  }

  com::HRESULT DoDataTransfer(com::Variant* start_date, com::VariantBool* confirmed) override {
    done_ = 0;
    *confirmed = com::to_variant_bool(server_ && runs_ > 0);
    *start_date = com::Variant(first_);
    return com::S_OK;
  }

  com::HRESULT StartTransfer(com::VariantBool* more, com::Variant* start_date) override {
    // Each run is dated by its place in the schedule, as the clock the toolbar waited on
    // says, so that every sheet gets a name of its own.
    now_ = com::Date{first_.value + done_ / kSecondsPerDay};
    auto began = std::chrono::steady_clock::now();
    com::HRESULT hr = run_once();
    times_.push_back(std::chrono::steady_clock::now() - began);
    if (com::failed(hr) && failure_.empty()) failure_ = described(hr, fmt::format("transfer {}", done_ + 1));
    ++done_;
    bool again = com::succeeded(hr) && done_ < runs_;
    *more = com::to_variant_bool(again);
    if (again) *start_date = com::Variant(com::Date{first_.value + done_ / kSecondsPerDay});
    return hr;
  }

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
  com::HRESULT GetSite(const com::Guid& iid, void** site) override {
    if (!site) return com::E_POINTER;
    *site = nullptr;
    return site_ ? site_->QueryInterface(iid, site) : com::E_FAIL;
  }
  com::HRESULT InitNew() override { return com::S_OK; }
  com::HRESULT Load(com::IPropertyBag*) override { return com::S_OK; }
  com::HRESULT Save(com::IPropertyBag*, bool, bool) override { return com::S_OK; }

 private:
  com::HRESULT run_once() {
    if (!application_) return com::report_error(com::E_FAIL, "The control has no application to write to.");
    auto sheet = control::office_spreadsheet(application_);
    return transfer_.DoDataTransfer(*sheet, server_.get(), ui_);
  }

  com::HRESULT fail(com::HRESULT hr, std::string_view what) {
    failure_ = described(hr, what);
    return hr;
  }

  std::string resource_;
  std::int32_t runs_ = 0;
  com::Date first_{};
  std::int32_t done_ = 0;
  com::Date now_{};
  control::DataTransfer transfer_{[this] { return now_; }};
  forms::ScriptedUi ui_;
  com::Ptr<com::IDispatch> server_;
  com::Ptr<com::IUnknown> site_;
  com::Ptr<com::IDispatch> application_;
  std::vector<std::chrono::nanoseconds> times_;
  std::string failure_;
};

constexpr com::ClassEntry kClasses[] = {
    {kClsid, "QorBench.TransferControl.1", kProgId, "Transfer Benchmark Control", "Apartment",
     com::factory<BenchControl>},
};
constexpr com::ModuleTable kModule{kClasses};

}  // namespace
}  // namespace benchcontrol

com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(benchcontrol::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(benchcontrol::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(benchcontrol::kModule); }
