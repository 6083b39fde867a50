// The scripted server stands for the real one in the transfer's tests: its members must be
// the server's, with the arguments the server's dispatch tables take.
#include "control/testing/scripted_server.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>

#include "ioutils/io_dispatch.h"
#include "server/dispatch47310.h"
#include "server/serverdispatch47310.h"

namespace {

TEST(scripted_server_test, members_take_the_arguments_of_the_servers_dispatch_tables) {
  const std::map<std::string, std::span<const com::DispatchEntry>> tables{
      {"", server::kQorOrmelinZDXServerTable.rows()},
      {"Utilities", server::kUtilities47310Table.rows()},
      {"Utilities.IO", ioutils::kIOComponentTable.rows()},
      {"Channels", server::kChannels47310Table.rows()},
      {"Channels.Item", server::kChannel47310Table.rows()},
      {"Measure", server::kMeasure47310Table.rows()},
      {"Measure.Amplitude", server::kAmplitude47310Table.rows()},
      {"Measure.Time", server::kTime47310Table.rows()},
      {"Measure.Histogram", server::kHistogram47310Table.rows()},
      {"Measure.MaskTest", server::kMaskTest47310Table.rows()},
      {"Measure.Marker", server::kMarker47310Table.rows()},
      {"Measure.TDR", server::kTDR47310Table.rows()},
      {"Timebase", server::kTimebase47310Table.rows()},
      {"Response", server::kResponse47310Table.rows()},
  };
  int checked = 0;
  for (const auto& m : control::testing::scripted_members()) {
    auto table = tables.find(std::string(m.parent));
    if (table == tables.end()) continue;
    const com::DispatchEntry* entry = nullptr;
    for (const auto& e : table->second)
      if (e.name == m.name && (e.kind & (com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET))) entry = &e;
    ASSERT_NE(entry, nullptr) << m.parent << "." << m.name;
    // The inputs and outs are required; ErrorMsg is the last argument and may be left out.
    int passed = m.inputs + m.outs + (m.error_msg ? 1 : 0);
    EXPECT_LE(entry->min_args, m.inputs + m.outs) << m.parent << "." << m.name;
    EXPECT_GE(entry->max_args, passed) << m.parent << "." << m.name;
    if (m.error_msg) {
      EXPECT_EQ(entry->max_args, passed) << m.parent << "." << m.name;
    }
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(control::testing::scripted_members().size()));
}

}  // namespace
