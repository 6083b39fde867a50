// The add-in file of an office host: the toolbar add-in that the loader installs and the
// host reads when it starts. It names the host it belongs to, the ProgID of the control the
// toolbar creates in each document, and the command bar with its buttons by position, each
// with the toolbar operation a press of it calls.
//
// The file is UTF-8 text, at most kMaxAddinFileBytes, lines of at most 1024 bytes; blank
// lines and lines starting with "#" are skipped; the first other line says what it is:
//
//   qor-office-addin 1
//   host = word-processor                    (or spreadsheet)
//   control = OrmelinZDXLib.OrmelinZDX
//   command-bar = Corvane Tessen ZDX
//   button 1 = DoAbout | About Corvane Tessen ZDX
//   button 3 = DoConnect | Connected | hidden
//
// A button line gives the operation, the caption (its first tooltip) and optionally the
// words "hidden" and "disabled" for its first state. Buttons are numbered from 1 without
// gaps, each once.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "com/result.h"

namespace office {

enum class HostKind { spreadsheet, word_processor };
std::string_view host_kind_name(HostKind kind);

// What a toolbar button asks of the control in the document.
enum class ToolbarOperation {
  DoAbout,
  DoSetup,
  DoConnect,
  DoSaveScreenImage,
  DoDataTransfer,
  DoHelp,
  UpdateConnectedStatus,
  StopTransfer,
};
inline constexpr std::array<std::string_view, 8> kToolbarOperationNames{
    "DoAbout",     "DoSetup", "DoConnect", "DoSaveScreenImage", "DoDataTransfer", "DoHelp", "UpdateConnectedStatus",
    "StopTransfer"};
constexpr std::string_view operation_name(ToolbarOperation op) { return kToolbarOperationNames[static_cast<int>(op)]; }

inline constexpr std::size_t kMaxAddinFileBytes = 64 * 1024;
inline constexpr std::size_t kMaxAddinButtons = 32;

struct AddinButton {
  ToolbarOperation operation = ToolbarOperation::DoAbout;
  std::string caption;
  bool visible = true;
  bool enabled = true;
};

struct AddinFile {
  HostKind host = HostKind::word_processor;
  std::string control_progid;
  std::string command_bar;
  std::vector<AddinButton> buttons;  // position 1 first
};

// E_INVALIDARG naming the line and what is wrong with it; source names the file in messages.
com::Result<AddinFile> parse_addin_file(std::string_view text, std::string_view source);
// Reads a regular file only, never more than the limit.
com::Result<AddinFile> read_addin_file(const std::filesystem::path& path);

}  // namespace office
