// Scripted UI services for GoogleTest: an unexpected dialog fails the running test with
// the dialog's text, and so does an answer that was queued but never asked for.
#pragma once

#include <gtest/gtest.h>

#include "forms/scripted_ui.h"

namespace forms {

class TestUi : public ScriptedUi {
 public:
  TestUi() : ScriptedUi([](const std::string& what) { ADD_FAILURE() << what; }) {}
  ~TestUi() override {
    for (const auto& left : leftovers()) ADD_FAILURE() << "never asked: " << left;
  }
};

}  // namespace forms
