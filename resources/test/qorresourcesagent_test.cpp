/*
 * Tests the markup parser and both agent forms against small forms, fake resource sets and fake
 * localization managers. A fake set answers every string as "S" plus its id, with a chosen font
 * size and country; a fake manager hands out one set and accepts or rejects its font. The toolbar
 * fixture applies the default set to a small dialog and checks texts, fonts and the absence of
 * messages. Other tests inspect the messages that the test UIs collect, along with their texts,
 * titles and icons.
 */
#include "resources/qorresourcesagent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/collection.h"
#include "com/errorinfo.h"
#include "forms/form.h"
#include "forms/testing.h"

namespace {

using forms::Control;
using forms::Form;
using forms::Property;
using resources::CQorResourcesAgent;
using resources::MarkupPair;

// Each case traces parse_markup: case lowered, outer blanks trimmed, empty segments dropped, and
// the first "=" splitting field from id.
TEST(qorresourcesagent_test, markup_splits_into_fields_and_ids) {
  struct Case {
    const char* markup;
    std::vector<MarkupPair> pairs;
  };
  // Blanks next to ";" stay in the ids; the agent's 16-bit conversion later accepts them.
  const Case cases[] = {
      {"400", {{"", "400"}}},
      {"Caption=312;ToolTipText=313", {{"caption", "312"}, {"tooltiptext", "313"}}},
      {"  CAPTION=312 ", {{"caption", "312"}}},
      {"Caption = 312", {{"caption ", " 312"}}},  // blanks inside stay
      {";;caption=1;;text=2;", {{"caption", "1"}, {"text", "2"}}},
      {"caption=a=b", {{"caption", "a=b"}}},
      {"=5", {{"", "5"}}},
      {"font_only", {{"", "font_only"}}},
      {"", {}},
      {" ; ", {}},
      {"200 ;; 201", {{"", "200 "}, {"", " 201"}}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(resources::parse_markup(c.markup), c.pairs) << c.markup;
}

// A resource set of the localization library, with its own font size and country.
struct IFakeManager : server::QorResourceManager {
  static constexpr com::Guid iid = com::Guid::literal("{0B7E4C2A-1D3F-4A5B-8C6D-7E8F9A0B1C2D}");
  using base = server::QorResourceManager;
  virtual com::HRESULT CheckFont(const std::string& name, com::VariantBool* ok) = 0;
};
// Gives the fake manager a dispatch table, so the agent's call of CheckFont by name reaches
// CheckFont.
inline constexpr auto kFakeManagerTable = com::dispatch_table<IFakeManager>(
    com::method<&IFakeManager::GetResources>("LookupResources", 1), com::method<&IFakeManager::CheckFont>("CheckFont", 2));

// Answers every string with "S" plus the id and uses its own font name, so a test can tell a
// localized text and font from the default set's.
class FakeSet : public com::DispatchObject<server::kQorResourceTable> {
 public:
  FakeSet(std::int32_t font_size, std::int32_t country) : size_(font_size), country_(country) {}
  com::HRESULT get_FontName(std::string* n) override { return *n = "Gothic", com::S_OK; }
  com::HRESULT get_FontSize(std::int32_t* s) override { return *s = size_, com::S_OK; }
  com::HRESULT get_CodePage(std::int32_t* c) override { return *c = 932, com::S_OK; }
  com::HRESULT LoadResString(std::int32_t id, std::string* t) override { return *t = "S" + std::to_string(id), com::S_OK; }
  com::HRESULT LoadResPicture(std::int32_t, std::int32_t, com::Variant*) override { return com::E_FAIL; }
  com::HRESULT LoadResData(std::int32_t, std::int32_t, com::Variant*) override { return com::E_FAIL; }
  com::HRESULT Mask(std::int32_t, com::Variant*) override { return com::E_NOTIMPL; }
  com::HRESULT get_Language(std::string* l) override { return *l = "Other", com::S_OK; }
  com::HRESULT get_CountryCode(std::int32_t* c) override { return *c = country_, com::S_OK; }
  com::HRESULT get_PrimaryLanguageID(std::int32_t* i) override { return *i = 17, com::S_OK; }
  com::HRESULT get_SecondaryLanguageID(std::int32_t* i) override { return *i = 0, com::S_OK; }
  com::HRESULT get_Version(std::string* v) override { return *v = "2.0", com::S_OK; }
  com::HRESULT get_HelpfileName(std::string* h) override { return *h = "other.hlp", com::S_OK; }

 private:
  std::int32_t size_, country_;
};

class FakeManager : public com::DispatchObject<kFakeManagerTable> {
 public:
  FakeManager(com::Ptr<FakeSet> set, bool font_ok) : set_(std::move(set)), font_ok_(font_ok) {}
  // A manager built without a set fails every lookup with E_FAIL, which makes the agent fall back.
  com::HRESULT GetResources(const std::string&, std::int32_t, com::Ptr<com::IUnknown>* found) override {
    if (!set_) return com::E_FAIL;
    *found = com::Ptr<com::IUnknown>(static_cast<com::IDispatch*>(set_.get()));
    return com::S_OK;
  }
  com::HRESULT CheckFont(const std::string& name, com::VariantBool* ok) override {
    // Records the font name the agent asked about, so a test can confirm that the set's own font
    // was checked.
    checked = name;
    *ok = com::to_variant_bool(font_ok_);
    return com::S_OK;
  }
  std::string checked;

 private:
  com::Ptr<FakeSet> set_;
  bool font_ok_;
};

// A factory that returns the given manager on every call.
CQorResourcesAgent::ManagerFactory offering(com::Ptr<FakeManager> manager) {
  return [manager]() -> com::Result<com::Ptr<server::QorResourceManager>> {
    return com::Ptr<server::QorResourceManager>(manager);
  };
}

// A factory that fails as a missing registration would, so every lookup ends in the default set.
CQorResourcesAgent::ManagerFactory none() {
  return []() -> com::Result<com::Ptr<server::QorResourceManager>> {
    return com::Result<com::Ptr<server::QorResourceManager>>::fail(com::REGDB_E_CLASSNOTREG);
  };
}

// The get-data dialog in small: the form, a label, a text box, a combo box, a frame with a
// check box inside, and a list view with four columns.
class toolbar_agent : public ::testing::Test {
 protected:
  // The form's 8.25 and the list's 9.5 show the rounding that happens before the change is added.
  // The list's empty tag means only its columns and font are touched.
  toolbar_agent() {
    form.tag = "400";
    form.font()->size = 8.25;
    add("Label", "Label3", "401");
    add("TextBox", "startCell", "404");
    add("ComboBox", "source", "403");
    auto& frame = add("Frame", "Frame1", "801");
    auto& check = frame.add("CheckBox", "includeScreenShot");
    check.tag = "410";
    auto& list = add("ListView", "lstViewInfo", "");
    list.font()->size = 9.5;
    for (int id = 561; id <= 564; ++id) list.add_column("col", std::to_string(id));
  }
  Control& add(const char* kind, const char* name, const char* tag) {
    auto& c = form.add(kind, name);
    c.tag = tag;
    return c;
  }
  // The first load installs the default set, with a size of 8 against the remembered 8, and so a
  // change of 0.
  void install_defaults() { ASSERT_TRUE(agent.LoadResourcesForObject(resources::toolbar_library().category, 0).ok()); }

  forms::TestUi ui;
  CQorResourcesAgent agent{resources::toolbar_library(), ui, none()};
  Form form{"frmDataTransfer"};
};

TEST_F(toolbar_agent, a_form_and_every_control_take_their_default_fields) {
  install_defaults();
  agent.SetResourceValuesForObject(form);
  EXPECT_EQ(form.caption(), "Get Data - Eye/Mask Mode");
  EXPECT_EQ(form.font()->name, "Arial");
  EXPECT_EQ(form.font()->size, 8);  // 8.25 rounded, no change
  EXPECT_EQ(form.at("Label3").caption(), "Source:");
  EXPECT_EQ(form.at("startCell").text(), "A1");
  EXPECT_EQ(form.at("source").text(), "Start Cell:");
  EXPECT_EQ(form.at("Frame1").caption(), "Get Screen Image and ...");
  EXPECT_EQ(form.at("includeScreenShot").caption(), "Include Screen Shot");  // inside the frame
  auto& list = form.at("lstViewInfo");
  std::vector<std::string> headers;
  for (const auto& h : list.columns()) headers.push_back(h->text());
  // Ids 561 to 564 are not in the toolbar table, so each header receives the default set's failure
  // text.
  EXPECT_EQ(headers, (std::vector<std::string>{"Failed to load string for resource id=561",
                                               "Failed to load string for resource id=562",
                                               "Failed to load string for resource id=563",
                                               "Failed to load string for resource id=564"}));
  EXPECT_EQ(list.font()->name, "Arial");
  EXPECT_EQ(list.font()->size, 10);  // 9.5 rounds to even
  // No step failed, so no message box was shown.
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(toolbar_agent, markup_edge_cases) {
  install_defaults();
  struct Case {
    const char* kind;
    const char* markup;
    const char* caption;    // expected Caption ("-" when the kind has none)
    const char* text;       // expected Text
    const char* tooltip;    // expected ToolTipText
    const char* message;    // the message shown, "" for none
  };
  // Each row gives a control kind and its markup, the expected Caption, Text and ToolTipText, and
  // the one message expected, if any.
  const Case cases[] = {
      {"Label", "", "", "-", "", ""},
      {"Label", "CAPTION=200;ToolTipText=201", "Ok", "-", "Cancel", ""},
      {"Label", "Caption = 200", "", "-", "",
       "Control Name = label\r\nProperty Name = caption \r\nProperty is not recognized\r\n"},
      {"Label", "caption=abc;tooltiptext=201", "", "-", "", "General Failure"},
      {"Label", "tooltiptext=201;caption=abc", "", "-", "Cancel", "General Failure"},
      {"Label", "caption=40000", "", "-", "", "General Failure"},
      {"Label", "caption=199.5", "Ok", "-", "", ""},  // rounds half to even: 200
      {"Label", " caption= 999", "Failed to load string for resource id=999", "-", "", ""},
      {"Label", "caption=200=1", "", "-", "", "General Failure"},
      {"Label", "text=200", "", "-", "",
       "Control Name = label\r\nProperty Name = text\r\nProperty is not supported\r\n"},
      {"Label", "text_column=200", "", "-", "",
       "Control Name = label\r\nProperty Name = text_column\r\nProperty is not supported\r\n"},
      {"TextBox", "=202", "-", "Help", "", ""},
      {"ComboBox", "202", "-", "Help", "", ""},
      {"TextBox", "text_column=202", "-", "Help", "", ""},
      {"CommandButton", "202", "Help", "-", "", ""},
      {"ListView", "202", "-", "-", "", ""},
  };
  for (const auto& c : cases) {
    // Each case gets its own UI and agent, so the messages of one case are counted alone; the UI
    // answers OK to each box.
    forms::ScriptedUi quiet([](const std::string&) {});
    quiet.answer(forms::Answer::OK);
    CQorResourcesAgent a(resources::toolbar_library(), quiet, none());
    // With no manager the category does not matter, because the first load falls back to the
    // default set.
    ASSERT_TRUE(a.LoadResourcesForObject("", 0).ok());
    Control ctrl(c.kind, "x");
    a.SetResourceValuesWithMarkupString(ctrl, c.markup);
    // "-" means the kind has no such property, so the check is that the control lacks it.
    auto expect = [&](Property p, const char* v) {
      if (std::string(v) == "-")
        EXPECT_FALSE(ctrl.has(p)) << c.markup;
      else
        EXPECT_EQ(ctrl.get(p), v) << c.kind << " " << c.markup << " " << forms::property_name(p);
    };
    expect(Property::Caption, c.caption);
    expect(Property::Text, c.text);
    expect(Property::ToolTipText, c.tooltip);
    if (*c.message) {
      ASSERT_EQ(quiet.messages().size(), 1u) << c.markup;
      EXPECT_EQ(quiet.messages()[0].text, c.message) << c.markup;
    } else {
      EXPECT_TRUE(quiet.messages().empty()) << c.markup << ": " << quiet.messages()[0].text;
    }
  }
}

TEST_F(toolbar_agent, a_failure_in_the_form_markup_leaves_its_controls_alone) {
  install_defaults();
  // A bad id in the form's own tag ends the step before any contained control is reached, so
  // Label3 keeps its empty caption.
  form.tag = "caption=abc";
  ui.answer(forms::Answer::OK);
  agent.SetResourceValuesForObject(form);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "CQorResourcesAgent.SetResourceValuesForObject");
  EXPECT_EQ(ui.messages()[0].icon, forms::Icon::None);
  EXPECT_EQ(form.at("Label3").caption(), "");

  // A control with a form's type name but no controls of its own.
  Control odd("frmOdd", "x");
  ui.answer(forms::Answer::OK);
  // The control gets its own caption first, then fails as a container because it is not a Form.
  agent.SetResourceValuesWithMarkupString(odd, "200");
  EXPECT_EQ(odd.caption(), "Ok");
  EXPECT_EQ(ui.messages().back().text, "General Failure");
}

TEST_F(toolbar_agent, font_sizes_follow_the_change_between_sets) {
  install_defaults();
  EXPECT_EQ(agent.font_size_change(), 0);
  // The fake's size of 10 against the default's 8 gives a change of 2.
  ASSERT_EQ(agent.SetResources(static_cast<com::IDispatch*>(com::make<FakeSet>(10, 81).get())), com::S_OK);
  EXPECT_EQ(agent.font_size_change(), 2);
  Control label("Label", "l");
  label.tag = "200";
  agent.SetResourceValuesForObject(label);
  EXPECT_EQ(label.caption(), "S200");
  EXPECT_EQ(label.font()->name, "Gothic");
  EXPECT_EQ(label.font()->size, 10);  // 8.25 → 8 → 10

  // Size 8 after 10 gives a change of -2, so the label's 10 goes back to 8.
  ASSERT_EQ(agent.SetResources(static_cast<com::IDispatch*>(com::make<FakeSet>(8, 81).get())), com::S_OK);
  EXPECT_EQ(agent.font_size_change(), -2);
  agent.SetResourceValuesForObject(label);
  EXPECT_EQ(label.font()->size, 8);

  // Something that is no resource set is refused and the set stays.
  auto not_a_set = com::make<com::Collection>();
  // A collection does not answer QorResource, so SetResources returns E_NOINTERFACE and the change
  // stays -2.
  EXPECT_EQ(agent.SetResources(static_cast<com::IDispatch*>(not_a_set.get())), com::E_NOINTERFACE);
  EXPECT_EQ(agent.font_size_change(), -2);

  // A set whose size is outside 16 bits fails and the old change stays.
  EXPECT_EQ(agent.SetResources(static_cast<com::IDispatch*>(com::make<FakeSet>(70000, 1).get())),
            com::DISP_E_OVERFLOW);
  EXPECT_EQ(agent.font_size_change(), -2);
}

TEST(qorresourcesagent_test, sets_come_from_the_localization_library_when_it_accepts_their_font) {
  forms::TestUi ui;
  // Loads a set for a country and checks the country that the returned set reports.
  auto check_country = [](CQorResourcesAgent& a, std::int32_t country, std::int32_t expected) {
    auto set = a.LoadResourcesForObject("{EF71070E-4B81-4a69-8CE8-4314AE96328A}", country);
    ASSERT_TRUE(set.ok());
    std::int32_t got = -1;
    ASSERT_EQ((*set)->get_CountryCode(&got), com::S_OK);
    EXPECT_EQ(got, expected);
  };

  // No library: every lookup ends in the default set.
  CQorResourcesAgent plain(resources::toolbar_library(), ui, none());
  EXPECT_FALSE(plain.resources());
  // The first call installs the default set whatever country is asked for, so 49 gives 0.
  check_country(plain, 49, 0);
  check_country(plain, 0, 0);
  check_country(plain, 0, 0);  // the same country again keeps the set
  EXPECT_EQ(plain.font_size_change(), 0);
  // Each fallback clears the error info, so none is left behind.
  EXPECT_EQ(com::peek_error_info(), nullptr);

  // The registry of the test names no localization library.
  CQorResourcesAgent registered(resources::toolbar_library(), ui);
  // Without a registered manager the factory fails, and every lookup falls back.
  check_country(registered, 0, 0);
  check_country(registered, 49, 0);
  EXPECT_EQ(com::peek_error_info(), nullptr);

  auto accepting = com::make<FakeManager>(com::make<FakeSet>(10, 81), true);
  CQorResourcesAgent localized(resources::toolbar_library(), ui, offering(accepting));
  // The first load only installs the default set; the second asks the fake manager for country 81.
  check_country(localized, 0, 0);
  check_country(localized, 81, 81);
  EXPECT_EQ(accepting->checked, "Gothic");
  // The fake's size of 10 against the default's 8 gives a change of 2.
  EXPECT_EQ(localized.font_size_change(), 2);
  check_country(localized, 81, 81);
  EXPECT_EQ(localized.font_size_change(), 0);  // the same set again: no further change

  auto rejecting = com::make<FakeManager>(com::make<FakeSet>(10, 81), false);
  CQorResourcesAgent refused(resources::toolbar_library(), ui, offering(rejecting));
  check_country(refused, 0, 0);
  // A rejected font gives the default set, which reports country 0.
  check_country(refused, 81, 0);

  auto failing = com::make<FakeManager>(nullptr, true);
  CQorResourcesAgent failed(resources::toolbar_library(), ui, offering(failing));
  check_country(failed, 0, 0);
  // A manager whose lookup fails also ends in the default set.
  check_country(failed, 81, 0);
}

// The repeated-measurement library's agent: fields only, no fonts, frames as containers.
TEST(qorresourcesagent_test, earlier_form_never_changes_fonts) {
  forms::TestUi ui;
  // The earlier form loads the default set while it is being constructed.
  CQorResourcesAgent agent(resources::repeat_measure_library(), ui, none());
  ASSERT_TRUE(agent.resources());  // loaded at creation
  Form control("RepeatMeasurement");
  auto& frame = control.add("Frame", "Frame1");
  frame.tag = "Caption=300";
  auto& option = frame.add("OptionButton", "immediateOption");
  option.tag = "Caption=301;ToolTipText=302";
  auto& hours = control.add("TextBox", "intervalHours");
  hours.tag = "305";

  // Only the frame and the text box are passed; the option button is reached because the earlier
  // form walks a frame's children.
  agent.SetResourceValuesForSubordinateObjects(std::vector<Control*>{&frame, &hours});
  EXPECT_EQ(frame.caption(), "Start");
  EXPECT_EQ(option.caption(), "Immediately");
  EXPECT_EQ(option.get(Property::ToolTipText), "Select to start measurements right away");
  EXPECT_EQ(hours.text(), "Hours");
  // The earlier form writes strings only, so the option keeps its own font name and size.
  EXPECT_EQ(option.font()->name, "MS Sans Serif");
  EXPECT_EQ(option.font()->size, 8.25);

  ui.answer(forms::Answer::OK);
  Control label("Label", "l");
  // font_only is not a field of the earlier form, so it is reported as not recognized, in the
  // earlier form's wording and with the critical icon.
  agent.SetResourceValuesWithMarkupString(label, "font_only=1");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "font_only\r\nField name is not recognized\r\nfor control type = label");
  EXPECT_EQ(ui.messages()[0].icon, forms::Icon::Critical);
  agent.SetResourceValuesWithMarkupString(label, "caption=abc");  // no message in this form
  EXPECT_EQ(ui.messages().size(), 1u);
}

}  // namespace
