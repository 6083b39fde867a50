// UI services for tests: answers are queued before the code under test runs, and
// everything shown is recorded in order. A dialog without a queued answer, an answer that
// is not one of the box's buttons, or a form left open goes to the unexpected-dialog
// handler, with the dialog's text; by default it throws UnexpectedDialog.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/ui_services.h"

namespace forms {

struct UnexpectedDialog : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedUi : public UiServices {
 public:
  using Unexpected = std::function<void(const std::string& what)>;
  explicit ScriptedUi(Unexpected on_unexpected = {});

  // Queues the answer to the next message box.
  void answer(Answer a);
  // Queues the outcome of the next file dialog: a path, or nothing for Cancel.
  void choose_file(std::optional<std::string> path);
  // Queues what the user does with the next modal form (clicks, typing, closing it).
  void drive(std::function<void(Form&)> user);
  void set_pixels_per_inch(std::int32_t ppi) { ppi_ = ppi; }
  void fail_clipboard(bool fail) { clipboard_fails_ = fail; }

  // What was shown, in order.
  const std::vector<Message>& messages() const { return messages_; }
  const std::vector<FileRequest>& file_requests() const { return file_requests_; }
  // Class names of the modal forms shown.
  const std::vector<std::string>& forms_shown() const { return forms_shown_; }
  const std::optional<std::string>& clipboard_text() const { return clipboard_text_; }
  const com::Ptr<com::IPicture>& clipboard_picture() const { return clipboard_picture_; }
  const std::vector<std::string>& links() const { return links_; }
  const std::vector<HelpRequest>& help_requests() const { return help_; }
  // Queued answers nobody asked for, described.
  std::vector<std::string> leftovers() const;

  Answer message_box(const Message& message) override;
  std::optional<std::string> file_dialog(const FileRequest& request) override;
  bool set_clipboard_text(std::string text) override;
  bool set_clipboard_picture(com::Ptr<com::IPicture> picture) override;
  bool open_link(std::string link) override;
  bool show_help(const HelpRequest& request) override;
  std::int32_t pixels_per_inch() override { return ppi_; }
  void run_modal(Form& form) override;
  void report_unexpected(const std::string& what) override;

 private:
  Unexpected on_unexpected_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::function<void(Form&)>> users_;
  std::vector<Message> messages_;
  std::vector<FileRequest> file_requests_;
  std::vector<std::string> forms_shown_;
  std::optional<std::string> clipboard_text_;
  com::Ptr<com::IPicture> clipboard_picture_;
  std::vector<std::string> links_;
  std::vector<HelpRequest> help_;
  std::int32_t ppi_ = 96;
  bool clipboard_fails_ = false;
};

}  // namespace forms
