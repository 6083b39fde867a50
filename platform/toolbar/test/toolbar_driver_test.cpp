/*
 * Tests ToolbarDriver against a word processor application and the recording test control,
 * registered in a registry private to the suite. Each test installs a shipped add-in file
 * rewritten to name the test control and the word processor host, attaches a driver with a
 * FakeClock and checks the control's recorded calls and dates. FakeClock makes waits instant and
 * lets a test act during a chosen wait, so schedules of hundreds of runs and stops in mid-wait are
 * checked without real time passing.
 */
#include "toolbar/toolbar_driver.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/module.h"
#include "office/word_application.h"
#include "test_control.h"

namespace toolbar {
namespace {

using toolbartest::ITestControl;

std::string last_error() {
  auto info = com::take_error_info();
  // Empty when there is no error info.
  return info ? info->description : std::string();
}

// A clock that jumps to each date waited for, and lets a test act during a wait as a user would.
class FakeClock final : public Clock {
 public:
  com::Date now() override { return now_; }
  // Records the date, runs the test's hook with the 1-based count of waits so far, then moves time
  // to the date but never back.
  void wait_until(com::Date when) override {
    waits.push_back(when);
    if (during_wait) during_wait(waits.size());
    now_.value = std::max(now_.value, when.value);
  }
  // Only counted: no wait here blocks, so there is nothing to cut short.
  void interrupt() override { ++interrupts; }

  com::Date now_{46369.0};  // 2026-12-13 00:00
  std::vector<com::Date> waits;
  std::function<void(std::size_t)> during_wait;
  int interrupts = 0;
};

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class toolbar_driver_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp fills in the XXXXXX in place, so the pattern is kept in a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "toolbar_driver_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The control is created by its ProgID: it is registered in a registry of this test's own.
    ::setenv("QOR_REGISTRY", (folder_ / "registry").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    // Loads the test control module the build names and registers it in the private registry, so
    // creation by kProgId finds it.
    auto module = com::Module::load(QOR_TOOLBAR_TEST_CONTROL);
    ASSERT_TRUE(module) << last_error();
    ASSERT_EQ(module->register_server(), com::S_OK) << last_error();
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  // The shipped add-in of a host with the test control in place of the toolbar control, as
  // an add-in of the word processor, installed in a new application.
  void SetUp() override {
    // Each call starts from an empty config folder and a new application with one new document;
    // tests with several cases call it again between cases.
    std::filesystem::remove_all(folder_ / "config");
    app_ = com::make<office::WordApplication>();
    document_ = app_->documents()->add();
  }

  office::AddinFile install(const char* shipped) {
    std::string text = read_text(std::filesystem::path(ZDX_OFFICE_ADDINS) / shipped);
    // 24 is the length of the ProgID replaced and 18 that of the host line, so each replace swaps
    // exactly that text.
    text.replace(text.find("OrmelinZDXLib.OrmelinZDX"), 24, toolbartest::kProgId);
    if (auto at = text.find("host = spreadsheet"); at != std::string::npos)
      text.replace(at, 18, "host = word-processor");
    auto path = folder_ / (std::string("test-") + shipped);
    std::ofstream(path) << text;
    auto added = app_->addins()->add(path, true);
    EXPECT_TRUE(added) << last_error();
    return *(*added)->definition();
  }

  com::Result<std::unique_ptr<ToolbarDriver>> attach(const office::AddinFile& addin) {
    // 42 is the window handle the site is expected to hand back.
    return ToolbarDriver::attach(addin,
                                 HostDocument{office::HostKind::word_processor, com::Ptr<com::IDispatch>(app_.get()),
                                              com::Ptr<com::IDispatch>(document_.get()), 42},
                                 clock_);
  }
  static com::Ptr<ITestControl> test_control(const ToolbarDriver& driver) {
    // Reaches the recorder through ITestControl on the control the driver created.
    return driver.control().query<ITestControl>();
  }

  // Every button usable, as the control makes them once connected.
  void enable_all(const office::AddinFile& addin) {
    // The add-in file leaves some buttons disabled or hidden; setting both properties on every
    // live control lets press reach each operation.
    office::CommandBar* bar = app_->command_bars()->find(addin.command_bar);
    for (std::int32_t p = 1; p <= bar->controls()->count(); ++p) {
      (void)bar->controls()->at(p)->put_Enabled(com::VARIANT_TRUE);
      (void)bar->controls()->at(p)->put_Visible(com::VARIANT_TRUE);
    }
  }

  // The calls after the control was placed (SetSite, InitNew or Load, ConnectedApplication).
  static std::vector<std::string> calls_after_attach(const ToolbarDriver& driver) {
    auto calls = test_control(driver)->calls();
    // Skips the three placement calls, so the result starts at the first pressed button's
    // operation.
    return {calls.begin() + 3, calls.end()};
  }

  // A bag Load accepts: the first run half a day after the clock's start of 46369.0, runs a minute
  // apart; runs -1 means no end.
  static com::PropertyBag schedule_bag(std::int32_t runs) {
    com::PropertyBag bag;
    bag.write("Runs", runs);
    bag.write("First", com::Date{46369.5});  // 2026-12-13 12:00
    bag.write("IntervalSeconds", std::int32_t{60});
    bag.write("Confirm", true);
    return bag;
  }

  static inline std::filesystem::path folder_;
  FakeClock clock_;
  com::Ptr<office::WordApplication> app_;
  com::Ptr<office::Document> document_;
};

TEST_F(toolbar_driver_test, each_button_reaches_its_operation) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* addin;
    Calls calls;
  };
  // Each case presses buttons 1 to n in order; in the spreadsheet add-in button 5 is
  // DoDataTransfer, confirmed by default, and button 6 the stop button, which the driver sends as
  // StopTransfer(true).
  for (const Case& c :
       {Case{"ORMELINZDX.DOT", {"DoAbout", "DoConnect", "DoConnect", "DoSetup", "DoSaveScreenImage", "DoHelp"}},
        Case{"ORMELINZDX.XLA",
             {"DoAbout", "DoConnect", "DoConnect", "DoSetup", "DoDataTransfer", "StopTransfer(true)",
              "DoSaveScreenImage", "DoHelp"}}}) {
    // Reset so each add-in gets its own application and document.
    SetUp();
    auto addin = install(c.addin);
    auto driver = attach(addin);
    ASSERT_TRUE(driver) << last_error();
    enable_all(addin);
    for (std::int32_t p = 1; p <= static_cast<std::int32_t>(c.calls.size()); ++p)
      ASSERT_EQ((*driver)->press(p), com::S_OK) << c.addin << " " << p << ": " << last_error();
    EXPECT_EQ(calls_after_attach(**driver), c.calls) << c.addin;
  }
}

TEST_F(toolbar_driver_test, hidden_disabled_and_missing_buttons_call_nothing) {
  auto addin = install("ORMELINZDX.DOT");
  auto driver = attach(addin);
  ASSERT_TRUE(driver) << last_error();
  // As the add-in file leaves them: the indicator hidden, the instrument's buttons disabled.
  for (std::int32_t p : {3, 4, 5}) {
    EXPECT_EQ((*driver)->press(p), com::E_ACCESSDENIED) << p;
    EXPECT_NE(last_error().find("is disabled or hidden"), std::string::npos);
  }
  // 0 and 7 lie outside the six buttons of this add-in file and fail before the bar is read.
  for (std::int32_t p : {0, 7}) {
    EXPECT_EQ((*driver)->press(p), com::E_INVALIDARG);
    EXPECT_NE(last_error().find("has no button"), std::string::npos);
  }
  // No refused press reached the control.
  EXPECT_TRUE(calls_after_attach(**driver).empty());
}

TEST_F(toolbar_driver_test, the_control_lives_in_the_document_with_the_state_it_carries) {
  auto addin = install("ORMELINZDX.XLA");
  {
    auto driver = attach(addin);
    ASSERT_TRUE(driver) << last_error();
    auto control = test_control(**driver);
    // A new document holds no saved state, so InitNew rather than Load.
    EXPECT_EQ(control->calls(), (std::vector<std::string>{"SetSite", "InitNew", "ConnectedApplication"}));
    // Compared by COM identity, since the control was handed the application as an IDispatch.
    EXPECT_EQ(com::identity(control->application()), com::identity(static_cast<office::IWordApplication*>(app_.get())));
    com::Ptr<com::IDispatch> back;
    ASSERT_EQ((*driver)->control()->get_ConnectedApplication(back.put()), com::S_OK);

    // The site answers for this control only, and only as the host it is.
    auto site = com::Ptr<com::IUnknown>(control->site()).query<IHostWindowProvider>();
    ASSERT_TRUE(site);
    com::Ptr<com::IDispatch> holder;
    ASSERT_EQ(site->ContainingDocument((*driver)->control().get(), holder.put()), com::S_OK);
    EXPECT_EQ(com::identity(holder.get()), com::identity(static_cast<office::IDocument*>(document_.get())));
    // A word processor site refuses the workbook question, and refuses any caller that is not the
    // held control.
    EXPECT_EQ(site->ContainingWorkbook((*driver)->control().get(), holder.put()), com::E_INVALIDARG);
    EXPECT_EQ(site->ContainingDocument(static_cast<office::IDocument*>(document_.get()), holder.put()),
              com::E_INVALIDARG);
    std::int32_t handle = 0;
    ASSERT_EQ(site->WindowHandle((*driver)->control().get(), &handle), com::S_OK);
    EXPECT_EQ(handle, 42);

    // The control's bag goes into the document and the document into a file, so the reopened file
    // carries the bag.
    ASSERT_EQ((*driver)->save_control(), com::S_OK);
    ASSERT_EQ(document_->SaveAs((folder_ / "with-control.docx").string()), com::S_OK) << last_error();
  }
  // Opened again, the document gives the control back its state.
  SetUp();
  addin = install("ORMELINZDX.XLA");
  auto opened = app_->documents()->open(folder_ / "with-control.docx");
  ASSERT_TRUE(opened) << last_error();
  document_ = *opened;
  auto driver = attach(addin);
  ASSERT_TRUE(driver) << last_error();
  // Reopened, the control gets Load instead of InitNew.
  EXPECT_EQ(test_control(**driver)->calls(), (std::vector<std::string>{"SetSite", "Load", "ConnectedApplication"}));
  std::optional<com::PropertyBag> bag;
  ASSERT_EQ(document_->GetControlProperties(&bag), com::S_OK);
  // Saves is 1: the bag read back holds the single save made before reopening.
  EXPECT_EQ(bag->read("Saves", std::int32_t{0}).value(), 1);
}

TEST_F(toolbar_driver_test, a_schedule_of_500_runs_starts_each_run_at_the_date_the_control_returned) {
  auto addin = install("ORMELINZDX.XLA");
  // The bag is in the document before attach, so Load sets 500 runs starting at 46369.5.
  ASSERT_EQ(document_->SetControlProperties(schedule_bag(500)), com::S_OK);
  auto driver = attach(addin);
  ASSERT_TRUE(driver) << last_error();
  enable_all(addin);
  ASSERT_EQ((*driver)->press(5), com::S_OK) << last_error();  // Get Data
  ASSERT_TRUE((*driver)->scheduled());
  EXPECT_EQ((*driver)->next_run()->value, 46369.5);
  // now is 46369.0, before 46369.5, so no run is due yet.
  EXPECT_EQ((*driver)->run_due(), com::S_FALSE);  // not yet: the clock says midnight

  ASSERT_EQ((*driver)->run_schedule(), com::S_OK) << last_error();
  auto control = test_control(**driver);
  EXPECT_EQ(control->start_transfers(), 500);
  // One wait per run, until the date the previous call returned (the first from DoDataTransfer).
  ASSERT_EQ(control->returned_dates().size(), 500u);
  // Each wait equals the date handed out by the call before it, in the same order.
  EXPECT_EQ(clock_.waits, control->returned_dates());
  // The first and last waits are 499 intervals of 60 seconds apart, measured in days.
  EXPECT_NEAR(clock_.waits.back().value - clock_.waits.front().value, 499 * 60 / 86400.0, 1e-9);
  EXPECT_FALSE((*driver)->scheduled());
  // A schedule that ends by itself never calls StopTransfer.
  EXPECT_EQ(std::ranges::count(control->calls(), std::string("StopTransfer(true)")), 0);
}

TEST_F(toolbar_driver_test, a_schedule_without_end_stops_when_the_user_stops_it) {
  auto addin = install("ORMELINZDX.XLA");
  struct Case {
    const char* how;
    std::function<void(ToolbarDriver&)> stop;
  };
  for (const Case& c : {Case{"stop button", [](ToolbarDriver& d) { ASSERT_EQ(d.press(6), com::S_OK); }},
                        Case{"another thread", [](ToolbarDriver& d) { d.request_stop(); }}}) {
    SetUp();
    addin = install("ORMELINZDX.XLA");
    ASSERT_EQ(document_->SetControlProperties(schedule_bag(-1)), com::S_OK);
    // A new clock resets now_, the waits and the hook for each case; the driver holds a reference
    // to this same member.
    clock_ = FakeClock();
    auto driver = attach(addin);
    ASSERT_TRUE(driver) << last_error();
    enable_all(addin);
    ASSERT_EQ((*driver)->press(5), com::S_OK);
    // The user stops it while the toolbar waits for the 501st run.
    clock_.during_wait = [&](std::size_t wait) {
      if (wait == 501) c.stop(**driver);
    };
    ASSERT_EQ((*driver)->run_schedule(), com::S_OK) << c.how << ": " << last_error();
    auto control = test_control(**driver);
    EXPECT_EQ(control->start_transfers(), 500) << c.how;
    EXPECT_EQ(control->calls().back(), "StopTransfer(true)") << c.how;
    // Exactly one StopTransfer: neither path reaches stop twice.
    EXPECT_EQ(std::ranges::count(control->calls(), std::string("StopTransfer(true)")), 1) << c.how;
    EXPECT_FALSE((*driver)->scheduled());
  }
}

TEST_F(toolbar_driver_test, a_control_that_cannot_be_made_or_a_missing_bar_is_a_clear_error) {
  auto addin = install("ORMELINZDX.DOT");
  office::AddinFile unknown = addin;
  unknown.control_progid = "NoSuch.Control";
  // An unregistered ProgID fails at control creation.
  EXPECT_FALSE(attach(unknown));
  EXPECT_NE(last_error().find("cannot create the toolbar control \"NoSuch.Control\""), std::string::npos);
  office::AddinFile other = addin;
  // A name with no bar in the application fails at the command bar lookup, before any control is
  // made.
  other.command_bar = "Standard";
  EXPECT_FALSE(attach(other));
  EXPECT_NE(last_error().find("shows no command bar \"Standard\""), std::string::npos);
}

}  // namespace
}  // namespace toolbar
