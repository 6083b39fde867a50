/*
 * Tests the per-model range table for three known models and one unknown model. In every case a
 * state number passes CheckRange from 0 to 9 and an analog channel passes from 1 to 4. CoerceValue
 * clamps a value outside the range to the nearest bound, e.g. -1 to 0 and 10 to 9 for a state, and
 * 0 to 1 and 5 to 4 for a channel. Construction throws when a supplied table's model names or row
 * count differ from the expected ones.
 */
#include "server/ranges47310.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "com/errorinfo.h"

namespace {

using server::AnalogChannels;
using server::CRanges47310;
using server::RangesRecord;
using server::StateNumber;

TEST(ranges47310_test, bounds_of_every_model) {
  CRanges47310 ranges("QorOrmelinZDXServer.Core47310.1");
  struct Case {
    std::int32_t value;
    bool state_ok, channel_ok;
    std::int32_t state_coerced, channel_coerced;
  };
  const Case cases[] = {
      {-1, false, false, 0, 1}, {0, true, false, 0, 1}, {1, true, true, 1, 1}, {4, true, true, 4, 4},
      {5, true, false, 5, 4},   {7, true, false, 7, 4}, {9, true, false, 9, 4}, {10, false, false, 9, 4},
  };
  for (const char* model : {"473XXX", "47310A", "47310B", "unknown"}) {
    // The same ranges object is switched from model to model, so SetModel alone changes which row
    // is checked.
    ranges.SetModel(model);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << model << " " << c.value);
      EXPECT_EQ(ranges.CheckRange(StateNumber{c.value}), c.state_ok);
      EXPECT_EQ(ranges.CheckRange(AnalogChannels{c.value}), c.channel_ok);
      EXPECT_EQ(ranges.CoerceValue(StateNumber{c.value}), c.state_coerced);
      EXPECT_EQ(ranges.CoerceValue(AnalogChannels{c.value}), c.channel_coerced);
    }
  }
}

TEST(ranges47310_test, construction_requires_the_tables_in_step) {
  // Every row has the same bounds, so only the names and the count can make a table fail.
  constexpr std::array renamed{RangesRecord{"473XXX", 0, 9, 1, 4}, RangesRecord{"47310A", 0, 9, 1, 4},
                               RangesRecord{"47310C", 0, 9, 1, 4}};
  // One row too few.
  constexpr std::array shorter{RangesRecord{"473XXX", 0, 9, 1, 4}, RangesRecord{"47310A", 0, 9, 1, 4}};
  // One row too many.
  constexpr std::array longer{RangesRecord{"473XXX", 0, 9, 1, 4}, RangesRecord{"47310A", 0, 9, 1, 4},
                              RangesRecord{"47310B", 0, 9, 1, 4}, RangesRecord{"47310D", 0, 9, 1, 4}};
  const std::span<const RangesRecord> broken[] = {renamed, shorter, longer};
  for (auto table : broken) {
    com::clear_error_info();
    try {
      // Only a constructor that throws reaches the catch block; completing normally is reported as
      // a failure.
      CRanges47310 ranges("Test", table);
      ADD_FAILURE() << "built with " << table.size() << " rows";
    } catch (const server::HResultError& e) {
      EXPECT_EQ(e.hr(), com::E_FAIL);
      ASSERT_NE(com::peek_error_info(), nullptr);
      // Two stacked lines: the constructor, then the cause.
      EXPECT_EQ(com::peek_error_info()->description,
                "CRanges47310::CRanges47310 method failed.\nModels tables are out of sync from each other.");
    }
  }
}

}  // namespace
