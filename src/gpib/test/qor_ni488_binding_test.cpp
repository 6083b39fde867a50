// Binding the bus library at creation: a missing or incomplete library is refused whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "io/io.h"
#include "qor_ni488.h"

namespace gpib {
namespace {

com::HRESULT create(com::Ptr<io::IIOGpib>* io) {
  return com::factory<QorNI488>()->CreateInstance(nullptr, io::IIOGpib::iid, io->put_void());
}

void expect_refused(const char* library, const std::string& description) {
  setenv("QOR_GPIB_LIBRARY", library, 1);
  com::clear_error_info();
  com::Ptr<io::IIOGpib> io;
  EXPECT_EQ(create(&io), com::E_FAIL) << library;
  EXPECT_FALSE(io);
  auto info = com::take_error_info();
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->description, description);
  EXPECT_EQ(info->source, "QorIONI488.GPIB.1");
  EXPECT_EQ(info->help_context, 3u);
}

TEST(qor_ni488_binding_test, component_is_not_created_without_a_complete_library) {
  expect_refused("/nonexistent/libgpib-missing.so", "Could not load NI-488.2 Library.");
  // A library that is there but incomplete says what it lacks.
  expect_refused(FAKE_NI488_WITHOUT_TRIGGERLIST,
                 std::string("Could not load NI-488.2 Library.\nThe GPIB library \"") + FAKE_NI488_WITHOUT_TRIGGERLIST +
                     "\" was found but lacks the entry point \"TriggerList\".");
}

}  // namespace
}  // namespace gpib
