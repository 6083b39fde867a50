// Test helper: runs an internal operation that must fail with E_FAIL and returns the
// description it left in the thread's error information.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/errorinfo.h"
#include "server/hresulterror.h"

namespace server::test {

template <class Op>
std::string failure_of(Op op) {
  try {
    op();
  } catch (const HResultError& e) {
    EXPECT_EQ(e.hr(), com::E_FAIL);
    const auto* info = com::peek_error_info();
    return info ? info->description : "<none>";
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace server::test
