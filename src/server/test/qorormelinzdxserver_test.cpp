// The top-level object built in process: its help file, and how it wires the help file and
// the resources into the tree.
#include "server/qorormelinzdxserver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "com/errorinfo.h"
#include "server/resourceserver.h"

namespace {

using server::CQorOrmelinZDXServer;

com::Ptr<CQorOrmelinZDXServer> Build(std::optional<std::filesystem::path> folder) {
  auto server = com::make<CQorOrmelinZDXServer>([folder] { return folder; });
  EXPECT_EQ(server->final_construct(), com::S_OK);
  return server;
}

// The help file that a failing call leaves in the error information.
template <class Call>
std::string help_file_of_failure(Call call) {
  com::clear_error_info();
  EXPECT_TRUE(com::failed(call()));
  const auto* info = com::peek_error_info();
  return info ? info->help_file : "<none>";
}

TEST(qorormelinzdxserver_test, help_file_lies_in_the_installation_folder_or_stands_alone) {
  struct Case {
    std::optional<std::filesystem::path> folder;
    std::string help_file;
  };
  const Case cases[] = {{std::nullopt, "ZDXServer.hlp"}, {"/opt/zdx/lib", "/opt/zdx/lib/ZDXServer.hlp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help_file);
    auto server = Build(c.folder);
    com::Variant value;
    EXPECT_EQ(help_file_of_failure([&] { return server->ReadValue(&value, ""); }), c.help_file);
    // The core and the utilities object have it too; the response object keeps its own.
    com::Ptr<server::IUtilities47310> utilities;
    ASSERT_EQ(server->get_Utilities(&utilities), com::S_OK);
    com::VariantBool locked{};
    EXPECT_EQ(help_file_of_failure([&] { return utilities->get_PanelLock(&locked); }), c.help_file);
    com::Ptr<server::IResponse47310> response;
    ASSERT_EQ(server->get_Response(&response), com::S_OK);
    EXPECT_EQ(help_file_of_failure([&] { return response->Item(1); }), "OrmelinControl.hlp");
  }
}

TEST(qorormelinzdxserver_test, resources_put_into_the_server_reach_the_wired_objects) {
  auto server = Build(std::nullopt);
  auto resources = com::make<server::ResourceServer>();
  ASSERT_EQ(server->putref_Resources(static_cast<server::QorResource*>(resources.get())), com::S_OK)
      << com::peek_error_info()->description;
  std::int32_t country = 0;
  ASSERT_EQ(server->get_CountryCode(&country), com::S_OK);
  EXPECT_EQ(country, 1);
  com::Ptr<server::IUtilities47310> utilities;
  ASSERT_EQ(server->get_Utilities(&utilities), com::S_OK);
  com::VariantBool locked{};
  EXPECT_EQ(help_file_of_failure([&] { return utilities->get_PanelLock(&locked); }), ".\\Help\\ZaZeririrER.hlp");
  com::Variant value;
  EXPECT_EQ(help_file_of_failure([&] { return server->ReadValue(&value, ""); }), ".\\Help\\ZaZeririrER.hlp");
  // Taking them away again leaves the server's own help file.
  ASSERT_EQ(server->putref_Resources(nullptr), com::S_OK);
  EXPECT_EQ(help_file_of_failure([&] { return utilities->get_PanelLock(&locked); }), "OrmelinZDXServer.hlp");
}

}  // namespace
