/*
 * Implements the setup command. "read" fetches Utilities.ReadStateData from the connected server,
 * checks that it is a one-dimensional byte array and writes it to FILE. "write" reads FILE, up to
 * kMaxSetupBytes, and sends it as a byte array to Utilities.WriteStateData. Both report the
 * absolute file name and the byte count.
 */
#include "setup_command.h"

#include <filesystem>

#include <fmt/format.h>

#include "server_session.h"
#include "usage_error.h"
#include "user_files.h"

namespace zdx {

namespace {

// Far more than any instrument's set-up block; a bigger file is not one.
constexpr std::size_t kMaxSetupBytes = 16 * 1024 * 1024;

// The returned span views the array inside block, so block must outlive it; run keeps block alive
// until the file is written.
std::span<const std::uint8_t> bytes_of(const com::Variant& block) {
  const auto* array = block.deref().array_if();
  if (!array || array->dims() != 1 || array->element_type() != com::VarType::UI1)
    throw launch::Failure(com::E_UNEXPECTED, {"The server returned set-up data that is not a block of bytes."});
  return array->span<std::uint8_t>();
}

void run(const Settings& settings, Output& output) {
  // The command's counts guarantee exactly two arguments, so indexes 0 and 1 are in range.
  const auto& direction = settings.arguments[0];
  const std::filesystem::path file = settings.arguments[1];
  if (direction != "read" && direction != "write")
    throw UsageError(fmt::format("setup needs \"read\" or \"write\" before the file, not \"{}\"", direction), "setup");
  // The direction is checked before any connection, so a wrong word never touches the instrument.
  if (direction == "read") {
    ServerSession server(settings);
    auto block = server.value("Utilities.ReadStateData");
    auto bytes = bytes_of(block);
    write_user_file(file, bytes);
    output.field("File", "file", std::filesystem::absolute(file).string());
    output.field("Bytes", "bytes", std::to_string(bytes.size()));
    return;
  }
  // Read before connecting: a file that cannot be used changes nothing on the instrument.
  auto bytes = read_user_file(file, kMaxSetupBytes);
  const auto count = bytes.size();
  ServerSession server(settings);
  server.call("Utilities.WriteStateData", {com::Variant(com::SafeArray::bytes(bytes))});
  output.field("File", "file", std::filesystem::absolute(file).string());
  output.field("Bytes", "bytes", std::to_string(count));
}

}  // namespace

const Command& setup_command() {
  static const Command command{"setup",
                               "read|write FILE",
                               "save the instrument's set-up to a file, or restore it from one",
                               "\"setup read FILE\" saves the instrument's whole set-up, as the block the instrument\n"
                               "sends, to FILE; \"setup write FILE\" sends such a block back to the instrument.",
                               kConnectionOptions,
                               2,
                               2,
                               run};
  return command;
}

}  // namespace zdx
