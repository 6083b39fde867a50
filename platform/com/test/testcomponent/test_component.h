// The contract of the test component libraries: what tests create and call.
#pragma once

#include <cstdint>

#include "com/guid.h"
#include "com/unknown.h"

namespace qortest {

struct ICalculator : com::IUnknown {
  static constexpr com::Guid iid = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9F01}");
  using base = com::IUnknown;
  virtual com::HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) = 0;
  // Which of the two test libraries made the object.
  virtual com::HRESULT Library(std::int32_t* number) = 0;
};

// One set per library: the two libraries are built from one source.
struct Identity {
  com::Guid calculator;
  const char* prog_id;
  const char* version_independent_prog_id;
  com::Guid refusing;  // a class whose second construction phase always fails
  const char* refusing_prog_id;
};

inline constexpr Identity kLibraries[] = {
    {com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9F10}"), "QorTest.Calculator.1", "QorTest.Calculator",
     com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9F11}"), "QorTest.Refusing.1"},
    {com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9F20}"), "QorTestTwo.Calculator.1",
     "QorTestTwo.Calculator", com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9F21}"), "QorTestTwo.Refusing.1"},
};

inline constexpr com::Guid kTestCategory = com::Guid::literal("{5E0B7A41-2C1D-4F6A-9B38-1D4C7E2A9FC0}");
inline constexpr const char* kTestCategoryDescription = "Qor Test Components";
inline constexpr com::HRESULT kRefusal = com::E_ACCESSDENIED;

}  // namespace qortest
