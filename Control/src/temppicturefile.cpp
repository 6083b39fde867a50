#include "control/temppicturefile.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "com/process.h"
#include "com/regular_file.h"

namespace control {

std::string temp_picture_file_name() {
  return (com::temp_folder() / ("q7700" + std::to_string(com::process_id()) + ".wmf")).string();
}

std::string claim_temp_picture_file() {
  constexpr mode_t kOwnerOnly = 0600;
  std::string name = temp_picture_file_name();
  int error = 0;
  if (com::create_new_file(name, kOwnerOnly, error)) return name;
  if (error != EEXIST) return {};
  // In a shared folder with the sticky bit only the owner may remove what is there, so
  // someone else's link stays and the name is not used.
  std::error_code ec;
  auto found = std::filesystem::symlink_status(name, ec);
  if (ec || !(std::filesystem::is_regular_file(found) || std::filesystem::is_symlink(found))) return {};
  if (!std::filesystem::remove(name, ec) || ec) return {};
  return com::create_new_file(name, kOwnerOnly, error) ? name : std::string();
}

}  // namespace control
