/*
 * Checks server::entry and server::in_context, which run a body on behalf of a named method or
 * property, turn whatever it throws into an HRESULT and leave a description in the thread's error
 * information. That description starts with "<name> method failed." (or "property failed.") and is
 * followed by the cause. The body gets a ResultVar whose history chooses the returned code, while
 * error_ raises failures with formatted causes. Nested in_context calls each prepend their own
 * line, so the outermost name comes first.
 */
#include "server/entry.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "com/errorinfo.h"
#include "failure_of.h"

namespace {

using com::HRESULT;
using server::entry;
using server::in_context;
using server::Kind;
using server::ResultVar;

class entry_test : public ::testing::Test {
 protected:
  // Error information belongs to the thread and outlives a test, so it is cleared first; otherwise
  // peek_error_info could return the previous test's description.
  void SetUp() override { com::clear_error_info(); }
  static std::string description() { return server::test::description(); }
  // A component call that fails and describes itself, as an I/O component does.
  static HRESULT failing_component_call() { return com::report_error(com::IO_E_TIMEOUT, "Timeout (EABO)."); }

  server::CQorErrorObject error_{"Test.Object"};
};

TEST_F(entry_test, result_variable_decides_the_code) {
  struct Case {
    const char* name;
    HRESULT expected;
    std::string expected_description;
    std::function<void(ResultVar&, server::CQorErrorObject&)> body;
  };
  // The returned code follows what the ResultVar saw, not the code given to Raise. With no check
  // yet, a raised E_UNEXPECTED comes back as E_FAIL. After a failing check, that call's own
  // IO_E_TIMEOUT is kept. After a successful check, any raise gives DISP_E_EXCEPTION.
  const Case cases[] = {
      {"before any checked call", com::E_FAIL, "Obj::Op method failed.\nThere is no I/O component loaded.",
       [](ResultVar&, server::CQorErrorObject& e) { e.Raise(com::E_UNEXPECTED, "There is no I/O component loaded."); }},
      {"after a failed call", com::IO_E_TIMEOUT, "Obj::Op method failed.\nTimeout (EABO).",
       [](ResultVar& hr, server::CQorErrorObject&) {
         hr.check(com::S_OK);
         // report_error leaves "Timeout (EABO)." as the description, and entry keeps it as the
         // cause under its own first line.
         hr.check(failing_component_call());
       }},
      {"after successful calls", com::DISP_E_EXCEPTION,
       "Obj::Op method failed.\nInstrument model number failed to verify (Specified=B, Actual=A).",
       [](ResultVar& hr, server::CQorErrorObject& e) {
         hr.check(com::S_OK);
         // hr.value() is S_OK here, yet the result is DISP_E_EXCEPTION; the {} placeholders are
         // filled in order, giving Specified=B, Actual=A.
         e.Raise(hr.value(), "Instrument model number failed to verify (Specified={}, Actual={}).", "B", "A");
       }},
      {"written-out check", com::IO_E_TIMEOUT, "Obj::Op method failed.\nTimeout (EABO).",
       [](ResultVar& hr, server::CQorErrorObject&) {
         hr = failing_component_call();
         // Assigning the code and then calling the free check is expected to behave like hr.check,
         // keeping IO_E_TIMEOUT.
         check(hr);
       }},
      {"guard that sets the code", com::E_UNEXPECTED, "Obj::Op method failed.\nThere is no connection to an instrument.",
       [](ResultVar& hr, server::CQorErrorObject& e) {
         // hr.raise records E_UNEXPECTED as the result and raises, so here the passed code is the
         // one returned.
         hr.raise(e, com::E_UNEXPECTED, "There is no connection to an instrument.");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that every description comes only from that case's own body.
    com::clear_error_info();
    EXPECT_EQ(entry(error_, "Obj::Op", Kind::method, [&](ResultVar& hr) { c.body(hr, error_); }), c.expected);
    EXPECT_EQ(description(), c.expected_description);
  }
}

TEST_F(entry_test, success_returns_s_ok_or_the_bodys_own_code_and_reports_nothing) {
  EXPECT_EQ(entry(error_, "Obj::Op", Kind::method, [](ResultVar& hr) { hr.check(com::S_OK); }), com::S_OK);
  // A body may return its own HRESULT; a success code such as S_FALSE passes through unchanged and
  // leaves no error information.
  EXPECT_EQ(entry(error_, "Obj::Op", Kind::method, [](ResultVar&) { return com::S_FALSE; }), com::S_FALSE);
  EXPECT_EQ(com::peek_error_info(), nullptr);
}

TEST_F(entry_test, property_entries_say_property) {
  // No check was made, so the raise alone supplies the cause, under a first line ending in
  // "property failed.".
  entry(error_, "CQorConnectObject::get_DetectDeviceErrors", Kind::property,
        [&](ResultVar&) { error_.Raise(com::E_FAIL, "cause"); });
  EXPECT_EQ(description(), "CQorConnectObject::get_DetectDeviceErrors property failed.\ncause");
}

TEST_F(entry_test, no_exception_escapes_and_foreign_ones_are_described) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    HRESULT expected;
    const char* expected_description;
  };
  // bad_alloc maps to E_OUTOFMEMORY, other std::exception types map to E_FAIL with what() as the
  // cause, and anything else maps to E_FAIL with a fixed text.
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, com::E_OUTOFMEMORY, "Obj::Op method failed.\nOut of memory."},
      {"std::exception", [] { throw std::runtime_error("vector too long"); }, com::E_FAIL,
       "Obj::Op method failed.\nvector too long"},
      {"foreign", [] { throw 42; }, com::E_FAIL, "Obj::Op method failed.\nAn unexpected exception occurred."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A stale description from an earlier, handled failure must not show up as the cause.
    com::report_error(com::E_FAIL, "stale");
    HRESULT hr = com::S_OK;
    // Nothing the body throws may leave entry; every throw must become a returned code.
    EXPECT_NO_THROW(hr = entry(error_, "Obj::Op", Kind::method, [&](ResultVar&) { c.thrower(); }));
    EXPECT_EQ(hr, c.expected);
    EXPECT_EQ(description(), c.expected_description);
  }
}

TEST_F(entry_test, nested_failures_give_outer_context_first) {
  auto inner = [&] {
    return in_context(error_, "CQorCommandsBase::Query(Id)", [&]() -> std::string {
      error_.Raise(com::E_FAIL, "Instrument profile was not found ({}, {}).", 113, 0);
    });
  };
  auto middle = [&] { return in_context(error_, "CCore47310::GetInstrumentMode", inner); };
  // hr saw a successful check, so the code is DISP_E_EXCEPTION even though the innermost raise
  // used E_FAIL; each context adds its own line above the inner text.
  EXPECT_EQ(entry(error_, "CCore47310::MakeMeasurement", Kind::method, [&](ResultVar& hr) {
              hr.check(com::S_OK);
              middle();
            }),
            com::DISP_E_EXCEPTION);
  EXPECT_EQ(description(),
            "CCore47310::MakeMeasurement method failed.\n"
            "CCore47310::GetInstrumentMode method failed.\n"
            "CQorCommandsBase::Query(Id) method failed.\n"
            "Instrument profile was not found (113, 0).");
}

TEST_F(entry_test, in_context_passes_values_and_rethrows_the_code) {
  // When nothing is thrown, in_context returns the body's value untouched.
  EXPECT_EQ(in_context(error_, "X::Y", [] { return 5; }), 5);
  try {
    // An HResultError passes through in_context with its code unchanged.
    in_context(error_, "X::Y", [] { throw server::HResultError(com::IO_E_FAILED); });
    FAIL() << "no exception";
  } catch (const server::HResultError& e) {
    EXPECT_EQ(e.hr(), com::IO_E_FAILED);
  }
  try {
    // A bad_alloc leaves in_context as an HResultError carrying E_OUTOFMEMORY.
    in_context(error_, "X::Y", [] { throw std::bad_alloc(); });
    FAIL() << "no exception";
  } catch (const server::HResultError& e) {
    EXPECT_EQ(e.hr(), com::E_OUTOFMEMORY);
  }
  // Only the bad_alloc call, the last failure, shapes this text, naming the context above "Out of
  // memory.".
  EXPECT_EQ(description(), "X::Y method failed.\nOut of memory.");
}

}  // namespace
