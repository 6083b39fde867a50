/*
 * Checks the default resource set that com::make builds over a resource library. Its properties
 * and its LoadResString, LoadResPicture, LoadResData and Mask calls are read through the com
 * dispatch helpers. Each result's value() or hr() is compared to a constant. A second test reads
 * each library's string table directly and checks the default text for each listed id.
 */
#include "resources/qorresourcesdefault.h"

#include <gtest/gtest.h>

#include "com/dispatch_client.h"

namespace {

using com::Variant;

// One test covers a full property and method sweep over the toolbar library, then a second set
// built over the other library, which differs in help file and string table.
TEST(qorresourcesdefault_test, answers_of_the_default_set) {
  auto set = com::make<resources::CQorResourcesDefault>(resources::toolbar_library());
  com::IDispatch* d = set.get();
  EXPECT_EQ(com::get_property(d, "FontName").value(), Variant("Arial"));
  EXPECT_EQ(com::get_property(d, "FontSize").value(), Variant(8));
  EXPECT_EQ(com::get_property(d, "CodePage").value(), Variant(1));
  EXPECT_EQ(com::get_property(d, "Language").value(), Variant("English US"));
  EXPECT_EQ(com::get_property(d, "CountryCode").value(), Variant(0));
  EXPECT_EQ(com::get_property(d, "PrimaryLanguageID").value(), Variant(1));
  EXPECT_EQ(com::get_property(d, "SecondaryLanguageID").value(), Variant(0));
  EXPECT_EQ(com::get_property(d, "Version").value(), Variant("1.0.0.0"));
  EXPECT_EQ(com::get_property(d, "HelpfileName").value(), Variant("ZDXOver.hlp"));
  // The text of id 400 comes from the library passed to make, matching the string table entry
  // checked in the next test.
  EXPECT_EQ(com::call_method(d, "LoadResString", {400}).value(), Variant("Get Data - Eye/Mask Mode"));
  // An id without a string is not a failure: the call succeeds and returns a message naming the
  // id. So 999 gives "...id=999", and -5 keeps its sign in the text.
  EXPECT_EQ(com::call_method(d, "LoadResString", {999}).value(), Variant("Failed to load string for resource id=999"));
  EXPECT_EQ(com::call_method(d, "LoadResString", {-5}).value(), Variant("Failed to load string for resource id=-5"));
  // Pictures and binary data are refused with E_FAIL instead of an empty value, while Mask reports
  // E_NOTIMPL, so callers can tell the two cases apart by hr().
  EXPECT_EQ(com::call_method(d, "LoadResPicture", {1, 0}).hr(), com::E_FAIL);
  EXPECT_EQ(com::call_method(d, "LoadResData", {1, 0}).hr(), com::E_FAIL);
  EXPECT_EQ(com::call_method(d, "Mask", {1}).hr(), com::E_NOTIMPL);

  // The same class over another library answers HelpfileName and LoadResString from that library,
  // so these answers depend on the library argument and not on the class alone.
  auto earlier = com::make<resources::CQorResourcesDefault>(resources::repeat_measure_library());
  EXPECT_EQ(com::get_property(earlier.get(), "HelpfileName").value(), Variant(".\\QorProductName.hlp"));
  EXPECT_EQ(com::call_method(earlier.get(), "LoadResString", {315}).value(), Variant("Error"));
}

// Every string the dialogs name by id, with its default text.
TEST(qorresourcesdefault_test, string_tables_hold_every_id_the_dialogs_use) {
  // library is a reference, which is valid because toolbar_library() and repeat_measure_library()
  // return references that the test reads for its whole run.
  struct Case {
    const resources::ResourceLibrary& library;
    std::int32_t id;
    const char* text;
  };
  const auto& toolbar = resources::toolbar_library();
  const auto& repeat = resources::repeat_measure_library();
  // Ids repeat across libraries (300 is a different text in each), so each case names the library
  // it is looked up in.
  const Case cases[] = {
      {toolbar, 200, "Ok"},
      {toolbar, 201, "Cancel"},
      {toolbar, 202, "Help"},
      {toolbar, 203, "Get Data"},
      {toolbar, 204, "Close"},
      {toolbar, 300, "Connect To Tessen ZDX"},
      {toolbar, 400, "Get Data - Eye/Mask Mode"},
      {toolbar, 401, "Source:"},
      {toolbar, 402, "Labels:"},
      {toolbar, 403, "Start Cell:"},
      {toolbar, 404, "A1"},
      {toolbar, 405, "Make Simple Excel Graph"},
      {toolbar, 406, "Use Scientific Notation"},
      {toolbar, 407, "Get Repeated Measurements"},
      {toolbar, 408, "Repeated\nMeasurements..."},
      {toolbar, 409, "Start Time:\r\n     Immediately\r\nInterval:\r\n     1 second\r\nNumber of measurements:\r\n     1"},
      {toolbar, 410, "Include Screen Shot"},
      {toolbar, 411, "Get Data - Oscilloscope Mode"},
      {toolbar, 412, "Get Data - TDR/TDT Mode"},
      {toolbar, 500, "About Corvane Tessen ZDX"},
      {toolbar, 501, "Tessen ZDX for Ormelin Series\r\nOscilloscopes"},
      {toolbar, 502, "Supported Models:"},
      {toolbar, 503, "Corvane on the Web"},
      {toolbar, 504, "Tessen on the Web"},
      {toolbar, 505, "Ormelin ZDX on the Web"},
      {toolbar, 508, "Component Info"},
      {toolbar, 600, "Repeated Measurements"},
      {toolbar, 700, "Capture/Restore Settings"},
      {toolbar, 800, "Get Screen Image"},
      {toolbar, 801, "Get Screen Image and ..."},
      {toolbar, 802, "Place In Active Sheet"},
      {toolbar, 803, "Save to File"},
      {repeat, 300, "Start"},
      {repeat, 301, "Immediately"},
      {repeat, 302, "Select to start measurements right away"},
      {repeat, 303, "At set time"},
      {repeat, 304, "Select to start measurements at a designated time"},
      {repeat, 305, "Hours"},
      {repeat, 306, "Minutes"},
      {repeat, 307, "Seconds"},
      {repeat, 308, "Interval:"},
      {repeat, 309, "Duration:"},
      {repeat, 310, "Select to enter a length of time in which measurements should be taken"},
      {repeat, 311, "Or"},
      {repeat, 312, "Number of measurements:"},
      {repeat, 313, "Select to enter the number of measurements to take"},
      {repeat, 314, "Interval hours must be a value between 0 and 23"},
      {repeat, 315, "Error"},
      {repeat, 316, "Interval minutes must be a value between 0 and 59"},
      {repeat, 317, "Interval seconds must be a value between 0 and 59"},
      {repeat, 318, "The Interval must be a number greater than 0"},
      {repeat, 319, "The number of measurements must be greater than 0"},
      {repeat, 320, "The duration must exceed the specified interval"},
      {repeat, 321, "The specified duration would cause the number of measurements to exceed "},
      {repeat, 322, "The number of measurements can not exceed "},
      {repeat, 323, "You can not choose a set time in the past"},
      {repeat, 324, "Duration hours must be a value between 0 and 23"},
      {repeat, 325, "Duration minutes must be a value between 0 and 59"},
      {repeat, 326, "Duration seconds must be a value between 0 and 59"},
      {repeat, 327, "The Duration must be a number greater than 0"},
  };
  // Streaming the id into the failure message means a mismatch reports which id failed, not only
  // its index in the array.
  for (const auto& c : cases) EXPECT_EQ(c.library.string(c.id), c.text) << c.id;
  // These ids are only required to exist: string() must yield something true, whatever its text.
  for (std::int32_t id : {506, 509, 510, 511}) EXPECT_TRUE(toolbar.string(id)) << id;
}

}  // namespace
