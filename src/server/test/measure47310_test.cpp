// The Measure object and its six measurement objects over a core connected to a scripted
// instrument: what the core answers reaches the client unchanged, through the C++
// interfaces and late-bound by name.
#include "server/measure47310.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "scripted_core.h"

namespace {

using com::HRESULT;
using server::CMeasure47310;
using server::IAmplitude47310;
using server::test::description;
using Texts = std::vector<std::string>;

// Channel 1 on its present module, result codes already on, then the reading.
const Texts kVppOfChannel1{"47381A\n", "1\n", "ON\n", "1.5E-1,0\n"};

// SetUp hands the connected core to a new Measure object through its IMeasure47310 interface.
// Every measurement object taken from the Measure object therefore works on that core.
class measure47310_test : public server::test::ScriptedCore {
 protected:
  void SetUp() override {
    ScriptedCore::SetUp();
    measure_ = com::make<CMeasure47310>();
    ASSERT_EQ(measure_->InstallCore(static_cast<server::IMeasure47310*>(core_.get())), com::S_OK);
  }
  // The fetch is an EXPECT rather than an ASSERT, because ASSERT cannot be used in a function that
  // returns a value. On failure the caller gets a null pointer.
  com::Ptr<IAmplitude47310> Amplitude() {
    com::Ptr<IAmplitude47310> amplitude;
    EXPECT_EQ(measure_->get_Amplitude(&amplitude), com::S_OK);
    return amplitude;
  }

  com::Ptr<CMeasure47310> measure_;
};

// Repeated gets return one object, compared by COM identity, both through get_Amplitude and by
// name through IDispatch. For Time, Histogram, MaskTest, Marker and TDR, only two by-name reads
// are compared with each other.
TEST_F(measure47310_test, each_measurement_object_is_handed_out_as_the_same_object) {
  EXPECT_EQ(com::identity(Amplitude().get()), com::identity(Amplitude().get()));
  auto by_name = com::get_property(measure_.get(), "Amplitude");
  ASSERT_TRUE(by_name.ok());
  EXPECT_EQ(com::identity(by_name->to_dispatch().value().get()), com::identity(Amplitude().get()));
  for (const char* kind : {"Time", "Histogram", "MaskTest", "Marker", "TDR"}) {
    auto first = com::get_property(measure_.get(), kind);
    auto second = com::get_property(measure_.get(), kind);
    ASSERT_TRUE(first.ok() && second.ok()) << kind;
    EXPECT_EQ(com::identity(first->to_dispatch().value().get()), com::identity(second->to_dispatch().value().get()))
        << kind;
  }
}

// The four scripted replies answer, in order, the module query, the channel display query, the
// result-send query and the VPP query. "1.5E-1,0" yields the value 0.15 and result code 0, which
// is reported as "0, Result correct. No problem found.". The script is loaded again because the
// first call used up all four replies.
TEST_F(measure47310_test, a_measurement_returns_the_cores_value_and_result_text) {
  Script(kVppOfChannel1);
  double value = 0;
  std::string result;
  ASSERT_EQ(Amplitude()->VPP(1, &result, &value), com::S_OK) << description();
  EXPECT_EQ(value, 0.15);
  EXPECT_EQ(result, "0, Result correct. No problem found.");

  // The same, late-bound by name, with the result text as an out argument.
  Script(kVppOfChannel1);
  auto amplitude = com::get_property(measure_.get(), "Amplitude")->to_dispatch().value();
  com::Variant text;
  // The lowercase name "vpp" resolves to VPP. The result text comes back through the by-reference
  // Variant, and the value comes back as the call's result.
  auto vpp = com::call_method(amplitude.get(), "vpp", {1, com::Variant::by_ref(&text)});
  ASSERT_TRUE(vpp.ok()) << description();
  EXPECT_EQ(vpp->to_r8().value(), 0.15);
  EXPECT_EQ(text.to_text().value(), "0, Result correct. No problem found.");
  EXPECT_EQ(Writes(), (Texts{":MOD? LMOD", ":CHAN1:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN1", ":MEAS:VPP? ",
                             ":MOD? LMOD", ":CHAN1:DISP? ", ":MEAS:SEND?", ":MEAS:SOUR CHAN1", ":MEAS:VPP? "}));
}

// A component timeout and the out-of-range channel 7 each give the same failing code and
// description, whether the call goes to the core directly or through the Amplitude object.
TEST_F(measure47310_test, a_failure_of_the_core_keeps_its_code_and_description) {
  // Each call once on the core itself and once through the tree, on the same exchange.
  struct Case {
    const char* name;
    bool timeout;
    HRESULT (*call)(server::IAmplitude47310&);
  };
  const Case cases[] = {
      {"a timeout", true,
       [](server::IAmplitude47310& a) {
         double v = 0;
         return a.VPP(1, nullptr, &v);
       }},
      {"a bad channel", false,
       [](server::IAmplitude47310& a) {
         double v = 0;
         return a.VAmptd(7, nullptr, &v);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The timeout is scripted again before the second call, because the first call used it up.
    if (c.timeout) io_->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
    HRESULT direct = c.call(*core_);
    std::string direct_description = description();
    if (c.timeout) io_->reply_failure(com::IO_E_TIMEOUT, "Timeout occurred");
    // Error info is cleared, so the compared description comes only from the call through the
    // Amplitude object.
    com::clear_error_info();
    EXPECT_EQ(c.call(*Amplitude()), direct);
    EXPECT_EQ(description(), direct_description);
    EXPECT_TRUE(com::failed(direct));
  }
}

// After both the Measure object and the test's core pointer are released, the Amplitude object
// still reaches the scripted instrument. It therefore holds its own reference to the core.
TEST_F(measure47310_test, a_measurement_object_keeps_the_core_alive_after_its_owner_is_gone) {
  auto amplitude = Amplitude();
  measure_.reset();
  core_.reset();
  Script(kVppOfChannel1);
  double value = 0;
  EXPECT_EQ(amplitude->VPP(1, nullptr, &value), com::S_OK) << description();
  EXPECT_EQ(value, 0.15);
}

// Without a core, the Measure object's calls fail with E_FAIL, and the error carries the help file
// installed into it. An Amplitude object fetched afterwards still reports "OrmelinControl.hlp" and
// its own ProgID. So InstallHelpfile does not reach the measurement objects.
TEST(measure47310_without_core_test, the_help_file_stays_with_the_object_it_was_installed_in) {
  auto measure = com::make<CMeasure47310>();
  ASSERT_EQ(measure->InstallHelpfile("/opt/zdx/ZDXServer.hlp"), com::S_OK);
  double value = 0;
  EXPECT_EQ(measure->ExtinctionRatio(1, "DB", nullptr, &value), com::E_FAIL);
  EXPECT_EQ(description(), "CMeasure47310::ExtinctionRatio method failed.");
  EXPECT_EQ(com::peek_error_info()->help_file, "/opt/zdx/ZDXServer.hlp");
  // The measurement objects keep the help file they were made with.
  com::Ptr<IAmplitude47310> amplitude;
  ASSERT_EQ(measure->get_Amplitude(&amplitude), com::S_OK);
  EXPECT_EQ(amplitude->VPP(1, nullptr, &value), com::E_FAIL);
  EXPECT_EQ(description(), "CAmplitude47310::VPP method failed.");
  EXPECT_EQ(com::peek_error_info()->help_file, "OrmelinControl.hlp");
  EXPECT_EQ(com::peek_error_info()->source, "QorOrmelinZDXServer.Amplitude47310.1");
}

}  // namespace
