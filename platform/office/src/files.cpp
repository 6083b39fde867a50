/*
 * Turns outcomes of the com file helpers into E_FAIL reports with a readable description:
 * cannot_save words a failed replacement, and read_small_file maps each result of
 * com::read_regular_file to the content, a not-regular-file or open error, a read error from
 * errno, or a size-limit message.
 */
#include "files.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/errorinfo.h"
#include "com/regular_file.h"

namespace office {
namespace {

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

}  // namespace

com::HRESULT cannot_save(const std::filesystem::path& path, int error) {
  return fail(fmt::format("cannot save {}: {}", path, com::open_regular_file_error(error)));
}

com::Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit, std::string_view what) {
  using R = com::Result<std::string>;
  std::string bytes;
  int err = 0;
  switch (com::read_regular_file(path, limit, bytes, err)) {
    case com::RegularFileRead::ok:
      return bytes;
    case com::RegularFileRead::cannot_open:
      return R::fail(fail(err == com::kNotRegularFile
                              ? fmt::format("the {} {} is not a regular file", what, path)
                              : fmt::format("cannot open the {} {}: {}", what, path, com::open_regular_file_error(err))));
    case com::RegularFileRead::cannot_read:
      return R::fail(fail(fmt::format("cannot read the {} {}: {}", what, path, std::strerror(err))));
    case com::RegularFileRead::too_large:
      break;
  }
  // Reached only for too_large; the message names the limit in bytes.
  return R::fail(fail(fmt::format("the {} {} is larger than {} bytes", what, path, limit)));
}

}  // namespace office
