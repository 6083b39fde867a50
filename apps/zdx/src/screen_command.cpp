/*
 * Implements the screen command. run makes the FILE argument an absolute path and picks an image
 * format code: from --format, or kImageByExtension so the extension decides. It has the connected
 * server's SaveScreenImage write the image there, then reports the file.
 */
#include "screen_command.h"

#include <filesystem>

#include "option_table.h"
#include "server_session.h"

namespace zdx {

namespace {

void run(const Settings& settings, Output& output) {
  // The server runs in this process but knows nothing of its working folder's meaning to
  // the user: it gets the full name.
  auto file = std::filesystem::absolute(settings.arguments.front());
  std::int32_t format = settings.format ? image_format(*settings.format) : kImageByExtension;
  ServerSession server(settings);
  // The format travels as a second argument after the full file name.
  server.call("SaveScreenImage", {com::Variant(file.string()), com::Variant(format)});
  output.field("File", "file", file.string());
}

constexpr std::string_view kOptions[] = {"resource", "io-progid", "timeout", "detect-device-errors", "format"};

}  // namespace

const Command& screen_command() {
  static const Command command{"screen",
                               "FILE",
                               "save the instrument's screen as an image file",
                               "Fetches the instrument's screen image and saves it as FILE, in the format that\n"
                               "--format names or, by default, that the file's extension names (.bmp, .gif, .wmf,\n"
                               ".emf, .tif, .jpg, .png).",
                               kOptions,
                               1,
                               1,
                               run};
  return command;
}

}  // namespace zdx
