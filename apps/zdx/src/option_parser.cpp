/*
 * Turns command-line words into Settings in a single left-to-right pass. read() hands each word to
 * long_option(), short_option() or positional(), then advances by the count it returns: 1, or 2
 * when an option's value is the next word. An option's apply() writes into settings_, and its long
 * name goes into settings_.given. The first positional word becomes the command and later ones its
 * arguments. parse() is rvalue-qualified because it moves settings_ out.
 */
#include "option_parser.h"

#include <fmt/format.h>

#include "option_table.h"
#include "com/quoted_text.h"
#include "usage_error.h"

namespace zdx {

namespace {

// The value of an option that takes one: attached ("--timeout=5", "-rNAME") or the next word.
std::pair<std::string_view, std::size_t> value_of(const OptionSpec& o, std::string_view spelled,
                                                  std::optional<std::string_view> attached,
                                                  std::span<const std::string> rest) {
  // An attached value may be empty ("--output="); apply() decides whether that is usable.
  if (attached) return {*attached, 1};
  if (rest.empty()) throw UsageError(fmt::format("option {} needs a value ({})", spelled, o.value_name));
  // The next word is taken whatever it looks like, so in "-o -x" the file name is "-x".
  return {rest.front(), 2};
}

// The word as typed, escaped: it may hold anything.
UsageError unknown_option(std::string_view spelled) {
  return UsageError(fmt::format("unknown option {}", com::EscapedText(spelled, com::kQuotedTextChars)));
}

}  // namespace

Settings OptionParser::parse(std::span<const std::string> words) && {
  try {
    read(words);
  } catch (const UsageError& e) {
    // Named after the command when it came first, so that its usage line is the one shown.
    if (have_command_ && e.command().empty()) throw UsageError(e.what(), settings_.command);
    throw;
  }
  return std::move(settings_);
}

void OptionParser::read(std::span<const std::string> words) {
  std::size_t i = 0;
  while (i < words.size()) {
    std::string_view word = words[i];
    auto rest = words.subspan(i + 1);
    if (word == "--") {
      // After "--" every word is positional, even one starting with '-', and the first becomes the
      // command if none came yet.
      for (const auto& w : rest) positional(w);
      break;
    }
    if (word.starts_with("--")) i += long_option(word, rest);
    else if (word.starts_with('-') && word.size() > 1) i += short_option(word, rest);
    else {
      positional(word);
      ++i;
    }
  }
}

std::size_t OptionParser::long_option(std::string_view word, std::span<const std::string> rest) {
  auto name = word.substr(2);
  std::optional<std::string_view> attached;
  if (auto eq = name.find('='); eq != std::string_view::npos) {
    attached = name.substr(eq + 1);
    name = name.substr(0, eq);
  }
  const auto* o = find_option(name);
  // The spelled name stops before any "=", so the message never repeats the value.
  if (!o) throw unknown_option(word.substr(0, name.size() + 2));
  std::size_t used = 1;
  std::string_view value;
  if (o->takes_value()) std::tie(value, used) = value_of(*o, word.substr(0, name.size() + 2), attached, rest);
  else if (attached) throw UsageError(fmt::format("option --{} takes no value", name));
  o->apply(settings_, value);
  // given holds the long name whichever spelling was typed, so "-r X" and "--resource X" record
  // the same entry.
  settings_.given.emplace(o->name);
  return used;
}

std::size_t OptionParser::short_option(std::string_view word, std::span<const std::string> rest) {
  const auto* o = find_short_option(word[1]);
  if (!o) throw unknown_option(word);
  std::optional<std::string_view> attached;
  if (word.size() > 2) {
    // Short flags are not bundled: "-hv" is reported as unknown instead of being read as -h then
    // -v.
    if (!o->takes_value()) throw unknown_option(word);
    attached = word.substr(2);
  }
  std::size_t used = 1;
  std::string_view value;
  if (o->takes_value()) std::tie(value, used) = value_of(*o, word.substr(0, 2), attached, rest);
  o->apply(settings_, value);
  settings_.given.emplace(o->name);
  return used;
}

void OptionParser::positional(std::string_view word) {
  if (have_command_) {
    settings_.arguments.emplace_back(word);
    return;
  }
  settings_.command = word;
  have_command_ = true;
}

}  // namespace zdx
