/*
 * Checks that a command table which overrides none of the base lookups throws HResultError from
 * each lookup and from Query, and that the recorded description names the failing method.
 */
#include "server/qorcommandsbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "com/errorinfo.h"
#include "server/hresulterror.h"

namespace {

// The base as a command table that forgot to supply its tables.
class BareCommands : public server::CQorCommandsBase {};

// Each case pairs a lookup call with its signature text; the expected description is that text, "
// method failed.", a newline, then the same text and the override notice.
TEST(qorcommandsbase_test, lookups_of_the_base_fail_until_overridden) {
  BareCommands commands;
  for (auto [call, context] : {
           std::pair<std::function<void()>, std::string>{[&] { commands.LookupProfileRecord(1); },
                                                          "CQorCommandsBase::LookupProfileRecord(long Id)"},
           {[&] { commands.LookupCommandRecord(0); }, "CQorCommandsBase::LookupCommandRecord(short Link)"},
       }) {
    // Cleared before each call so peek_error_info reads only what this call recorded.
    com::clear_error_info();
    EXPECT_THROW(call(), server::HResultError);
    EXPECT_EQ(com::peek_error_info()->description,
              context + " method failed.\n" + context +
                  " is a base class method and needs to be overridden by specific implementation.");
  }
}

TEST(qorcommandsbase_test, texts_fail_through_the_missing_lookup) {
  BareCommands commands;
  com::clear_error_info();
  EXPECT_THROW(commands.Query(1), server::HResultError);
  // rfind at position 0 can only match at the start, so this checks that the description opens
  // with Query's context line, whatever the failed lookup appended after it.
  EXPECT_EQ(com::peek_error_info()->description.rfind("CQorCommandsBase::Query(Id) method failed.\n", 0), 0u);
}

}  // namespace
