/*
 * These tests check CModels47310, a model table with the generic record "473XXX" at index 0 and
 * the supported models at 1 and 2. They also check an options table in which alias keywords share
 * one bit. Selecting by exact name or by index falls back to record 0 when nothing matches.
 * Unknown keywords and records throw, and the failure description is what failure_of returns.
 */
#include "server/models47310.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/errorinfo.h"
#include "failure_of.h"
#include "server/hresulterror.h"

namespace {

using server::test::failure_of;
using server::CModels47310;
using server::HResultError;
using Names = std::vector<std::string>;

class models47310_test : public ::testing::Test {
 protected:
  // Error info is cleared, because the last test reads the description that SetOptions leaves
  // behind.
  void SetUp() override { com::clear_error_info(); }
  CModels47310 models_{"QorOrmelinZDXServer.Core47310.1"};
};

// Names match exactly and case-sensitively. "47310a", "" and even "473XXX" select record 0 and
// count as unsupported. The profile stays 0 for every model here.
TEST_F(models47310_test, model_selection_by_name) {
  struct Case {
    const char* name;
    std::int16_t index;
    bool supported;
    const char* current_name;
  };
  for (auto c : {Case{"47310A", 1, true, "47310A"}, Case{"47310B", 2, true, "47310B"},
                 Case{"47310C", 0, false, "473XXX"}, Case{"47310a", 0, false, "473XXX"},
                 Case{"", 0, false, "473XXX"}, Case{"473XXX", 0, false, "473XXX"}}) {
    SCOPED_TRACE(c.name);
    models_.SetModel(c.name);
    EXPECT_EQ(models_.CurrentModel(), c.index);
    EXPECT_EQ(models_.IsSupportedModel(), c.supported);
    EXPECT_EQ(models_.IsSupportedModelName(c.name), c.supported);
    EXPECT_EQ(models_.CurrentModelName(), c.current_name);
    EXPECT_TRUE(models_.IsCurrentModelName(c.current_name));
    EXPECT_TRUE(models_.IsCurrentModel(c.index));
    EXPECT_EQ(models_.CurrentProfile(), 0);
  }
}

// Selecting model 2 before each bad index makes a result of 0 show a real fallback rather than the
// starting value. The test includes INT16_MIN.
TEST_F(models47310_test, select_model_falls_back_to_the_generic_record) {
  models_.SelectModel(2);
  EXPECT_EQ(models_.CurrentModelName(), "47310B");
  for (std::int16_t bad : {3, 7, -1, INT16_MIN}) {
    models_.SelectModel(2);
    models_.SelectModel(bad);
    EXPECT_EQ(models_.CurrentModel(), 0) << bad;
  }
}

// NumberOfModels counts only the two supported records, not the generic one. Lookups past the
// table or below zero yield null rather than throwing.
TEST_F(models47310_test, the_table_holds_two_supported_models_and_the_generic_record) {
  EXPECT_EQ(models_.NumberOfModels(), 2);
  EXPECT_EQ(models_.SupportedModels(), (Names{"47310A", "47310B"}));
  EXPECT_EQ(models_.ModelName(0), "473XXX");
  EXPECT_TRUE(models_.IsModelRecord(2));
  EXPECT_FALSE(models_.IsModelRecord(3));
  EXPECT_FALSE(models_.IsModelRecord(-1));
  EXPECT_EQ(models_.LookupModelRecord(3), nullptr);
  EXPECT_EQ(models_.LookupOptionRecord(4), nullptr);
  EXPECT_EQ(models_.LookupOptionRecord(-1), nullptr);
  EXPECT_EQ(models_.ErrorObject().HelpFile(), "OrmelinControl.hlp");
}

// Adding one keyword sets a bit that its alias shares. InstalledOptions then lists a description
// for every table entry whose bit is set, so "GPIB" alone yields "GPIB Communication" twice, once
// for GPIB and once for HPIB. Keywords match exactly: "gpib" and "GPIB " return null and install
// nothing.
TEST_F(models47310_test, option_keywords_share_bits) {
  struct Case {
    const char* added;
    bool in_table;
    Names installed;
  };
  const Case cases[] = {
      {"GPIB", true, {"GPIB Communication", "GPIB Communication"}},
      {"HPIB", true, {"GPIB Communication", "GPIB Communication"}},
      {"ASRL", true, {"RS-232 Communication", "RS-232 Communication"}},
      {"gpib", false, {}},
      {"GPIB ", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added);
    models_.ClearOptions();
    const auto* record = models_.AddOption(c.added);
    EXPECT_EQ(record != nullptr, c.in_table);
    if (record) {
      EXPECT_EQ(record->keyword, c.added);
    }
    EXPECT_EQ(models_.InstalledOptions(), c.installed);
  }
  models_.ClearOptions();
  models_.AddOption("GPIB");
  EXPECT_TRUE(models_.HasOption("HPIB"));
  EXPECT_FALSE(models_.HasOption("RS232"));
  models_.AddOption("RS232");
  // After GPIB and RS232 are added, the listing follows table order rather than the order of
  // adding.
  EXPECT_EQ(models_.InstalledOptions(),
            (Names{"RS-232 Communication", "GPIB Communication", "RS-232 Communication", "GPIB Communication"}));
  // Removing "HPIB" clears the shared bit, so "GPIB" is gone while the RS-232 bit, seen through
  // "ASRL", stays.
  models_.RemoveOption("HPIB");
  EXPECT_FALSE(models_.HasOption("GPIB"));
  EXPECT_TRUE(models_.HasOption("ASRL"));
  models_.ClearOptions();
  EXPECT_EQ(models_.InstalledOptions(), Names{});
}

// SetOptions does not split at commas. The whole reply "GPIB,RS232,OPT1" is looked up as one
// keyword, matches nothing, and installs nothing without failing.
TEST_F(models47310_test, set_options_takes_the_whole_reply_as_one_keyword) {
  models_.SetModel("47310A");
  models_.SetOptions("GPIB,RS232,OPT1");
  EXPECT_EQ(models_.InstalledOptions(), Names{});
  models_.SetOptions("GPIB");
  EXPECT_TRUE(models_.HasOption("GPIB"));
}

// Unknown option keywords and model records outside the table throw. The description begins with
// "CQorModelsBase:: method failed." and then names the keyword or the index.
TEST_F(models47310_test, unknown_keywords_and_records_fail) {
  EXPECT_EQ(failure_of([&] { models_.HasOption("USB"); }),
            "CQorModelsBase:: method failed.\nThe option \"USB\" is not in the options table.");
  EXPECT_EQ(failure_of([&] { models_.RemoveOption("USB"); }),
            "CQorModelsBase:: method failed.\nThe option \"USB\" is not in the options table.");
  EXPECT_EQ(failure_of([&] { models_.ModelName(7); }),
            "CQorModelsBase:: method failed.\nThe model record 7 does not exist.");
  EXPECT_EQ(failure_of([&] { models_.ModelName(-1); }),
            "CQorModelsBase:: method failed.\nThe model record -1 does not exist.");
}

}  // namespace

namespace {

// A table whose only model uses profile 1, for which no options reply is understood.
class ProfileOneModels : public server::CModels47310 {
 public:
  // Only index 0 exists, with profile 1, so the current record, 0, is a profile-1 model.
  const server::ModelRecord* LookupModelRecord(std::int16_t index) override {
    static constexpr server::ModelRecord record{"47399Z", 1};
    return index == 0 ? &record : nullptr;
  }
};

// For profile 1, SetOptions throws HResultError with E_FAIL and sets a description naming the
// profile. No option is installed. The test uses its own ProfileOneModels, not the fixture's
// models_.
TEST_F(models47310_test, set_options_fails_for_another_profile) {
  ProfileOneModels models;
  try {
    models.SetOptions("GPIB");
    ADD_FAILURE() << "no failure";
  } catch (const HResultError& e) {
    EXPECT_EQ(e.hr(), com::E_FAIL);
  }
  EXPECT_EQ(com::peek_error_info()->description,
            "CModels47310::SetOptions method failed.\nThe options of instrument profile 1 cannot be read.");
  EXPECT_EQ(models.InstalledOptions(), Names{});
}

}  // namespace
