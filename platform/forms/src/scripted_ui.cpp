/*
 * Plays the user from queues filled in advance: message box answers, file dialog results and
 * functions that act on modal forms, each consumed first in, first out. Every dialog shown is
 * recorded for later checks. Anything shown without a queued response goes to report_unexpected,
 * which calls the given callback or else throws UnexpectedDialog. leftovers() lists what was
 * queued but never used.
 */
#include "forms/scripted_ui.h"

#include <algorithm>
#include <utility>

namespace forms {

ScriptedUi::ScriptedUi(Unexpected on_unexpected) : on_unexpected_(std::move(on_unexpected)) {}

void ScriptedUi::answer(Answer a) { answers_.push_back(a); }
void ScriptedUi::choose_file(std::optional<std::string> path) { files_.push_back(std::move(path)); }
void ScriptedUi::drive(std::function<void(Form&)> user) { users_.push_back(std::move(user)); }

std::vector<std::string> ScriptedUi::leftovers() const {
  std::vector<std::string> left;
  for (auto a : answers_) left.push_back("message box answer " + std::string(answer_name(a)));
  for (const auto& f : files_) left.push_back("file dialog answer " + f.value_or("(cancel)"));
  if (!users_.empty()) left.push_back(std::to_string(users_.size()) + " modal form(s)");
  return left;
}

void ScriptedUi::report_unexpected(const std::string& what) {
  if (on_unexpected_) return on_unexpected_(what);
  throw UnexpectedDialog(what);
}

Answer ScriptedUi::message_box(const Message& message) {
  // Recorded before any check, so unexpected boxes are listed too.
  messages_.push_back(message);
  if (answers_.empty()) {
    report_unexpected("unexpected message box: " + message.describe());
    return message.default_answer();
  }
  Answer a = answers_.front();
  answers_.pop_front();
  auto allowed = answers_of(message.buttons);
  // A queued answer that is not one of the box's buttons is still consumed. The box then yields
  // its default answer, as it does when no answer was queued.
  if (std::find(allowed.begin(), allowed.end(), a) == allowed.end()) {
    report_unexpected("answer " + std::string(answer_name(a)) + " is not a button of the message box: " +
                      message.describe());
    return message.default_answer();
  }
  return a;
}

std::optional<std::string> ScriptedUi::file_dialog(const FileRequest& request) {
  file_requests_.push_back(request);
  if (files_.empty()) {
    report_unexpected("unexpected file dialog: " + request.title);
    return std::nullopt;
  }
  // A queued nullopt is returned as the user cancelling the dialog.
  auto path = std::move(files_.front());
  files_.pop_front();
  return path;
}

bool ScriptedUi::set_clipboard_text(std::string text) {
  if (clipboard_fails_) return false;
  clipboard_text_ = std::move(text);
  // Text and picture replace each other, so the clipboard holds one or the other.
  clipboard_picture_.reset();
  return true;
}

bool ScriptedUi::set_clipboard_picture(com::Ptr<com::IPicture> picture) {
  if (clipboard_fails_) return false;
  clipboard_picture_ = std::move(picture);
  clipboard_text_.reset();
  return true;
}

bool ScriptedUi::open_link(std::string link) {
  links_.push_back(std::move(link));
  return true;
}

bool ScriptedUi::show_help(const HelpRequest& request) {
  help_.push_back(request);
  return true;
}

void ScriptedUi::run_modal(Form& form) {
  forms_shown_.push_back(form.type_name());
  if (users_.empty()) {
    report_unexpected("unexpected form " + form.type_name() + ": " + form.caption());
    // Hiding the form makes show_modal's left-open check pass, so an unexpected form is reported
    // only once.
    form.hide();
    return;
  }
  // The function is popped before it runs, so a modal form it opens takes the next queued
  // function.
  auto user = std::move(users_.front());
  users_.pop_front();
  user(form);
}

}  // namespace forms
