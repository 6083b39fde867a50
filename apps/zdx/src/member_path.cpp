/*
 * Parses a member path in one pass, keeping a single position into the text. read() takes a step
 * and then requires a '.' or the end. step() takes a name and, when '(' follows directly, the
 * argument list. arguments() and argument() take comma-separated words up to ')'. Every mistake
 * throws UsageError quoting the whole path and the 1-based character where reading stopped.
 * path_text() joins the steps back with dots and commas, without the blanks the reader skipped.
 */
#include "member_path.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "com/quoted_text.h"
#include "usage_error.h"

namespace zdx {

namespace {

// Names are ASCII only: a letter or underscore first, then digits as well, so "2x" fails as a
// member name.
bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

class PathReader {
 public:
  explicit PathReader(std::string_view path) : path_(path) {}

  std::vector<MemberStep> read() {
    std::vector<MemberStep> steps;
    // A trailing dot fails too, later: after "Channels." step() finds the end and reports that the
    // path needs a member name.
    if (path_.empty()) fail("is empty");
    while (true) {
      steps.push_back(step());
      if (at_end()) return steps;
      // Blanks are skipped only inside parentheses, so "Channels .Item" stops here at the blank
      // after the name.
      if (path_[pos_] != '.')
        fail(fmt::format("has {} where a '.' or '(' belongs", com::QuotedText(path_.substr(pos_, 1))));
      ++pos_;
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    // pos_ is 0-based, so "A.(" fails at character 3, where step() found '(' instead of a name.
    throw UsageError(fmt::format("the member path {} {} (at character {})", com::QuotedText(path_), what, pos_ + 1));
  }
  bool at_end() const { return pos_ >= path_.size(); }
  void skip_blanks() {
    while (!at_end() && blank(path_[pos_])) ++pos_;
  }

  MemberStep step() {
    MemberStep s;
    if (at_end() || !name_start(path_[pos_])) fail("needs a member name");
    std::size_t start = pos_;
    while (!at_end() && name_char(path_[pos_])) ++pos_;
    s.name = path_.substr(start, pos_ - start);
    // The '(' must touch the name: in "Item (2)" the blank ends the step and read() rejects it.
    if (!at_end() && path_[pos_] == '(') {
      ++pos_;
      s.has_parentheses = true;
      s.arguments = arguments();
    }
    return s;
  }

  std::vector<std::string> arguments() {
    std::vector<std::string> words;
    skip_blanks();
    // "Item()" and "Item( )" both give no arguments, but has_parentheses stays true, so
    // path_text() prints "()" again.
    if (!at_end() && path_[pos_] == ')') {
      ++pos_;
      return words;
    }
    while (true) {
      words.push_back(argument());
      skip_blanks();
      if (at_end()) fail("lacks a closing ')'");
      char c = path_[pos_++];
      if (c == ')') return words;
      if (c != ',') fail("has an argument that does not end in ',' or ')'");
    }
  }

  std::string argument() {
    skip_blanks();
    if (at_end()) fail("lacks a closing ')'");
    std::size_t start = pos_;
    // A quoted word runs to the next identical quote, with no escape, and keeps both quotes; text
    // between the closing quote and the next ',' or ')' is rejected by arguments().
    if (char quote = path_[pos_]; quote == '"' || quote == '\'') {
      auto close = path_.find(quote, pos_ + 1);
      if (close == std::string_view::npos) fail("has an unterminated quoted argument");
      pos_ = close + 1;
      return std::string(path_.substr(start, pos_ - start));
    }
    while (!at_end() && path_[pos_] != ',' && path_[pos_] != ')' && path_[pos_] != '(') ++pos_;
    std::string_view word = path_.substr(start, pos_ - start);
    while (!word.empty() && blank(word.back())) word.remove_suffix(1);
    // Catches "f(1,,2)" and "f(,)".
    if (word.empty()) fail("has an empty argument");
    return std::string(word);
  }

  std::string_view path_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<MemberStep> parse_member_path(std::string_view path) { return PathReader(path).read(); }

std::string path_text(const std::vector<MemberStep>& steps) {
  std::string text;
  for (const auto& s : steps) {
    if (!text.empty()) text += '.';
    text += s.name;
    // Arguments are joined with a bare ",", so "Item( 2 , 3 )" prints as "Item(2,3)".
    if (s.has_parentheses) text += fmt::format("({})", fmt::join(s.arguments, ","));
  }
  return text;
}

}  // namespace zdx
