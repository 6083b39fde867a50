// Test helpers for the description a failure leaves in the thread's error information.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "com/errorinfo.h"
#include "server/hresulterror.h"

namespace server::test {

// The description the thread's error information holds now, "<none>" when there is none.
inline std::string description() {
  const auto* info = com::peek_error_info();
  return info ? info->description : "<none>";
}

template <class Op>
std::string failure_of(Op op) {
  try {
    op();
  } catch (const HResultError& e) {
    EXPECT_EQ(e.hr(), com::E_FAIL);
    return description();
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace server::test
