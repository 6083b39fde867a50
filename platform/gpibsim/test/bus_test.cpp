// The library driven through its C entry points, loaded with dlopen as the GPIB component
// loads it. Each test puts its own configuration behind the library (gpibsim_reload).
#include "bus_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

namespace gpibsim::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

Ni488& lib() { return Ni488::get(); }

// Writes the query and reads the reply in pieces of `chunk` bytes up to END or an error; a failed
// write is reported with the thread's iberr, but the read still runs.
std::string query(int ud, const std::string& text, long chunk = 4096) {
  EXPECT_FALSE(lib().write(ud, text) & ERR) << text << " iberr " << lib().ThreadIberr();
  return lib().read_all(ud, chunk);
}

// Declared length of a definite-length block "#<n><length><bytes>".
std::size_t block_length(const std::string& block) {
  // "#41500..." gives 4 length digits, and the 4 characters after them, "1500", give 1500; at()
  // throws on a text shorter than two characters.
  std::size_t digits = static_cast<std::size_t>(block.at(1) - '0');
  return std::stoul(block.substr(2, digits));
}

TEST(ni488_test, identification_is_one_reply_with_end) {
  BusSetup bus;
  // The board descriptor comes from the board's name, and board 0 opens as descriptor 0.
  int board = lib().ibfindA("gpib0");
  ASSERT_EQ(board, 0);
  Device scope(7);
  int sta = lib().write(scope.ud(), "*IDN?");
  EXPECT_EQ(sta & (ERR | CMPL), CMPL);
  // ibcnt holds the bytes sent, 5 for "*IDN?".
  EXPECT_EQ(*lib().ibcnt, 5);

  sta = 0;
  std::string reply = lib().read(scope.ud(), 1024, &sta);
  // A reply that fits the count arrives in one read carrying both END and CMPL.
  EXPECT_EQ(sta & (ERR | END | CMPL), END | CMPL);
  EXPECT_THAT(reply, HasSubstr("47310B"));
  EXPECT_THAT(reply, HasSubstr("A.04.00"));
  EXPECT_THAT(reply, EndsWith("\n"));
  EXPECT_EQ(static_cast<std::size_t>(*lib().ibcnt), reply.size());
}

TEST(ni488_test, reply_longer_than_count_comes_in_pieces_with_end_only_on_the_last) {
  BusSetup bus;
  Device scope(7);
  std::string whole = query(scope.ud(), "*IDN?");
  ASSERT_GT(whole.size(), 14u);

  lib().write(scope.ud(), "*IDN?");
  std::string joined;
  std::vector<int> ends;
  for (int i = 0; i < 100; ++i) {
    int sta = 0;
    joined += lib().read(scope.ud(), 7, &sta);
    ASSERT_FALSE(sta & ERR);
    ends.push_back(sta & END);
    if (sta & END) break;
  }
  EXPECT_EQ(joined, whole);
  // Each read takes at most 7 bytes, so a 50-byte reply needs (50 + 6) / 7 = 8 reads, the last one
  // of a single byte; the bound of 100 stops a reply that never ends.
  EXPECT_EQ(ends.size(), (whole.size() + 6) / 7);
  EXPECT_EQ(std::count(ends.begin(), ends.end(), END), 1);
  EXPECT_EQ(ends.back(), END);
}

// 1500 points makes a block longer than one 1023-byte read.
TEST(ni488_test, waveform_block_read_in_buffer_sized_chunks_is_complete) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "points": 1500}]}]})");
  Device scope(7, T1s);
  std::vector<long> pieces;
  lib().write(scope.ud(), ":WAV:DATA?");
  std::string block = lib().read_all(scope.ud(), 1023, &pieces);
  ASSERT_THAT(block, StartsWith("#"));
  // The header is '#', one digit and that many length digits: "#41500" is 2 + 4 = 6 bytes.
  std::size_t header = 2 + static_cast<std::size_t>(block[1] - '0');
  EXPECT_EQ(block.size(), header + block_length(block) + 1);  // bytes and the line feed
  // read_all stops only at END, so every piece but the last must come back full.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i], 1023);
}

// No query precedes this read, so it waits the whole 100 ms and fails with TIMO and EABO in both
// the thread's copy and the global variable.
TEST(ni488_test, read_with_nothing_to_send_times_out_with_eabo) {
  BusSetup bus;
  Device scope(7, T100ms);
  int sta = 0;
  std::string reply = lib().read(scope.ud(), 64, &sta);
  EXPECT_EQ(sta & (ERR | TIMO), ERR | TIMO);
  EXPECT_EQ(lib().ThreadIberr(), EABO);
  EXPECT_EQ(*lib().iberr, EABO);
  EXPECT_TRUE(reply.empty());
}

// The default bus has no device at address 9; ibdev still gives a descriptor, and only the write
// finds nobody listening.
TEST(ni488_test, write_to_an_address_without_device_fails_with_enol) {
  BusSetup bus;
  Device nobody(9);
  int sta = lib().write(nobody.ud(), "*IDN?");
  EXPECT_TRUE(sta & ERR);
  EXPECT_EQ(lib().ThreadIberr(), ENOL);
  EXPECT_EQ(lib().ThreadIbcntl(), 0);
}

TEST(ni488_test, end_of_string_ends_a_read_at_its_byte) {
  BusSetup bus;
  Device scope(7);
  std::string whole = query(scope.ud(), "*IDN?");
  // The low byte is the end-of-string character and REOS makes reads stop at it, so this read ends
  // just after the first comma, the comma included, with END set.
  lib().ibeos(scope.ud(), REOS | ',');
  lib().write(scope.ud(), "*IDN?");
  int sta = 0;
  std::string first = lib().read(scope.ud(), 1024, &sta);
  EXPECT_EQ(first, whole.substr(0, whole.find(',') + 1));
  EXPECT_TRUE(sta & END);
  // With end-of-string cleared, the rest reads up to the reply's own END, and joining both parts
  // must give the whole reply, so nothing is lost at the cut.
  lib().ibeos(scope.ud(), 0);
  EXPECT_EQ(first + lib().read_all(scope.ud(), 1024), whole);
}

// Bad descriptors and arguments end in an error number, never in a crash.
TEST(ni488_test, bad_descriptors_and_arguments_are_refused) {
  BusSetup bus;
  Device scope(7);
  // Opened and closed at once, giving a descriptor number that is no longer valid.
  int freed = lib().ibdev(0, 7, 0, T1s, 1, 0);
  lib().ibonl(freed, 0);
  char byte = 0;
  int value = 0;
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  // Calls that return no status word are followed by a read of the global ibsta; the primary
  // address range is 0 to 30, and a secondary address is 0 for none or one of 96 to 126.
  const std::vector<Case> cases{
      {"negative descriptor", [&] { return lib().ibwrt(-1, "x", 1); }, EARG},
      {"unknown descriptor", [&] { return lib().ibrd(4000, &byte, 1); }, EARG},
      {"freed descriptor", [&] { return lib().write(freed, "*IDN?"); }, EARG},
      {"board not installed", [&] { return lib().ibsic(3); }, ENEB},
      {"ibdev on board not installed", [&] { lib().ibdev(5, 7, 0, T1s, 1, 0); return *lib().ibsta; }, ENEB},
      {"unknown board name", [&] { lib().ibfindA("SCOPE"); return *lib().ibsta; }, EDVR},
      {"board name in another case", [&] { lib().ibfindA("GPIB0"); return *lib().ibsta; }, EDVR},
      {"null board name", [&] { lib().ibfindA(nullptr); return *lib().ibsta; }, EARG},
      {"primary address 31", [&] { lib().ibdev(0, 31, 0, T1s, 1, 0); return *lib().ibsta; }, EARG},
      {"secondary address 5", [&] { lib().ibdev(0, 7, 5, T1s, 1, 0); return *lib().ibsta; }, EARG},
      {"timeout code 18", [&] { return lib().ibtmo(scope.ud(), 18); }, EARG},
      {"negative count", [&] { return lib().ibrd(scope.ud(), &byte, -1); }, EARG},
      {"null buffer", [&] { return lib().ibwrt(scope.ud(), nullptr, 4); }, EARG},
      {"null serial poll byte", [&] { return lib().ibrsp(scope.ud(), nullptr); }, EARG},
      {"unknown option", [&] { return lib().ibask(scope.ud(), 0x99, &value); }, EARG},
      {"board option on a device", [&] { return lib().ibconfig(scope.ud(), IbcAUTOPOLL, 1); }, EARG},
      {"board option asked of a device", [&] { return lib().ibask(scope.ud(), IbcSC, &value); }, EARG},
      {"interface clear on a device", [&] { return lib().ibsic(scope.ud()); }, EARG},
      {"remote enable on a device", [&] { return lib().ibsre(scope.ud(), 1); }, EARG},
      {"bus lines of a device", [&] { short lines; return lib().iblines(scope.ud(), &lines); }, EARG},
      {"commands on a device", [&] { return lib().ibcmd(scope.ud(), "?", 1); }, EARG},
      {"null ibask value", [&] { return lib().ibask(scope.ud(), IbcPAD, nullptr); }, EARG},
      {"bad end-of-string bits", [&] { return lib().ibeos(scope.ud(), 0x4000); }, EARG},
      {"serial poll on a board", [&] { return lib().ibrsp(0, &byte); }, EARG},
      {"RQS wait on a board", [&] { return lib().ibwait(0, RQS); }, EARG},
  };
  // Every refusal carries ERR together with CMPL, and iberr is read from the calling thread's
  // copy.
  for (const Case& c : cases) {
    int sta = c.call();
    EXPECT_EQ(sta & (ERR | CMPL), ERR | CMPL) << c.what;
    EXPECT_EQ(lib().ThreadIberr(), c.error) << c.what;
  }
}

TEST(ni488_test, ask_and_configure_report_the_settings) {
  BusSetup bus;
  // Secondary address 96 + 3 = 99; REOS | 10 ends reads at the line feed.
  int ud = lib().ibdev(0, 7, 96 + 3, T3s, 1, REOS | 10);
  ASSERT_GE(ud, 0);
  int value = -1;
  struct Case {
    int option;
    int expected;
  };
  // Each option asks back what ibdev was given: 99 as passed, EOSrd 1 from REOS, EOSchar 10, and
  // BNA 0, the board the descriptor reaches its device through.
  for (auto [option, expected] : std::vector<Case>{{IbcPAD, 7}, {IbcSAD, 99}, {IbcTMO, T3s}, {IbcEOT, 1},
                                                   {IbcEOSrd, 1}, {IbcEOSchar, 10}, {IbcBNA, 0}}) {
    EXPECT_FALSE(lib().ibask(ud, option, &value) & ERR) << option;
    EXPECT_EQ(value, expected) << option;
  }
  EXPECT_FALSE(lib().ibconfig(ud, IbcTMO, T10s) & ERR);
  // ibconfig returns the option's previous value in iberr rather than an error number.
  EXPECT_EQ(lib().ThreadIberr(), T3s) << "ibconfig leaves the previous value in iberr";
  lib().ibask(ud, IbcTMO, &value);
  EXPECT_EQ(value, T10s);
  // On the board descriptor, PAD is the board's own address from the default configuration, 0, and
  // SC reports it as system controller.
  lib().ibask(0, IbcPAD, &value);
  EXPECT_EQ(value, 0);
  lib().ibask(0, IbcSC, &value);
  EXPECT_EQ(value, 1);
  lib().ibonl(ud, 0);
}

// Board 1 sits at address 21 under the name "bench"; address 12 holds two devices, at secondary
// addresses 96 and 98 only.
constexpr const char* kTwoBoards = R"({"boards": [
  {"board": 0, "pad": 0, "devices": [{"pad": 7}, {"pad": 12, "sad": 96}, {"pad": 12, "sad": 98}]},
  {"board": 1, "pad": 21, "name": "bench", "devices": [{"pad": 3}]}]})";

TEST(ni488_test, ibln_finds_the_listeners_of_each_board) {
  BusSetup bus(kTwoBoards);
  auto listeners = [](int board) {
    std::vector<int> found;
    // Scanning with NO_SAD finds neither address 12, whose devices answer only at secondary
    // addresses, nor the board's own address 0.
    for (int pad = 0; pad <= 30; ++pad) {
      short listen = 0;
      EXPECT_FALSE(lib().ibln(board, pad, NO_SAD, &listen) & ERR);
      if (listen) found.push_back(pad);
    }
    return found;
  };
  EXPECT_EQ(listeners(0), std::vector<int>{7});
  EXPECT_EQ(listeners(1), std::vector<int>{3});
  short listen = 0;
  // ALL_SAD answers for a listener at any secondary address of the primary; 97 has none.
  lib().ibln(0, 12, ALL_SAD, &listen);
  EXPECT_EQ(listen, 1);
  lib().ibln(0, 12, 98, &listen);
  EXPECT_EQ(listen, 1);
  lib().ibln(0, 12, 97, &listen);
  EXPECT_EQ(listen, 0);
  EXPECT_EQ(lib().ibfindA("gpib0"), 0);
  EXPECT_EQ(lib().ibfindA("bench"), 1) << "a board opens by the name its configuration gives it";
  EXPECT_EQ(lib().ibfindA("gpib1"), -1);
  EXPECT_EQ(lib().ThreadIberr(), EDVR);
  EXPECT_EQ(lib().ibfindA("Bench"), -1) << "names are compared exactly";
}

TEST(ni488_test, find_lstn_lists_addresses_and_refuses_a_short_result_table) {
  BusSetup bus(kTwoBoards);
  std::vector<Addr4882_t> pads;
  // The address list ends with NOADDR, the terminator FindLstn reads up to.
  for (Addr4882_t pad = 1; pad <= 30; ++pad) pads.push_back(pad);
  pads.push_back(NOADDR);
  Addr4882_t results[8] = {};
  lib().FindLstn(0, pads.data(), results, 8);
  EXPECT_FALSE(*lib().ibsta & ERR);
  // Address 12 is listed once for each secondary address that answers, giving three entries.
  ASSERT_EQ(lib().ThreadIbcntl(), 3);
  EXPECT_EQ(results[0], MakeAddr(7, 0));
  EXPECT_EQ(results[1], MakeAddr(12, 96));
  EXPECT_EQ(results[2], MakeAddr(12, 98));

  // Three listeners do not fit a table of two, which fails with ETAB.
  lib().FindLstn(0, pads.data(), results, 2);
  EXPECT_TRUE(*lib().ibsta & ERR);
  EXPECT_EQ(lib().ThreadIberr(), ETAB);

  lib().FindLstn(1, pads.data(), results, 8);
  ASSERT_EQ(lib().ThreadIbcntl(), 1);
  EXPECT_EQ(results[0], MakeAddr(3, 0));
  // Board 4 is not installed, so the search fails with ENEB.
  lib().FindLstn(4, pads.data(), results, 8);
  EXPECT_EQ(lib().ThreadIberr(), ENEB);
}

TEST(ni488_test, secondary_addresses_reach_their_own_device) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 12, "sad": 96, "serial": "FIRST"}, {"pad": 12, "sad": 98, "serial": "SECOND"}]}]})");
  // Two descriptors on one primary address, told apart by their secondary addresses and their
  // serials.
  int first = lib().ibdev(0, 12, 96, T300ms, 1, 0);
  int second = lib().ibdev(0, 12, 98, T300ms, 1, 0);
  EXPECT_THAT(query(first, "*IDN?"), HasSubstr("FIRST"));
  EXPECT_THAT(query(second, "*IDN?"), HasSubstr("SECOND"));
  lib().ibonl(first, 0);
  lib().ibonl(second, 0);
}

// Without automatic serial polling a request holds the SRQ line (SRQI on the board) and
// the device descriptor never shows RQS; with it the board takes the request off the line
// and the device shows RQS until its status byte is read.
TEST(ni488_test, srq_fault_asserts_srq_until_the_serial_poll) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 7, "faults": [{"match": "*OPC", "kind": "srq"}]}]}]})");
  Device scope(7, T100ms);
  short lines = 0;
  int autopoll = -1;
  lib().ibask(0, IbcAUTOPOLL, &autopoll);
  // Automatic polling stays off until a program switches it on with ibconfig.
  EXPECT_EQ(autopoll, 0) << "off until a program switches it on";
  lib().iblines(0, &lines);
  // ValidSRQ says the SRQ bit can be read; BusSRQ clear means no request is held.
  EXPECT_EQ(lines & (ValidSRQ | BusSRQ), ValidSRQ);
  EXPECT_EQ(lib().ibwait(scope.ud(), RQS | TIMO) & (RQS | TIMO | ERR), TIMO);

  lib().write(scope.ud(), "*OPC");
  lib().iblines(0, &lines);
  EXPECT_EQ(lines & (ValidSRQ | BusSRQ), ValidSRQ | BusSRQ);
  // With polling off, the request stays on the line and the board descriptor shows SRQI.
  EXPECT_TRUE(lib().ibwait(0, SRQI | TIMO) & SRQI);
  EXPECT_EQ(lib().ibwait(scope.ud(), RQS | TIMO) & (RQS | TIMO | ERR), TIMO) << "autopoll is off";

  // Switching polling on polls at once, so the pending request leaves the line within this call.
  EXPECT_FALSE(lib().ibconfig(0, IbcAUTOPOLL, 1) & ERR);
  lib().iblines(0, &lines);
  EXPECT_EQ(lines & BusSRQ, 0) << "the automatic poll took the request off the line";
  EXPECT_EQ(lib().ibwait(0, 0) & SRQI, 0);
  EXPECT_EQ(lib().ibwait(scope.ud(), RQS | TIMO) & (RQS | TIMO | ERR), RQS);

  char status = 0;
  EXPECT_FALSE(lib().ibrsp(scope.ud(), &status) & ERR);
  // 0x40 is the request bit of the status byte; a second poll finds it cleared.
  EXPECT_EQ(status & 0x40, 0x40);
  lib().ibrsp(scope.ud(), &status);
  EXPECT_EQ(status & 0x40, 0) << "the poll takes the request back";
  lib().iblines(0, &lines);
  EXPECT_EQ(lines & BusSRQ, 0);
  EXPECT_EQ(lib().ibwait(scope.ud(), RQS | TIMO) & (RQS | TIMO), TIMO);
}

TEST(ni488_test, ibwait_wakes_when_another_thread_raises_srq) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 7, "faults": [{"match": "*OPC", "kind": "srq"}]}]}]})");
  Device waiter(7, T10s);
  Device writer(7, T1s);
  // Polling on is what lets the device descriptor show RQS at all.
  ASSERT_FALSE(lib().ibconfig(0, IbcAUTOPOLL, 1) & ERR);
  std::thread raise([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lib().write(writer.ud(), "*OPC");
  });
  // The wait allows 10 s, and the write follows after 50 ms; RQS without TIMO shows the wait woke
  // on the request rather than running out.
  int sta = lib().ibwait(waiter.ud(), RQS | TIMO);
  raise.join();
  EXPECT_EQ(sta & (RQS | TIMO), RQS);
}

TEST(ni488_test, serial_poll_shows_message_available) {
  BusSetup bus;
  Device scope(7);
  char status = 0;
  lib().write(scope.ud(), "*IDN?");
  lib().read(scope.ud(), 3);
  lib().ibrsp(scope.ud(), &status);
  // 0x10, message available, stays set while part of the reply is still unread.
  EXPECT_EQ(status & 0x10, 0x10) << "reply only partly read";
  lib().read_all(scope.ud(), 1024);
  lib().ibrsp(scope.ud(), &status);
  EXPECT_EQ(status & 0x10, 0);
}

TEST(ni488_test, device_error_fault_sets_the_event_status_register) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 7, "faults": [{"match": ":AUT", "kind": "device_error", "esr": 32}]}]}]})");
  Device scope(7);
  // ESE 32 passes event status bit 0x20 into the summary bit ESB, and SRE 32 makes ESB request
  // service, so the fault shows 0x60, ESB and RQS.
  lib().write(scope.ud(), "*ESE 32;*SRE 32");
  lib().write(scope.ud(), ":AUT");
  char status = 0;
  lib().ibrsp(scope.ud(), &status);
  EXPECT_EQ(status & 0x60, 0x60) << "ESB and RQS";
  EXPECT_EQ(std::stoi(query(scope.ud(), "*ESR?")), 32);
}

// One device per fault kind, each armed by its own command.
constexpr const char* kFaults = R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "points": 64,
  "faults": [{"match": ":MEAS:VPP?", "kind": "timeout"},
             {"match": ":SYST:ERR", "kind": "no_listener"},
             {"match": "*IDN?", "kind": "garble"},
             {"match": ":WAV:DATA?", "kind": "truncate"},
             {"match": "*OPC?", "kind": "delay", "ms": 300}]}]}]})";

TEST(ni488_test, timeout_fault_leaves_the_query_without_reply) {
  BusSetup bus(kFaults);
  Device scope(7, T100ms);
  // The message begins with the fault's match text followed by more, and it still arms the fault.
  EXPECT_FALSE(lib().write(scope.ud(), ":MEAS:VPP? CHAN1") & ERR);
  int sta = 0;
  lib().read(scope.ud(), 100, &sta);
  EXPECT_EQ(sta & (ERR | TIMO), ERR | TIMO);
  EXPECT_EQ(lib().ThreadIberr(), EABO);
}

TEST(ni488_test, no_listener_fault_refuses_only_its_command) {
  BusSetup bus(kFaults);
  Device scope(7);
  // The fault matches ":SYST:ERR?", while *CLS afterwards goes through unharmed.
  EXPECT_TRUE(lib().write(scope.ud(), ":SYST:ERR?") & ERR);
  EXPECT_EQ(lib().ThreadIberr(), ENOL);
  EXPECT_FALSE(lib().write(scope.ud(), "*CLS") & ERR);
}

TEST(ni488_test, garble_fault_changes_the_reply_bytes) {
  BusSetup garbled(kFaults);
  Device scope(7);
  std::string reply = query(scope.ud(), "*IDN?");
  // The reply still ends with the line feed, while the model name is gone and bytes above 0x7F
  // appear.
  EXPECT_THAT(reply, EndsWith("\n"));
  EXPECT_EQ(reply.find("47310B"), std::string::npos);
  EXPECT_TRUE(std::any_of(reply.begin(), reply.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }));
}

TEST(ni488_test, truncate_fault_delivers_a_block_shorter_than_its_header) {
  BusSetup bus(kFaults);
  Device scope(7);
  std::string block = query(scope.ud(), ":WAV:DATA?");
  ASSERT_THAT(block, StartsWith("#"));
  std::size_t header = 2 + static_cast<std::size_t>(block[1] - '0');
  // Minus the header and the line feed, fewer data bytes arrive than the header declares.
  EXPECT_LT(block.size() - header - 1, block_length(block));
}

TEST(ni488_test, delay_fault_holds_the_reply_back) {
  BusSetup bus(kFaults);
  Device scope(7, T100ms);
  lib().write(scope.ud(), "*OPC?");
  int sta = 0;
  lib().read(scope.ud(), 100, &sta);
  // The delay is 300 ms against a 100 ms timeout; the reply is not lost by the timed-out read and
  // arrives once the timeout is 3 s.
  EXPECT_TRUE(sta & TIMO) << "100 ms is shorter than the delay";
  lib().ibtmo(scope.ud(), T3s);
  EXPECT_EQ(std::stoi(lib().read(scope.ud(), 100, &sta)), 1);
  EXPECT_EQ(sta & (ERR | END), END);
}

TEST(ni488_test, a_waiting_read_leaves_the_bus_to_other_threads) {
  BusSetup bus;
  Device reader(7, T10s);
  Device writer(7, T1s);
  std::string reply;
  // The reader waits up to 10 s with nothing queued; the write from the second descriptor must
  // complete meanwhile, and both reach address 7, so the reader then receives that query's reply.
  std::thread read([&] { reply = lib().read_all(reader.ud(), 1024); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(lib().write(writer.ud(), "*IDN?") & ERR) << "the waiting read must not hold the bus";
  read.join();
  EXPECT_THAT(reply, HasSubstr("47310B"));
}

TEST(ni488_test, status_of_each_thread_is_its_own) {
  BusSetup bus;
  Device scope(7);
  Device nobody(9);
  std::atomic<int> other_error{-1};
  lib().write(scope.ud(), "*CLS");
  std::thread failing([&] {
    lib().write(nobody.ud(), "*CLS");
    // Read inside the failing thread: its iberr is its own and is handed back through the atomic.
    other_error = lib().ThreadIberr();
  });
  failing.join();
  EXPECT_EQ(other_error, ENOL);
  EXPECT_FALSE(lib().ThreadIbsta() & ERR);
  // The main thread's copy keeps its own success, while the global variable shows the other
  // thread's later failure.
  EXPECT_TRUE(*lib().ibsta & ERR) << "the global status is the last call's";
}

// Two threads, each with its own device, exchange queries at the same time: every reply
// belongs to its own query and device, and each waveform block arrives whole.
TEST(ni488_test, concurrent_queries_on_two_devices_keep_their_replies) {
  BusSetup bus(R"({"boards": [{"board": 0, "pad": 0, "devices": [
    {"pad": 7, "serial": "SEVEN", "points": 2048, "seed": 7},
    {"pad": 8, "serial": "EIGHT", "points": 4096, "seed": 8}]}]})");
  // Each device's block holds two bytes per point: 4096 and 8192 bytes.
  Device seven(7, T3s);
  Device eight(8, T3s);
  const auto hammer = [](int ud, const std::string& serial, std::size_t block_bytes,
                         std::atomic<int>& failures) {
    for (int i = 0; i < 60; ++i) {
      // Reading in 7- and 999-byte pieces splits each reply over many reads, so interleaving
      // between the threads would show as mixed or short replies.
      if (query(ud, "*IDN?", 7).find(serial) == std::string::npos) ++failures;
      const auto block = query(ud, ":WAV:DATA?", 999);
      // The size test comes first, since block_length reads the header; the total must be '#', one
      // digit, the length digits, the data and the line feed.
      if (block.size() < 4 || block_length(block) != block_bytes ||
          block.size() != 2 + static_cast<std::size_t>(block[1] - '0') + block_bytes + 1) {
        ++failures;
      }
      if (lib().ThreadIbsta() & ERR) ++failures;
    }
  };
  std::atomic<int> failures7{0};
  std::atomic<int> failures8{0};
  std::thread a([&] { hammer(seven.ud(), "SEVEN", 2048 * 2, failures7); });
  std::thread b([&] { hammer(eight.ud(), "EIGHT", 4096 * 2, failures8); });
  a.join();
  b.join();
  EXPECT_EQ(failures7, 0);
  EXPECT_EQ(failures8, 0);
}

TEST(ni488_test, bus_control_calls_drive_the_lines_and_the_controller) {
  BusSetup bus;
  Device scope(7);
  short lines = 0;
  EXPECT_FALSE(lib().ibsre(0, 1) & ERR);
  lib().iblines(0, &lines);
  // Remote enable sets REN; NDAC is reported held as well.
  EXPECT_EQ(lines & (ValidREN | BusREN | ValidNDAC | BusNDAC), ValidREN | BusREN | ValidNDAC | BusNDAC);
  lib().ibsre(0, 0);
  lib().iblines(0, &lines);
  EXPECT_EQ(lines & BusREN, 0);

  const unsigned char lockout = LLO;
  EXPECT_FALSE(lib().ibcmd(0, &lockout, 1) & ERR);
  // ibcmd sends the one command byte and counts it.
  EXPECT_EQ(lib().ThreadIbcntl(), 1);
  EXPECT_FALSE(lib().ibloc(scope.ud()) & ERR);

  // After passing control to address 7 the board is no longer controller in charge, so a write
  // fails with ECIC until SendIFC takes control back.
  lib().PassControl(0, MakeAddr(7, 0));
  EXPECT_EQ(lib().ThreadIbsta() & CIC, 0);
  EXPECT_TRUE(lib().write(scope.ud(), "*CLS") & ERR);
  EXPECT_EQ(lib().ThreadIberr(), ECIC);
  lib().SendIFC(0);
  EXPECT_TRUE(lib().ThreadIbsta() & CIC);
  EXPECT_FALSE(lib().write(scope.ud(), "*CLS") & ERR);
}

TEST(ni488_test, trigger_list_checks_every_address) {
  BusSetup bus;
  const Addr4882_t good[] = {MakeAddr(7, 0), MakeAddr(5, 0), NOADDR};
  // Address 5 has no device on the default bus, yet the list is accepted; only address 31, outside
  // 0 to 30, is refused.
  lib().TriggerList(0, good);
  EXPECT_FALSE(lib().ThreadIbsta() & ERR);
  const Addr4882_t bad[] = {MakeAddr(7, 0), MakeAddr(31, 0), NOADDR};
  lib().TriggerList(0, bad);
  EXPECT_EQ(lib().ThreadIberr(), EARG);
  lib().TriggerList(0, nullptr);
  EXPECT_EQ(lib().ThreadIberr(), EARG);
  lib().Trigger(0, NOADDR);
  EXPECT_FALSE(lib().ThreadIbsta() & ERR);
  EXPECT_FALSE(lib().ibtrg(lib().ibdev(0, 7, 0, T1s, 1, 0)) & ERR);
}

TEST(ni488_test, receive_reads_from_an_address_until_end_or_its_byte) {
  BusSetup bus;
  Device scope(7);
  std::string whole = query(scope.ud(), "*IDN?");
  lib().write(scope.ud(), "*IDN?");
  std::string buffer(1024, '\0');
  // Receive stops after the comma given as its end byte, that byte included; STOPend then reads
  // the rest up to END.
  lib().Receive(0, MakeAddr(7, 0), buffer.data(), 1024, ',');
  EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(lib().ThreadIbcntl())), whole.substr(0, whole.find(',') + 1));
  lib().Receive(0, MakeAddr(7, 0), buffer.data(), 1024, STOPend);
  EXPECT_TRUE(lib().ThreadIbsta() & END);
  EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(lib().ThreadIbcntl())), whole.substr(whole.find(',') + 1));
}

TEST(ni488_test, trace_records_each_message_in_and_out) {
  BusSetup bus(kFaults, true);
  Device scope(7);
  lib().write(scope.ud(), "*CLS");
  std::string reply = query(scope.ud(), "*IDN?");  // garbled: bytes above 0x7F
  std::vector<std::string> lines = bus.trace_lines();
  // Three lines: the *CLS and the *IDN? that came in and the reply that went out.
  ASSERT_EQ(lines.size(), 3u);
  auto first = nlohmann::json::parse(lines[0]);
  // The device is named "GPIB0::7", and the data holds the message without its terminator.
  EXPECT_EQ(first, (nlohmann::json{{"dir", "in"}, {"device", "GPIB0::7"}, {"data", "*CLS"}}));
  EXPECT_EQ(nlohmann::json::parse(lines[1])["data"], "*IDN?");
  auto out = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(out["dir"], "out");
  std::u32string expected;
  std::string data = out["data"];
  // Decode the UTF-8 text back to code points: each must be the reply byte itself.
  std::string bytes;
  // Undoes latin1_to_utf8's two-byte form: 0xE9 was written as C3 A9, and ((0xC3 & 0x1F) << 6) |
  // (0xA9 & 0x3F) gives back 0xE9.
  for (std::size_t i = 0; i < data.size(); ++i) {
    auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else {
      bytes.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(data[++i]) & 0x3F)));
    }
  }
  // The trace leaves out the line feed that the read reply still carries.
  EXPECT_EQ(bytes + "\n", reply);
}

TEST(ni488_test, bad_configuration_fails_every_open_and_names_the_key) {
  {
    // A good setup and teardown first, so the library is loaded and back on the default bus.
    BusSetup good;
  }
  std::string folder = ::testing::TempDir() + "gpibsim-bad.json";
  // "colour" is not a known device key, so the reload fails and names it.
  std::ofstream(folder) << R"({"boards": [{"board": 0, "pad": 0, "devices": [{"pad": 7, "colour": "red"}]}]})";
  setenv("QOR_GPIBSIM_CONFIG", folder.c_str(), 1);
  EXPECT_EQ(lib().gpibsim_reload(), -1);
  EXPECT_THAT(std::string(lib().gpibsim_config_error()), HasSubstr("colour"));
  // While the configuration is bad, every open fails with EDVR.
  EXPECT_EQ(lib().ibfindA("gpib0"), -1);
  EXPECT_EQ(lib().ThreadIbsta() & ERR, ERR);
  EXPECT_EQ(lib().ThreadIberr(), EDVR);
  EXPECT_EQ(lib().ibdev(0, 7, 0, T1s, 1, 0), -1);
  // The reason stays readable while another thread reloads the bus.
  std::atomic<bool> done{false};
  std::thread reloader([&] {
    for (int i = 0; i < 300; ++i) lib().gpibsim_reload();
    done = true;
  });
  // Reads at least once and goes on while the other thread reloads 300 times; each read must still
  // show the key.
  for (std::size_t reads = 0; !done || reads == 0; ++reads)
    EXPECT_THAT(std::string(lib().gpibsim_config_error()), HasSubstr("colour"));
  reloader.join();
  unsetenv("QOR_GPIBSIM_CONFIG");
  // Without the variable the default configuration loads again and the error text is empty.
  EXPECT_EQ(lib().gpibsim_reload(), 0);
  EXPECT_STREQ(lib().gpibsim_config_error(), "");
  EXPECT_EQ(lib().ibfindA("gpib0"), 0);
}

}  // namespace
}  // namespace gpibsim::test
