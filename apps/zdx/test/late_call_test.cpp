// The late-bound machinery of zdx against a small automation object: arguments from
// words, member paths, outputs found and named without type information, objects
// followed along a path.
#include "late_call.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "argument_text.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "launch/failure.h"
#include "member_path.h"
#include "usage_error.h"
#include "value_text.h"

namespace {

using com::HRESULT;
using com::Variant;

// Inputs come by value or const reference and outputs through pointers, and the tests expect each
// output back under these parameter names.
struct IMeter : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{7B1D2E30-4C5A-4F6B-8A9C-0D1E2F3A4B5C}");
  using base = com::IDispatch;
  virtual HRESULT VPP(std::int32_t Channel, std::string* ErrorMsg, double* Value) = 0;
  virtual HRESULT GetWaveformData(std::int32_t Channel, std::int32_t IsResponse, Variant* Time, Variant* Data,
                                  std::int32_t* DisplayStart, std::int32_t* DisplayWidth) = 0;
  virtual HRESULT SaveState(std::int32_t StateNumber) = 0;
  virtual HRESULT Connect(const std::optional<std::string>& Name, const std::optional<std::string>& ProgID) = 0;
  virtual HRESULT Echo(const std::string& Text, std::string* Same) = 0;
  virtual HRESULT Item(std::int32_t Index, com::Ptr<IMeter>* Child) = 0;
  virtual HRESULT get_Count(std::int32_t* Count) = 0;
  virtual HRESULT get_Enabled(com::VariantBool* On) = 0;
  virtual HRESULT put_Enabled(com::VariantBool On) = 0;
};

// Each entry pairs a member with its dispatch id; Item takes 0, the automation id of the default
// member. optional_from marks parameters from a position on as optional, yet VPP called with no
// arguments still fails because Channel stays required.
inline constexpr auto kMeterTable = com::dispatch_table<IMeter>(
    com::method<&IMeter::VPP>("VPP", 1, com::optional_from(1)),
    com::method<&IMeter::GetWaveformData>("GetWaveformData", 2, com::optional_from(4)),
    com::method<&IMeter::SaveState>("SaveState", 3), com::method<&IMeter::Connect>("Connect", 4),
    com::method<&IMeter::Echo>("Echo", 5), com::method<&IMeter::Item>("Item", 0),
    com::property<&IMeter::get_Count>("Count", 6),
    com::property<&IMeter::get_Enabled, &IMeter::put_Enabled>("Enabled", 7));

// depth bounds nesting: make<Meter>(2) gives children of depth 1 and grandchildren of depth 0,
// whose Item always fails, which the too_deep path relies on.
class Meter : public com::DispatchObject<kMeterTable> {
 public:
  explicit Meter(int depth = 1) : depth_(depth) {}

  HRESULT VPP(std::int32_t channel, std::string* message, double* value) override {
    // calls counts runs of the four measuring members only, not Echo, Item or the properties, so a
    // test can see that a member ran exactly once. Channel 2 yields 0.5, the value the first call
    // expects.
    ++calls;
    *value = 0.25 * channel;
    // The message is written only when the caller passed a place for it: channel 2 gets a warning
    // text, other channels an empty one.
    if (message) *message = channel == 2 ? "Result questionable" : "";
    return com::S_OK;
  }
  HRESULT GetWaveformData(std::int32_t channel, std::int32_t, Variant* time, Variant* data, std::int32_t* start,
                          std::int32_t* width) override {
    ++calls;
    *time = Variant(std::string("Time"));
    *data = Variant(fmt_chan(channel));
    *start = 3;
    *width = 7;
    return com::S_OK;
  }
  HRESULT SaveState(std::int32_t n) override {
    ++calls;
    // report_error attaches the description that the failure test looks for. Returning before
    // saved is set leaves saved at -1.
    if (n > 9)
      return com::report_error(com::E_UNEXPECTED,
                               "The StateNumber (" + std::to_string(n) + ") is not valid for the instrument.");
    saved = n;
    return com::S_OK;
  }
  HRESULT Connect(const std::optional<std::string>& name, const std::optional<std::string>& prog_id) override {
    ++calls;
    // Recording both lets the optional-input test see that a left-out ProgID arrives absent, not
    // as empty text.
    connected_to = name;
    prog_id_given = prog_id.has_value();
    return com::S_OK;
  }
  HRESULT Echo(const std::string& text, std::string* same) override {
    *same = text;
    return com::S_OK;
  }
  HRESULT Item(std::int32_t index, com::Ptr<IMeter>* child) override {
    // Item(5) and a third nested Item(1) from the depth-2 meter both end here. Even indices switch
    // the child on, so Item(1).Item(2) reaches an enabled object.
    if (depth_ == 0 || index < 1 || index > 4) return com::report_error(com::E_FAIL, "No such item.");
    *child = com::make<Meter>(depth_ - 1);
    (*child)->put_Enabled(com::to_variant_bool(index % 2 == 0));
    return com::S_OK;
  }
  HRESULT get_Count(std::int32_t* count) override {
    *count = 4;
    return com::S_OK;
  }
  HRESULT get_Enabled(com::VariantBool* on) override {
    *on = enabled_;
    return com::S_OK;
  }
  HRESULT put_Enabled(com::VariantBool on) override {
    enabled_ = on;
    return com::S_OK;
  }

  // saved starts at -1, so a test can tell that no SaveState stored a number.
  int calls = 0;
  int saved = -1;
  std::optional<std::string> connected_to;
  bool prog_id_given = false;

 private:
  static std::string fmt_chan(int c) { return "Chan" + std::to_string(c); }
  int depth_;
  com::VariantBool enabled_ = com::VARIANT_FALSE;
};

TEST(late_call_test, words_become_the_values_they_plainly_are) {
  // The cases show a word becoming a number only when it is written as that number prints back.
  // "2.5" and "1e-09" become numbers, while "2.50", "1e-9" and "007" stay text. 99999999999 is too
  // large for a 32-bit int and becomes a double. Surrounding quotes make text and are dropped, and
  // a lone quote stays a character.
  struct Case {
    std::string word;
    Variant value;
  } cases[] = {
      {"1", Variant(std::int32_t{1})},
      {"-3", Variant(std::int32_t{-3})},
      {"2.5", Variant(2.5)},
      {"1e-09", Variant(1e-09)},
      {"True", Variant(true)},
      {"false", Variant(false)},
      {"\"12\"", Variant(std::string("12"))},
      {"'a, b'", Variant(std::string("a, b"))},
      {"007", Variant(std::string("007"))},
      {"1e-9", Variant(std::string("1e-9"))},
      {"2.50", Variant(std::string("2.50"))},
      {"99999999999", Variant(99999999999.0)},
      {"TIME", Variant(std::string("TIME"))},
      {"", Variant(std::string())},
      {"\"", Variant(std::string("\""))},
  };
  for (const auto& c : cases) EXPECT_EQ(zdx::argument_value(c.word), c.value) << c.word;
}

TEST(late_call_test, member_paths_parse_with_their_arguments) {
  auto steps = zdx::parse_member_path("Channels.Item(2).Enabled");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1].name, "Item");
  EXPECT_EQ(steps[1].arguments, std::vector<std::string>{"2"});
  EXPECT_TRUE(steps[2].arguments.empty());
  // Spaces around arguments go, and quoted text keeps its dots, commas and parentheses. Empty
  // parentheses still count, so path_text writes C() back.
  auto quoted = zdx::parse_member_path("A.B( 1 , \"x.y,(z)\" ,'q').C()");
  ASSERT_EQ(quoted.size(), 3u);
  EXPECT_EQ(quoted[1].arguments, (std::vector<std::string>{"1", "\"x.y,(z)\"", "'q'"}));
  EXPECT_TRUE(quoted[2].has_parentheses);
  EXPECT_EQ(zdx::path_text(quoted), "A.B(1,\"x.y,(z)\",'q').C()");

  // Each must throw UsageError. The cases are an empty step, a missing or extra parenthesis, a
  // trailing comma, an unclosed quote, text after the closing parenthesis, a leading digit, a
  // space in a name and nested parentheses.
  for (std::string bad : {"", ".A", "A.", "A..B", "A(1", "A(1,)", "A(\"x)", "A(1)B", "1A", "A B", "A((1))"})
    EXPECT_THROW(zdx::parse_member_path(bad), zdx::UsageError) << bad;
}

class late_call_fixture : public ::testing::Test {
 protected:
  com::Ptr<Meter> meter = com::make<Meter>(2);
  IMeter* object() { return meter.get(); }
};

TEST_F(late_call_fixture, outputs_are_read_back_and_named_and_the_member_runs_once) {
  // The lowercase name still finds VPP.
  auto vpp = zdx::call_member(object(), "vpp", {Variant(std::int32_t{2})});
  ASSERT_TRUE(vpp.result);
  EXPECT_EQ(vpp.result->name, "Value");
  EXPECT_EQ(vpp.result->value, Variant(0.5));
  // Value, the last pointer parameter, comes back as the result, and ErrorMsg as the only extra
  // output.
  ASSERT_EQ(vpp.outs.size(), 1u);
  EXPECT_EQ(vpp.outs[0].name, "ErrorMsg");
  EXPECT_EQ(vpp.outs[0].value, Variant(std::string("Result questionable")));
  EXPECT_EQ(meter->calls, 1);

  // Only Channel and IsResponse are passed, yet the outputs come back by name.
  auto waveform = zdx::call_member(object(), "GetWaveformData", {Variant(std::int32_t{3}), Variant(std::int32_t{0})});
  ASSERT_NE(waveform.out("Time"), nullptr);
  EXPECT_EQ(*waveform.out("Time"), Variant(std::string("Time")));
  EXPECT_EQ(*waveform.out("Data"), Variant(std::string("Chan3")));
  EXPECT_EQ(*waveform.out("DisplayStart"), Variant(std::int32_t{3}));
  EXPECT_EQ(meter->calls, 2);

  auto save = zdx::call_member(object(), "SaveState", {Variant(std::int32_t{3})});
  // SaveState has no pointer parameters, so it yields neither a result nor outputs.
  EXPECT_FALSE(save.result);
  EXPECT_TRUE(save.outs.empty());
  EXPECT_EQ(meter->saved, 3);
  EXPECT_EQ(meter->calls, 3);
}

TEST_F(late_call_fixture, optional_inputs_left_out_stay_absent) {
  auto connect = zdx::call_member(object(), "Connect", {Variant(std::string("GPIB0::7::INSTR"))});
  EXPECT_TRUE(connect.outs.empty());
  EXPECT_EQ(meter->connected_to, "GPIB0::7::INSTR");
  EXPECT_FALSE(meter->prog_id_given);
  EXPECT_EQ(meter->calls, 1);
}

TEST_F(late_call_fixture, a_member_taking_text_gets_the_word_as_typed) {
  // argument_value turns several of these words into numbers or booleans, yet Echo, which takes
  // text, must receive each word exactly as typed.
  for (std::string word : {"007", "2", "2.5", "True", "1e-9", "CHAN1"}) {
    auto echo = zdx::call_member(object(), "Echo", {zdx::argument_value(word)});
    ASSERT_TRUE(echo.result);
    EXPECT_EQ(echo.result->value, Variant(word)) << word;
  }
}

TEST_F(late_call_fixture, failures_carry_the_objects_description) {
  // Each case gives the expected HRESULT and a text the failure must mention. The cases are an
  // error the object reported, an unknown member, a wrong argument count, a missing required
  // argument, and text where a number is needed.
  struct Case {
    std::string member;
    std::vector<Variant> args;
    com::HRESULT hr;
    std::string line;
  } cases[] = {
      {"SaveState", {Variant(std::int32_t{10})}, com::E_UNEXPECTED, "The StateNumber (10) is not valid"},
      {"Frobnicate", {}, com::DISP_E_UNKNOWNNAME, "The object has no member 'Frobnicate'."},
      {"SaveState", {Variant(1), Variant(2)}, com::DISP_E_BADPARAMCOUNT, "'SaveState' takes 1 argument(s), not 2."},
      {"VPP", {}, com::DISP_E_PARAMNOTOPTIONAL, "Argument 1 of 'VPP' may not be left out."},
      {"VPP", {Variant(std::string("one"))}, com::DISP_E_TYPEMISMATCH, "Argument 1 of 'VPP' has the wrong type."},
  };
  for (const auto& c : cases) {
    try {
      zdx::call_member(object(), c.member, c.args);
      ADD_FAILURE() << c.member;
    } catch (const launch::Failure& f) {
      EXPECT_EQ(f.hr(), c.hr) << c.line;
      EXPECT_TRUE(f.mentions(c.line)) << f.what();
    }
  }
  // Neither SaveState call stored a number: the first failed inside the member and the second was
  // refused for its argument count.
  EXPECT_EQ(meter->saved, -1);
}

TEST_F(late_call_fixture, paths_follow_objects_and_properties_are_put) {
  auto steps = zdx::parse_member_path("Item(1).Item(2)");
  // Item(1) from depth 2 gives a disabled depth-1 child, and its Item(2) gives an enabled one of
  // depth 0.
  auto child = zdx::follow(meter, steps);
  auto enabled = zdx::call_member(child.get(), "Enabled", {});
  EXPECT_EQ(enabled.result->value, Variant(true));
  // The word False becomes a boolean before it is put.
  zdx::put_member(child.get(), "Enabled", {}, zdx::argument_value("False"));
  EXPECT_EQ(zdx::call_member(child.get(), "Enabled", {}).result->value, Variant(false));

  // Count yields a number, so there is no object to take Item from.
  auto not_object = zdx::parse_member_path("Count.Item(1)");
  EXPECT_THROW(zdx::follow(meter, not_object), launch::Failure);
  auto too_deep = zdx::parse_member_path("Item(1).Item(1).Item(1)");
  EXPECT_THROW(zdx::follow(meter, too_deep), launch::Failure);
  auto out_of_range = zdx::parse_member_path("Item(5)");
  EXPECT_THROW(zdx::follow(meter, out_of_range), launch::Failure);
}

TEST(value_text_test, values_print_in_their_shortest_form) {
  // Three rows by two columns, with row 0 holding the headings, as in a waveform table.
  auto table = com::SafeArray::create(com::VarType::Variant, {{0, 3}, {0, 2}});
  ASSERT_TRUE(table);
  for (auto [r, c, v] : {std::tuple{0, 0, Variant("Time")},
                         {0, 1, Variant("Chan1")},
                         {1, 0, Variant(-2e-09)},
                         {1, 1, Variant(0.1)},
                         {2, 0, Variant(1e-09)},
                         {2, 1, Variant(1.0 / 3)}})
    ASSERT_EQ(table->put({r, c}, v), com::S_OK);
  Variant value(std::move(*table));
  // A two-dimensional value prints its name, then one indented line per row. 1.0 / 3 shows the 16
  // digits of its shortest round-trip form.
  EXPECT_EQ(zdx::value_lines("Data", value),
            (std::vector<std::string>{"Data:", "  Time, Chan1", "  -2e-09, 0.1", "  1e-09, 0.3333333333333333"}));
  // value_json keeps the heading row at index 0, so index 1 is the first data row.
  EXPECT_EQ(zdx::value_json(value)[1], nlohmann::ordered_json::array({-2e-09, 0.1}));
  EXPECT_EQ(zdx::value_text(Variant(true)), "True");
  EXPECT_EQ(zdx::value_text(Variant(0.1)), "0.1");
  auto names = com::SafeArray::vector(com::VarType::Bstr, 2);
  ASSERT_EQ(names.put({0}, Variant("A")), com::S_OK);
  ASSERT_EQ(names.put({1}, Variant("B")), com::S_OK);
  // A one-dimensional array fits on the name's own line.
  EXPECT_EQ(zdx::value_lines("Names", Variant(names)), std::vector<std::string>{"Names: A, B"});
}

}  // namespace
