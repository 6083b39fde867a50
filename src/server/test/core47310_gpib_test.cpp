// The core through the GPIB component QorNI488, registered in this test's own registry,
// over the simulated bus and its 47310 in each of its modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "com/errorinfo.h"
#include "server/core47310.h"
#include "simulated_bus.h"

namespace {

using server::CCore47310;

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

// 7: oscilloscope with channels 1 and 3 on; 10: eye with histogram and mask test on;
// 11: TDR with a TDR module on the left.
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "model": "47310B", "mode": "OSC", "left_module": "47381A", "right_module": "47381A",
   "channels": [1, 3], "points": 1024},
  {"pad": 10, "model": "47310B", "mode": "EYE", "left_module": "47381A", "right_module": "Not Present",
   "channels": [1], "histogram": true, "mask_test": true},
  {"pad": 11, "model": "47310B", "mode": "TDR", "left_module": "47354A", "right_module": "Not Present",
   "channels": [1]}]}]})";

class core47310_gpib_test : public ::testing::Test {
 protected:
  // Installed once for the whole suite, before any test, so every core created here finds the
  // three devices at addresses 7, 10 and 11.
  static void SetUpTestSuite() { server::test::install_simulated_bus(kBus); }

  com::Ptr<CCore47310> Connect(int address) {
    auto core = com::make<CCore47310>();
    // The resource string names board 0 and the device's address, for example GPIB0::7::INSTR, and
    // the component is created by its registered name.
    EXPECT_EQ(core->Connection().CreateIO(fmt::format("GPIB0::{}::INSTR", address), "QorIONI488.GPIB"), com::S_OK)
        << description();
    std::string model;
    EXPECT_EQ(core->Connection().ConnectInstrument(&model), com::S_OK) << description();
    // The model reported while connecting is passed to SetModel before any measurement, so the
    // core uses that model's tables.
    core->SetModel(model);
    // With detection on, the core adds an *ESR? query around each measurement, as the scripted
    // core test shows, so instrument errors are checked as well.
    EXPECT_EQ(core->Connection().put_DetectDeviceErrors(com::VARIANT_TRUE), com::S_OK);
    return core;
  }
};

TEST_F(core47310_gpib_test, every_measurement_interface_in_every_mode) {
  struct Mode {
    int address;
    std::int32_t mode;
  };
  // Each address runs in its own mode; GetInstrumentMode must give 0 for OSC, 1 for EYE and 2 for
  // TDR.
  for (const auto& m : {Mode{7, 0}, Mode{10, 1}, Mode{11, 2}}) {
    SCOPED_TRACE(m.address);
    auto core = Connect(m.address);
    std::int32_t mode = -1;
    ASSERT_EQ(core->GetInstrumentMode(&mode), com::S_OK) << description();
    EXPECT_EQ(mode, m.mode);
    double value = 0;
    std::string text;
    com::VariantBool on{};
    // Reports the interface and member that failed, together with the error description the core
    // left behind.
    auto ok = [&](com::HRESULT hr, const char* what) { EXPECT_EQ(hr, com::S_OK) << what << ": " << description(); };
    ok(core->VPP(1, &text, &value), "Amplitude.VPP");
    ok(core->RiseTime(1, 1, &text, &value), "Time.RiseTime");
    ok(core->ExtinctionRatio(1, "DEC", &text, &value), "Measure.ExtinctionRatio");
    ok(core->HistogramOn(nullptr, &on), "Histogram.HistogramOn");
    ok(core->Mean(nullptr, &value), "Histogram.Mean");
    ok(core->MaskTestOn(nullptr, &on), "MaskTest.MaskTestOn");
    ok(core->WaveformCount(nullptr, &value), "MaskTest.WaveformCount");
    ok(core->X1(nullptr, &value), "Marker.X1");
    ok(core->MarkerSource1(&text), "Marker.MarkerSource1");
    ok(core->TimebaseScale("TIME", nullptr, &value), "Timebase.TimebaseScale");
    ok(core->TimebaseUnits(nullptr, &text), "Timebase.TimebaseUnits");
    // Channel 1 is switched on in every device of kBus, so Enabled must read true in each mode.
    ok(core->get_ChannelEnable(1, &on), "Channel.Enabled");
    EXPECT_EQ(on, com::VARIANT_TRUE);
    ok(core->ChannelScale(1, nullptr, &value), "Channel.ChannelScale");
    ok(core->LeftModuleModel(nullptr, &text), "Utilities.LeftModuleModel");
    if (m.mode == 2) {  // responses belong to TDR modules
      ok(core->get_RespEnabled(1, &on), "Response.RespEnabled");
      ok(core->LeftModuleInfo(nullptr, &text), "TDR.LeftModuleInfo");
      ok(core->ResponseChannelStatus(2, 1, nullptr, &text), "TDR.ResponseChannelStatus");
      ok(core->TDRHorzPos(2, 1, nullptr, &value), "Timebase.TDRHorzPos");
    }
  }
}

TEST_F(core47310_gpib_test, waveform_agrees_with_the_instruments_peak_to_peak) {
  auto core = Connect(7);
  // The two channels switched on at address 7.
  for (const std::int32_t channel : {1, 3}) {
    SCOPED_TRACE(channel);
    double vpp = 0;
    std::string result;
    ASSERT_EQ(core->VPP(channel, &result, &vpp), com::S_OK) << description();
    com::Variant time, data;
    std::int32_t start = -1, width = -1;
    ASSERT_EQ(core->GetWaveformData(channel, 0, &time, &data, &start, &width), com::S_OK) << description();
    const auto* table = data.array_if();
    ASSERT_NE(table, nullptr);
    // Row 0 of column 0 holds the label, such as Chan3; the samples follow in rows 1 up to the
    // upper bound, which the loop below scans.
    EXPECT_EQ(*table->get({0, 0}), com::Variant(fmt::format("Chan{}", channel)));
    double low = 1e300, high = -1e300;
    for (std::int32_t row = 1; row <= table->upper(0); ++row) {
      const double v = *table->get({row, 0})->to_r8();
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // The spread of the returned samples must agree with the instrument's own VPP to within 0.1%
    // of its size.
    EXPECT_NEAR(high - low, vpp, std::abs(vpp) * 1e-3) << result;
    EXPECT_EQ(time.array_if()->upper(0), table->upper(0));
  }
  com::Variant all;
  ASSERT_EQ(core->GetAllWaveformData(&all, nullptr, nullptr), com::S_OK) << description();
  // Column 0 is the time axis, and the enabled channels follow in order, so with channels 1 and 3
  // on, column 2 is labelled Chan3.
  EXPECT_EQ(*all.array_if()->get({0, 2}), com::Variant("Chan3"));
}

}  // namespace
