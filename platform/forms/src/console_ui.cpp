/*
 * Implements console UI services on an input and an error stream. read_line reads a bounded,
 * trimmed line and reports end of input; message_box and file_dialog prompt on the error stream
 * and build on it. A noninteractive console returns the default answer and the proposed file name
 * without reading. The clipboard calls report failure, links and help requests are only printed,
 * and a modal form is closed as if from its control menu.
 */
#include "forms/console_ui.h"

#include <unistd.h>

#include <cctype>

#include <fmt/format.h>

#include "forms/form.h"

namespace forms {

namespace {

// A typed answer is bounded: a longer line is not an answer.
constexpr std::size_t kMaxLine = 4096;

// Returns empty text when the line is all blanks; otherwise it slices from the first to the last
// non-blank, so " yes\r" gives "yes".
std::string trimmed(std::string s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

ConsoleUi::ConsoleUi(std::FILE* in, std::FILE* err, std::optional<bool> interactive)
    : in_(in), err_(err), interactive_(interactive.value_or(in && ::isatty(::fileno(in)) == 1)) {}

std::optional<std::string> ConsoleUi::read_line() {
  if (!in_) return std::nullopt;
  std::string line;
  for (int c; (c = std::fgetc(in_)) != EOF && c != '\n';) {
    // An overlong line gives no answer, and the rest of that line stays unread in the stream.
    if (line.size() == kMaxLine) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  // End of file before any character gives nothing, but a blank line gives empty text, which
  // callers take as the default.
  if (line.empty() && std::feof(in_)) return std::nullopt;
  return trimmed(std::move(line));
}

Answer ConsoleUi::message_box(const Message& message) {
  fmt::print(err_, "{}\n", message.describe());
  auto answers = answers_of(message.buttons);
  Answer fallback = message.default_answer();
  // A single-button box has nothing to ask.
  if (answers.size() == 1 || !interactive_) return fallback;
  std::string choices;
  for (auto a : answers) choices += fmt::format("{}{}", choices.empty() ? "" : "/", answer_name(a));
  for (int tries = 0; tries < 3; ++tries) {
    fmt::print(err_, "[{}] (default {}) ", choices, answer_name(fallback));
    std::fflush(err_);
    auto line = read_line();
    if (!line || line->empty()) return fallback;
    for (auto a : answers) {
      auto name = answer_name(a);
      // Answers match by first letter, ignoring case, and the first button in order wins. An
      // unmatched reply prompts again, up to three times, then falls back to the default.
      if (std::tolower(static_cast<unsigned char>((*line)[0])) == std::tolower(static_cast<unsigned char>(name[0])))
        return a;
    }
  }
  return fallback;
}

std::optional<std::string> ConsoleUi::file_dialog(const FileRequest& request) {
  if (!interactive_) return request.file_name.empty() ? std::nullopt : std::optional<std::string>(request.file_name);
  fmt::print(err_, "{}{}: ", request.title.empty() ? (request.save ? "Save as" : "Open") : request.title,
             request.file_name.empty() ? "" : fmt::format(" [{}]", request.file_name));
  std::fflush(err_);
  auto line = read_line();
  if (!line) return std::nullopt;
  // Pressing Enter accepts the proposed name; with no proposed name it counts as Cancel.
  if (line->empty()) return request.file_name.empty() ? std::nullopt : std::optional<std::string>(request.file_name);
  return line;
}

bool ConsoleUi::set_clipboard_text(std::string) { return false; }
bool ConsoleUi::set_clipboard_picture(com::Ptr<com::IPicture>) { return false; }

bool ConsoleUi::open_link(std::string link) {
  fmt::print(err_, "Open: {}\n", link);
  return true;
}

bool ConsoleUi::show_help(const HelpRequest& request) {
  if (request.context)
    fmt::print(err_, "Help: {} topic {}\n", request.file, *request.context);
  else
    fmt::print(err_, "Help: {} contents\n", request.file);
  return true;
}

void ConsoleUi::run_modal(Form& form) {
  // A handler may cancel the unload, so the form is hidden and show_modal does not find it still
  // shown.
  if (!form.unload(UnloadMode::ControlMenu)) form.hide();
}

void ConsoleUi::report_unexpected(const std::string& what) { fmt::print(err_, "{}\n", what); }

}  // namespace forms
