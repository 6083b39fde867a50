// Output: the one place that writes a command's results and failures, as text or as one
// JSON object. Results are held until the command ends, so that a command that fails
// half-way prints its failure alone, and a JSON reader always gets exactly one object.
// Every write to standard output is checked, the final flush too: output that did not
// arrive (a full disk, a closed pipe, a stream closed from the start) is a failure of the
// run, never a silent success.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace launch {
class Failure;
}  // namespace launch

namespace zdx {

class UsageError;

class Output {
 public:
  // out or err may be null: a stream that was closed when zdx started.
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
  void failure(const launch::Failure& failure);
  void usage_error(const UsageError& error, std::string_view usage);

  // Flushes standard output; false when anything written there was lost, which is then
  // told on standard error.
  bool settle();

 private:
  void write_json(const nlohmann::ordered_json& object);
  void to_out(std::string_view text);
  void to_err(std::string_view text);
  void flush_out();

  bool json_;
  std::FILE* out_;
  std::FILE* err_;
  std::optional<int> lost_;  // errno of the first write to standard output that failed
  std::string command_;
  std::vector<std::string> lines_;
  nlohmann::ordered_json object_ = nlohmann::ordered_json::object();
};

}  // namespace zdx
