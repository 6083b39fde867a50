/*
 * Tests the reference-counted object base and its smart pointer. An object built from two
 * interface chains must answer a query for every interface in either chain, refuse any other, and
 * give one identity whichever interface is used. Its last release must destroy it and keep the
 * module's unload count in step. The pointer's copy, move, detach and adopt must leave the count
 * balanced, so the object is destroyed once.
 */
#include "com/unknown.h"

#include <gtest/gtest.h>

namespace {

struct IBase : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{11111111-0000-0000-0000-000000000001}");
  using base = com::IUnknown;
  virtual int base_value() = 0;
};
struct IDerived : IBase {
  static constexpr com::Guid iid = com::Guid::literal("{11111111-0000-0000-0000-000000000002}");
  using base = IBase;
  virtual int derived_value() = 0;
};
struct IOther : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{11111111-0000-0000-0000-000000000003}");
  using base = com::IUnknown;
  virtual int other_value() = 0;
};
struct IAbsent : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{11111111-0000-0000-0000-000000000004}");
  using base = com::IUnknown;
};

// Counts Thing destructor runs; the tests share it, so each that checks it resets it first.
int g_destroyed = 0;

class Thing : public com::Object<IDerived, IOther> {
 public:
  int base_value() override { return 1; }
  int derived_value() override { return 2; }
  int other_value() override { return 3; }
  ~Thing() override { ++g_destroyed; }
};

TEST(unknown_test, query_answers_every_interface_of_each_chain) {
  auto thing = com::make<Thing>();
  EXPECT_EQ(thing.query<IBase>()->base_value(), 1);
  EXPECT_EQ(thing.query<IDerived>()->derived_value(), 2);
  EXPECT_EQ(thing.query<IOther>()->other_value(), 3);
  EXPECT_FALSE(thing.query<IAbsent>());
  // One identity whichever interface it is reached through.
  auto other = thing.query<IOther>();
  EXPECT_EQ(com::identity(other.get()), com::identity(static_cast<IDerived*>(thing.get())));
  // Starts non-null so the check below proves that a refused query writes null rather than leaving
  // the out pointer untouched.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(thing->QueryInterface(IAbsent::iid, &out), com::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(thing->QueryInterface(IBase::iid, nullptr), com::E_POINTER);
}

TEST(unknown_test, last_release_destroys_and_module_count_follows) {
  g_destroyed = 0;
  EXPECT_TRUE(com::module_can_unload());
  {
    auto thing = com::make<Thing>();
    com::Ptr<IOther> other = thing.query<IOther>();
    EXPECT_FALSE(com::module_can_unload());
    // Dropping this reference must not destroy the object while other still holds one; destruction
    // waits for the end of the block.
    thing.reset();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(other->other_value(), 3);
  }
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(com::module_can_unload());
  // An explicit lock alone keeps the module from unloading; it is released so later tests start
  // unloadable.
  com::lock_module(true);
  EXPECT_FALSE(com::module_can_unload());
  com::lock_module(false);
}

TEST(unknown_test, ptr_copies_moves_and_adopts) {
  g_destroyed = 0;
  {
    auto a = com::make<Thing>();
    com::Ptr<Thing> b = a;
    com::Ptr<Thing> c = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b, c);
    // detach hands the reference out without a release and adopt takes it over without an add, so
    // one destruction is still expected.
    Thing* raw = c.detach();
    auto d = com::Ptr<Thing>::adopt(raw);
    com::Ptr<IDerived> up = d;
    EXPECT_EQ(up->derived_value(), 2);
  }
  EXPECT_EQ(g_destroyed, 1);
}

}  // namespace
