/*
 * Tests UtilsObject's formatted write and read through a ScriptedIO, along with ExchangeLog's file
 * naming, its handling of unusable log paths and the escaping of names in its notes.
 * FormattedWrite renders each value as text and writes it through the component. FormattedRead
 * takes the next scripted reply and converts it by a format letter. The log tests point
 * XDG_DATA_HOME at a per-process temporary folder, so logs land under that folder's qor/logs. Each
 * log test removes its folder and unsets the variable at the end.
 */
#include "ioutils/utils_object.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "com/errorinfo.h"
#include "com/testing/child_process.h"
#include "ioutils/exchange_log.h"
#include "ioutils/testing/scripted_io.h"

namespace {

using com::Variant;

struct utils_object_fixture : ::testing::Test {
  com::Ptr<ioutils::testing::ScriptedIO> io = com::make<ioutils::testing::ScriptedIO>();
  com::Ptr<ioutils::UtilsObject> utils = com::make<ioutils::UtilsObject>();
  // The component is connected up front, so the session check in its write and read calls passes.
  void SetUp() override { io->set_connected("GPIB0::7::INSTR"); }

  // Scripts one reply and reads it back with the given format. A failing read is flagged with the
  // reply text.
  Variant read(std::string_view reply, const std::string& format) {
    io->reply(reply);
    Variant v;
    EXPECT_EQ(utils->FormattedRead(io.get(), &v, format), com::S_OK) << reply;
    return v;
  }
};

}  // namespace

TEST_F(utils_object_fixture, formatted_write_sends_each_value_type_as_the_instrument_parses_it) {
  const Variant values[] = {Variant("*RST"), Variant(true), Variant(false), Variant(std::int16_t{-3}),
                            Variant(0.00123), Variant(1e20), Variant()};
  // Seven values give six writes: a string as is, true as 1, false as 0, an integer in decimal,
  // doubles in short form with an exponent for 1e20. The empty Variant succeeds and writes
  // nothing.
  for (const auto& v : values) ASSERT_EQ(utils->FormattedWrite(io.get(), v), com::S_OK);
  // A three-element double array whose middle element is left at zero goes out as the
  // comma-separated "1.5,0,-2".
  auto list = com::SafeArray::vector(com::VarType::R8, 3);
  list.span<double>()[0] = 1.5;
  list.span<double>()[2] = -2;
  ASSERT_EQ(utils->FormattedWrite(io.get(), Variant(list)), com::S_OK);
  EXPECT_EQ(io->writes(), (std::vector<std::string>{"*RST", "1", "0", "-3", "0.00123", "1E+20", "1.5,0,-2"}));
}

TEST_F(utils_object_fixture, formatted_write_refuses_values_it_cannot_send) {
  // Null and an interface pointer have no text form, and a null component is refused. None of
  // these calls writes anything.
  EXPECT_EQ(utils->FormattedWrite(io.get(), Variant::null()), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(utils->FormattedWrite(io.get(), Variant(com::Ptr<com::IUnknown>())), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(utils->FormattedWrite(nullptr, Variant("x")), com::E_POINTER);
  EXPECT_TRUE(io->writes().empty());
}

TEST_F(utils_object_fixture, formatted_read_converts_by_format_letter) {
  // With "K" the reply becomes a number when it parses as one and text otherwise; the trailing
  // line feed is dropped in both cases.
  EXPECT_EQ(read("+1.23E-03\n", "K"), Variant(0.00123));
  EXPECT_EQ(read("EYE\n", "K"), Variant("EYE"));
  // "s" keeps the number as the text that was sent, without the line feed.
  EXPECT_EQ(read("+1.23E-03\n", "s"), Variant("+1.23E-03"));
  // "D" gives a double and also drops a carriage return before the line feed. "L" gives a 32-bit
  // integer.
  EXPECT_EQ(read("42\r\n", "D"), Variant(42.0));
  EXPECT_EQ(read("42\n", "L"), Variant(std::int32_t{42}));
  // An empty format reads a definite-length block: "#1" announces one length digit and "3" three
  // bytes, giving a byte array of a, b and c.
  EXPECT_EQ(read("#13abc\n", ""), Variant(com::SafeArray::bytes(std::vector<std::uint8_t>{'a', 'b', 'c'})));
  // Seven bytes, the "#14" header and four data bytes, are read as two 16-bit words. Both bytes of
  // the second word are 0xFF, so it is -1 in either byte order.
  auto words = read(std::string("#14\x00\x0A\xFF\xFF", 7), "W");
  ASSERT_NE(words.array_if(), nullptr);
  EXPECT_EQ(words.array_if()->span<std::int16_t>()[1], -1);
}

TEST_F(utils_object_fixture, formatted_read_failures_carry_a_reason) {
  Variant v;
  io->reply("OSC\n");
  // Text that is not a number cannot become a double.
  EXPECT_EQ(utils->FormattedRead(io.get(), &v, "D"), com::DISP_E_TYPEMISMATCH);
  io->reply("#15ab\n");
  // The header announces five bytes but only three follow, so the read fails.
  EXPECT_EQ(utils->FormattedRead(io.get(), &v, "B"), com::IO_E_FAILED);
  // An unknown format letter is an invalid argument.
  EXPECT_EQ(utils->FormattedRead(io.get(), &v, "Q"), com::E_INVALIDARG);
  EXPECT_EQ(utils->FormattedRead(io.get(), &v, "K"), com::IO_E_TIMEOUT);  // nothing scripted
  // The description comes from the component's timeout for an empty script.
  EXPECT_EQ(com::take_error_info()->description, "Timeout occurred");
  // v stays empty after every one of these failures.
  EXPECT_TRUE(v.is_empty());
}

TEST(exchange_log_test, instance_names_cannot_leave_the_log_folder) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"NI-488 I/O Server 1", "NI-488_I_O_Server_1.log"},
      {"../../etc/passwd", "_.._etc_passwd.log"},
      {"..", "io.log"},
      {"", "io.log"},
      {".hidden", "hidden.log"},
  };
  // Slashes and spaces become underscores, leading dots are dropped, and a name with nothing left
  // falls back to io.log, so no name reaches outside the log folder.
  for (const auto& c : cases) EXPECT_EQ(ioutils::ExchangeLog::file_name(c.name), c.file) << c.name;
  // A 300-character name is shortened so that the whole file name is 104 characters long.
  EXPECT_EQ(ioutils::ExchangeLog::file_name(std::string(300, 'a')).size(), 104u);
}

TEST_F(utils_object_fixture, log_records_every_exchange_of_the_component) {
  // The process id keeps concurrent runs apart.
  const auto home = std::filesystem::temp_directory_path() / ("ioutils-log-" + std::to_string(::getpid()));
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  // The instance name is set before logging is turned on, because the log file is named after it
  // when it opens.
  ASSERT_EQ(io->put_InstanceName("Bench 3/scope"), com::S_OK);
  ASSERT_EQ(io->put_LogInterface(com::VARIANT_TRUE), com::S_OK);
  io->reply("+5.0E-01\n");
  Variant v;
  ASSERT_EQ(io->QueryValue(Variant(":MEAS:VPP? CHAN1"), &v), com::S_OK);
  // Turning logging off closes the log, which writes the "log closed" note checked below.
  ASSERT_EQ(io->put_LogInterface(com::VARIANT_FALSE), com::S_OK);

  // The slash in the instance name became an underscore.
  std::ifstream file(home / "qor" / "logs" / "Bench_3_scope.log");
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find(">> :MEAS:VPP? CHAN1"), std::string::npos) << text.str();
  // Writes are logged after ">>" and reads after "<<", with the read's line feed written as a
  // backslash and n.
  EXPECT_NE(text.str().find("<< +5.0E-01\\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("log closed"), std::string::npos);
  std::filesystem::remove_all(home);
  ::unsetenv("XDG_DATA_HOME");
}

TEST(exchange_log_test, a_log_path_that_is_no_regular_file_fails_at_once) {
  const auto home = std::filesystem::temp_directory_path() / ("ioutils-fifo-" + std::to_string(::getpid()));
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  std::filesystem::create_directories(home / "qor" / "logs");
  // A pipe without a reader would block a plain open for writing for ever.
  ASSERT_EQ(::mkfifo((home / "qor" / "logs" / "pipe.log").c_str(), 0600), 0);
  // A directory named like a log file is the second path that is not a regular file.
  std::filesystem::create_directory(home / "qor" / "logs" / "dir.log");
  for (const char* name : {"pipe", "dir"}) {
    std::string why;
    // For both paths, open reports the failure in its result and explains it in why, without
    // blocking.
    auto log = ioutils::ExchangeLog::open(name, &why);
    EXPECT_EQ(log.hr(), com::IO_E_FAILED) << name;
    EXPECT_NE(why.find("Could not open the log file"), std::string::npos) << why;
  }
  std::filesystem::remove_all(home);
  ::unsetenv("XDG_DATA_HOME");
}

// A log folder that cannot be made is reported with its own cause, not with the missing
// folder that the open of the file would see next.
TEST(exchange_log_test, a_log_folder_that_cannot_be_made_is_reported_with_its_cause) {
  const auto home = std::filesystem::temp_directory_path() / ("ioutils-perm-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  // Only read and search rights are granted, so nothing can be created inside home.
  std::filesystem::permissions(home, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                         std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  std::string why;
  // Runs in a child process that drops privileges first, since a privileged user would pass the
  // permission check. The child's exit code carries the outcome.
  const int code = com::testing::in_child([&] {
    if (!com::testing::drop_privileges()) return com::testing::kCannotDrop;
    // If the unprivileged user cannot even enter home, the case cannot be tested and is skipped
    // below.
    if (::access(home.c_str(), X_OK) != 0) return com::testing::kNoAccess;
    auto log = ioutils::ExchangeLog::open("scope", &why);
    // The reported cause is the failed creation of the log folder, with the system's reason.
    const auto expected = "Could not create the log folder " + (home / "qor" / "logs").string() + ": Permission denied.";
    if (log.hr() == com::IO_E_FAILED && why == expected) return 0;
    std::cerr << "got: " << why << "\nexpected: " << expected << "\n";
    return 1;
  });
  // Write rights are restored first, or the folder could not be removed.
  std::filesystem::permissions(home, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(home);
  ::unsetenv("XDG_DATA_HOME");
  if (code == com::testing::kNoAccess) GTEST_SKIP() << "the unprivileged user cannot reach " << home;
  EXPECT_EQ(code, 0);
}

TEST(exchange_log_test, names_in_notes_cannot_forge_lines) {
  const auto home = std::filesystem::temp_directory_path() / ("ioutils-note-" + std::to_string(::getpid()));
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  std::filesystem::path path;
  {
    // A backslash, then a line feed and a line that looks like a write.
    auto log = ioutils::ExchangeLog::open("bench\\\n2000-01-01 00:00:00 >> *RST");
    ASSERT_TRUE(log.ok());
    // The log closes when it leaves this block, which writes the second line.
    path = (*log)->path();
  }
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // The line feed inside the name did not start a line of its own.
  ASSERT_EQ(lines.size(), 2u);  // opened, closed
  // The backslash is doubled and the line feed is written as a backslash and n, so the forged text
  // stays inside the opening note.
  EXPECT_NE(lines[0].find(R"(log opened for bench\\\n2000-01-01 00:00:00 >> *RST)"), std::string::npos) << lines[0];
  std::filesystem::remove_all(home);
  ::unsetenv("XDG_DATA_HOME");
}
