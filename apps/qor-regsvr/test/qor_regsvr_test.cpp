// qor-regsvr as a user runs it: a separate process on the built test components.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "com/registration.h"
#include "com/registry.h"
#include "registry_fixture.h"
#include "testcomponent/test_component.h"

namespace {

namespace fs = std::filesystem;

// exit_code stays -1 when the child did not exit normally, for example when it was killed by a
// signal.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

class qor_regsvr_test : public com::test::RegistryFixture {
 protected:
  // Starts qor-regsvr with its output in files of the test's folder; wait() collects it.
  pid_t start(const std::vector<std::string>& args, int n = 0) {
    // n keeps the output files of processes running at the same time apart; run uses 0.
    auto out = dir() / ("out" + std::to_string(n)), err = dir() / ("err" + std::to_string(n));
    pid_t pid = fork();
    if (pid == 0) {
      // The child exits with 127 if redirection or exec fails, a status qor-regsvr itself never
      // returns (0, 1 or 2).
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv{const_cast<char*>(QOR_REGSVR)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  Outcome wait(pid_t pid, int n = 0) {
    Outcome o;
    int status = 0;
    // The files are read only after the child has exited, so they hold its whole output.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
    o.out = slurp(dir() / ("out" + std::to_string(n)));
    o.err = slurp(dir() / ("err" + std::to_string(n)));
    return o;
  }
  Outcome run(const std::vector<std::string>& args) { return wait(start(args)); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static bool registered(const com::Guid& clsid) {
    auto root = com::registry::read();
    // False both when the registry cannot be read and when the class is absent.
    return root.ok() && com::find_class(*root, clsid).ok();
  }
};

const std::string kLib1 = QOR_TEST_COMPONENT1, kLib2 = QOR_TEST_COMPONENT2;
const auto& kIds1 = qortest::kLibraries[0];
const auto& kIds2 = qortest::kLibraries[1];

TEST_F(qor_regsvr_test, registers_and_unregisters) {
  auto reg = run({kLib1});
  EXPECT_EQ(reg.exit_code, 0) << reg.err;
  EXPECT_NE(reg.out.find("registered"), std::string::npos);
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  auto info = com::find_class(*root, kIds1.calculator);
  ASSERT_TRUE(info.ok());
  // The library is stored as an absolute, normalized path, not as the word given on the command
  // line.
  EXPECT_EQ(info->library, fs::absolute(kLib1).lexically_normal());
  EXPECT_EQ(*com::clsid_from_prog_id(*root, kIds1.version_independent_prog_id), kIds1.calculator);

  auto unreg = run({"-u", kLib1});
  EXPECT_EQ(unreg.exit_code, 0) << unreg.err;
  root = com::registry::read();
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(root->open(kIds1.prog_id), nullptr);
  EXPECT_EQ(root->open(kIds1.version_independent_prog_id), nullptr);
  EXPECT_FALSE(com::find_class(*root, kIds1.calculator).ok());
  // Unregistering removes the library's own entries but keeps the shared CLSID key.
  EXPECT_NE(root->open("CLSID"), nullptr);
}

TEST_F(qor_regsvr_test, failures_exit_non_zero_with_code_and_description) {
  struct Case {
    std::string library;
    std::vector<std::string> described;
  };
  const auto missing = (dir() / "libnothere.so").string();
  // A missing file must be reported with its path, code and system message; a library without the
  // entry point must be reported with the code and the missing export.
  const Case cases[] = {
      {missing, {missing, "CO_E_DLLNOTFOUND", "No such file or directory"}},
      {QOR_RUNTIME_LIBRARY, {"CO_E_ERRORINDLL", "does not export DllRegisterServer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    auto o = run({c.library});
    EXPECT_NE(o.exit_code, 0);
    for (const auto& text : c.described) EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
  }
}

TEST_F(qor_regsvr_test, one_failure_does_not_stop_the_others) {
  auto o = run({(dir() / "libnothere.so").string(), kLib1});
  // Exit code 1 from the first library's failure, yet the second is still registered.
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_TRUE(registered(kIds1.calculator));
}

TEST_F(qor_regsvr_test, a_damaged_registry_is_reported_and_kept) {
  // Truncated JSON: the run must fail, name the file, and leave its bytes untouched.
  const std::string damaged = "{\"format\": \"qor-registry-1\", \"root\": [";
  std::ofstream(registry_file(), std::ios::binary) << damaged;
  auto o = run({kLib1});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.err.find("REGDB_E_READREGDB"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(registry_file().string()), std::string::npos) << o.err;
  EXPECT_EQ(slurp(registry_file()), damaged);
}

TEST_F(qor_regsvr_test, command_line_usage) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    bool usage_on_stdout;
  };
  // Help exits 0 with usage on stdout; no library, -u alone and an unknown option exit 2 with
  // usage on stderr, even when a valid library follows.
  const Case cases[] = {
      {{"--help"}, 0, true},
      {{"-h"}, 0, true},
      {{}, 2, false},
      {{"-u"}, 2, false},
      {{"--bogus", kLib1}, 2, false},
  };
  for (const auto& c : cases) {
    auto o = run(c.args);
    EXPECT_EQ(o.exit_code, c.exit_code) << testing::PrintToString(c.args);
    EXPECT_NE((c.usage_on_stdout ? o.out : o.err).find("usage: qor-regsvr"), std::string::npos);
  }
  EXPECT_FALSE(registered(kIds1.calculator)) << "a bad command line registers nothing";
}

// Two registrations at the same moment, each a read-modify-write of the one file: the
// lock must make the second see the first's classes.
TEST_F(qor_regsvr_test, two_processes_registering_at_once_both_succeed) {
  // Repeated to raise the chance that the two processes overlap; the file is removed each round so
  // both start from no registry.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    fs::remove(registry_file());
    // Both are started before either is waited for, so they run at the same time.
    pid_t a = start({kLib1}, 1), b = start({kLib2}, 2);
    auto oa = wait(a, 1), ob = wait(b, 2);
    ASSERT_EQ(oa.exit_code, 0) << oa.err;
    ASSERT_EQ(ob.exit_code, 0) << ob.err;
    ASSERT_TRUE(registered(kIds1.calculator));
    ASSERT_TRUE(registered(kIds2.calculator));
  }
}

}  // namespace
