#include "forms/ui_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/scripted_ui.h"

namespace {

TEST(ui_services_test, services_replaced_during_a_modal_form_live_until_it_closes) {
  std::vector<std::string> reported;
  auto scripted = std::make_shared<forms::ScriptedUi>([&](const std::string& what) { reported.push_back(what); });
  // A handler of the form installs other services while the scripted ones still run it,
  // and leaves the form open, which is then reported to the services that ran it.
  scripted->drive([](forms::Form&) { forms::set_current_ui(std::make_shared<forms::ScriptedUi>()); });
  std::weak_ptr<forms::ScriptedUi> watch = scripted;
  forms::set_current_ui(std::move(scripted));

  forms::Form form("frmAbout");
  form.show_modal(*forms::current_ui());
  EXPECT_TRUE(watch.expired());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("frmAbout"), std::string::npos) << reported[0];
  forms::set_current_ui(nullptr);
}

}  // namespace
