/*
 * Tests the per-user add-in list of each host kind: adding, installing and uninstalling an add-in
 * file, the command bar and template it brings, the list file written under the config folder, and
 * the errors for refused files and unreadable lists. Each test points XDG_CONFIG_HOME into its own
 * scratch folder and copies the two add-in files there from ZDX_OFFICE_ADDINS, so every list file
 * starts out absent. Most objects are reached by name through IDispatch property and method calls,
 * as a scripting client reaches them.
 */
#include "office/addins.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "com/dispatch_client.h"
#include "office/command_bars.h"
#include "office/templates.h"
#include "office_fixture.h"

namespace office {
namespace {

using testing::last_error;

// Each test has a configuration folder of its own, as a user's $XDG_CONFIG_HOME.
class addins_test : public testing::ScratchFolder {
 protected:
  // The variable must be set before any AddIns::for_user call, because the list path is derived
  // from it: the first test expects the config folder joined with
  // qor/office/word-processor-addins.
  void SetUp() override {
    ScratchFolder::SetUp();
    ::setenv("XDG_CONFIG_HOME", file("config").c_str(), 1);
    // The copies make Path and FileName point into the scratch folder, which the first test
    // compares against folder_.
    std::filesystem::copy_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.DOT", file("ORMELINZDX.DOT"));
    std::filesystem::copy_file(std::filesystem::path(ZDX_OFFICE_ADDINS) / "ORMELINZDX.XLA", file("ORMELINZDX.XLA"));
  }
  std::filesystem::path list(HostKind host) const { return AddIns::user_list_file(host); }

  // A failed read counts as a test failure that carries the last error text, and an empty Variant
  // is returned so the test can go on.
  static com::Variant get(const com::Variant& object, std::string_view name, std::vector<com::Variant> index = {}) {
    auto value = com::get_property(object.to_dispatch().value().get(), name, std::move(index));
    EXPECT_TRUE(value) << name << ": " << last_error();
    return value ? *value : com::Variant();
  }
  // Wraps a raw interface pointer in a Variant so that get can be chained on it.
  static com::Variant object(com::IDispatch* p) { return com::Variant(com::Ptr<com::IDispatch>(p)); }
};

TEST_F(addins_test, an_installed_add_in_brings_its_command_bar_and_template_and_stays_installed_for_the_user) {
  auto addins = AddIns::for_user(HostKind::word_processor);
  EXPECT_EQ(list(HostKind::word_processor), file("config") / "qor/office/word-processor-addins");
  // The second argument asks for the add-in to be installed as well as listed.
  auto added = com::call_method(addins.get(), "Add", {file("ORMELINZDX.DOT").string(), true});
  ASSERT_TRUE(added) << last_error();
  EXPECT_EQ(get(*added, "Name").to_text().value(), "ORMELINZDX.DOT");
  EXPECT_EQ(get(*added, "Path").to_text().value(), folder_.string());
  EXPECT_EQ(get(*added, "FileName").to_text().value(), file("ORMELINZDX.DOT").string());
  EXPECT_EQ(get(*added, "Installed"), com::Variant(true));
  // The list is a versioned text file with one line per add-in, "installed" or "listed", followed
  // by the absolute path.
  EXPECT_EQ(testing::read_file(list(HostKind::word_processor)),
            "qor-office-addins 1\ninstalled " + file("ORMELINZDX.DOT").string() + "\n");

  // The data connections' way to a button: CommandBars.Item(name).Controls.Item(position).
  auto bars = com::make<CommandBars>(addins);
  // This lookup uses a lower-case bar name and the one below uses mixed case, so bar names are
  // matched without regard to case.
  auto bar = get(object(bars.get()), "Item", {"corvane tessen zdx"});
  auto controls = get(bar, "Controls");
  // Positions in Controls.Item start at 1: with 6 buttons, 5 is valid and 7 is refused in the
  // third test.
  EXPECT_EQ(get(controls, "Count"), com::Variant(std::int32_t{6}));
  auto screen = get(controls, "Item", {5});
  EXPECT_EQ(get(screen, "TooltipText").to_text().value(), "Get Screen Image");
  EXPECT_EQ(get(screen, "Enabled"), com::Variant(false));
  // A later fresh lookup must see these changes, so the buttons are state held by the bar, not
  // copies made for each wrapper.
  ASSERT_EQ(com::put_property(screen.to_dispatch()->get(), "Enabled", true), com::S_OK);
  ASSERT_EQ(com::put_property(screen.to_dispatch()->get(), "TooltipText", "Place it"), com::S_OK);
  auto again = get(get(get(object(bars.get()), "Item", {"Corvane Tessen ZDX"}), "Controls"), "Item", {5});
  EXPECT_EQ(get(again, "Enabled"), com::Variant(true));
  EXPECT_EQ(get(again, "TooltipText").to_text().value(), "Place it");

  // Given a Normal.dotm path, Templates lists two entries: the normal template first and the
  // add-in's template at position 2.
  auto templates = com::make<Templates>(addins, file("Normal.dotm"));
  EXPECT_EQ(get(object(templates.get()), "Count"), com::Variant(std::int32_t{2}));
  auto ours = get(object(templates.get()), "Item", {2});
  EXPECT_EQ(get(ours, "Name").to_text().value(), "ORMELINZDX.DOT");
  // The buttons changed above live in the add-in's template, which is marked saved again.
  EXPECT_EQ(get(ours, "Saved"), com::Variant(false));
  ASSERT_EQ(com::put_property(ours.to_dispatch()->get(), "Saved", true), com::S_OK);
  EXPECT_EQ(get(ours, "Saved"), com::Variant(true));

  // The next start of the host reads the list again.
  auto next = AddIns::for_user(HostKind::word_processor);
  // A new AddIns object reads the list file written above, so the installed state survives a
  // restart of the host.
  ASSERT_EQ(next->items().size(), 1u);
  EXPECT_TRUE(next->items()[0]->installed());
  EXPECT_NE(com::make<CommandBars>(next)->find("Corvane Tessen ZDX"), nullptr);

  // Uninstalling takes the bar away and is remembered; adding it again lists it once.
  ASSERT_EQ(com::put_property(added->to_dispatch()->get(), "Installed", false), com::S_OK);
  // The CommandBars object made before uninstalling loses the bar at once, so it looks at the
  // add-ins live instead of keeping a snapshot.
  EXPECT_EQ(bars->find("Corvane Tessen ZDX"), nullptr);
  EXPECT_EQ(testing::read_file(list(HostKind::word_processor)),
            "qor-office-addins 1\nlisted " + file("ORMELINZDX.DOT").string() + "\n");
  // Adding a path that is already listed reuses its entry, so there is still exactly one item.
  ASSERT_TRUE(addins->add(file("ORMELINZDX.DOT"), true));
  EXPECT_EQ(addins->items().size(), 1u);
  EXPECT_NE(bars->find("Corvane Tessen ZDX"), nullptr);
}

// Passing false only lists the add-in, and no bar appears until put_Installed is set through the
// interface method itself; the .XLA defines a bar of 8 buttons.
TEST_F(addins_test, the_spreadsheet_lists_its_add_in_without_installing_until_told) {
  auto addins = AddIns::for_user(HostKind::spreadsheet);
  auto added = addins->add(file("ORMELINZDX.XLA"), false);
  ASSERT_TRUE(added) << last_error();
  auto bars = com::make<CommandBars>(addins);
  EXPECT_EQ(bars->find("Corvane Tessen ZDX"), nullptr);
  ASSERT_EQ((*added)->put_Installed(com::VARIANT_TRUE), com::S_OK);
  CommandBar* bar = bars->find("Corvane Tessen ZDX");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->controls()->count(), 8);
  EXPECT_EQ(bar->controls()->at(6)->tooltip(), "Stop Repeated Measurement");
  // Another host kind's list is another file.
  EXPECT_TRUE(AddIns::for_user(HostKind::word_processor)->items().empty());
}

// Four refused files (wrong host kind, invalid content, missing file, a folder) each fail with
// their own message, and none of them changes the list.
TEST_F(addins_test, refused_add_ins_and_failed_lookups_change_nothing) {
  auto addins = AddIns::for_user(HostKind::word_processor);
  // The file has a header and a host line, but add still refuses it as an invalid add-in.
  testing::write_file(file("bad.dot"), "qor-office-addin 1\nhost = word-processor\n");
  struct Case {
    std::filesystem::path file;
    const char* message;
  };
  for (const Case& c :
       {Case{file("ORMELINZDX.XLA"), "is an add-in of the spreadsheet, not of the word-processor"},
        Case{file("bad.dot"), "is no valid add-in file"}, Case{file("missing.dot"), "cannot open the add-in file"},
        Case{folder_, "is not a regular file"}}) {
    // add returns a failed result and leaves its reason in the error info, which last_error reads.
    EXPECT_FALSE(addins->add(c.file, true)) << c.file;
    EXPECT_NE(last_error().find(c.message), std::string::npos) << c.file;
  }
  EXPECT_TRUE(addins->items().empty());
  // The list file is written only when something changes, so after four refusals it does not
  // exist.
  EXPECT_FALSE(std::filesystem::exists(list(HostKind::word_processor)));

  ASSERT_TRUE(addins->add(file("ORMELINZDX.DOT"), true));
  auto bars = com::make<CommandBars>(addins);
  com::Ptr<ICommandBar> bar;
  // An unknown name fails with DISP_E_BADINDEX and a message that names the bar; index 1 then
  // finds the add-in's bar.
  EXPECT_EQ(bars->get_Item(com::Variant("Standard"), bar.put()), com::DISP_E_BADINDEX);
  EXPECT_NE(last_error().find("there is no command bar \"Standard\""), std::string::npos);
  ASSERT_EQ(bars->get_Item(com::Variant(1), bar.put()), com::S_OK);
  com::Ptr<ICommandBarControls> controls;
  ASSERT_EQ(bar->get_Controls(controls.put()), com::S_OK);
  com::Ptr<ICommandBarControl> control;
  // With 6 buttons, 7 is one past the end.
  EXPECT_EQ(controls->get_Item(com::Variant(7), control.put()), com::DISP_E_BADINDEX);
  EXPECT_NE(last_error().find("there is no button 7; there are 6"), std::string::npos);
}

// Each text is refused for a different line: an unknown header, an unknown state word, a relative
// path. The failure is kept in list_error, and every later add fails without writing, so a list
// that cannot be read is never overwritten.
TEST_F(addins_test, a_list_that_cannot_be_read_is_reported_and_never_overwritten) {
  std::filesystem::create_directories(list(HostKind::word_processor).parent_path());
  for (const std::string text :
       {"garbage\n", "qor-office-addins 1\nmaybe /x.dot\n", "qor-office-addins 1\ninstalled relative.dot\n"}) {
    testing::write_file(list(HostKind::word_processor), text);
    auto addins = AddIns::for_user(HostKind::word_processor);
    ASSERT_TRUE(addins->list_error());
    EXPECT_FALSE(addins->add(file("ORMELINZDX.DOT"), true));
    EXPECT_NE(last_error().find("cannot be read: line"), std::string::npos);
    EXPECT_EQ(testing::read_file(list(HostKind::word_processor)), text);
  }
  // An installed add-in whose file went away stays installed, without a command bar.
  testing::write_file(list(HostKind::word_processor), "qor-office-addins 1\ninstalled /nonexistent/ORMELINZDX.DOT\n");
  // A path that does not exist is not a list error: the entry loads as installed, but it has no
  // command bar because its file cannot be read.
  auto addins = AddIns::for_user(HostKind::word_processor);
  ASSERT_FALSE(addins->list_error());
  ASSERT_EQ(addins->items().size(), 1u);
  EXPECT_TRUE(addins->items()[0]->installed());
  EXPECT_FALSE(addins->items()[0]->command_bar());
}

}  // namespace
}  // namespace office
