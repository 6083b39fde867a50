/*
 * Tests the fixed resources object. Each text and number getter returns a constant and rejects a
 * null out-pointer with E_POINTER. LoadResString answers a known id with its text and any other id
 * with a "not found" message, still returning S_OK. The picture, data and mask loads return
 * E_NOTIMPL, but still check their pointer. The object can also be called late-bound by member
 * name through IDispatch.
 */
#include "server/resourceserver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using server::ResourceServer;

TEST(resourceserver_test, answers_the_fixed_values) {
  auto resources = com::make<ResourceServer>();
  std::string text;
  std::int32_t number = 0;
  // A table of member-function pointers lets one loop check every getter, and
  // ((*resources).*getter) calls the member on the object.
  const std::pair<com::HRESULT (ResourceServer::*)(std::string*), const char*> texts[] = {
      {&ResourceServer::get_FontName, "Arial"},
      {&ResourceServer::get_Language, "English(US)"},
      {&ResourceServer::get_Version, "1.0.0.0"},
      {&ResourceServer::get_HelpfileName, ".\\Help\\ZaZeririrER.hlp"},
  };
  for (const auto& [getter, expected] : texts) {
    ASSERT_EQ(((*resources).*getter)(&text), com::S_OK);
    EXPECT_EQ(text, expected);
    // A null out-pointer is refused even by a getter whose value is constant.
    EXPECT_EQ(((*resources).*getter)(nullptr), com::E_POINTER);
  }
  const std::pair<com::HRESULT (ResourceServer::*)(std::int32_t*), std::int32_t> numbers[] = {
      {&ResourceServer::get_FontSize, 8},          {&ResourceServer::get_CodePage, 1},
      {&ResourceServer::get_CountryCode, 1},       {&ResourceServer::get_PrimaryLanguageID, 9},
      {&ResourceServer::get_SecondaryLanguageID, 1},
  };
  for (const auto& [getter, expected] : numbers) {
    ASSERT_EQ(((*resources).*getter)(&number), com::S_OK);
    EXPECT_EQ(number, expected);
    EXPECT_EQ(((*resources).*getter)(nullptr), com::E_POINTER);
  }
}

TEST(resourceserver_test, strings_pictures_and_data) {
  auto resources = com::make<ResourceServer>();
  std::string text;
  ASSERT_EQ(resources->LoadResString(100, &text), com::S_OK);
  EXPECT_EQ(text, "OrmelinZDXServer");
  ASSERT_EQ(resources->LoadResString(5, &text), com::S_OK);
  // An unknown id is not an error: it yields S_OK and a message naming the id.
  EXPECT_EQ(text, "Resource not found (id = 5).");
  EXPECT_EQ(resources->LoadResString(5, nullptr), com::E_POINTER);
  com::Variant out;
  EXPECT_EQ(resources->LoadResPicture(1, 0, &out), com::E_NOTIMPL);
  EXPECT_EQ(resources->LoadResData(1, 0, &out), com::E_NOTIMPL);
  EXPECT_EQ(resources->Mask(1, &out), com::E_NOTIMPL);
  // A null pointer gives E_POINTER even though the call is unimplemented, so the pointer check
  // comes before E_NOTIMPL.
  EXPECT_EQ(resources->LoadResPicture(1, 0, nullptr), com::E_POINTER);
  EXPECT_EQ(resources->LoadResData(1, 0, nullptr), com::E_POINTER);
  EXPECT_EQ(resources->Mask(1, nullptr), com::E_POINTER);
}

TEST(resourceserver_test, late_bound_by_name) {
  auto resources = com::make<ResourceServer>();
  com::IDispatch* dispatch = static_cast<server::QorResource*>(resources.get());
  com::DispId id = 0;
  // The lowercase name still resolves, so lookup by name ignores case.
  ASSERT_EQ(dispatch->GetIDsOfNames("loadresstring", &id), com::S_OK);
  com::Variant args[] = {com::Variant(std::int32_t{100})};
  com::Variant result;
  // One argument, the id 100, is passed to a method call, and the text comes back in the result.
  ASSERT_EQ(dispatch->Invoke(id, com::DISPATCH_METHOD, args, 1, &result), com::S_OK);
  EXPECT_EQ(result, com::Variant("OrmelinZDXServer"));
}

}  // namespace
