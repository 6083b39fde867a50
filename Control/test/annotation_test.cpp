/*
 * Tests the annotation node automation objects. A leaf and a root share name and enabled
 * properties, which convert the values put to them. A root's children are a keyed collection that
 * can be swapped for another collection or cleared.
 */
#include "control/annotation.h"

#include <gtest/gtest.h>

#include "com/dispatch_client.h"

namespace {

using com::Variant;

TEST(annotation_test, puts_convert_and_a_failed_conversion_keeps_the_old_value) {
  auto leaf = com::make<control::Annotation>();
  auto root = com::make<control::AnnotationRoot>();
  // Both node kinds go through the same checks on their dispatch interfaces.
  for (com::IDispatch* node : {static_cast<com::IDispatch*>(leaf.get()), static_cast<com::IDispatch*>(root.get())}) {
    EXPECT_EQ(com::get_property(node, "name").value(), Variant(""));
    EXPECT_EQ(com::get_property(node, "enabled").value(), Variant(true));

    // A number put to name is stored as its text, so 12.5 reads back as "12.5".
    EXPECT_EQ(com::put_property(node, "name", 12.5), com::S_OK);
    EXPECT_EQ(com::get_property(node, "name").value(), Variant("12.5"));
    EXPECT_EQ(com::put_property(node, "enabled", "False"), com::S_OK);
    EXPECT_EQ(com::get_property(node, "enabled").value(), Variant(false));
    EXPECT_EQ(com::put_property(node, "enabled", 3), com::S_OK);  // any non-zero number is true
    EXPECT_EQ(com::get_property(node, "enabled").value(), Variant(true));

    // Text that is not a boolean is refused with a type mismatch and the earlier true stays. A
    // null name is refused the same way and keeps "12.5".
    EXPECT_EQ(com::put_property(node, "enabled", "maybe"), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(com::get_property(node, "enabled").value(), Variant(true));
    EXPECT_NE(com::put_property(node, "name", Variant::null()), com::S_OK);
    EXPECT_EQ(com::get_property(node, "name").value(), Variant("12.5"));
  }
}

TEST(annotation_test, children_are_a_keyed_collection_that_can_be_replaced_or_dropped) {
  auto root = com::make<control::AnnotationRoot>();
  auto children = com::get_property(root.get(), "annotations").value().to_dispatch().value();
  auto option = com::make<control::Annotation>();
  ASSERT_EQ(option->put_name("Watt"), com::S_OK);
  EXPECT_EQ(com::call_method(children.get(), "Add", {Variant(com::Ptr<com::IDispatch>(option)), "Watt"}).hr(),
            com::S_OK);
  // Keys are compared without regard to case, so "WATT" duplicates "Watt" and this second Add
  // fails.
  EXPECT_EQ(com::call_method(children.get(), "Add", {Variant(com::Ptr<com::IDispatch>(option)), "WATT"}).hr(),
            com::E_INVALIDARG);
  // The Count getter refuses a null out pointer.
  EXPECT_EQ(root->annotations()->get_Count(nullptr), com::E_POINTER);

  auto other = com::make<com::Collection>();
  EXPECT_EQ(root->put_annotations(Variant(com::Ptr<com::IDispatch>(other))), com::S_OK);
  EXPECT_EQ(root->annotations().get(), static_cast<com::ICollection*>(other.get()));
  // Something that is not a collection is refused and the children stay.
  EXPECT_EQ(root->put_annotations(Variant(com::Ptr<com::IDispatch>(option))), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(root->put_annotations(Variant("text")), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(root->annotations().get(), static_cast<com::ICollection*>(other.get()));
  // The owner lets go of the children before it drops a tree.
  EXPECT_EQ(root->put_annotations(Variant()), com::S_OK);
  EXPECT_FALSE(root->annotations());
  EXPECT_TRUE(com::get_property(root.get(), "annotations").value().is_empty());
}

}  // namespace
