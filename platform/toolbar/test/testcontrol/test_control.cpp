/*
 * Implements the recording control declared in test_control.h and exports it as a COM server. Each
 * IToolbarSupport, site and persistence call appends its name to calls_. DoDataTransfer resets the
 * run count, and each StartTransfer advances it and computes the next start date from first_,
 * done_ and interval_. The module table lets DllRegisterServer register the class so the driver
 * can create it by kProgId.
 */
#include "test_control.h"

#include <algorithm>

#include "com/module_exports.h"
#include "com/property_bag.h"
#include "toolbar/itoolbarsupport.h"

namespace toolbartest {
namespace {

constexpr auto kClsid = com::Guid::literal("{71F64EB1-E0B1-420A-ACAF-FA685A573D65}");
constexpr double kSecondsPerDay = 86400;

// Serves IToolbarSupport through the dispatch table, plus the site, persistence and inspection
// interfaces the driver and tests query for.
class TestControl final : public com::DispatchObject<toolbar::kToolbarSupportTable, toolbar::IObjectWithSite,
                                                     toolbar::IPersistPropertyBag, ITestControl> {
 public:
  com::HRESULT DoAbout() override { return log("DoAbout"); }
  com::HRESULT DoSetup() override { return log("DoSetup"); }
  com::HRESULT DoConnect() override { return log("DoConnect"); }
  com::HRESULT DoSaveScreenImage() override { return log("DoSaveScreenImage"); }
  com::HRESULT UpdateConnectedStatus() override { return log("UpdateConnectedStatus"); }
  com::HRESULT DoHelp() override { return log("DoHelp"); }

  com::HRESULT put_ConnectedApplication(com::IDispatch* application) override {
    application_ = com::Ptr<com::IDispatch>(application);
    return log("ConnectedApplication");
  }
  com::HRESULT get_ConnectedApplication(com::IDispatch** application) override {
    if (!application) return com::E_POINTER;
    *application = com::Ptr<com::IDispatch>(application_).detach();
    return com::S_OK;
  }

  com::HRESULT DoDataTransfer(com::Variant* start_date, com::VariantBool* confirmed) override {
    log("DoDataTransfer");
    // Resetting done_ lets a second confirmed transfer run its full count again from the first
    // date.
    done_ = 0;
    *confirmed = com::to_variant_bool(confirm_);
    // Only a confirmed transfer hands out a date, which keeps returned_dates in step with the
    // driver's waits.
    if (confirm_) *start_date = hand_out(first_);
    return com::S_OK;
  }
  com::HRESULT StartTransfer(com::VariantBool* more, com::Variant* start_date) override {
    log("StartTransfer");
    ++done_;
    ++started_;
    // Runs below zero never end; with runs_ 500, done_ 1 through 499 answer more and the 500th
    // answers no more.
    bool again = runs_ < 0 || done_ < runs_;
    *more = com::to_variant_bool(again);
    // The nth run returns first_ plus n intervals: with First 46369.5 and 60 seconds, run 1
    // returns 46369.5 + 60/86400.
    if (again) *start_date = hand_out(com::Date{first_.value + done_ * interval_ / kSecondsPerDay});
    return com::S_OK;
  }
  com::HRESULT StopTransfer(com::Variant* stop_date, com::VariantBool change_toolbar) override {
    *stop_date = first_;
    return log(com::is_true(change_toolbar) ? "StopTransfer(true)" : "StopTransfer(false)");
  }

  com::HRESULT SetSite(com::IUnknown* site) override {
    site_ = com::Ptr<com::IUnknown>(site);
    return log("SetSite");
  }
  com::HRESULT GetSite(const com::Guid& iid, void** site) override {
    if (!site) return com::E_POINTER;
    *site = nullptr;
    // Without a site GetSite fails with E_FAIL, its out pointer left null.
    return site_ ? site_->QueryInterface(iid, site) : com::E_FAIL;
  }

  com::HRESULT InitNew() override { return log("InitNew"); }
  com::HRESULT Load(com::IPropertyBag* bag) override {
    log("Load");
    com::Variant runs(std::int32_t{0}), first(com::Date{}), interval(std::int32_t{0}), confirm(false);
    // A failed Read of any of the four keys fails Load with E_INVALIDARG before any field changes.
    if (com::failed(bag->Read("Runs", &runs)) || com::failed(bag->Read("First", &first)) ||
        com::failed(bag->Read("IntervalSeconds", &interval)) || com::failed(bag->Read("Confirm", &confirm)))
      return com::E_INVALIDARG;
    runs_ = runs.to_i4().value();
    first_ = first.to_date().value();
    interval_ = interval.to_i4().value();
    confirm_ = confirm.to_bool().value();
    return com::S_OK;
  }
  com::HRESULT Save(com::IPropertyBag* bag, bool, bool) override {
    log("Save");
    com::HRESULT hr = com::S_OK;
    // Saves is incremented on each Save, so it counts this instance's saves; writing stops at the
    // first failed Write.
    for (auto [key, value] : {std::pair<const char*, com::Variant>{"Runs", runs_},
                              {"First", first_},
                              {"IntervalSeconds", interval_},
                              {"Confirm", confirm_},
                              {"Saves", ++saves_}})
      if (com::failed(hr = bag->Write(key, value))) return hr;
    return hr;
  }

  const std::vector<std::string>& calls() override { return calls_; }
  const std::vector<com::Date>& returned_dates() override { return dates_; }
  int start_transfers() override { return started_; }
  com::IUnknown* site() override { return site_.get(); }
  com::IDispatch* application() override { return application_.get(); }

 private:
  // Every logged call succeeds, so each operation returns S_OK.
  com::HRESULT log(const char* call) {
    calls_.emplace_back(call);
    return com::S_OK;
  }
  // Records the date before returning it, in the order handed out.
  com::Variant hand_out(com::Date date) {
    dates_.push_back(date);
    return com::Variant(date);
  }

  std::int32_t runs_ = 1;
  com::Date first_{46369.375};  // 2026-12-13 09:00
  std::int32_t interval_ = 60;
  bool confirm_ = true;
  std::int32_t done_ = 0;
  int started_ = 0;
  std::int32_t saves_ = 0;
  com::Ptr<com::IUnknown> site_;
  com::Ptr<com::IDispatch> application_;
  std::vector<std::string> calls_;
  std::vector<com::Date> dates_;
};

// The single class of this module, which DllRegisterServer registers so that it can be created by
// kProgId.
constexpr com::ClassEntry kClasses[] = {
    {kClsid, "QorToolbarTest.TestControl.1", kProgId, "Toolbar Test Control", "Apartment", com::factory<TestControl>},
};
constexpr com::ModuleTable kModule{kClasses};

}  // namespace
}  // namespace toolbartest

// Each exported entry point works from kModule.
com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(toolbartest::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(toolbartest::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(toolbartest::kModule); }
