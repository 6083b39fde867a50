/*
 * Helpers shared by the UI services: the answers each button set offers, message descriptions,
 * file filter parsing, and the process-wide services that current_ui() hands out. Those are a
 * console on stdin and stderr unless others were installed.
 */
#include "forms/ui_services.h"

#include <cstdio>
#include <utility>

#include "forms/console_ui.h"

namespace forms {

std::vector<Answer> answers_of(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
  }
  return {Answer::OK};
}

std::string_view answer_name(Answer a) {
  switch (a) {
    case Answer::OK: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
  }
  return "?";
}

Answer Message::default_answer() const {
  auto answers = answers_of(buttons);
  // default_button indexes the list from answers_of: YesNo with 1 gives No. A negative or too
  // large index falls back to the first button.
  if (default_button < 0 || static_cast<std::size_t>(default_button) >= answers.size()) return answers.front();
  return answers[static_cast<std::size_t>(default_button)];
}

std::string Message::describe() const { return title.empty() ? text : title + ": " + text; }

std::vector<FileFilter> parse_filter(std::string_view filter) {
  std::vector<std::string> parts;
  while (!filter.empty()) {
    auto bar = filter.find('|');
    parts.emplace_back(filter.substr(0, bar));
    filter = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
  }
  std::vector<FileFilter> filters;
  // Pieces pair up as description and pattern, and an odd last piece is dropped:
  // "Bitmap|*.bmp|Dangling" gives one pair.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
  return filters;
}

namespace {

std::shared_ptr<UiServices>& installed() {
  static std::shared_ptr<UiServices> ui;
  return ui;
}

}  // namespace

UiServices& current_ui() {
  auto& ui = installed();
  // Created on first use, and again after set_current_ui(nullptr).
  if (!ui) ui = std::make_shared<ConsoleUi>(stdin, stderr);
  return *ui;
}

void set_current_ui(std::shared_ptr<UiServices> ui) { installed() = std::move(ui); }

}  // namespace forms
