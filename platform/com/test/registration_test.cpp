/*
 * Tests the registry layout register_class writes into an in-memory Key tree, and that registering
 * again replaces keys instead of adding them. It also covers unregistering only what the class
 * owns, refusing bad registrations, ProgID lookup through CurVer, find_class and component
 * categories. sample() is the registration every test starts from, and text_at reads one value
 * with visible markers for a missing key or value.
 */
#include "com/registration.h"

#include <gtest/gtest.h>

#include "com/errorinfo.h"

namespace {

using com::registry::Key;

constexpr auto kClsid = com::Guid::literal("{0353E921-6E1E-11D4-B110-0050DAC92304}");
constexpr auto kOther = com::Guid::literal("{F38946FB-4DDF-11D4-B0F3-0050DAC92304}");
constexpr auto kTypeLib = com::Guid::literal("{F38946F3-4DDF-11D4-B0F3-0050DAC92304}");
constexpr auto kCategory = com::Guid::literal("{AFF8D8D7-CE0D-11D3-98BB-00108301CB39}");

com::ClassRegistration sample() {
  // Fields in order: CLSID, ProgID, version-independent ProgID, description, library path,
  // threading model, type library, categories.
  return {kClsid, "Lib.Thing.1", "Lib.Thing", "Thing Class", "/opt/qor/libthing.so", "Both", kTypeLib, {kCategory}};
}

std::string text_at(const Key& root, const std::string& path, std::string_view value = {}) {
  const auto* key = root.open(path);
  // Returns markers rather than failing, so the wrong row shows in the test message.
  return key ? key->text(value).value_or("<no value>") : "<no key>";
}

TEST(registration_test, writes_the_classes_root_layout) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  const std::string clsid = "CLSID\\" + kClsid.to_string();
  struct Row {
    std::string path;
    std::string value;
    std::string expected;
  };
  // Both ProgIDs point to the CLSID, and the version-independent one also points to the versioned
  // one through CurVer. The CLSID key points back to both and to the library.
  const Row rows[] = {
      {"Lib.Thing.1", "", "Thing Class"},
      {"Lib.Thing.1\\CLSID", "", kClsid.to_string()},
      {"Lib.Thing", "", "Thing Class"},
      {"Lib.Thing\\CLSID", "", kClsid.to_string()},
      {"Lib.Thing\\CurVer", "", "Lib.Thing.1"},
      {clsid, "", "Thing Class"},
      {clsid + "\\ProgID", "", "Lib.Thing.1"},
      {clsid + "\\VersionIndependentProgID", "", "Lib.Thing"},
      {clsid + "\\InprocServer32", "", "/opt/qor/libthing.so"},
      {clsid + "\\InprocServer32", "ThreadingModel", "Both"},
      {clsid + "\\TypeLib", "", kTypeLib.to_string()},
  };
  for (const auto& row : rows) EXPECT_EQ(text_at(root, row.path, row.value), row.expected) << row.path;
  ASSERT_NE(root.open(clsid + "\\Programmable"), nullptr);
  // Comparing with a fresh Key of that name checks that Programmable is present and holds nothing.
  EXPECT_EQ(*root.open(clsid + "\\Programmable"), Key("Programmable"));
  EXPECT_NE(root.open(clsid + "\\Implemented Categories\\" + kCategory.to_string()), nullptr);
}

TEST(registration_test, registering_again_leaves_one_set_of_keys) {
  Key once;
  ASSERT_EQ(com::register_class(once, sample()), com::S_OK);
  Key twice = once;
  // Leftovers of an older registration inside the CLSID subkey go with the rewrite.
  twice.create("CLSID\\" + kClsid.to_string() + "\\LocalServer32").set("", "/old/server");
  ASSERT_EQ(com::register_class(twice, sample()), com::S_OK);
  // Equality with the first tree shows the stale key is gone and nothing was added.
  EXPECT_EQ(twice, once);
  EXPECT_EQ(twice.subkey_names(), (std::vector<std::string>{"CLSID", "Lib.Thing", "Lib.Thing.1"}));
}

TEST(registration_test, registering_under_new_prog_ids_drops_the_old_ones) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  auto renamed = sample();
  renamed.prog_id = "Lib.Thing.2";
  ASSERT_EQ(com::register_class(root, renamed), com::S_OK);
  // The old versioned ProgID is removed, and CurVer follows the new one.
  EXPECT_EQ(root.open("Lib.Thing.1"), nullptr);
  EXPECT_EQ(text_at(root, "Lib.Thing\\CurVer"), "Lib.Thing.2");
}

TEST(registration_test, unregistering_keeps_the_clsid_root_and_other_owners_prog_ids) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  auto other = sample();
  other.clsid = kOther;
  other.prog_id = "Lib.Other.1";
  other.version_independent_prog_id = "Lib.Thing";  // has taken the name over
  ASSERT_EQ(com::register_class(root, other), com::S_OK);

  com::unregister_class(root, kClsid);
  EXPECT_EQ(root.open("Lib.Thing.1"), nullptr);
  EXPECT_EQ(root.open("CLSID\\" + kClsid.to_string()), nullptr);
  // Lib.Thing now points to kOther, so removing kClsid keeps it.
  EXPECT_EQ(text_at(root, "Lib.Thing\\CLSID"), kOther.to_string());
  EXPECT_NE(root.open("CLSID\\" + kOther.to_string()), nullptr);

  com::unregister_class(root, kOther);
  // Once both classes are gone, only an empty CLSID key is left.
  EXPECT_EQ(root.subkey_names(), std::vector<std::string>{"CLSID"});
  EXPECT_EQ(*root.open("CLSID"), Key("CLSID"));
}

TEST(registration_test, unregistering_finds_prog_ids_given_when_the_clsid_key_is_gone) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  root.remove("CLSID\\" + kClsid.to_string());
  // With the CLSID key gone, the ProgIDs are passed in, and both are still removed.
  com::unregister_class(root, kClsid, "Lib.Thing.1", "Lib.Thing");
  EXPECT_EQ(root.subkey_names(), std::vector<std::string>{"CLSID"});
}

TEST(registration_test, rejects_unusable_registrations) {
  auto relative = sample();
  relative.library = "libthing.so";
  auto separator = sample();
  separator.prog_id = "Lib\\Thing.1";
  auto braced = sample();
  braced.version_independent_prog_id = kOther.to_string();
  auto same = sample();
  same.version_independent_prog_id = "lib.thing.1";
  auto empty = sample();
  empty.prog_id.clear();
  // Each breaks one rule: a relative library path, a backslash in the ProgID, a braced GUID as a
  // ProgID, a version-independent ProgID that equals the ProgID apart from case, and an empty
  // ProgID.
  for (const auto& cls : {relative, separator, braced, same, empty}) {
    Key root;
    EXPECT_EQ(com::register_class(root, cls), com::E_INVALIDARG) << cls.prog_id;
    // A refused registration writes nothing, and its error names the CLSID.
    EXPECT_EQ(root, Key());
    EXPECT_NE(com::take_error_info()->description.find(kClsid.to_string()), std::string::npos);
  }
}

TEST(registration_test, prog_ids_resolve_to_their_class) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  // A newer version registered by hand: the version-independent ProgID follows CurVer.
  root.create("Lib.Thing.2\\CLSID").set("", kOther.to_string());
  root.open("Lib.Thing\\CurVer")->set("", "Lib.Thing.2");
  struct Case {
    const char* prog_id;
    com::Guid expected;
  };
  // Lookup ignores case, and Lib.Thing follows CurVer to Lib.Thing.2 and so reaches kOther.
  for (const auto& c : {Case{"Lib.Thing.1", kClsid}, Case{"lib.thing.1", kClsid}, Case{"Lib.Thing", kOther}}) {
    auto clsid = com::clsid_from_prog_id(root, c.prog_id);
    ASSERT_TRUE(clsid.ok()) << c.prog_id;
    EXPECT_EQ(*clsid, c.expected) << c.prog_id;
  }
  // A CurVer that leads nowhere falls back to the key's own CLSID.
  root.open("Lib.Thing\\CurVer")->set("", "Lib.Thing.9");
  EXPECT_EQ(*com::clsid_from_prog_id(root, "Lib.Thing"), kClsid);
}

TEST(registration_test, unknown_prog_ids_are_invalid_class_strings) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  // Refused: an unknown name, an empty one, CLSID (a key but not a ProgID), and paths below a
  // ProgID key.
  for (const char* bad : {"Lib.Missing", "", "CLSID", "Lib.Thing.1\\CLSID", "Lib.Thing.1\\"}) {
    auto clsid = com::clsid_from_prog_id(root, bad);
    EXPECT_EQ(clsid.hr(), com::CO_E_CLASSSTRING) << bad;
    auto info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("Invalid class string"), std::string::npos);
    // The description quotes the name it was given.
    EXPECT_NE(info->description.find(std::string("\"") + bad + "\""), std::string::npos) << info->description;
  }
}

TEST(registration_test, find_class_reports_what_is_registered) {
  Key root;
  ASSERT_EQ(com::register_class(root, sample()), com::S_OK);
  auto info = com::find_class(root, kClsid);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->description, "Thing Class");
  EXPECT_EQ(info->prog_id, "Lib.Thing.1");
  EXPECT_EQ(info->version_independent_prog_id, "Lib.Thing");
  EXPECT_EQ(info->library, "/opt/qor/libthing.so");
  EXPECT_EQ(info->threading_model, "Both");

  // An unregistered CLSID gives REGDB_E_CLASSNOTREG with that CLSID in the description.
  EXPECT_EQ(com::find_class(root, kOther).hr(), com::REGDB_E_CLASSNOTREG);
  EXPECT_NE(com::take_error_info()->description.find(kOther.to_string()), std::string::npos);
}

TEST(registration_test, categories_are_registered_marked_and_listed) {
  Key root;
  auto plain = sample();
  plain.categories.clear();
  ASSERT_EQ(com::register_class(root, plain), com::S_OK);
  com::register_category(root, kCategory, "ActiveX I/O for Instruments");
  // The description is stored under the value named 409 of the category's key.
  EXPECT_EQ(text_at(root, "Component Categories\\" + kCategory.to_string(), "409"), "ActiveX I/O for Instruments");
  EXPECT_EQ(com::category_description(root, kCategory), "ActiveX I/O for Instruments");
  EXPECT_EQ(com::classes_in_category(root, kCategory), std::vector<com::Guid>{});

  ASSERT_EQ(com::mark_category(root, kClsid, kCategory), com::S_OK);
  EXPECT_EQ(com::classes_in_category(root, kCategory), std::vector<com::Guid>{kClsid});
  com::unmark_category(root, kClsid, kCategory);
  // unmark_category empties the list again.
  EXPECT_EQ(com::classes_in_category(root, kCategory), std::vector<com::Guid>{});
  EXPECT_NE(root.open("Component Categories\\" + kCategory.to_string()), nullptr) << "the category itself stays";

  // Marking an unregistered class fails and does not create its CLSID key.
  EXPECT_EQ(com::mark_category(root, kOther, kCategory), com::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(root.open("CLSID\\" + kOther.to_string()), nullptr);
}

}  // namespace
