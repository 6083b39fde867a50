// qor-regsvr [-u] LIBRARY... — registers component libraries in the class registry
// through their own DllRegisterServer (or, with -u, DllUnregisterServer).
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "com/hresult.h"
#include "com/module.h"

namespace {

// Printed on its own to standard output for -h or --help, and after the error message on standard
// error when the command line is rejected.
constexpr std::string_view kUsage =
    "usage: qor-regsvr [-u] LIBRARY...\n"
    "Registers each component library in the class registry through its DllRegisterServer.\n"
    "\n"
    "  -u, --unregister  unregister instead, through DllUnregisterServer\n"
    "  -h, --help        show this help\n"
    "\n"
    "The registry is the folder $QOR_REGISTRY, else $XDG_DATA_HOME/qor, else ~/.local/share/qor.\n";

// A non-empty error means the command line is rejected, and main exits with status 2 before any
// library is touched.
struct Options {
  bool unregister = false;
  bool help = false;
  std::vector<std::string> libraries;
  std::string error;
};

// Every word is scanned even after an error, so the last unknown option is the one reported; "-"
// and all words after "--" count as libraries.
Options parse(std::span<char*> args) {
  Options o;
  bool options_done = false;
  for (std::string_view arg : args) {
    if (options_done || !arg.starts_with('-') || arg == "-") o.libraries.emplace_back(arg);
    else if (arg == "--") options_done = true;
    else if (arg == "-u" || arg == "--unregister") o.unregister = true;
    else if (arg == "-h" || arg == "--help") o.help = true;
    else o.error = fmt::format("unknown option {}", arg);
  }
  // Help alone is not an error, but any other command line must name at least one library.
  if (o.error.empty() && !o.help && o.libraries.empty()) o.error = "no library given";
  return o;
}

// A path the loader takes as a file, never as a name to search for.
std::filesystem::path file_path(const std::string& library) {
  std::error_code ec;
  auto path = std::filesystem::absolute(library, ec);
  // If the absolute form cannot be made, the word is passed on unchanged.
  return ec ? std::filesystem::path(library) : path;
}

com::HRESULT apply(const std::filesystem::path& path, bool unregister) {
  auto module = com::Module::load(path);
  // A library that fails to load yields its HRESULT, and no entry point is called.
  if (!module) return module.hr();
  return unregister ? module->unregister_server() : module->register_server();
}

bool run_one(const std::string& library, bool unregister) {
  // Cleared first so that a description left by an earlier library is never reported for this one.
  com::clear_error_info();
  auto path = file_path(library);
  com::HRESULT hr = apply(path, unregister);
  if (com::succeeded(hr)) {
    fmt::print("qor-regsvr: {} {}\n", unregister ? "unregistered" : "registered", path.string());
    return true;
  }
  auto info = com::take_error_info();
  // With no error info, the ": " separator and the description are both left out.
  fmt::print(stderr, "qor-regsvr: {}: {} failed: {}{}{}\n", library,
             unregister ? "DllUnregisterServer" : "DllRegisterServer", com::hresult_text(hr), info ? ": " : "",
             info ? info->description : "");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(std::span(argv, static_cast<std::size_t>(argc)).subspan(1));
  if (!options.error.empty()) {
    fmt::print(stderr, "qor-regsvr: {}\n{}", options.error, kUsage);
    return 2;
  }
  if (options.help) {
    fmt::print("{}", kUsage);
    return 0;
  }
  bool all_ok = true;
  // run_one comes before && so it runs for every library even after an earlier failure.
  for (const auto& library : options.libraries) all_ok = run_one(library, options.unregister) && all_ok;
  // Status 0 when every library succeeded and 1 when any failed; 2 is left for a bad command line.
  return all_ok ? 0 : 1;
}
