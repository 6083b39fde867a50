/*
 * Collects a command's results in two forms: text lines in lines_ and keys of the ordered JSON
 * object_. finish() writes only one of them, chosen by json_. failure() and usage_error() drop the
 * text lines and write to standard error, and in JSON mode also write a separate error object to
 * standard output. Every standard-output write goes through to_out(), which records the first
 * errno in lost_ and writes nothing after that. settle() flushes and reports any such loss on
 * standard error.
 */
#include "output.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "com/quoted_text.h"
#include "launch/failure.h"
#include "usage_error.h"

namespace zdx {

namespace {

std::string program(std::string_view command) {
  // Gives "zdx" before a command is known, "zdx call" after.
  return command.empty() ? std::string("zdx") : fmt::format("zdx {}", command);
}

// The errno of a failed write, 0 when all of text was taken.
int write_all(std::FILE* stream, std::string_view text) {
  if (text.empty()) return 0;
  // Empty text never fails, even on a stream that is null, which otherwise counts as EBADF.
  if (!stream) return EBADF;
  // errno is cleared so that a short fwrite setting no errno is reported as EIO, not as a stale
  // code.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size()) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace

void Output::set_command(std::string_view command) {
  command_ = command;
  // ordered_json keeps insertion order, so the command leads the object when it is set before any
  // field.
  object_["command"] = command_;
}

void Output::field(std::string_view label, std::string_view key, const std::string& value) {
  lines_.push_back(fmt::format("{}: {}", label, value));
  // The same key given twice replaces the JSON value but adds a second text line.
  object_[std::string(key)] = value;
}

void Output::field(std::string_view label, std::string_view key, const std::vector<std::string>& values) {
  lines_.push_back(fmt::format("{}: {}", label, fmt::join(values, ", ")));
  object_[std::string(key)] = values;
}

void Output::items(std::string_view key, const std::vector<std::string>& values) {
  lines_.insert(lines_.end(), values.begin(), values.end());
  object_[std::string(key)] = values;
}

void Output::structured(std::string_view key, const std::vector<std::string>& lines, nlohmann::ordered_json value) {
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  object_[std::string(key)] = std::move(value);
}

// A detail appears only in JSON; text output shows nothing of it.
void Output::detail(std::string_view key, std::string_view value) { object_[std::string(key)] = value; }

void Output::to_out(std::string_view text) {
  // Once a write is lost, later output is dropped, so lost_ keeps the first errno.
  if (lost_) return;
  if (const int error = write_all(out_, text); error != 0) lost_ = error;
}

void Output::flush_out() {
  if (lost_ || !out_) return;
  errno = 0;
  // ferror also catches an error from an earlier buffered write that fflush itself did not report.
  if (std::fflush(out_) != 0 || std::ferror(out_)) lost_ = errno != 0 ? errno : EIO;
}

// Standard error is where a failure is told; when that fails too there is nowhere left to
// tell it, and the exit status still says so.
void Output::to_err(std::string_view text) {
  // The write result is not kept: a failed report has nowhere else to go.
  if (write_all(err_, text) == 0) std::fflush(err_);
}

void Output::text(std::string_view text) { to_out(text); }

void Output::finish() {
  // In JSON mode lines_ are never written; text() output bypasses both collections.
  if (json_) return write_json(object_);
  // Values come from the instrument: in text, nothing of them may steer the terminal (JSON
  // escapes them itself).
  for (const auto& line : lines_) to_out(fmt::format("{}\n", com::EscapedText(line)));
  flush_out();
}

void Output::failure(const launch::Failure& failure) {
  lines_.clear();
  // The error's HRESULT heads the message, and the failure's lines follow indented by two spaces.
  std::string text = fmt::format("{}: failed with {}\n", program(command_), com::hresult_text(failure.hr()));
  for (const auto& line : failure.lines()) text += fmt::format("  {}\n", line);
  if (failure.hint()) text += fmt::format("hint: {}\n", *failure.hint());
  to_err(text);
  if (!json_) return;
  nlohmann::ordered_json error{{"code", failure.code()}, {"description", failure.lines()}};
  if (failure.hint()) error["hint"] = *failure.hint();
  // A fresh object is written, so results collected in object_ before the failure are left out.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (!command_.empty()) object["command"] = command_;
  object["error"] = std::move(error);
  write_json(object);
}

void Output::usage_error(const UsageError& error, std::string_view usage) {
  lines_.clear();
  to_err(fmt::format("{}: {}\n{}", program(command_), com::EscapedText(error.what()), usage));
  if (!json_) return;
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (!command_.empty()) object["command"] = command_;
  object["error"] = {{"usage", error.what()}};
  write_json(object);
}

void Output::write_json(const nlohmann::ordered_json& object) {
  // Replacing invalid UTF-8 keeps a garbled instrument reply from aborting the output.
  to_out(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  flush_out();
}

bool Output::settle() {
  flush_out();
  if (!lost_) return true;
  to_err(fmt::format("{}: cannot write to standard output: {}\n", program(command_),
                     out_ ? std::strerror(*lost_) : "it was closed when zdx started"));
  return false;
}

}  // namespace zdx
