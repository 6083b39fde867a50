// Screen images, stored states and set-up blocks of the simulated 47310, reached through
// the core's Connect, the GPIB component QorNI488 and the simulated bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/errorinfo.h"
#include "imaging/codec.h"
#include "server/core47310.h"
#include "private_folders.h"
#include "simulated_bus.h"

namespace {

using server::CCore47310;
using Bytes = std::vector<std::uint8_t>;

std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

// Board 0 holds one 47310B at pad 7, in OSC mode, with two channels and 1024 points; pad 7 matches
// the GPIB0::7::INSTR resource used in SetUp.
constexpr const char* kBus = R"({"boards": [{"board": 0, "pad": 0, "devices": [
  {"pad": 7, "model": "47310B", "mode": "OSC", "channels": [1, 2], "points": 1024}]}]})";

class instrumentcontrol47310_gpib_test : public ::testing::Test {
 protected:
  // Installed once per suite, before any fixture's SetUp connects to it.
  static void SetUpTestSuite() { server::test::install_simulated_bus(kBus); }
  void SetUp() override {
    // Each test gets a fresh core connected through the QorIONI488.GPIB component, and the error
    // description is printed if connecting fails.
    core_ = com::make<CCore47310>();
    ASSERT_EQ(core_->Connect(std::string("GPIB0::7::INSTR"), std::string("QorIONI488.GPIB")), com::S_OK)
        << description();
    // Device error detection is turned on for every test before any command is sent.
    ASSERT_EQ(core_->Connection().put_DetectDeviceErrors(com::VARIANT_TRUE), com::S_OK);
  }

  // A failed query records a test failure and returns 0.
  double TimebaseScale() {
    double seconds = 0;
    EXPECT_EQ(core_->Connection().Query(":TIM:SCAL?", &seconds), com::S_OK) << description();
    return seconds;
  }
  void SetTimebaseScale(double seconds) {
    // Scientific notation with three decimals, so 2e-9 is sent as ":TIM:SCAL 2.000E-09".
    ASSERT_EQ(core_->Connection().Send(fmt::format(":TIM:SCAL {:.3E}", seconds)), com::S_OK) << description();
  }

  server::test::PrivateFolders folders_;
  // Declared after folders_, so the folder object exists when this reference binds to its root.
  const std::filesystem::path& folder_ = folders_.root();
  com::Ptr<CCore47310> core_;
};

Bytes read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty vector, which the size assertion
  // then rejects.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(instrumentcontrol47310_gpib_test, screen_is_saved_in_every_format) {
  struct Case {
    const char* name;
    std::int32_t format;
    Bytes magic;
  };
  // Each case checks only the file's leading signature bytes; format 100 is expected to pick the
  // type from the extension, in upper or lower case.
  const Case cases[] = {
      {"s.bmp", 0, {'B', 'M'}},         {"s.gif", 3, {'G', 'I', 'F'}},   {"s.wmf", 4, {0xD7, 0xCD, 0xC6, 0x9A}},
      {"s.emf", 5, {1, 0, 0, 0}},       {"s.tif", 6, {'I', 'I', '*'}},   {"s.jpg", 7, {0xFF, 0xD8, 0xFF}},
      {"s.png", 8, {0x89, 'P', 'N', 'G'}}, {"t.JPG", 100, {0xFF, 0xD8, 0xFF}}, {"t.png", 100, {0x89, 'P', 'N', 'G'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder_ / c.name;
    ASSERT_EQ(core_->SaveScreenImage(file.string(), c.format), com::S_OK) << description();
    const Bytes bytes = read(file);
    ASSERT_GE(bytes.size(), c.magic.size());
    EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
  }
  // The saved GIF is the instrument's screen.
  const auto screen = imaging::decode_gif(read(folder_ / "s.gif"));
  ASSERT_TRUE(screen.ok());
  EXPECT_EQ(screen->width, 640);
  EXPECT_EQ(screen->height, 480);
  com::Ptr<com::IPicture> picture;
  ASSERT_EQ(core_->GetScreenImage(0, &picture), com::S_OK) << description();
  std::int32_t width = 0;
  ASSERT_EQ(picture->get_Width(&width), com::S_OK);
  // The picture's width is expected in the units himetric_from_pixels gives for the 640-pixel
  // screen width.
  EXPECT_EQ(width, com::himetric_from_pixels(640, 96));
}

TEST_F(instrumentcontrol47310_gpib_test, set_up_block_read_and_written_back_restores_the_set_up) {
  // The block read next must capture 2e-9, so that writing it back after the change to 5e-6
  // restores it and a second read matches.
  SetTimebaseScale(2e-9);
  com::Variant block;
  ASSERT_EQ(core_->ReadStateData(&block), com::S_OK) << description();
  SetTimebaseScale(5e-6);
  ASSERT_EQ(core_->WriteStateData(block), com::S_OK) << description();
  EXPECT_DOUBLE_EQ(TimebaseScale(), 2e-9);
  com::Variant again;
  ASSERT_EQ(core_->ReadStateData(&again), com::S_OK) << description();
  EXPECT_EQ(again, block);
}

TEST_F(instrumentcontrol47310_gpib_test, saved_state_is_recalled) {
  SetTimebaseScale(1e-9);
  // Slot 3 keeps 1e-9 while the live set-up moves to 1e-3, and recalling the slot brings the value
  // back.
  ASSERT_EQ(core_->SaveState(3), com::S_OK) << description();
  SetTimebaseScale(1e-3);
  ASSERT_EQ(core_->RecallState(3), com::S_OK) << description();
  EXPECT_DOUBLE_EQ(TimebaseScale(), 1e-9);
  std::int32_t result = -1;
  std::string message;
  // After the recall, the self-test is expected to report a result of 0.
  ASSERT_EQ(core_->SelfTest(&message, &result), com::S_OK) << description();
  EXPECT_EQ(result, 0);
}

}  // namespace
