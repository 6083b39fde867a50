/*
 * Tests the error-reporting object. Each report fills fmt-style placeholders and publishes the
 * text as the current error information, together with the object's source, help file and help
 * context. It returns the code it was given, except that S_OK becomes DISP_E_EXCEPTION.
 * ReportException stacks its new line above the description already published, and a new line is
 * cut to kMaxReportUnits UTF-16 units without splitting a character. A malformed runtime format
 * publishes a fixed failure text instead, and Raise reports and then throws HResultError. The
 * fixture clears the error information before each test, so every check reads only that test's
 * reports.
 */
#include "server/qorerrorobject.h"

#include <gtest/gtest.h>

#include <string>

#include "com/errorinfo.h"

namespace {

using com::HRESULT;
using server::CQorErrorObject;

class qorerrorobject_test_fixture : public ::testing::Test {
 protected:
  // Clearing first keeps a report from an earlier test from being read as this test's record.
  void SetUp() override { com::clear_error_info(); }
  static std::string description() {
    const auto* info = com::peek_error_info();
    return info ? info->description : "<none>";
  }
  // This identifier becomes the source of every published record, as the help-file test checks.
  CQorErrorObject error_{"QorOrmelinZDXServer.Core47310.1"};
};

using qorerrorobject_test = qorerrorobject_test_fixture;

TEST_F(qorerrorobject_test, report_error_returns_the_code_and_maps_success_to_exception) {
  struct Case {
    HRESULT given;
    HRESULT returned;
  };
  // The failure codes IO_E_FAILED and E_UNEXPECTED pass through unchanged, and S_FALSE is kept
  // too. Only S_OK is replaced, by DISP_E_EXCEPTION, so that the returned code marks a failure.
  for (auto c : {Case{com::IO_E_FAILED, com::IO_E_FAILED}, Case{com::S_OK, com::DISP_E_EXCEPTION},
                 Case{com::E_UNEXPECTED, com::E_UNEXPECTED}, Case{com::S_FALSE, com::S_FALSE}}) {
    SCOPED_TRACE(c.given);
    // The single "{}" takes the argument "*IDN?", and the published description is the same
    // whatever code is given.
    EXPECT_EQ(error_.ReportError(c.given, 0, "Read of {} failed.", "*IDN?"), c.returned);
    EXPECT_EQ(description(), "Read of *IDN? failed.");
  }
}

TEST_F(qorerrorobject_test, published_record_names_source_help_file_and_context) {
  error_.PutHelpFile("OrmelinControl.hlp");
  // The second argument, 7 here, is stored as the record's help_context.
  error_.ReportError(com::E_FAIL, 7, "x");
  auto info = com::take_error_info();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->source, "QorOrmelinZDXServer.Core47310.1");
  EXPECT_EQ(info->help_file, "OrmelinControl.hlp");
  EXPECT_EQ(info->help_context, 7u);
  // No interface id is attached to the record, so its iid stays null.
  EXPECT_TRUE(info->iid.is_null());
}

TEST_F(qorerrorobject_test, help_file_is_empty_until_installed_and_unset_by_absent_name) {
  EXPECT_EQ(error_.HelpFile(), "");
  error_.ReportError(com::E_FAIL, 0, "x");
  // A report made before any help file is installed carries an empty help_file.
  EXPECT_EQ(com::peek_error_info()->help_file, "");

  error_.PutHelpFile("OrmelinControl.hlp");
  EXPECT_EQ(error_.HelpFile(), "OrmelinControl.hlp");
  // An absent name clears the help file back to the empty string, not to a previous value.
  error_.PutHelpFile(std::nullopt);
  EXPECT_EQ(error_.HelpFile(), "");
}

// ReportError publishes the cause, then each ReportException prepends its own line and a newline
// to whatever description is already published.
TEST_F(qorerrorobject_test, report_exception_puts_the_new_line_above_the_earlier_description) {
  error_.ReportError(com::IO_E_TIMEOUT, 0, "Timeout while reading.");
  error_.ReportException(com::IO_E_TIMEOUT, 0, "{} method failed.", "CQorConnectObject::Query");
  // ReportException returns the given code just as ReportError does.
  EXPECT_EQ(error_.ReportException(com::IO_E_TIMEOUT, 0, "{} method failed.", "CCore47310::MakeMeasurement"),
            com::IO_E_TIMEOUT);
  // The result reads newest first: the outer caller, then the intermediate caller, then the
  // original cause.
  EXPECT_EQ(description(),
            "CCore47310::MakeMeasurement method failed.\n"
            "CQorConnectObject::Query method failed.\n"
            "Timeout while reading.");
}

// With nothing published before it, no newline is added, and S_OK still maps to DISP_E_EXCEPTION.
TEST_F(qorerrorobject_test, report_exception_without_earlier_information_is_a_plain_report) {
  EXPECT_EQ(error_.ReportException(com::S_OK, 0, "{} method failed.", "CQorConnectObject::ConnectInstrument"),
            com::DISP_E_EXCEPTION);
  EXPECT_EQ(description(), "CQorConnectObject::ConnectInstrument method failed.");
}

TEST_F(qorerrorobject_test, arguments_are_data_never_formats) {
  // The argument "47%d{}" is inserted verbatim; its "%d" and "{}" are not parsed again as a
  // format.
  error_.ReportError(com::E_FAIL, 0, "Instrument model number failed to verify (Specified={}, Actual={}).",
                     "47%d{}", "47310A");
  EXPECT_EQ(description(), "Instrument model number failed to verify (Specified=47%d{}, Actual=47310A).");
}

TEST_F(qorerrorobject_test, a_long_report_is_cut_at_the_limit_on_a_character_boundary) {
  const std::string ascii(5000, 'a');
  // Five thousand ASCII characters, one unit each, are cut to exactly kMaxReportUnits characters.
  error_.ReportError(com::E_FAIL, 0, "{}", ascii);
  EXPECT_EQ(description(), std::string(CQorErrorObject::kMaxReportUnits, 'a'));

  // "é" is one unit in two bytes, "𝄞" two units in four: neither may be split.
  std::string wide;
  // 700 pairs make 2100 units, more than the limit allows.
  for (int i = 0; i < 700; ++i) wide += "é𝄞";
  error_.ReportError(com::E_FAIL, 0, "{}", wide);
  std::string expected;
  for (int i = 0; i < 682; ++i) expected += "é𝄞";  // 2046 units
  // The 𝄞 that would follow needs two more units, which the limit does not leave room for, so it
  // is dropped whole rather than split.
  expected += "é";                                 // 2047
  EXPECT_EQ(description(), expected);
}

TEST_F(qorerrorobject_test, the_limit_applies_to_the_new_line_and_keeps_earlier_lines_whole) {
  const std::string cause(3000, 'c');
  // The 3000-character cause is already cut to the limit when ReportError publishes it.
  error_.ReportError(com::E_FAIL, 0, "{}", cause);
  // The stacked result is longer than the limit, because the cut applies only to the line being
  // added and the earlier text is kept as published.
  error_.ReportException(com::E_FAIL, 0, "{} method failed.", "CCore47310::Digitize");
  EXPECT_EQ(description(), "CCore47310::Digitize method failed.\n" + cause.substr(0, CQorErrorObject::kMaxReportUnits));
}

TEST_F(qorerrorobject_test, a_malformed_runtime_format_reports_its_own_failure_and_keeps_the_code) {
  // "{} {}" asks for two arguments but gets one, so formatting fails at run time. The description
  // becomes a fixed text naming the method, and the given code is still returned.
  EXPECT_EQ(error_.ReportError(com::IO_E_FAILED, 0, fmt::runtime("{} {}"), 1), com::IO_E_FAILED);
  EXPECT_EQ(description(), "CQorErrorObject::ReportError(HRESULT,long,BSTR,...) failed!");
  // "{:q}" is not a valid spec for an int. The failure text names ReportException, and S_OK still
  // maps to DISP_E_EXCEPTION.
  EXPECT_EQ(error_.ReportException(com::S_OK, 0, fmt::runtime("{:q}"), 1), com::DISP_E_EXCEPTION);
  EXPECT_EQ(description(), "CQorErrorObject::ReportException(HRESULT,long,BSTR,...) failed!");
}

TEST_F(qorerrorobject_test, raise_reports_and_throws_the_reported_code) {
  try {
    // Raise takes no help context. It publishes the formatted text and throws HResultError
    // carrying the code that a report would have returned.
    error_.Raise(com::S_OK, "Instrument firmware version failed to verify (Specified={}, Actual={}).", "A.1", "A.2");
    // Reached only if Raise returned instead of throwing.
    FAIL() << "no exception";
  } catch (const server::HResultError& e) {
    EXPECT_EQ(e.hr(), com::DISP_E_EXCEPTION);
  }
  // The description published before the throw stays readable after the exception is caught.
  EXPECT_EQ(description(), "Instrument firmware version failed to verify (Specified=A.1, Actual=A.2).");
}

}  // namespace
