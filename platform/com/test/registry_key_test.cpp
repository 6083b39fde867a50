#include "com/registry_key.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using com::registry::Key;

TEST(registry_key_test, names_match_without_case_and_keep_their_first_spelling) {
  Key root;
  root.create("CLSID\\{ABC}\\InprocServer32");
  root.create("clsid\\{abc}\\inprocserver32").set("ThreadingModel", "Both");
  ASSERT_NE(root.open("Clsid\\{aBc}"), nullptr);
  EXPECT_EQ(root.subkey_names(), std::vector<std::string>{"CLSID"});
  EXPECT_EQ(root.open("CLSID")->subkey_names(), std::vector<std::string>{"{ABC}"});
  EXPECT_EQ(root.open("CLSID\\{ABC}\\InprocServer32")->text("threadingmodel"), "Both");
  EXPECT_EQ(root.open("CLSID\\{ABC}\\Missing"), nullptr);
}

TEST(registry_key_test, doubled_and_trailing_separators_name_the_same_key) {
  Key root;
  root.create("A\\\\B\\");
  EXPECT_EQ(root.open("A\\B"), root.open("\\A\\B\\"));
  EXPECT_TRUE(root.remove("A\\B\\"));
  EXPECT_EQ(root.open("A\\B"), nullptr);
  EXPECT_NE(root.open("A"), nullptr);
}

TEST(registry_key_test, remove_takes_the_whole_subtree_and_nothing_else) {
  Key root;
  root.create("CLSID\\{1}\\InprocServer32").set("", "/lib/a.so");
  root.create("CLSID\\{1}\\Implemented Categories\\{C}");
  root.create("CLSID\\{2}").set("", "other");
  EXPECT_TRUE(root.remove("clsid\\{1}"));
  EXPECT_EQ(root.open("CLSID\\{1}"), nullptr);
  ASSERT_NE(root.open("CLSID\\{2}"), nullptr);
  EXPECT_EQ(root.open("CLSID\\{2}")->text(), "other");
  EXPECT_FALSE(root.remove("CLSID\\{1}"));
  EXPECT_FALSE(root.remove("Nowhere\\{1}"));
  EXPECT_FALSE(root.remove(""));
}

TEST(registry_key_test, values_are_texts_or_integers_by_case_insensitive_name) {
  Key key("K");
  key.set("", "default");
  key.set("Count", std::uint32_t{7});
  key.set("count", std::uint32_t{4294967295u});
  EXPECT_EQ(key.text(), "default");
  EXPECT_EQ(key.value_names(), (std::vector<std::string>{"", "Count"}));
  ASSERT_NE(key.get("COUNT"), nullptr);
  EXPECT_EQ(std::get<std::uint32_t>(*key.get("COUNT")), 4294967295u);
  EXPECT_EQ(key.text("Count"), std::nullopt) << "an integer is not a text";
  EXPECT_TRUE(key.erase("count"));
  EXPECT_FALSE(key.erase("count"));
  EXPECT_EQ(key.get("Count"), nullptr);
}

TEST(registry_key_test, clear_empties_the_key_but_keeps_its_name) {
  Key root;
  auto& k = root.create("Programmable");
  k.set("", "x");
  k.create("Sub");
  k.clear();
  EXPECT_EQ(k, Key("Programmable"));
  EXPECT_EQ(root.open("Programmable"), &k);
}

}  // namespace
