/*
 * Tests the models base class used without overriding its table operations. Each of the four table
 * calls throws HResultError with E_FAIL and publishes a two-line description naming that
 * operation. SetModel and AddOption, which rely on those tables, throw as well, while CurrentModel
 * stays 0.
 */
#include "server/qormodelsbase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "com/errorinfo.h"
#include "server/hresulterror.h"

namespace {

// The base as a table class that forgot to supply its tables.
class BareModels : public server::CQorModelsBase {};

TEST(qormodelsbase_test, table_operations_of_the_base_fail_until_overridden) {
  BareModels models;
  struct Case {
    const char* operation;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"CQorModelsBase::NumberOfModels", [&] { models.NumberOfModels(); }},
      {"CQorModelsBase::SetOptions", [&] { models.SetOptions("GPIB"); }},
      {"CQorModelsBase::LookupModelRecord", [&] { models.LookupModelRecord(0); }},
      {"CQorModelsBase::LookupOptionRecord", [&] { models.LookupOptionRecord(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Cleared on every pass, so that each operation's description is checked on its own.
    com::clear_error_info();
    try {
      c.call();
      ADD_FAILURE() << "no failure";
    } catch (const server::HResultError& e) {
      EXPECT_EQ(e.hr(), com::E_FAIL);
    }
    // The first line comes from the outer report and the second names the failing operation, in
    // the same stacked form that ReportException produces.
    EXPECT_EQ(com::peek_error_info()->description,
              std::string("CQorModelsBase:: method failed.\n") + c.operation +
                  " is a base class method and needs to be overridden by specific implementation.");
  }
}

TEST(qormodelsbase_test, operations_built_on_the_tables_fail_with_them) {
  BareModels models;
  EXPECT_THROW(models.SetModel("47310A"), server::HResultError);
  EXPECT_THROW(models.AddOption("GPIB"), server::HResultError);
  // The failed SetModel leaves no current model set, so CurrentModel reads 0.
  EXPECT_EQ(models.CurrentModel(), 0);
}

}  // namespace
