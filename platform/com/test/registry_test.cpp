/*
 * Tests the file-backed registry: where com::registry::file places classes.json from QOR_REGISTRY,
 * XDG_DATA_HOME and HOME; read, which parses the file into a Key tree; and update, which reads
 * under a lock, hands the tree to a callback and writes it back only when the callback returns
 * S_OK. Each test runs in the fixture's own empty folder with QOR_REGISTRY pointing at it. Error
 * cases check the HRESULT, error info naming the file and the place of the fault, and that the
 * file's bytes stay unchanged. Several tests fork child processes to exercise locking, killed
 * writers, dropped privileges and FIFOs.
 */
#include "com/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "com/errorinfo.h"
#include "com/testing/child_process.h"
#include "registry_fixture.h"

namespace {

using com::registry::Key;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or truncates the file and writes the bytes unchanged; an empty view leaves an empty
// file.
void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

using com::testing::in_child;

// Collects bare entry names, so a test can compare what a call left in a folder before and after.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A registry file with keys nested levels deep: root\k\k\...
std::string nested_registry(int levels) {
  // For example, nested_registry(2) gives {"format": "qor-registry-1", "root": {"keys": {"k":
  // {"keys": {"k": {}}}}}}, so levels counts the keys below the root.
  std::string text = "{\"format\": \"qor-registry-1\", \"root\": ";
  for (int i = 0; i < levels; ++i) text += "{\"keys\": {\"k\": ";
  text += "{}";
  for (int i = 0; i < levels; ++i) text += "}}";
  return text + "}";
}

class registry_test : public com::test::RegistryFixture {};

TEST_F(registry_test, missing_file_reads_as_an_empty_root_and_the_folder_is_created) {
  auto nested = dir() / "a" / "b";
  // Points the registry at a folder two levels down that does not exist yet.
  setenv("QOR_REGISTRY", nested.c_str(), 1);
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  // An absent file reads as a default Key, equal to a fresh empty root.
  EXPECT_EQ(*root, Key());
  EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(registry_test, update_round_trips_keys_and_values) {
  Key expected;
  ASSERT_EQ(com::registry::update([&](Key& root) {
              auto& k = root.create("CLSID\\{X}\\InprocServer32");
              // Non-ASCII bytes and quotes check that the writer escapes text values and the
              // reader restores them exactly.
              k.set("", "/opt/lib/libü \"quoted\".so");
              k.set("ThreadingModel", "Both");
              root.create("Numbers").set("max", std::uint32_t{4294967295u});
              root.create("Empty");
              // Copied inside the callback, so the expected tree is exactly what update was handed
              // to write.
              expected = root;
              return com::S_OK;
            }),
            com::S_OK);
  auto back = com::registry::read();
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, expected);
  EXPECT_EQ(back->open("clsid\\{x}\\inprocserver32")->text(), "/opt/lib/libü \"quoted\".so");
}

TEST_F(registry_test, a_failing_change_writes_nothing) {
  ASSERT_EQ(com::registry::update([](Key& root) {
              root.create("Kept");
              return com::S_OK;
            }),
            com::S_OK);
  auto before = slurp(registry_file());
  EXPECT_EQ(com::registry::update([](Key& root) {
              // The root is emptied and then a failure code returned; the file must stay as it
              // was, since update writes only on S_OK.
              root.clear();
              return com::E_INVALIDARG;
            }),
            com::E_INVALIDARG);
  EXPECT_EQ(slurp(registry_file()), before);
}

// Every damaged file is reported with the file and the place, by read and by update,
// and keeps its bytes: it may hold other components' registrations.
TEST_F(registry_test, a_damaged_file_is_an_error_and_is_left_alone) {
  struct Case {
    const char* bytes;
    const char* place;
  };
  // Each place is a substring the description must contain. The cases are truncated JSON, an empty
  // file, a non-object top level, a missing format, a negative and an over-uint32 integer, two
  // keys differing only in case, an array value and a key name holding a backslash.
  const Case cases[] = {
      {"{\"format\": \"qor-registry-1\", \"root\": {\"keys\": {", "line 1, column 48"},
      {"", "line 1, column 1"},
      {"[1, 2]", "at /:"},
      {"{\"root\": {}}", "/format"},
      {"{\"format\": \"qor-registry-1\", \"root\": {\"values\": {\"n\": -1}}}", "/root/values/n"},
      {"{\"format\": \"qor-registry-1\", \"root\": {\"values\": {\"n\": 4294967296}}}", "/root/values/n"},
      {"{\"format\": \"qor-registry-1\", \"root\": {\"keys\": {\"A\": {}, \"a\": {}}}}", "/root/keys/a"},
      {"{\"format\": \"qor-registry-1\", \"root\": {\"keys\": {\"A\": {\"values\": {\"x\": [1]}}}}}",
       "/root/keys/A/values/x"},
      {"{\"format\": \"qor-registry-1\", \"root\": {\"keys\": {\"A\\\\B\": {}}}}", "/root/keys/A\\B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Every case overwrites the same registry file.
    spit(registry_file(), c.bytes);
    auto read = com::registry::read();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.hr(), com::REGDB_E_READREGDB);
    auto info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find(registry_file().string()), std::string::npos) << info->description;
    EXPECT_NE(info->description.find(c.place), std::string::npos) << info->description;

    // The callback must not even run when the file cannot be parsed.
    bool changed = false;
    EXPECT_EQ(com::registry::update([&](Key&) {
                changed = true;
                return com::S_OK;
              }),
              com::REGDB_E_READREGDB);
    EXPECT_FALSE(changed);
    // Byte for byte the same, so a damaged file is never replaced by an empty registry.
    EXPECT_EQ(slurp(registry_file()), c.bytes);
  }
}

TEST_F(registry_test, a_registry_file_that_cannot_be_read_is_an_error_and_is_left_alone) {
  fs::create_directory(registry_file());  // a folder where the file belongs: never readable
  EXPECT_EQ(com::registry::read().hr(), com::REGDB_E_READREGDB);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find(registry_file().string()), std::string::npos) << info->description;
  EXPECT_EQ(com::registry::update([](Key& root) {
              root.create("Lost");
              return com::S_OK;
            }),
            com::REGDB_E_READREGDB);
  // The folder is still there: the failed update did not put a file in its place.
  EXPECT_TRUE(fs::is_directory(registry_file()));
}

TEST_F(registry_test, a_folder_that_cannot_be_made_is_an_error) {
  // A plain file where a folder is needed makes creating the registry folder below it fail.
  spit(dir() / "plain-file", "x");
  setenv("QOR_REGISTRY", (dir() / "plain-file" / "sub").c_str(), 1);
  auto read = com::registry::read();
  EXPECT_EQ(read.hr(), com::REGDB_E_READREGDB);
  EXPECT_EQ(com::registry::update([](Key&) { return com::S_OK; }), com::REGDB_E_READREGDB);
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_NE(info->description.find("plain-file"), std::string::npos) << info->description;
}

TEST_F(registry_test, location_follows_the_environment) {
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    const char* expected;  // relative to dir()
  };
  // For example, in the third case an empty QOR_REGISTRY counts as unset, so XDG_DATA_HOME
  // decides: xdg/qor/classes.json. In the last, a relative XDG_DATA_HOME is passed over and HOME's
  // .local/share is used.
  const Case cases[] = {
      {"reg", "xdg", "home", "reg/classes.json"},
      {nullptr, "xdg", "home", "xdg/qor/classes.json"},
      {"", "xdg", "home", "xdg/qor/classes.json"},
      {nullptr, nullptr, "home", "home/.local/share/qor/classes.json"},
      {nullptr, "relative/xdg", "home", "home/.local/share/qor/classes.json"},
  };
  // Null unsets the variable; empty and "relative…" values are set as they are, so they stay empty
  // or relative; any other is made absolute under dir().
  auto set = [](const char* name, const char* value, const fs::path& base) {
    if (!value) unsetenv(name);
    else if (!*value || std::string_view(value).starts_with("relative")) setenv(name, value, 1);
    else setenv(name, (base / value).c_str(), 1);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    set("QOR_REGISTRY", c.registry, dir());
    set("XDG_DATA_HOME", c.xdg, dir());
    set("HOME", c.home, dir());
    auto path = com::registry::file();
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, dir() / c.expected);
  }
}

// Writers in several processes each add their own keys; the lock held across the
// read-modify-write must keep every one of them.
TEST_F(registry_test, concurrent_writers_in_several_processes_lose_nothing) {
  // 6 processes of 8 writes each make 48 keys, every one of which must be found afterwards.
  constexpr int kProcesses = 6, kWrites = 8;
  int start[2];
  // The pipe serves as a start gate, so the children begin writing together and contend for the
  // lock.
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char c;
      (void)!read(start[0], &c, 1);  // released all at once when the parent closes the pipe
      for (int w = 0; w < kWrites; ++w) {
        auto name = "P" + std::to_string(p) + "\\W" + std::to_string(w);
        // Any result but S_OK ends the child with status 1, which the parent's WEXITSTATUS check
        // reports.
        if (com::registry::update([&](Key& root) {
              root.create(name).set("", name);
              return com::S_OK;
            }) != com::S_OK)
          _exit(1);
      }
      // _exit, not exit, so the forked copy of the test process runs no atexit handlers or static
      // destructors.
      _exit(0);
    }
    children.push_back(pid);
  }
  // Once the parent closes its write end, and each child has closed its own, every blocked read
  // sees end of file at the same moment.
  close(start[0]);
  close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  for (int p = 0; p < kProcesses; ++p)
    for (int w = 0; w < kWrites; ++w) {
      auto name = "P" + std::to_string(p) + "\\W" + std::to_string(w);
      ASSERT_NE(root->open(name), nullptr) << name;
    }
  EXPECT_EQ(fs::directory_iterator(dir()) == fs::directory_iterator(), false);
  // A name containing ".json." is a writer's temporary, such as classes.json.tmp.abc123; none may
  // remain after writers that exited normally.
  for (const auto& entry : fs::directory_iterator(dir()))
    EXPECT_EQ(entry.path().string().find(".json."), std::string::npos) << "temporary file left: " << entry.path();
}

}  // namespace

namespace {

// A hostile file cannot exhaust the reader's stack; the bound holds for the writer too, so
// that it never writes a file the reader refuses.
TEST_F(registry_test, keys_nested_beyond_the_bound_are_an_error_not_a_crash) {
  // 512 levels is the bound itself and must still read successfully.
  spit(registry_file(), nested_registry(512));
  auto deepest = com::registry::read();
  ASSERT_TRUE(deepest.ok());
  std::string path = "k";
  // A path of 512 k segments names the deepest key.
  for (int i = 1; i < 512; ++i) path += "\\k";
  EXPECT_NE(deepest->open(path), nullptr);

  // 513 is one past the bound; 100000 checks that far deeper input gets the same short message,
  // under 1000 bytes, rather than one echoing the nesting.
  for (int levels : {513, 100000}) {
    SCOPED_TRACE(levels);
    const auto text = nested_registry(levels);
    spit(registry_file(), text);
    EXPECT_EQ(com::registry::read().hr(), com::REGDB_E_READREGDB);
    auto info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("nested deeper than 512 levels"), std::string::npos) << info->description;
    EXPECT_LT(info->description.size(), 1000u);
    EXPECT_EQ(slurp(registry_file()), text);
  }

  // With no file, update starts from an empty root, so the only key is the one the callback adds
  // at 513 levels.
  fs::remove(registry_file());
  EXPECT_EQ(com::registry::update([&](Key& root) {
              root.create(path + "\\k");
              return com::S_OK;
            }),
            com::REGDB_E_WRITEREGDB);
  // The writer refuses with REGDB_E_WRITEREGDB and leaves no file behind.
  EXPECT_FALSE(fs::exists(registry_file()));
}

// A FIFO under the registry's names must be refused at once, never waited on.
TEST_F(registry_test, a_fifo_as_registry_or_lock_file_is_refused_without_blocking) {
  for (const char* name : {"classes.json", "classes.lock"}) {
    SCOPED_TRACE(name);
    // Each name gets a fresh folder, so the FIFO is its only entry.
    fs::remove_all(dir());
    fs::create_directories(dir());
    ASSERT_EQ(mkfifo((dir() / name).c_str(), 0600), 0);
    // The child reports through its exit code: 0 when all three checks pass, 1 to 3 naming the
    // first that failed.
    EXPECT_EQ(in_child([&] {
                if (com::registry::read().ok()) return 1;
                auto info = com::take_error_info();
                if (!info || info->description.find("not a regular file") == std::string::npos) return 2;
                if (com::registry::update([](Key&) { return com::S_OK; }) == com::S_OK) return 3;
                return 0;
              }),
              0);
    // The FIFO is still there, not replaced by a regular file.
    EXPECT_EQ(fs::status(dir() / name).type(), fs::file_type::fifo);
  }
}

// A registry installed by someone else (here: made read-only, and read by an unprivileged
// user when the test runs as root, for whom permission bits do not count) can be read but
// not changed, with or without its lock file.
TEST_F(registry_test, a_registry_readable_but_not_writable_can_be_read) {
  for (bool with_lock : {true, false}) {
    SCOPED_TRACE(with_lock ? "with its lock file" : "without a lock file");
    // Resets dir()'s mode so the owner can remove and recreate it in each iteration.
    fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::remove_all(dir());
    fs::create_directories(dir());
    ASSERT_EQ(com::registry::update([](Key& root) {
                root.create("CLSID\\{X}").set("", "installed");
                return com::S_OK;
              }),
              com::S_OK);
    // Without a lock file, read must work while no lock file can be created in the read-only
    // folder.
    if (!with_lock) fs::remove(dir() / "classes.lock");
    const auto before = entries(dir());
    const auto bytes = slurp(registry_file());
    // Every entry, and then the folder itself, become read-only, so neither the file nor a new
    // lock or temporary can be written.
    for (const auto& name : before) fs::permissions(dir() / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    using com::testing::kNoAccess;
    int code = in_child([&] {
      // Dropping privileges matters when the test runs as root, for whom permission bits do not
      // count.
      if (!com::testing::drop_privileges()) return com::testing::kCannotDrop;
      if (access(registry_file().c_str(), R_OK) != 0) return kNoAccess;  // a folder above is closed to that user
      auto root = com::registry::read();
      // The lowercase path also checks case-insensitive lookup on a registry that cannot be
      // written.
      if (!root.ok() || !root->open("clsid\\{x}") || root->open("CLSID\\{X}")->text() != "installed") return 1;
      if (com::registry::update([](Key& r) {
            r.create("Mine");
            return com::S_OK;
          }) != com::REGDB_E_WRITEREGDB)
        return 2;
      return 0;
    });
    // Owner rights come back before any check, so the next iteration and later runs can remove the
    // folder even if a check below stops the test.
    fs::permissions(dir(), fs::perms::owner_all, fs::perm_options::add);
    if (code == kNoAccess) GTEST_SKIP() << "the unprivileged user cannot reach " << dir();
    EXPECT_EQ(code, 0);
    // Same entries and same bytes: the refused update left no lock or temporary and changed
    // nothing.
    EXPECT_EQ(entries(dir()), before);
    EXPECT_EQ(slurp(registry_file()), bytes);
  }
}

// A registry file that is a symbolic link stays one: the write goes to the link's target,
// also when the target does not exist yet.
TEST_F(registry_test, a_registry_file_that_is_a_link_is_written_through) {
  for (bool target_exists : {true, false}) {
    SCOPED_TRACE(target_exists ? "existing target" : "dangling link");
    fs::remove_all(dir());
    fs::create_directories(dir() / "shared");
    const auto target = dir() / "shared" / "system.json";
    if (target_exists) spit(target, "{\"format\": \"qor-registry-1\", \"root\": {\"keys\": {\"Old\": {}}}}");
    // The link's target is relative and resolves against the link's own folder, dir().
    fs::create_symlink("shared/system.json", registry_file());
    ASSERT_EQ(com::registry::update([](Key& root) {
                root.create("New");
                return com::S_OK;
              }),
              com::S_OK);
    // Still a link, so the new contents went into the target instead of replacing the link.
    EXPECT_TRUE(fs::is_symlink(registry_file()));
    EXPECT_NE(slurp(target).find("\"New\""), std::string::npos);
    EXPECT_EQ(slurp(target).find("\"Old\"") != std::string::npos, target_exists);
    auto root = com::registry::read();
    ASSERT_TRUE(root.ok());
    EXPECT_NE(root->open("New"), nullptr);
    // No temporary remains beside the target after the write.
    EXPECT_EQ(entries(dir() / "shared"), std::set<std::string>{"system.json"});
  }
}

// Writers killed at random moments leave temporaries behind; the next write removes them
// and the registry holds every write that completed.
TEST_F(registry_test, the_next_write_removes_temporaries_of_writers_killed_during_a_write) {
  ASSERT_EQ(com::registry::update([&](Key& root) {
              root.create("Before").set("", "kept");
              return com::S_OK;
            }),
            com::S_OK);
  const std::set<std::string> kept{"classes.json", "classes.lock"};
  // A fixed seed makes the sleep lengths the same on every run.
  std::mt19937 rng(12345);
  bool orphaned = false;
  // Each kill is checked at once: the next writer, the next child, removes what it left.
  for (int kill_no = 0; kill_no < 100 && !orphaned; ++kill_no) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child writes in an endless loop until it is killed, storing n as a uint32 value.
      for (std::uint32_t n = 0;; ++n)
        (void)com::registry::update([&](Key& root) {
          root.create("Writer").set("n", n);
          return com::S_OK;
        });
    }
    // A small registry spends most of each write in fsync, with the temporary in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 50));
    // SIGKILL gives the writer no chance to remove its temporary.
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    // Any entry besides the file and its lock means this kill left a temporary; the loop stops at
    // the first such kill, after at most 100 tries.
    orphaned = entries(dir()) != kept;
  }
  ASSERT_TRUE(orphaned) << "no kill landed during a write";

  ASSERT_EQ(com::registry::update([](Key& root) {
              root.create("After");
              return com::S_OK;
            }),
            com::S_OK);
  // After one more write only the file and its lock remain.
  EXPECT_EQ(entries(dir()), kept);
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  EXPECT_NE(root->open("After"), nullptr);
  EXPECT_EQ(root->open("Before")->text(), "kept");
}

// Only the registry's own temporaries of writers that are gone are removed: a temporary
// still held open by its writer and every other file stay.
TEST_F(registry_test, the_cleanup_of_temporaries_touches_nothing_else) {
  // Compared with classes.json.tmp.dead12, which is removed, each name differs in one respect:
  // another suffix, a tag of 5 or 7 characters, a dash, another file's name, or no tmp part.
  const char* kept[] = {"classes.json.backup", "classes.json.tmp.abc12", "classes.json.tmp.abc1234",
                        "classes.json.tmp.ab-123", "other.json.tmp.abc123", "classes.json.abc123"};
  for (const char* name : kept) spit(dir() / name, "keep");
  // A folder bearing a temporary's name must stay too.
  fs::create_directory(dir() / "classes.json.tmp.dir123");
  spit(dir() / "classes.json.tmp.dead12", "orphan");
  spit(dir() / "classes.json.tmp.live12", "in use");
  int live = open((dir() / "classes.json.tmp.live12").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  // The exclusive flock marks live12 as held by a writer still at work, unlike dead12, which no
  // one holds.
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  ASSERT_EQ(com::registry::update([](Key& root) {
              root.create("X");
              return com::S_OK;
            }),
            com::S_OK);
  // The lock is released only after the update, so it was held for the whole cleanup.
  close(live);
  auto left = entries(dir());
  EXPECT_FALSE(left.contains("classes.json.tmp.dead12"));
  EXPECT_TRUE(left.contains("classes.json.tmp.live12"));
  EXPECT_TRUE(left.contains("classes.json.tmp.dir123"));
  for (const char* name : kept) EXPECT_TRUE(left.contains(name)) << name;
}

}  // namespace
