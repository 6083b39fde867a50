/*
 * Tests PropertyBagObject through IPropertyBag. Values keep their automation type through text,
 * reads convert to the type of the variant passed in, and unsupported variant kinds are refused. A
 * nested bag is stored as a copy. The fixture makes one object and queries its IPropertyBag, so
 * writes through bag show up in object->bag().
 */
#include "com/property_bag_object.h"

#include <gtest/gtest.h>

#include "com/errorinfo.h"

namespace {

using com::Variant;

class property_bag_object_test : public ::testing::Test {
 protected:
  com::Ptr<com::PropertyBagObject> object = com::make<com::PropertyBagObject>();
  com::Ptr<com::IPropertyBag> bag = object.query<com::IPropertyBag>();
};

TEST_F(property_bag_object_test, answers_its_interface_id) {
  // The cast below treats this id as the IPropertyBag interface; QueryInterface adds a reference,
  // which is released right away.
  constexpr auto kIid = com::Guid::literal("{55272A00-42CB-11CE-8135-00AA004BB851}");
  void* p = nullptr;
  ASSERT_EQ(object->QueryInterface(kIid, &p), com::S_OK);
  static_cast<com::IPropertyBag*>(p)->Release();
}

TEST_F(property_bag_object_test, values_keep_their_automation_type) {
  const Variant values[] = {Variant("text"), Variant(std::int16_t{-2}), Variant(std::int32_t{70000}),
                            Variant(com::VARIANT_TRUE), Variant(0.1), Variant(com::Date{37000.5})};
  int n = 0;
  for (const auto& v : values) ASSERT_EQ(bag->Write("k" + std::to_string(n++), v), com::S_OK);
  // The stored bag goes to text and back into a fresh object, so the types must survive
  // serialization.
  auto back = com::make<com::PropertyBagObject>(*com::PropertyBag::parse(object->bag().to_text()));
  n = 0;
  for (const auto& v : values) {
    Variant out;
    ASSERT_EQ(back->Read("k" + std::to_string(n++), &out), com::S_OK);
    EXPECT_EQ(out, v);
    EXPECT_EQ(out.type(), v.type());
  }
  // Narrower numbers widen without loss.
  ASSERT_EQ(bag->Write("byte", Variant(std::uint8_t{200})), com::S_OK);
  ASSERT_EQ(bag->Write("float", Variant(0.5f)), com::S_OK);
  Variant out;
  ASSERT_EQ(bag->Read("byte", &out), com::S_OK);
  EXPECT_EQ(out, Variant(std::int16_t{200}));
  out = Variant();  // an empty variant asks for the stored type
  ASSERT_EQ(bag->Read("float", &out), com::S_OK);
  EXPECT_EQ(out, Variant(0.5));
}

TEST_F(property_bag_object_test, read_converts_to_the_type_asked_for) {
  ASSERT_EQ(bag->Write("Timeout", Variant("5000")), com::S_OK);
  // The variant passed in names the wanted type: the text 5000 becomes an int32 here, and through
  // a by-reference variant an int16 written into target.
  Variant out(std::int32_t{0});
  ASSERT_EQ(bag->Read("Timeout", &out), com::S_OK);
  EXPECT_EQ(out, Variant(std::int32_t{5000}));
  Variant target(std::int16_t{0});
  Variant ref = Variant::by_ref(&target);
  ASSERT_EQ(bag->Read("Timeout", &ref), com::S_OK);
  EXPECT_EQ(target, Variant(std::int16_t{5000}));
  ASSERT_EQ(bag->Write("Name", Variant("probe")), com::S_OK);
  Variant number(0.0);
  // Text that is not a number fails the conversion and leaves the caller's variant as it was.
  EXPECT_EQ(bag->Read("Name", &number), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(number, Variant(0.0));
}

TEST_F(property_bag_object_test, refuses_what_it_cannot_hold_and_reports_missing_names) {
  // Empty, null, missing, array and dispatch variants all give DISP_E_BADVARTYPE, and none of them
  // is stored.
  const Variant refused[] = {Variant(), Variant::null(), Variant::missing(),
                             Variant(com::SafeArray::vector(com::VarType::I4, 2)),
                             Variant(com::Ptr<com::IDispatch>())};
  for (const auto& v : refused) {
    com::clear_error_info();
    EXPECT_EQ(bag->Write("x", v), com::DISP_E_BADVARTYPE) << static_cast<int>(v.type());
    EXPECT_TRUE(com::take_error_info());
  }
  EXPECT_TRUE(object->bag().empty());
  Variant out("untouched");
  // A missing name gives E_INVALIDARG and leaves out unchanged.
  EXPECT_EQ(bag->Read("x", &out), com::E_INVALIDARG);
  EXPECT_EQ(out, Variant("untouched"));
  EXPECT_EQ(bag->Read("x", nullptr), com::E_POINTER);
}

TEST_F(property_bag_object_test, nested_bag_reads_as_object_and_writes_back_as_copy) {
  auto inner = com::make<com::PropertyBagObject>();
  ASSERT_EQ(inner->Write("Depth", Variant(std::int32_t{2})), com::S_OK);
  // The IUnknown pointer is taken through the object's IPropertyBag base.
  com::Ptr<com::IUnknown> inner_unknown(static_cast<com::IPropertyBag*>(inner.get()));
  ASSERT_EQ(bag->Write("Inner", Variant(inner_unknown)), com::S_OK);
  ASSERT_EQ(inner->Write("Depth", Variant(std::int32_t{3})), com::S_OK);  // the stored copy keeps 2

  Variant out;
  ASSERT_EQ(bag->Read("Inner", &out), com::S_OK);
  // Reading gives back an object pointer that answers IPropertyBag.
  auto read_back = out.to_unknown()->query<com::IPropertyBag>();
  ASSERT_TRUE(read_back);
  Variant depth;
  ASSERT_EQ(read_back->Read("Depth", &depth), com::S_OK);
  EXPECT_EQ(depth, Variant(std::int32_t{2}));
}

}  // namespace
