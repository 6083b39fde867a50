// The data connections on the office host's two applications, with the toolbar add-ins
// installed so that the command bar exists, and the scripted server behind them.
#include "control/dataconnection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "com/property_bag_object.h"
#include "control/exceldataconnection.h"
#include "control/testing/recording_spreadsheet.h"
#include "control/testing/scripted_server.h"
#include "control/worddataconnection.h"
#include "forms/testing.h"
#include "office/addins.h"
#include "office/spreadsheet.h"
#include "office/word_application.h"
#include "toolbar/host_window.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;
using control::ExcelDataConnection;
using control::SavedDataCvalues;
using control::WordDataConnection;
using DispatchPtr = com::Ptr<com::IDispatch>;

// Expected indicator tooltip when the connected host is "My Computer" or empty. For any other host
// name the code under test appends " on <name>". Its model and connection name match the answers
// scripted in HostFixture::SetUp.
constexpr const char* kConnected = "Connected to 47310 Oscilloscope at GPIB0::7::INSTR";

// Gives the description of the pending COM error info, or a fixed placeholder when there is none,
// so every failure message carries some text.
std::string last_error() {
  auto info = com::take_error_info();
  return info ? info->description : std::string("(no description)");
}

// Asks for both method and property-get so one helper serves collections, methods such as Add, and
// properties such as Name or Value. A failed call only records a non-fatal expectation and yields
// an empty Variant, so the test keeps running and later checks show what went wrong.
Variant get(com::IDispatch* o, std::string_view name, std::vector<Variant> args = {}) {
  auto r = com::invoke(o, name, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, std::move(args));
  EXPECT_TRUE(r) << name << ": " << last_error();
  return r ? *r : Variant();
}
// Builds on get() and additionally expects an object. A non-object result gives an empty pointer,
// so chained calls fail as expectations rather than through a null dereference.
DispatchPtr object(com::IDispatch* o, std::string_view name, std::vector<Variant> args = {}) {
  auto d = get(o, name, std::move(args)).to_dispatch();
  EXPECT_TRUE(d) << name;
  return d ? *d : DispatchPtr();
}

// A stand-in for the toolbar control: it holds the site the toolbar gives it.
class SitedControl : public com::Object<toolbar::IObjectWithSite> {
 public:
  // Keeps whatever site it is given, including null. GetSite then answers E_FAIL until a site is
  // held, and otherwise forwards the interface query to the site.
  com::HRESULT SetSite(com::IUnknown* site) override {
    site_ = com::Ptr<com::IUnknown>(site);
    return com::S_OK;
  }
  com::HRESULT GetSite(const com::Guid& iid, void** site) override {
    if (!site_) return com::E_FAIL;
    return site_->QueryInterface(iid, site);
  }

 private:
  com::Ptr<com::IUnknown> site_;
};

// The command bar's buttons as the host shows them.
struct Buttons {
  // One character per control, in command bar order from position 1: "xxx----x" means the first
  // three and the eighth are enabled.
  std::string enabled;  // 'x' enabled, '-' disabled, by position
  std::string visible;
  std::vector<std::string> tooltips;
};

// One application of either host with the toolbar add-in installed, in a folder of its own.
class HostFixture : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing X's of pattern in place, so pattern holds the created folder's
  // path once the assertion passes. The UI is wired into services before any connection is built,
  // so dialogs, messages and help requests are recorded. io is fetched once here, and object()
  // requires it to be an object, so set_connected can hand it back later.
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "dataconnection-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    server.answer("Utilities.InstrumentModel", Variant("47310"));
    server.answer("Utilities.IO.ConnectionName", Variant("GPIB0::7::INSTR"));
    services.ui = ui;
    io = object(object(server.object().get(), "Utilities").get(), "IO");
  }
  // Utilities.IO of the server: its I/O object, or nothing when not connected.
  void set_connected(bool connected) { server.answer("Utilities.IO", connected ? Variant(io) : Variant()); }
  void TearDown() override {
    set_connected(false);  // the answer holds an object of the server, which holds the answers
    fs::remove_all(folder_);
  }

  // The list is kept in a .list file inside the test folder. With install, the add-in file is
  // copied from ZDX_OFFICE_ADDINS into that folder and added, and help files are later looked up
  // beside it. addins_ always takes the latest list, so the last call decides which command bar
  // controls() and template_saved() read.
  com::Ptr<office::AddIns> addins(office::HostKind host, const char* file, bool install = true) {
    auto list = com::make<office::AddIns>(host, folder_ / (std::string(file) + ".list"));
    if (install) {
      fs::copy_file(fs::path(ZDX_OFFICE_ADDINS) / file, folder_ / file);
      EXPECT_TRUE(list->add(folder_ / file, true)) << last_error();
    }
    addins_ = list;
    return list;
  }

  // A connection of kind C initialised with app and the scripted server.
  template <class C>
  std::unique_ptr<C> init(const DispatchPtr& app) {
    auto connection = std::make_unique<C>(services);
    bool ok = false;
    EXPECT_EQ(connection->Init(app.get(), server.object().get(), nullptr, 0, &ok), com::S_OK);
    EXPECT_TRUE(ok) << last_error();
    return connection;
  }

  // Reads the first add-in of the latest list, so it assumes that list had its add-in installed.
  office::CommandBarControls& controls() const { return *addins_->items().at(0)->command_bar()->controls(); }

  // Positions run from 1 to count() inclusive, matching how the command bar numbers its controls.
  Buttons buttons() const {
    Buttons b;
    for (std::int32_t p = 1; p <= controls().count(); ++p) {
      auto* c = controls().at(p);
      b.enabled += c->enabled() ? 'x' : '-';
      b.visible += c->visible() ? 'x' : '-';
      b.tooltips.push_back(c->tooltip());
    }
    return b;
  }
  // Every button enabled, shown and with a tooltip no state writes.
  void scramble() {
    // Forces every control into a state no toolbar operation produces, so each case starts from
    // something the code under test must overwrite. The "?" tooltip shows which tooltips a state
    // leaves alone, for example the indicator in the spreadsheet's initial state.
    for (std::int32_t p = 1; p <= controls().count(); ++p) {
      auto* c = controls().at(p);
      ASSERT_EQ(c->put_Enabled(com::VARIANT_TRUE), com::S_OK);
      ASSERT_EQ(c->put_Visible(com::VARIANT_TRUE), com::S_OK);
      ASSERT_EQ(c->put_TooltipText("?"), com::S_OK);
    }
  }

  fs::path folder_;
  com::Ptr<office::AddIns> addins_;
  control::testing::ScriptedServer server;
  DispatchPtr io;
  std::shared_ptr<forms::TestUi> ui = std::make_shared<forms::TestUi>();
  control::ConnectionServices services;
};

// Checks the three parts separately, labelled with what, so a failing case names itself and the
// part that differs.
void expect_buttons(const Buttons& seen, const std::string& enabled, const std::string& visible,
                    const std::vector<std::string>& tooltips, const std::string& what) {
  EXPECT_EQ(seen.enabled, enabled) << what;
  EXPECT_EQ(seen.visible, visible) << what;
  EXPECT_EQ(seen.tooltips, tooltips) << what;
}

class excel_connection_test : public HostFixture {
 protected:
  // The workbook added here is active when a test connects, so it becomes the workbook the
  // connection follows (named "Book1", see init_keeps_its_first_application_and_workbook).
  void SetUp() override {
    HostFixture::SetUp();
    app = DispatchPtr(office::spreadsheet::create_application(addins(office::HostKind::spreadsheet, "ORMELINZDX.XLA")));
    books = object(app.get(), "Workbooks");
    ours = object(books.get(), "Add");
  }

  std::unique_ptr<ExcelDataConnection> connect() { return init<ExcelDataConnection>(app); }

  // The initial tooltips, with the indicator's as left by scramble().
  static std::vector<std::string> initial_tooltips(std::string indicator = "?") {
    // The eight spreadsheet tooltips in position order; the third belongs to the connection
    // indicator.
    return {"About Corvane Tessen ZDX",
            "Connect to Tessen ZDX",
            std::move(indicator),
            "Capture/Restore Settings",
            "Get Data",
            "Stop Repeated Measurement",
            "Get Screen Image",
            "Help"};
  }

  DispatchPtr app, books, ours;
};

// Each case starts scrambled, then SetInitialToolbarState, then its steps. For "connected",
// EnableToolbarButtons(true) enables every position but the sixth (Stop), and the connected update
// hides the second (Connect) and shows the third with kConnected.
TEST_F(excel_connection_test, toolbar_states_follow_the_connection_and_the_repeated_transfer) {
  auto connection = connect();
  auto connected = initial_tooltips(kConnected);
  struct Case {
    const char* what;
    std::function<void(ExcelDataConnection&)> steps;
    std::string enabled, visible;
    std::vector<std::string> tooltips;
  };
  // The initial state enables About, Connect, the indicator and Help, and hides only the
  // indicator. The tooltips stay "?" because that state writes no tooltip.
  const Case cases[] = {
      {"initial", [](auto&) {}, "xxx----x", "xx-xxxxx", initial_tooltips()},
      {"connected",
       [](ExcelDataConnection& c) {
         (void)c.EnableToolbarButtons(true);
         (void)c.UpdateConnectedIconAndTooltip(true, "My Computer");
       },
       "xxxxx-xx", "x-xxxxxx", connected},
      {"repeating: only Stop, Help untouched",
       [this](ExcelDataConnection& c) {
         // Help is disabled first so that the expected "-" at position 8 proves
         // EnableRepeatMeaureButtons leaves Help as it finds it.
         ASSERT_EQ(controls().at(8)->put_Enabled(com::VARIANT_FALSE), com::S_OK);
         (void)c.EnableRepeatMeaureButtons();
       },
       "-----x--", "xx-xxxxx", initial_tooltips()},
      {"repeat then single: 1-5 and 7, Help untouched",
       [this](ExcelDataConnection& c) {
         // With Help disabled beforehand, the single-measurement call enables positions 1 to 5 and
         // 7, disables Stop, and still leaves Help alone.
         ASSERT_EQ(controls().at(8)->put_Enabled(com::VARIANT_FALSE), com::S_OK);
         (void)c.EnableRepeatMeaureButtons();
         (void)c.EnableSingleMeaureButtons();
       },
       "xxxxx-x-", "xx-xxxxx", initial_tooltips()},
      {"disabling leaves Stop as it was",
       [](ExcelDataConnection& c) {
         (void)c.EnableRepeatMeaureButtons();
         (void)c.EnableToolbarButtons(false);
       },
       "-----x-x", "xx-xxxxx", initial_tooltips()},
      {"disconnected again",
       [](ExcelDataConnection& c) {
         (void)c.UpdateConnectedIconAndTooltip(true, "My Computer");
         (void)c.UpdateConnectedIconAndTooltip(false, "");
       },
       "xxx----x", "xx-xxxxx", initial_tooltips("Connect to Tessen ZDX")},
  };
  // The same connection serves every case, so the reset by SetInitialToolbarState is what keeps
  // one case from leaking into the next.
  for (const Case& c : cases) {
    scramble();
    ASSERT_EQ(connection->SetInitialToolbarState(), com::S_OK);
    c.steps(*connection);
    expect_buttons(buttons(), c.enabled, c.visible, c.tooltips, c.what);
  }
}

// Without the add-in there is no command bar: the spreadsheet's toolbar operations stop
// without a word, the word processor's report it.
TEST_F(HostFixture, excel_toolbar_operations_stop_silently_word_ones_report) {
  // Without install the list exists but holds no add-in, so neither host has a command bar.
  auto excel_addins = addins(office::HostKind::spreadsheet, "ORMELINZDX.XLA", false);
  DispatchPtr excel(office::spreadsheet::create_application(excel_addins));
  (void)object(object(excel.get(), "Workbooks").get(), "Add");
  auto spreadsheet = init<ExcelDataConnection>(excel);
  const std::vector<std::pair<const char*, std::function<com::HRESULT()>>> excel_ops = {
      {"SetInitialToolbarState", [&] { return spreadsheet->SetInitialToolbarState(); }},
      {"EnableToolbarButtons", [&] { return spreadsheet->EnableToolbarButtons(true); }},
      {"EnableRepeatMeaureButtons", [&] { return spreadsheet->EnableRepeatMeaureButtons(); }},
      {"EnableSingleMeaureButtons", [&] { return spreadsheet->EnableSingleMeaureButtons(); }},
      {"UpdateConnectedIconAndTooltip", [&] { return spreadsheet->UpdateConnectedIconAndTooltip(true, "x"); }},
  };
  // Besides returning S_OK, each spreadsheet operation must leave no error info behind.
  for (const auto& [what, op] : excel_ops) {
    EXPECT_EQ(op(), com::S_OK) << what;
    EXPECT_EQ(com::peek_error_info(), nullptr) << what;
  }

  // The word processor is built on its own list. addins_ now points at it, but nothing here reads
  // controls().
  auto word = com::make<office::WordApplication>(addins(office::HostKind::word_processor, "ORMELINZDX.DOT", false));
  (void)object(object(word.get(), "Documents").get(), "Add");
  auto document = init<WordDataConnection>(DispatchPtr(word.get()));
  const std::vector<std::pair<const char*, std::function<com::HRESULT()>>> word_ops = {
      {"SetInitialToolbarState", [&] { return document->SetInitialToolbarState(); }},
      {"EnableToolbarButtons", [&] { return document->EnableToolbarButtons(true); }},
      {"UpdateConnectedIconAndTooltip", [&] { return document->UpdateConnectedIconAndTooltip(true, "x"); }},
  };
  // The word processor fails with DISP_E_BADINDEX and an error description containing the same
  // name the About tooltip shows.
  for (const auto& [what, op] : word_ops) {
    EXPECT_EQ(op(), com::DISP_E_BADINDEX) << what;
    EXPECT_NE(last_error().find("Corvane Tessen ZDX"), std::string::npos) << what;
  }
}

class word_connection_test : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Installing the template gives the word processor a six-button bar: no Get Data and no Stop.
    word = com::make<office::WordApplication>(addins(office::HostKind::word_processor, "ORMELINZDX.DOT"));
    app = DispatchPtr(word.get());
    document = object(object(app.get(), "Documents").get(), "Add");
  }

  std::unique_ptr<WordDataConnection> connect() { return init<WordDataConnection>(app); }

  // The template's saved flag is cleared by scramble's edits, and the toolbar operations must set
  // it again; the loop checks both.
  bool template_saved() const { return addins_->items().at(0)->as_template()->saved(); }

  com::Ptr<office::WordApplication> word;
  DispatchPtr app, document;
};

TEST_F(word_connection_test, toolbar_states_follow_the_servers_connection_and_keep_the_template_saved) {
  auto connection = connect();
  // The third entry is the indicator and stays "?" in every state that does not write it.
  const std::vector<std::string> initial{"About Corvane Tessen ZDX", "Connect to Tessen ZDX", "?",
                                         "Capture/Restore Settings", "Get Screen Image",      "Help"};
  auto connected = initial;
  // With host "lab-7" the indicator reads kConnected followed by " on lab-7".
  connected[2] = std::string(kConnected) + " on lab-7";
  struct Case {
    const char* what;
    // Drives set_connected: the word processor judges the connection by the server's Utilities.IO
    // object, not by the bConnect argument, as the cases show.
    bool connected;  // the server has an I/O object
    std::function<com::HRESULT(WordDataConnection&)> steps;
    std::string enabled, visible;
    std::vector<std::string> tooltips;
  };
  // "enabling whatever the caller says" enables all six buttons although false is passed. Without
  // an I/O object, the connected update returns to the initial state.
  const Case cases[] = {
      {"initial", false, [](auto&) { return com::S_OK; }, "xxx--x", "xx-xxx", initial},
      {"enabling whatever the caller says", false, [](auto& c) { return c.EnableToolbarButtons(false); }, "xxxxxx",
       "xx-xxx", initial},
      {"no I/O object: back to the initial state", false,
       [](auto& c) {
         (void)c.EnableToolbarButtons(false);
         return c.UpdateConnectedIconAndTooltip(true, "lab-7");
       },
       "xxx--x", "xx-xxx", initial},
      {"connected, whatever bConnect says", true,
       [](auto& c) { return c.UpdateConnectedIconAndTooltip(false, "lab-7"); }, "xxxxxx", "x-xxxx", connected},
      {"repeat flag changes nothing", true,
       [](auto& c) {
         (void)c.SetInRepeatDataTransfer(true);
         return c.UpdateConnectedIconAndTooltip(false, "lab-7");
       },
       "xxxxxx", "x-xxxx", connected},
  };
  for (const Case& c : cases) {
    // Set before scramble and the reset so that the update in steps sees the intended server
    // state.
    set_connected(c.connected);
    scramble();
    // Guards the test itself: if scramble had not dirtied the template, the final saved check
    // would prove nothing.
    ASSERT_FALSE(template_saved());
    ASSERT_EQ(connection->SetInitialToolbarState(), com::S_OK) << last_error();
    EXPECT_EQ(c.steps(*connection), com::S_OK) << c.what << ": " << last_error();
    expect_buttons(buttons(), c.enabled, c.visible, c.tooltips, c.what);
    EXPECT_TRUE(template_saved()) << c.what;
  }
}

// The spreadsheet-only members of the word processor connection return kNotInWordProcessor and
// leave no error info. They change no argument except confirmed, show no form and touch no button.
TEST_F(word_connection_test, data_members_fail_with_the_bare_code_and_change_nothing) {
  auto connection = connect();
  bool immed = true;
  com::Date start{37529.5};
  std::int32_t samples = 7, interval = 11;
  bool confirmed = true;
  const std::vector<std::pair<const char*, std::function<com::HRESULT()>>> members = {
      {"DoDataTransfer", [&] { return connection->DoDataTransfer(immed, start, samples, interval, &confirmed); }},
      {"TransferDataToApp", [&] { return connection->TransferDataToApp(); }},
      {"EnableRepeatMeaureButtons", [&] { return connection->EnableRepeatMeaureButtons(); }},
      {"EnableSingleMeaureButtons", [&] { return connection->EnableSingleMeaureButtons(); }},
  };
  auto before = buttons();
  for (const auto& [what, member] : members) {
    (void)com::report_error(com::E_FAIL, "left over");
    EXPECT_EQ(member(), control::kNotInWordProcessor) << what;
    EXPECT_EQ(com::peek_error_info(), nullptr) << what;
  }
  EXPECT_TRUE(immed);
  EXPECT_EQ(start.value, 37529.5);
  EXPECT_EQ(samples, 7);
  EXPECT_EQ(interval, 11);
  // confirmed starts true and ends false: DoDataTransfer resets it even when it refuses.
  EXPECT_FALSE(confirmed);
  EXPECT_TRUE(ui->forms_shown().empty());
  auto after = buttons();
  EXPECT_EQ(after.enabled, before.enabled);
  EXPECT_EQ(after.visible, before.visible);

  // The word processor connection reports WordSaved and writes nothing to the property bag, so it
  // has no settings to save.
  SavedDataCvalues kind{};
  ASSERT_EQ(connection->SavedDataCValue(&kind), com::S_OK);
  EXPECT_EQ(kind, SavedDataCvalues::WordSaved);
  auto bag = com::make<com::PropertyBagObject>();
  ASSERT_EQ(connection->WriteProperties(bag.get()), com::S_OK);
  EXPECT_TRUE(bag->bag().empty());
}

// Both hosts alike: the connected tooltip, status text, busy cursor and help.
class both_hosts_test : public HostFixture {
 protected:
  // cursor and indicator_tooltip hide the per-host differences. The spreadsheet exposes Cursor on
  // the application, the word processor on its System object. Both put the indicator at position
  // 3.
  struct Host {
    const char* name;
    DispatchPtr app;
    std::unique_ptr<control::DataConnection> connection;
    std::function<Variant()> cursor;
    std::function<std::string()> indicator_tooltip;
  };

  // The spreadsheet, then the word processor, each with its connection.
  std::vector<Host> hosts() {
    std::vector<Host> out;
    {
      auto list = addins(office::HostKind::spreadsheet, "ORMELINZDX.XLA");
      DispatchPtr app(office::spreadsheet::create_application(list));
      (void)object(object(app.get(), "Workbooks").get(), "Add");
      auto bar = list->items().at(0)->command_bar();
      out.push_back({"spreadsheet", app, init<ExcelDataConnection>(app), [app] { return get(app.get(), "Cursor"); },
                     [bar] { return bar->controls()->at(3)->tooltip(); }});
    }
    {
      auto list = addins(office::HostKind::word_processor, "ORMELINZDX.DOT");
      auto word = com::make<office::WordApplication>(list);
      DispatchPtr app(word.get());
      (void)object(object(app.get(), "Documents").get(), "Add");
      auto bar = list->items().at(0)->command_bar();
      out.push_back({"word processor", app, init<WordDataConnection>(app),
                     [app] { return get(object(app.get(), "System").get(), "Cursor"); },
                     [bar] { return bar->controls()->at(3)->tooltip(); }});
    }
    return out;
  }
};

TEST_F(both_hosts_test, the_connected_tooltip_names_a_host_other_than_this_computer) {
  // "My Computer" and the empty name both give the bare kConnected text; any other name is
  // appended after " on ".
  const std::pair<const char*, std::string> cases[] = {
      {"My Computer", kConnected},
      {"lab-7", std::string(kConnected) + " on lab-7"},
      {"", kConnected},
  };
  for (auto& host : hosts())
    for (const auto& [name, tooltip] : cases) {
      ASSERT_EQ(host.connection->UpdateConnectedIconAndTooltip(true, name), com::S_OK) << last_error();
      EXPECT_EQ(host.indicator_tooltip(), tooltip) << host.name << " " << name;
    }
}

// A hidden status bar keeps its old text: UpdateStatus("") after DisplayStatusBar is set false
// leaves "Reading waveform". The busy and normal cursor values are the raw numbers each host
// reports and differ between the hosts.
TEST_F(both_hosts_test, status_text_shows_only_on_a_shown_status_bar_and_the_cursor_waits) {
  for (auto& host : hosts()) {
    ASSERT_EQ(host.connection->UpdateStatus("Reading waveform"), com::S_OK) << host.name;
    EXPECT_EQ(get(host.app.get(), "StatusBar"), Variant("Reading waveform")) << host.name;
    ASSERT_EQ(com::put_property(host.app.get(), "DisplayStatusBar", Variant(false)), com::S_OK);
    ASSERT_EQ(host.connection->UpdateStatus(""), com::S_OK) << host.name;
    EXPECT_EQ(get(host.app.get(), "StatusBar"), Variant("Reading waveform")) << host.name;

    bool excel = std::string(host.name) == "spreadsheet";
    ASSERT_EQ(host.connection->SetBusyCursor(true), com::S_OK) << host.name << ": " << last_error();
    EXPECT_EQ(host.cursor(), Variant(std::int32_t{excel ? 2 : 0})) << host.name;
    ASSERT_EQ(host.connection->SetBusyCursor(false), com::S_OK) << host.name;
    EXPECT_EQ(host.cursor(), Variant(std::int32_t{excel ? -4143 : 2})) << host.name;
  }
}

// A topic of -1 opens the contents (no topic recorded) and 2010 opens that topic. Each host's help
// file lies in the folder its add-in was installed into, and the requests are recorded in the
// order the hosts were visited.
TEST_F(both_hosts_test, help_opens_the_contents_or_a_topic_from_the_add_ins_folder) {
  for (auto& host : hosts()) {
    ASSERT_EQ(host.connection->DoHelp(0, -1), com::S_OK) << last_error();
    ASSERT_EQ(host.connection->DoHelp(0, 2010), com::S_OK) << last_error();
  }
  const std::vector<forms::HelpRequest> expected{
      {(folder_ / "ZDXXLTOOL.HLP").string(), std::nullopt},
      {(folder_ / "ZDXXLTOOL.HLP").string(), 2010},
      {(folder_ / "ZDXWTOOL.HLP").string(), std::nullopt},
      {(folder_ / "ZDXWTOOL.HLP").string(), 2010},
  };
  EXPECT_EQ(ui->help_requests(), expected);
}

// With no add-in installed, DoHelp still succeeds but asks the UI for nothing.
TEST_F(HostFixture, help_without_the_add_in_does_nothing) {
  DispatchPtr app(
      office::spreadsheet::create_application(addins(office::HostKind::spreadsheet, "ORMELINZDX.XLA", false)));
  (void)object(object(app.get(), "Workbooks").get(), "Add");
  EXPECT_EQ(init<ExcelDataConnection>(app)->DoHelp(0, -1), com::S_OK);
  EXPECT_TRUE(ui->help_requests().empty());
}

// The host is chosen by what the application answers: the spreadsheet first, then the word
// processor; a document reopened finds its application through the control's site.
TEST_F(HostFixture, the_host_is_chosen_by_the_application_the_control_is_given) {
  DispatchPtr excel(office::spreadsheet::create_application(addins(office::HostKind::spreadsheet, "ORMELINZDX.XLA")));
  auto word = com::make<office::WordApplication>(addins(office::HostKind::word_processor, "ORMELINZDX.DOT"));
  DispatchPtr word_app(word.get());
  DispatchPtr book = object(object(excel.get(), "Workbooks").get(), "Add");
  DispatchPtr document = object(object(word_app.get(), "Documents").get(), "Add");

  // Builds a control sited on a host window over a workbook or document. choose_data_connection
  // can then reach the application through the control's site when no application is given.
  auto in = [](office::HostKind host, DispatchPtr container) {
    auto control = com::make<SitedControl>();
    auto site = com::make<toolbar::HostWindow>(host, container, 0);
    site->hold(control.get());
    (void)control->SetSite(static_cast<toolbar::IHostWindowProvider*>(site.get()));
    return com::Ptr<com::IUnknown>(control.get());
  };
  struct Case {
    const char* what;
    DispatchPtr app;
    com::Ptr<com::IUnknown> ctl;
    std::optional<SavedDataCvalues> chosen;
    DispatchPtr held;  // the application the connection ends up with
  };
  // The reopened cases pass only the control and must end up holding the container's application.
  // A workbook passed as the application is refused, as is passing nothing.
  const Case cases[] = {
      {"spreadsheet", excel, nullptr, SavedDataCvalues::ExcelSaved, excel},
      {"word processor", word_app, nullptr, SavedDataCvalues::WordSaved, word_app},
      {"workbook reopened", nullptr, in(office::HostKind::spreadsheet, book), SavedDataCvalues::ExcelSaved, excel},
      {"document reopened", nullptr, in(office::HostKind::word_processor, document), SavedDataCvalues::WordSaved,
       word_app},
      {"nothing at all", nullptr, nullptr, std::nullopt, nullptr},
      {"not an application", book, nullptr, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    auto connection = control::choose_data_connection(c.app.get(), server.object().get(), c.ctl.get(), 0, services);
    ASSERT_EQ(connection != nullptr, c.chosen.has_value()) << c.what;
    if (!connection) continue;
    SavedDataCvalues kind{};
    ASSERT_EQ(connection->SavedDataCValue(&kind), com::S_OK);
    EXPECT_EQ(kind, *c.chosen) << c.what;
    Variant held;
    ASSERT_EQ(connection->get_app(&held), com::S_OK);
    // Compared through com::identity, since the held pointer and the expected one may be different
    // interfaces of the same object.
    EXPECT_EQ(com::identity(held.to_dispatch().value().get()), com::identity(c.held.get())) << c.what;
  }

  // Each connection refuses the other host's application.
  bool ok = true;
  // A refused application is not an error: Init returns S_OK and reports the refusal through ok
  // alone.
  ASSERT_EQ(ExcelDataConnection(services).Init(word_app.get(), nullptr, nullptr, 0, &ok), com::S_OK);
  EXPECT_FALSE(ok);
  ok = true;
  ASSERT_EQ(WordDataConnection(services).Init(excel.get(), nullptr, nullptr, 0, &ok), com::S_OK);
  EXPECT_FALSE(ok);
}

// A second Init, after another workbook has been added and with a null server and 5, still
// succeeds and keeps "Book1".
TEST_F(excel_connection_test, init_keeps_its_first_application_and_workbook) {
  auto connection = connect();
  EXPECT_EQ(connection->workbookName(), "Book1");
  (void)object(books.get(), "Add");
  bool ok = false;
  ASSERT_EQ(connection->Init(app.get(), nullptr, nullptr, 5, &ok), com::S_OK);
  EXPECT_TRUE(ok);
  EXPECT_EQ(connection->workbookName(), "Book1");
}

// The toolbar follows our workbook: another workbook gets the initial state, ours again gets
// back the buttons of the transfer in progress.
TEST_F(excel_connection_test, workbook_activation_moves_the_toolbar_between_initial_and_ours) {
  // Adding a workbook activates it, which puts the toolbar in its initial state. The connected
  // tooltips stay, since the initial state writes none.
  auto connection = connect();
  ASSERT_EQ(connection->EnableToolbarButtons(true), com::S_OK);
  ASSERT_EQ(connection->UpdateConnectedIconAndTooltip(true, "lab-7"), com::S_OK);
  auto connected = initial_tooltips(std::string(kConnected) + " on lab-7");
  DispatchPtr other = object(books.get(), "Add");
  expect_buttons(buttons(), "xxx----x", "xx-xxxxx", connected, "another workbook");

  struct Case {
    const char* what;
    bool repeating;
    bool connected;
    std::string enabled, visible;
  };
  // Reactivating our workbook restores the toolbar from the repeat flag and the server's
  // connection. Repeating enables only Stop and Help; after the repetition, all but Stop are
  // enabled; without an I/O object the initial state returns.
  const Case cases[] = {
      {"ours while repeating", true, true, "-----x-x", "x-xxxxxx"},
      {"ours after the repetition", false, true, "xxxxx-xx", "x-xxxxxx"},
      {"ours without a connection", false, false, "xxx----x", "xx-xxxxx"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(connection->SetInRepeatDataTransfer(c.repeating), com::S_OK);
    set_connected(c.connected);
    ASSERT_TRUE(com::call_method(ours.get(), "Activate")) << last_error();
    expect_buttons(buttons(), c.enabled, c.visible, connected, c.what);
    ASSERT_TRUE(com::call_method(other.get(), "Activate"));
    expect_buttons(buttons(), "xxx----x", "xx-xxxxx", connected, c.what);
  }

  // Going away while another workbook is active leaves the initial state and stops
  // listening; while ours is active the toolbar is left as it is.
  ASSERT_EQ(connection->EnableToolbarButtons(true), com::S_OK);
  (void)com::report_error(com::E_FAIL, "what the caller is reporting");
  // Destroyed while the other workbook is active: the toolbar goes back to its initial state and
  // the caller's error info survives. Later activations of ours change nothing, because the
  // connection stops listening.
  connection.reset();
  expect_buttons(buttons(), "xxx----x", "xx-xxxxx", connected, "destroyed");
  EXPECT_EQ(last_error(), "what the caller is reporting");
  ASSERT_TRUE(com::call_method(ours.get(), "Activate"));
  expect_buttons(buttons(), "xxx----x", "xx-xxxxx", connected, "no longer listening");

  // Destroyed while ours is active, the toolbar keeps the state the connection gave it.
  connection = connect();
  ASSERT_EQ(connection->EnableToolbarButtons(true), com::S_OK);
  connection.reset();
  EXPECT_EQ(buttons().enabled, "xxxxx-xx") << "ours active";
}

class excel_get_data_test : public excel_connection_test {
 protected:
  // Four channels are scripted. The dialog service counts its calls, checks it is handed this
  // test's application and server, and returns whatever answer says.
  void SetUp() override {
    excel_connection_test::SetUp();
    server.answer("Channels.Count", Variant(std::int32_t{4}));
    services.get_data_dialog = [this](com::IDispatch* app_seen, com::IDispatch* server_seen,
                                      control::DataTransfer& transfer) -> com::Result<bool> {
      ++dialogs;
      EXPECT_EQ(com::identity(app_seen), com::identity(app.get()));
      EXPECT_EQ(com::identity(server_seen), com::identity(server.object().get()));
      return answer(transfer);
    };
  }

  int dialogs = 0;
  std::function<com::Result<bool>(control::DataTransfer&)> answer;
  bool immed = false;
  com::Date start{1.0};
  std::int32_t samples = 1, interval = 0;
  bool confirmed = false;
};

// The warning appears only when neither a channel nor a response is enabled. In that case the
// queued OK answers it and no dialog opens; otherwise the dialog runs.
TEST_F(excel_get_data_test, without_an_active_channel_or_response_a_warning_comes_instead_of_the_dialog) {
  auto connection = connect();
  answer = [](control::DataTransfer&) { return com::Result<bool>(false); };
  struct Case {
    const char* what;
    bool channel, response;
    int dialogs;
  };
  const Case cases[] = {
      {"nothing switched on", false, false, 0},
      {"a response only", false, true, 1},
      {"a channel", true, false, 1},
  };
  for (const Case& c : cases) {
    dialogs = 0;
    server.answer("Channels.Item.Enabled", Variant(c.channel));
    server.answer("Response.RespEnabled", Variant(c.response));
    if (c.dialogs == 0) ui->answer(forms::Answer::OK);
    ASSERT_EQ(connection->DoDataTransfer(immed, start, samples, interval, &confirmed), com::S_OK) << last_error();
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(dialogs, c.dialogs) << c.what;
  }
  // A single message: only the first case warned.
  ASSERT_EQ(ui->messages().size(), 1u);
  EXPECT_EQ(ui->messages()[0].title, "Channel Warning!");
  EXPECT_EQ(ui->messages()[0].text,
            "Cannot perform measurements without an active channel. Please activate at least one channel on the "
            "instrument.");
  EXPECT_EQ(ui->messages()[0].buttons, forms::Buttons::OK);

  // A failure reading the channel count is returned as DoDataTransfer's own result.
  server.fail("Channels.Count", com::E_ACCESSDENIED);
  EXPECT_EQ(connection->DoDataTransfer(immed, start, samples, interval, &confirmed), com::E_ACCESSDENIED);
}

// The dialog edits the transfer settings each time. Only when it returns true are they copied into
// the caller's arguments and confirmed set; the settings keep the edits either way.
TEST_F(excel_get_data_test, the_dialogs_answer_decides_whether_the_schedule_comes_back) {
  auto connection = connect();
  server.answer("Channels.Item.Enabled", Variant(true));
  const com::Date chosen{37529.75};
  for (bool ok : {false, true}) {
    answer = [&](control::DataTransfer& transfer) {
      transfer.settings.immediately = true;
      transfer.settings.start_date = chosen;
      transfer.settings.num_samples = 12;
      transfer.settings.interval = 30;
      return com::Result<bool>(ok);
    };
    ASSERT_EQ(connection->DoDataTransfer(immed, start, samples, interval, &confirmed), com::S_OK) << last_error();
    EXPECT_EQ(confirmed, ok);
    EXPECT_EQ(immed, ok);
    EXPECT_EQ(start.value, ok ? chosen.value : 1.0);
    EXPECT_EQ(samples, ok ? 12 : 1);
    EXPECT_EQ(interval, ok ? 30 : 0);
    // What the dialog changed stays with the settings either way.
    EXPECT_EQ(connection->dataTransfer()->settings.num_samples, 12);
  }

  // Without a dialog service, Get Data fails with E_NOTIMPL and an error description naming it.
  services.get_data_dialog = nullptr;
  auto without_dialog = connect();
  EXPECT_EQ(without_dialog->DoDataTransfer(immed, start, samples, interval, &confirmed), com::E_NOTIMPL);
  EXPECT_NE(last_error().find("Get Data"), std::string::npos);
}

// A transfer of three points in oscilloscope mode from B3, at a fixed time.
class excel_transfer_test : public excel_connection_test {
 protected:
  // The fixed clock makes the new sheet's name kSheetName, so a second transfer in the same test
  // collides with the first.
  void SetUp() override {
    excel_connection_test::SetUp();
    server.answer("Utilities.WaveformXUnits", Variant("SECOND"));
    server.answer("Utilities.WaveformYUnits", Variant("VOLT"));
    server.answer("GetAcquisitionPoints", Variant(3));
    server.set_waveform(control::testing::waveform_column("Time", {1e-9, 2e-9, 3e-9}),
                        control::testing::waveform_column("Chan 1", {0.1, 0.2, 0.3}));
    services.clock = [] { return com::Date::from_civil({2002, 9, 30, 23, 5, 9}).value(); };
  }
  // Hides the base connect so that every transfer reads channel 1 and starts at B3.
  std::unique_ptr<ExcelDataConnection> connect() {
    auto connection = excel_connection_test::connect();
    connection->dataTransfer()->settings.channel = 1;
    connection->dataTransfer()->put_startCell("B3");
    return connection;
  }
  static constexpr const char* kSheetName = "Sep 30, 2002 23h 5m 9s";
};

// The header row starts at B3 with "Time", the three points fill rows 4 to 6, and channel 1 sits
// in column C. The third point is therefore 0.3 at C6. One chart is added.
TEST_F(excel_transfer_test, each_transfer_writes_a_sheet_into_the_active_workbook_of_the_application) {
  auto connection = connect();
  ASSERT_EQ(connection->TransferDataToApp(), com::S_OK) << last_error();
  DispatchPtr sheet = object(app.get(), "ActiveSheet");
  EXPECT_EQ(get(sheet.get(), "Name"), Variant(kSheetName));
  EXPECT_EQ(get(object(sheet.get(), "Range", {Variant("B3")}).get(), "Value"), Variant("Time"));
  EXPECT_EQ(get(object(sheet.get(), "Range", {Variant("C6")}).get(), "Value"), Variant(0.3));
  EXPECT_EQ(get(object(sheet.get(), "ChartObjects").get(), "Count"), Variant(1));

  // The same second again: the host refuses the name, the error comes through, and the
  // first sheet stays as it was written.
  EXPECT_TRUE(com::failed(connection->TransferDataToApp()));
  // The host's refusal of the duplicate name must come back as error info, not only as a failing
  // code.
  EXPECT_FALSE(last_error().empty());
  DispatchPtr first = object(object(ours.get(), "Worksheets").get(), "Item", {Variant(kSheetName)});
  EXPECT_EQ(get(object(first.get(), "Range", {Variant("B3")}).get(), "Value"), Variant("Time"));
}

TEST_F(excel_transfer_test, the_spreadsheet_can_be_given_instead_of_the_applications) {
  // The factory receives the application and returns the recording sheet, so the transfer writes
  // there instead of into the application's workbooks.
  auto sheet = std::make_shared<control::testing::RecordingSpreadsheet>();
  DispatchPtr given;
  services.spreadsheet = [&](DispatchPtr application) {
    given = application;
    return sheet;
  };
  auto connection = connect();
  ASSERT_EQ(connection->TransferDataToApp(), com::S_OK) << last_error();
  EXPECT_EQ(com::identity(given.get()), com::identity(app.get()));
  EXPECT_EQ(sheet->active().name, kSheetName);
  EXPECT_EQ(sheet->cell("B3")->value, Variant("Time"));
}

// Settings changed after Init are written after a leading "dataTransferSaved" flag. A fresh
// connection reads them back, and a later Init does not replace them.
TEST_F(excel_connection_test, settings_travel_through_the_property_bag_after_their_flag) {
  auto connection = connect();
  auto& settings = connection->dataTransfer()->settings;
  settings.interval = 45;
  settings.num_samples = 9;
  settings.make_excel_graph = false;
  connection->dataTransfer()->put_startCell("C5");
  auto bag = com::make<com::PropertyBagObject>();
  ASSERT_EQ(connection->WriteProperties(bag.get()), com::S_OK) << last_error();
  ASSERT_FALSE(bag->bag().empty());
  EXPECT_EQ(bag->bag().items().front().key, "dataTransferSaved");

  ExcelDataConnection reopened(services);
  ASSERT_EQ(reopened.ReadProperties(bag.get()), com::S_OK) << last_error();
  ASSERT_NE(reopened.dataTransfer(), nullptr);
  EXPECT_EQ(reopened.dataTransfer()->settings.interval, 45);
  EXPECT_EQ(reopened.dataTransfer()->settings.num_samples, 9);
  EXPECT_FALSE(reopened.dataTransfer()->settings.make_excel_graph);
  EXPECT_EQ(reopened.dataTransfer()->startCell(), "C5");
  // Init keeps the settings read.
  bool ok = false;
  ASSERT_EQ(reopened.Init(app.get(), server.object().get(), nullptr, 0, &ok), com::S_OK);
  EXPECT_EQ(reopened.dataTransfer()->settings.interval, 45);
}

// An uninitialised connection writes nothing and reads an empty bag without creating settings;
// only Init creates defaults, with one sample. A flag stored as a string rather than a boolean
// fails the read and creates no settings.
TEST_F(excel_connection_test, a_document_saved_without_settings_gets_defaults_only_from_init) {
  ExcelDataConnection fresh(services);
  auto bag = com::make<com::PropertyBagObject>();
  ASSERT_EQ(fresh.WriteProperties(bag.get()), com::S_OK);
  EXPECT_TRUE(bag->bag().empty());
  ASSERT_EQ(fresh.ReadProperties(bag.get()), com::S_OK);
  EXPECT_EQ(fresh.dataTransfer(), nullptr);
  bool ok = false;
  ASSERT_EQ(fresh.Init(app.get(), server.object().get(), nullptr, 0, &ok), com::S_OK);
  ASSERT_NE(fresh.dataTransfer(), nullptr);
  EXPECT_EQ(fresh.dataTransfer()->settings.num_samples, 1);

  // A flag that is no boolean is refused, and no settings are made up.
  ExcelDataConnection damaged(services);
  bag->bag().write("dataTransferSaved", "perhaps");
  EXPECT_TRUE(com::failed(damaged.ReadProperties(bag.get())));
  EXPECT_EQ(damaged.dataTransfer(), nullptr);
}

}  // namespace
