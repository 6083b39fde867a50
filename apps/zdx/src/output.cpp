#include "output.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "failure.h"
#include "usage_error.h"

namespace zdx {

namespace {

std::string program(std::string_view command) {
  return command.empty() ? std::string("zdx") : fmt::format("zdx {}", command);
}

}  // namespace

void Output::set_command(std::string_view command) {
  command_ = command;
  object_["command"] = command_;
}

void Output::field(std::string_view label, std::string_view key, const std::string& value) {
  lines_.push_back(fmt::format("{}: {}", label, value));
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

void Output::detail(std::string_view key, std::string_view value) { object_[std::string(key)] = value; }

void Output::text(std::string_view text) { fmt::print(out_, "{}", text); }

void Output::finish() {
  if (json_) return write_json(object_);
  for (const auto& line : lines_) fmt::print(out_, "{}\n", line);
  std::fflush(out_);
}

void Output::failure(const Failure& failure) {
  lines_.clear();
  fmt::print(err_, "{}: failed with {}\n", program(command_), com::hresult_text(failure.hr()));
  for (const auto& line : failure.lines()) fmt::print(err_, "  {}\n", line);
  if (failure.hint()) fmt::print(err_, "hint: {}\n", *failure.hint());
  std::fflush(err_);
  if (!json_) return;
  nlohmann::ordered_json error{{"code", failure.code()}, {"description", failure.lines()}};
  if (failure.hint()) error["hint"] = *failure.hint();
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (!command_.empty()) object["command"] = command_;
  object["error"] = std::move(error);
  write_json(object);
}

void Output::usage_error(const UsageError& error, std::string_view usage) {
  lines_.clear();
  fmt::print(err_, "{}: {}\n{}", program(command_), error.what(), usage);
  std::fflush(err_);
  if (!json_) return;
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  if (!command_.empty()) object["command"] = command_;
  object["error"] = {{"usage", error.what()}};
  write_json(object);
}

void Output::write_json(const nlohmann::ordered_json& object) {
  // Replacing invalid UTF-8 keeps a garbled instrument reply from aborting the output.
  fmt::print(out_, "{}\n", object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  std::fflush(out_);
}

}  // namespace zdx
