#include "forms/ui_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/form.h"
#include "forms/scripted_ui.h"

namespace {

TEST(ui_services_test, services_replaced_during_a_modal_form_live_until_it_closes) {
  auto scripted = std::make_shared<forms::ScriptedUi>();
  // A handler of the form installs other services while the scripted ones still run it.
  scripted->drive([](forms::Form& form) {
    forms::set_current_ui(std::make_shared<forms::ScriptedUi>());
    form.hide();
  });
  std::weak_ptr<forms::ScriptedUi> watch = scripted;
  forms::set_current_ui(std::move(scripted));

  forms::Form form("frmAbout");
  form.show_modal(*forms::current_ui());
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(form.shown_modal());
  forms::set_current_ui(nullptr);
}

}  // namespace
