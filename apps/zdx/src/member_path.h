// MemberPath: the PATH of zdx call and set, such as "Channels.Item(2).Enabled": member
// names separated by dots, each with an optional list of arguments in parentheses,
// separated by commas. An argument may be quoted ("a, b" or 'x.y') to hold commas, dots or
// parentheses; arguments keep their quotes, so that argument_value() takes them as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zdx {

struct MemberStep {
  std::string name;
  std::vector<std::string> arguments;  // words, as argument_value() reads them
  bool has_parentheses = false;
};

// Throws UsageError naming what is wrong and where.
std::vector<MemberStep> parse_member_path(std::string_view path);

// The path as it was meant, for messages: "Channels.Item(2).Enabled".
std::string path_text(const std::vector<MemberStep>& steps);

}  // namespace zdx
