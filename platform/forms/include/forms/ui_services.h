// The UI services: everything the system shows or asks goes through them, never straight
// to a terminal or a window. Three implementations: scripted (tests), console (the command
// line) and the desktop host's, which it installs with set_current_ui.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/picture.h"
#include "com/unknown.h"

namespace forms {

class Form;

// The buttons, icons and answers of a message box, by their automation numbers.
enum class Buttons : std::int32_t { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon : std::int32_t { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer : std::int32_t { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

std::vector<Answer> answers_of(Buttons buttons);
std::string_view answer_name(Answer a);

struct Message {
  std::string text;
  std::string title;
  Buttons buttons = Buttons::OK;
  Icon icon = Icon::None;
  std::int32_t default_button = 0;  // 0-based position among the buttons
  // The answer of the default button (the first one when the position is out of range).
  Answer default_answer() const;
  // "title: text", for logs and failure reports.
  std::string describe() const;
};

// One line of a file dialog's filter: "Bitmap (*.bmp)" and "*.bmp".
struct FileFilter {
  std::string description;
  std::string pattern;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};
// The filter text of a file dialog, "Bitmap (*.bmp)|*.bmp|All files|*.*"; a description
// without a pattern is dropped.
std::vector<FileFilter> parse_filter(std::string_view filter);

struct FileRequest {
  bool save = false;
  std::string title;
  std::string filter;
  std::int32_t filter_index = 1;  // 1-based
  std::string initial_dir;
  std::string file_name;  // proposed name
  std::string default_ext;
};

// A help call: a topic by context number, or the contents when there is none.
struct HelpRequest {
  std::string file;
  std::optional<std::uint32_t> context;
  friend bool operator==(const HelpRequest&, const HelpRequest&) = default;
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  virtual Answer message_box(const Message& message) = 0;
  // The chosen path; nothing when the user cancelled.
  virtual std::optional<std::string> file_dialog(const FileRequest& request) = 0;
  // False when there is no clipboard to write to.
  virtual bool set_clipboard_text(std::string text) = 0;
  virtual bool set_clipboard_picture(com::Ptr<com::IPicture> picture) = 0;
  // Opens a web link or a file with the user's program for it; false when that failed.
  virtual bool open_link(std::string link) = 0;
  virtual bool show_help(const HelpRequest& request) = 0;
  // Pixels per logical inch of the screen, for converting picture sizes.
  virtual std::int32_t pixels_per_inch() = 0;
  // Runs a shown modal form until it is hidden or unloaded.
  virtual void run_modal(Form& form) = 0;
  // Something was shown that nobody was there to answer, or a form was left open.
  virtual void report_unexpected(const std::string& what) = 0;
};

// The services of this process: the desktop host installs its own, the command line a
// console; until then a console on the standard streams.
UiServices& current_ui();
void set_current_ui(std::shared_ptr<UiServices> ui);

}  // namespace forms
