#include "com/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "com/errorinfo.h"
#include "registry_fixture.h"

namespace {

using com::registry::Key;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

class registry_test : public com::test::RegistryFixture {};

TEST_F(registry_test, missing_file_reads_as_an_empty_root_and_the_folder_is_created) {
  auto nested = dir() / "a" / "b";
  setenv("QOR_REGISTRY", nested.c_str(), 1);
  auto root = com::registry::read();
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(*root, Key());
  EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(registry_test, update_round_trips_keys_and_values) {
  Key expected;
  ASSERT_EQ(com::registry::update([&](Key& root) {
              auto& k = root.create("CLSID\\{X}\\InprocServer32");
              k.set("", "/opt/lib/libü \"quoted\".so");
              k.set("ThreadingModel", "Both");
              root.create("Numbers").set("max", std::uint32_t{4294967295u});
              root.create("Empty");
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
    spit(registry_file(), c.bytes);
    auto read = com::registry::read();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.hr(), com::REGDB_E_READREGDB);
    auto info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find(registry_file().string()), std::string::npos) << info->description;
    EXPECT_NE(info->description.find(c.place), std::string::npos) << info->description;

    bool changed = false;
    EXPECT_EQ(com::registry::update([&](Key&) {
                changed = true;
                return com::S_OK;
              }),
              com::REGDB_E_READREGDB);
    EXPECT_FALSE(changed);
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
  EXPECT_TRUE(fs::is_directory(registry_file()));
}

TEST_F(registry_test, a_folder_that_cannot_be_made_is_an_error) {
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
  const Case cases[] = {
      {"reg", "xdg", "home", "reg/classes.json"},
      {nullptr, "xdg", "home", "xdg/qor/classes.json"},
      {"", "xdg", "home", "xdg/qor/classes.json"},
      {nullptr, nullptr, "home", "home/.local/share/qor/classes.json"},
      {nullptr, "relative/xdg", "home", "home/.local/share/qor/classes.json"},
  };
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
  constexpr int kProcesses = 6, kWrites = 8;
  int start[2];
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
        if (com::registry::update([&](Key& root) {
              root.create(name).set("", name);
              return com::S_OK;
            }) != com::S_OK)
          _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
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
  for (const auto& entry : fs::directory_iterator(dir()))
    EXPECT_EQ(entry.path().string().find(".json."), std::string::npos) << "temporary file left: " << entry.path();
}

}  // namespace
