// UI services of the command line: messages go to the error stream; a question is asked
// there and read from the input when it is a terminal, and otherwise answered by its
// default button, so that scripts never block. There is no clipboard; links and help are
// named on the error stream for the user to open.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "forms/ui_services.h"

namespace forms {

class ConsoleUi : public UiServices {
 public:
  // Interactive when the input is a terminal, unless told otherwise.
  ConsoleUi(std::FILE* in, std::FILE* err, std::optional<bool> interactive = std::nullopt);

  Answer message_box(const Message& message) override;
  std::optional<std::string> file_dialog(const FileRequest& request) override;
  bool set_clipboard_text(std::string text) override;
  bool set_clipboard_picture(com::Ptr<com::IPicture> picture) override;
  bool open_link(std::string link) override;
  bool show_help(const HelpRequest& request) override;
  std::int32_t pixels_per_inch() override { return 96; }
  // A form cannot be drawn here: it is closed as if the user closed it.
  void run_modal(Form& form) override;
  void report_unexpected(const std::string& what) override;

 private:
  std::optional<std::string> read_line();

  std::FILE* in_;
  std::FILE* err_;
  bool interactive_;
};

}  // namespace forms
