// Output: the one place that writes a command's results and failures, as text or as one
// JSON object. Results are held until the command ends, so that a command that fails
// half-way prints its failure alone, and a JSON reader always gets exactly one object.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zdx {

class Failure;
class UsageError;

class Output {
 public:
  Output(bool json, std::FILE* out, std::FILE* err) : json_(json), out_(out), err_(err) {}

  bool json() const { return json_; }
  void set_command(std::string_view command);

  // "Label: value" as text; "key": value in JSON.
  void field(std::string_view label, std::string_view key, const std::string& value);
  // "Label: a, b" as text; "key": ["a", "b"] in JSON.
  void field(std::string_view label, std::string_view key, const std::vector<std::string>& values);
  // One value per line as text; "key": [...] in JSON.
  void items(std::string_view key, const std::vector<std::string>& values);
  // Results with a shape of their own: these lines as text, this value in JSON.
  void structured(std::string_view key, const std::vector<std::string>& lines, nlohmann::ordered_json value);
  // Context that a JSON reader wants but that text leaves to the command line it typed.
  void detail(std::string_view key, std::string_view value);
  // Text meant for a person whatever the format (help).
  void text(std::string_view text);

  // Writes what the command produced.
  void finish();
  // Drops any results and writes the failure: on stderr always, as the JSON object too.
  void failure(const Failure& failure);
  void usage_error(const UsageError& error, std::string_view usage);

 private:
  void write_json(const nlohmann::ordered_json& object);

  bool json_;
  std::FILE* out_;
  std::FILE* err_;
  std::string command_;
  std::vector<std::string> lines_;
  nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
};

}  // namespace zdx
