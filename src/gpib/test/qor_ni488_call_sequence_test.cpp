// The library calls each operation makes, in order and with their arguments, seen through
// a recording bus library in front of the simulated one. The board descriptor is the board
// index (0); "{ud}" stands for the device descriptor the connect opened.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gpibsim_fixture.h"

namespace gpib::test {
namespace {

using Calls = std::vector<std::string>;

// Status bits and error numbers handed to fail_next. Their messages below show kEnol as no
// listeners, kEsac as not system controller, and kEabo as a timeout.
constexpr int kErr = 0x8000, kTimo = 0x4000, kCmpl = 0x0100;
constexpr int kEnol = 2, kEsac = 5, kEabo = 6;

// The left list is taken by value, so the operands are left unchanged.
Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What Connect does to open the device at "board,pad" and prepare the bus for it, with the
// session's timeout code and the calls that set its read terminator.
Calls connect_calls(const std::string& address, int timeout_code = 12,
                    const Calls& terminator = {"ibconfig({ud},12,0)"}) {
  // Ten fixed calls plus the terminator calls: with the default terminator, connect_calls yields
  // 11 entries.
  return Calls{"ibdev(" + address + ",0,11,1,0)={ud}",
               "ibask(0,1)",
               "ibask({ud},512)",
               "ibask({ud},1)",
               "SendIFC(0)",
               "ibconfig(0,7,1)",
               "ibconfig({ud},12,0)",
               "ibsre(0,1)",
               "ibeot({ud},1)",
               fmt::format("ibtmo({{ud}},{})", timeout_code)} +
         terminator;
}

// A recording library sits in front of the simulated one; components load the recorder, and it
// records each library call before passing it on.
class qor_ni488_call_sequence_test : public GpibsimFixture {
 protected:
  void SetUp() override {
    GpibsimFixture::SetUp();
    // This must follow the base SetUp, which pointed QOR_GPIB_LIBRARY at the simulator.
    setenv("QOR_GPIB_LIBRARY", GPIB_RECORDER_LIBRARY, 1);
    auto lib = com::SharedLibrary::open(GPIB_RECORDER_LIBRARY);
    ASSERT_TRUE(lib.ok());
    recorder_.emplace(std::move(*lib));
    calls_ = reinterpret_cast<const char* (*)()>(recorder_->symbol("gpib_recorder_calls"));
    clear_ = reinterpret_cast<void (*)()>(recorder_->symbol("gpib_recorder_clear"));
    // The three hooks are looked up by name; a missing one stops the test at the assertion.
    fail_next_ = reinterpret_cast<void (*)(const char*, int, int)>(recorder_->symbol("gpib_recorder_fail_next"));
    ASSERT_TRUE(calls_ && clear_ && fail_next_);
    // Every test starts with an empty record.
    clear_();
  }
  void TearDown() override {
    // The component is released before the recorder is closed, so its last library calls still
    // reach a loaded library; only then is the simulator torn down.
    io_.reset();
    recorder_.reset();
    GpibsimFixture::TearDown();
  }

  // The calls since the last take, with the device descriptor written as "{ud}".
  Calls take() {
    Calls lines;
    std::istringstream in(calls_());
    for (std::string line; std::getline(in, line);) {
      // The descriptor is taken from the result after '='. For example, "ibdev(0,7,0,11,1,0)=16"
      // sets ud_ to "16".
      if (line.starts_with("ibdev(")) ud_ = line.substr(line.rfind('=') + 1);
      lines.push_back(line);
    }
    // Clearing after each read means every take returns only the calls made since the previous
    // one.
    clear_();
    // Until some ibdev has been seen, ud_ is empty and lines are left as recorded.
    if (!ud_.empty())
      for (auto& line : lines) line = replace_descriptor(line);
    return lines;
  }

  // The device descriptor as the first argument ("ibtmo(16,") or as the result ("=16").
  std::string replace_descriptor(std::string line) const {
    const auto open = line.find('(');
    for (const char after : {',', ')'}) {
      // The descriptor counts only when ',' or ')' follows it. With ud_ "16", "ibtmo(16,12)"
      // becomes "ibtmo({ud},12)", while "ibtmo(160,12)" and "ibln(0,16,0)" stay as they are.
      if (line.compare(open + 1, ud_.size() + 1, ud_ + after) == 0) line.replace(open + 1, ud_.size(), "{ud}");
    }
    // Handles the result form, as in "ibdev(...)=16".
    if (line.ends_with("=" + ud_)) line.replace(line.size() - ud_.size(), ud_.size(), "{ud}");
    return line;
  }

  // A session at GPIB0::7; the calls of the connect are taken.
  io::IIOGpib& session() {
    // The session is kept in io_, so the fixture's TearDown releases it.
    auto& io = connected("GPIB0::7::INSTR");
    (void)take();
    return io;
  }

  void fail_next(const char* name, int sta, int err) { fail_next_(name, sta, err); }

  std::optional<com::SharedLibrary> recorder_;
  const char* (*calls_)() = nullptr;
  void (*clear_)() = nullptr;
  void (*fail_next_)(const char*, int, int) = nullptr;
  std::string ud_;
};

TEST_F(qor_ni488_call_sequence_test, connect_prepares_board_and_device_with_the_settings_made_before) {
  // Each case runs a setter on a new component before Connect; the expected calls show how that
  // setting changes the connect sequence.
  struct Case {
    const char* name;
    std::function<void(io::IIOGpib&)> before;
    Calls calls;
  };
  const Case cases[] = {
      {"defaults", [](io::IIOGpib&) {}, connect_calls("0,7")},
      // The board's T1 delay is left alone unless one was asked for.
      {"T1 delay", [](io::IIOGpib& io) { ASSERT_EQ(io.put_T1Delay(2), com::S_OK); },
       connect_calls("0,7") + Calls{"ibconfig(0,17,2)"}},
      {"T1 delay 1", [](io::IIOGpib& io) { ASSERT_EQ(io.put_T1Delay(1), com::S_OK); },
       connect_calls("0,7") + Calls{"ibconfig(0,17,1)"}},
      {"timeout", [](io::IIOGpib& io) { ASSERT_EQ(io.put_Timeout(100), com::S_OK); }, connect_calls("0,7", 9)},
      {"read terminator", [](io::IIOGpib& io) { ASSERT_EQ(io.put_ReadTerminator(10), com::S_OK); },
       connect_calls("0,7", 12, {"ibconfig({ud},12,1)", "ibconfig({ud},15,10)"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto io = create_component();
    // Whatever calls creation and the setter made are discarded, so only the connect is compared.
    c.before(*io);
    (void)take();
    ASSERT_EQ(io->Connect(com::Variant("GPIB0::7::INSTR")), com::S_OK);
    EXPECT_EQ(take(), c.calls);
  }
}

TEST_F(qor_ni488_call_sequence_test, close_takes_device_and_board_off_line_and_release_the_device) {
  auto& io = session();
  com::Ptr<io::IInitialize> init;
  ASSERT_EQ(io.get_Initializer(&init), com::S_OK);
  ASSERT_EQ(init->Close(), com::S_OK);
  // Close takes the device off line and then the board; a second Close makes no calls at all.
  EXPECT_EQ(take(), (Calls{"ibonl({ud},0)", "ibonl(0,0)"}));
  ASSERT_EQ(init->Close(), com::S_OK);
  EXPECT_EQ(take(), Calls{});

  // The last release takes an open device off line; the board may serve other sessions.
  init.reset();
  (void)session();
  // Releasing the last reference to a connected component takes only the device off line, never
  // the board.
  io_.reset();
  EXPECT_EQ(take(), Calls{"ibonl({ud},0)"});
  io_ = create_component();
  // A component that never connected makes no calls on release.
  io_.reset();
  EXPECT_EQ(take(), Calls{});
}

TEST_F(qor_ni488_call_sequence_test, bus_operations_reach_the_board_or_the_device) {
  auto& io = session();
  std::int32_t value = -1;
  std::int16_t status = -1;
  const std::uint8_t unlisten[] = {0x3f};
  struct Case {
    const char* name;
    std::function<com::HRESULT()> call;
    Calls calls;
  };
  const Case cases[] = {
      {"LocalLockout", [&] { return io.LocalLockout(); }, {"ibsre(0,1)", "ibcmd(0,[11])"}},
      {"RemoteEnable", [&] { return io.RemoteEnable(); }, {"ibsre(0,1)"}},
      {"RemoteEnableState", [&] { return io.put_RemoteEnableState(com::VARIANT_FALSE); }, {"ibsre(0,0)"}},
      {"GoToLocal", [&] { return io.GoToLocal(); }, {"ibloc({ud})"}},
      {"BusControl 1", [&] { return io.BusControl(1, 0); }, {"ibsic(0)"}},
      {"BusControl 2", [&] { return io.BusControl(2, 1); }, {"ibeot({ud},1)"}},
      {"BusStatus 1", [&] { return io.BusStatus(1, &value); }, {"iblines(0)"}},
      {"BusStatus 2", [&] { return io.BusStatus(2, &value); }, {"iblines(0)"}},
      {"BusStatus 3", [&] { return io.BusStatus(3, &value); }, {"iblines(0)"}},
      {"BusStatus 4", [&] { return io.BusStatus(4, &value); }, {"ibask(0,10)"}},
      {"BusStatus 5", [&] { return io.BusStatus(5, &value); }, {}},
      {"BusStatus 6", [&] { return io.BusStatus(6, &value); }, {}},
      {"BusStatus 7", [&] { return io.BusStatus(7, &value); }, {}},
      {"BusStatus 8", [&] { return io.BusStatus(8, &value); }, {}},
      {"BusStatus 9", [&] { return io.BusStatus(9, &value); }, {}},
      {"SendCommandBytes",
       [&] { return io.SendCommandBytes(com::Variant(com::SafeArray::bytes(unlisten))); },
       {"ibcmd(0,[3f])"}},
      {"Trigger", [&] { return io.Trigger(); }, {"Trigger(0,0x7)"}},
      {"TriggerDevices", [&] { return io.TriggerDevices(com::Variant()); }, {"Trigger(0,0xffff)"}},
      {"ReadStatusByte", [&] { return io.ReadStatusByte(&status); }, {"ibrsp({ud})"}},
      {"Clear", [&] { return io.Clear(); }, {"ibclr({ud})"}},
      {"WaitForServiceRequest", [&] { return io.WaitForServiceRequest(30, &status); },
       {"ibtmo({ud},8)", "ibwait({ud},0x4800)", "ibtmo({ud},12)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)c.call();
    // Results are ignored here, and the error info is cleared so that it cannot reach the next
    // case.
    com::clear_error_info();
    EXPECT_EQ(take(), c.calls);
  }
  // After IFC and the other bus calls above, the board still answers as system controller.
  EXPECT_EQ(io.BusStatus(4, &value), com::S_OK);
  EXPECT_EQ(value, 1);  // the board is system controller
}

TEST_F(qor_ni488_call_sequence_test, lockout_is_not_sent_when_remote_enable_fails) {
  auto& io = session();
  // The next ibsre fails with kEsac, so LocalLockout must stop before its ibcmd.
  fail_next("ibsre", kErr | kCmpl, kEsac);
  expect_failure(io.LocalLockout(), {com::IO_E_FAILED, "GPIB board not System Controller as required", 135},
                 io::IID_IIOGpib);
  EXPECT_EQ(take(), Calls{"ibsre(0,1)"});
}

TEST_F(qor_ni488_call_sequence_test, service_request_is_waited_for_on_the_device_and_polled) {
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7,"faults":[{"match":"*OPC","kind":"srq"}]}]}]})");
  auto& io = session();
  ASSERT_EQ(io.WriteValue(com::Variant("*OPC")), com::S_OK);
  (void)take();
  std::int16_t status = 0;
  ASSERT_EQ(io.WaitForServiceRequest(1000, &status), com::S_OK);
  EXPECT_TRUE(status & 0x40) << status;
  // A 1000 ms wait uses timeout code 11; the status byte is polled with ibrsp, and the session
  // code 12 is restored afterwards. With the 30 ms wait in the earlier test, which times out,
  // there is no ibrsp.
  EXPECT_EQ(take(), (Calls{"ibtmo({ud},11)", "ibwait({ud},0x4800)", "ibrsp({ud})", "ibtmo({ud},12)"}));
}

TEST_F(qor_ni488_call_sequence_test, find_resources_asks_the_board_for_every_address_but_its_own) {
  load_bus(R"({"boards":[{"board":0,"pad":0,"devices":[{"pad":7},{"pad":12}]}]})");
  // The search sends IFC, asks the board for its own address, then probes pads 1 to 30 and skips
  // pad 0, the board's own address.
  Calls listing{"ibsic(0)", "ibask(0,1)"};
  for (int pad = 1; pad <= 30; ++pad) listing.push_back(fmt::format("ibln(0,{},0)", pad));
  const Calls close{"ibonl({ud},0)", "ibonl(0,0)"};
  // Found by name, or (as on a library that names its boards "gpib0") not: the board index
  // is the board descriptor then.
  for (bool found : {true, false}) {
    SCOPED_TRACE(found);
    auto io = create_component();
    // Makes the lookup by name fail, so the board index must serve as the board descriptor.
    if (!found) fail_next("ibfindA", kErr | kCmpl, 0);
    std::int32_t count = 0;
    com::Variant names;
    ASSERT_EQ(io->FindResources("GPIB0", &count, &names), com::S_OK);
    EXPECT_EQ(count, 2);
    auto calls = take();
    // connect_calls("0,0") makes 11 calls, so entry 11 is the ibfindA lookup.
    ASSERT_GT(calls.size(), 11u);
    const std::string find = calls[11];
    EXPECT_TRUE(find.starts_with("ibfindA(\"GPIB0\")=")) << find;
    if (!found) {
      EXPECT_EQ(find, "ibfindA(\"GPIB0\")=-1");
    }
    // The search opens a connect to the board's own address 0,0, and closes it after listing.
    EXPECT_EQ(calls, connect_calls("0,0") + Calls{find} + listing + close);
  }
}

TEST_F(qor_ni488_call_sequence_test, timeout_takes_the_step_at_or_above_it) {
  auto& io = session();
  struct Case {
    std::int32_t put, kept;
    int code;
  };
  // A timeout is rounded up to the next step, and that step is kept: 4 is kept as 10 with code 7,
  // and 3001 as 10000 with code 13. A value that is exactly a step stays unchanged.
  const Case cases[] = {{3, 3, 6},          {4, 10, 7},          {10, 10, 7},          {11, 30, 8},
                        {3000, 3000, 12},   {3001, 10000, 13},   {10000, 10000, 13},   {10001, 30000, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.put);
    ASSERT_EQ(io.put_Timeout(c.put), com::S_OK);
    // On an open session each put_Timeout makes exactly one ibtmo.
    EXPECT_EQ(take(), Calls{fmt::format("ibtmo({{ud}},{})", c.code)});
    std::int32_t kept = 0;
    ASSERT_EQ(io.get_Timeout(&kept), com::S_OK);
    EXPECT_EQ(kept, c.kept);
  }
}

TEST_F(qor_ni488_call_sequence_test, the_error_number_decides_between_timeout_and_failure) {
  auto& io = session();
  struct Case {
    int sta, err;
    Failure expected;
  };
  // iberr decides the outcome, not the timeout bit: kEnol is a failure even with kTimo set.
  const Case cases[] = {
      {kErr | kTimo | kCmpl, kEabo, {com::IO_E_TIMEOUT, "Timeout occurred", 53}},
      // An abort is a timeout whether or not the library also sets the timeout bit.
      {kErr | kCmpl, kEabo, {com::IO_E_TIMEOUT, "Timeout occurred", 53}},
      {kErr | kTimo | kCmpl, kEnol, {com::IO_E_FAILED, "No Listeners on the GPIB board", 53}},
  };
  for (const auto& c : cases) {
    // Only the next ibrd fails; the expected single ibrd shows that the read is not retried.
    fail_next("ibrd", c.sta, c.err);
    std::int32_t count = 4;
    com::Variant data;
    expect_failure(io.ReadBytes(&count, &data), c.expected);
    EXPECT_EQ(take(), Calls{"ibrd({ud},4)"});
  }
}

}  // namespace
}  // namespace gpib::test
