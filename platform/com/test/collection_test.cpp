/*
 * Tests a keyed, one-based collection through its C++ members, through late-bound calls by name,
 * and through its enumerator. Each test starts from a fixture holding three items added in order:
 * "one" keyed "First", "two" with no key, and "three" keyed "Third". Key lookups ignore case, and
 * positions run from 1 to count. A failed call must leave the contents as they were. Enumeration
 * goes through _NewEnum and IEnumVARIANT, where Next keeps returning S_OK while it can fill the
 * request.
 */
#include "com/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/dispatch_client.h"
#include "com/errorinfo.h"

namespace {

using com::Collection;
using com::Variant;

// Turns each item into its text so whole sequences compare as string vectors; every item must
// convert to text.
std::vector<std::string> texts_of(const std::vector<Variant>& items) {
  std::vector<std::string> out;
  for (const auto& v : items) out.push_back(v.to_text().value());
  return out;
}

// Walks the collection the way For Each does: _NewEnum, then Next until it runs dry.
std::vector<std::string> enumerate(com::IDispatch* collection) {
  // The enumerator comes back as a property value holding an unknown, which is then queried for
  // IEnumVARIANT.
  auto e = com::get_property(collection, "_NewEnum");
  EXPECT_TRUE(e.ok());
  auto enumerator = e->to_unknown().value().query<com::IEnumVARIANT>();
  EXPECT_TRUE(enumerator);
  std::vector<Variant> items;
  Variant v;
  // Fetching one at a time, the loop stops at the first result other than S_OK; fetched must then
  // be 0, so that last call delivered nothing.
  std::uint32_t fetched = 0;
  while (enumerator->Next(1, &v, &fetched) == com::S_OK) items.push_back(v);
  EXPECT_EQ(fetched, 0u);
  return texts_of(items);
}

class collection_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(c->add("one", "First"), com::S_OK);
    // Added without a key, "two" can be reached only by its position, 2.
    ASSERT_EQ(c->add("two"), com::S_OK);
    ASSERT_EQ(c->add("three", "Third"), com::S_OK);
  }
  // Created when the fixture is constructed, which is before SetUp fills it.
  com::Ptr<Collection> c = com::make<Collection>();
};

TEST_F(collection_test, items_by_position_and_by_key_without_regard_to_case) {
  EXPECT_EQ(c->count(), 3);
  EXPECT_EQ(c->item(1).value(), Variant("one"));
  EXPECT_EQ(c->item(3).value(), Variant("three"));
  EXPECT_EQ(c->item("first").value(), Variant("one"));
  EXPECT_EQ(c->item("THIRD").value(), Variant("three"));
  // A position may come as any number; halves round to even as every conversion does.
  EXPECT_EQ(c->item(Variant(2.5)).value(), Variant("two"));
  EXPECT_EQ(c->item(Variant(std::int16_t{1})).value(), Variant("one"));
}

TEST_F(collection_test, failures_leave_the_collection_as_it_was) {
  com::clear_error_info();
  // "FIRST" differs from the existing key "First" only in case, so it counts as a duplicate; the
  // call also sets error info.
  EXPECT_EQ(c->add("again", "FIRST"), com::E_INVALIDARG);
  ASSERT_NE(com::peek_error_info(), nullptr);
  EXPECT_EQ(com::peek_error_info()->description, "This key is already associated with an element of this collection");
  EXPECT_EQ(c->count(), 3);
  EXPECT_EQ(c->item("first").value(), Variant("one"));

  EXPECT_EQ(c->item("Second").hr(), com::E_INVALIDARG);
  // Positions are 1-based, so 0 and count + 1 = 4 give DISP_E_BADINDEX, while an unknown key gives
  // E_INVALIDARG instead.
  EXPECT_EQ(c->item(0).hr(), com::DISP_E_BADINDEX);
  EXPECT_EQ(c->item(4).hr(), com::DISP_E_BADINDEX);
  // Null is neither a number nor a key.
  EXPECT_FALSE(c->item(Variant::null()).ok());
  EXPECT_EQ(c->remove("missing"), com::E_INVALIDARG);
  EXPECT_EQ(c->count(), 3);
}

TEST_F(collection_test, remove_by_key_or_position_keeps_the_order_of_the_rest) {
  EXPECT_EQ(c->remove("first"), com::S_OK);
  EXPECT_EQ(texts_of(c->items()), (std::vector<std::string>{"two", "three"}));
  // After the first removal the positions shift, so 2 now names "three".
  EXPECT_EQ(c->remove(Variant(2)), com::S_OK);
  EXPECT_EQ(texts_of(c->items()), (std::vector<std::string>{"two"}));
  // The key of a removed member is free again.
  EXPECT_EQ(c->add("new one", "First"), com::S_OK);
  EXPECT_EQ(c->item("first").value(), Variant("new one"));
}

TEST_F(collection_test, late_bound_members_by_name) {
  com::IDispatch* d = c.get();
  // Late-bound Add takes the value first and the key second, the same order as add.
  EXPECT_EQ(com::call_method(d, "Add", {Variant("four"), Variant("Fourth")}).hr(), com::S_OK);
  // The lower-case "count" is found because member names are matched without regard to case.
  EXPECT_EQ(com::get_property(d, "count").value(), Variant(4));
  EXPECT_EQ(com::get_property(d, "Item", {Variant("fourth")}).value(), Variant("four"));
  // coll(1) in a script: a call that may be a method or a property get.
  EXPECT_EQ(com::invoke(d, "Item", com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, {Variant(1)}).value(),
            Variant("one"));
  // "fourth" duplicates the key "Fourth" added above.
  EXPECT_EQ(com::call_method(d, "Add", {Variant("dup"), Variant("fourth")}).hr(), com::E_INVALIDARG);
  EXPECT_EQ(com::call_method(d, "Remove", {Variant("Third")}).hr(), com::S_OK);
  // The enumeration reflects both the removal of "three" and the appended "four", in insertion
  // order.
  EXPECT_EQ(enumerate(d), (std::vector<std::string>{"one", "two", "four"}));
}

TEST_F(collection_test, enumeration_is_a_snapshot_in_insertion_order) {
  com::Ptr<com::IUnknown> unknown;
  ASSERT_EQ(c->get__NewEnum(&unknown), com::S_OK);
  auto e = unknown.query<com::IEnumVARIANT>();
  ASSERT_TRUE(e);
  ASSERT_EQ(c->remove(Variant(1)), com::S_OK);  // after the enumeration began

  Variant batch[2];
  std::uint32_t fetched = 0;
  // Both slots are filled, so Next reports S_OK, and "one" is still there despite its removal.
  EXPECT_EQ(e->Next(2, batch, &fetched), com::S_OK);
  EXPECT_EQ(texts_of({batch[0], batch[1]}), (std::vector<std::string>{"one", "two"}));
  com::Ptr<com::IEnumVARIANT> copy;
  // The clone is made after two items, so it is positioned at the third.
  ASSERT_EQ(e->Clone(copy.put()), com::S_OK);
  // Two are asked for but only one remains, so the result is S_FALSE with fetched set to 1.
  EXPECT_EQ(e->Next(2, batch, &fetched), com::S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(batch[0], Variant("three"));
  EXPECT_EQ(copy->Next(1, batch, &fetched), com::S_OK);  // the clone goes on from where it was made
  EXPECT_EQ(batch[0], Variant("three"));
  EXPECT_EQ(e->Reset(), com::S_OK);
  // Skipping 4 from the start passes the 3 snapshot items, which gives S_FALSE and leaves nothing
  // for Next.
  EXPECT_EQ(e->Skip(4), com::S_FALSE);
  EXPECT_EQ(e->Next(1, batch, &fetched), com::S_FALSE);
}

}  // namespace
