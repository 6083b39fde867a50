/*
 * Looks up commands by name, checks the options and argument counts of parsed settings against one
 * command, and builds the usage and help texts. The helper takes() decides whether an option
 * applies to a command. Both check and the per-command help use it, so a command accepts exactly
 * the options its help lists.
 */
#include "command_table.h"

#include <algorithm>

#include <fmt/format.h>

#include "option_table.h"
#include "com/quoted_text.h"
#include "usage_error.h"

namespace zdx {

namespace {

// A global option applies to every command; any other applies only when its long name is listed in
// the command's options span, compared exactly.
bool takes(const Command& command, const OptionSpec& option) {
  return option.global || std::find(command.options.begin(), command.options.end(), option.name) !=
                              command.options.end();
}

// Options come out in the option table's order, so help lists them in that order.
std::vector<const OptionSpec*> options_where(auto&& keep) {
  std::vector<const OptionSpec*> chosen;
  for (const auto& o : option_table())
    if (keep(o)) chosen.push_back(&o);
  return chosen;
}

}  // namespace

// A linear search in which the first command with the name wins; an unknown name gives null rather
// than throwing.
const Command* CommandTable::lookup(std::string_view name) const {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const auto& c) { return c.name == name; });
  return it == commands_.end() ? nullptr : &*it;
}

const Command& CommandTable::find(std::string_view name) const {
  if (const auto* command = lookup(name)) return *command;
  throw UsageError(fmt::format("unknown command {}", com::QuotedText(name)));
}

// Checks run in this order: options, then too many arguments, then too few. A given name that
// find_option does not know is not rejected here.
void CommandTable::check(const Command& command, const Settings& settings) const {
  std::string name(command.name);
  for (const auto& given : settings.given)
    if (const auto* o = find_option(given); o && !takes(command, *o))
      throw UsageError(fmt::format("option --{} does not apply to {}", given, command.name), name);
  auto count = settings.arguments.size();
  // For example, with max_arguments 1 and arguments "a b", the message quotes arguments[1], the
  // first one beyond the limit.
  if (count > command.max_arguments)
    throw UsageError(
        fmt::format("unexpected argument {}", com::QuotedText(settings.arguments[command.max_arguments])), name);
  if (count < command.min_arguments) throw UsageError("missing argument", name);
}

std::string CommandTable::usage() const { return "usage: zdx [OPTIONS] COMMAND [ARGUMENTS]\n"; }

std::string CommandTable::usage(const Command& command) const {
  // The separating space appears only when the command takes arguments, so a command without them
  // ends at "[OPTIONS]".
  return fmt::format("usage: zdx {} [OPTIONS]{}{}\n", command.name, command.arguments.empty() ? "" : " ",
                     command.arguments);
}

std::string CommandTable::help() const {
  std::size_t width = 0;
  // The width is the longest command name, and every name is left-padded to it so the summaries
  // line up.
  for (const auto& c : commands_) width = std::max(width, c.name.size());
  std::string text = usage() + "\nDrives an oscilloscope of the 47310 family through the Tessen ZDX server.\n\nCommands:\n";
  for (const auto& c : commands_) text += fmt::format("  {:<{}}  {}\n", c.name, width, c.summary);
  text += "\nOptions of every command:\n";
  text += option_help(options_where([](const OptionSpec& o) { return o.global; }));
  text += "\nRun \"zdx COMMAND --help\" for the options of a command.\n";
  return text;
}

std::string CommandTable::help(const Command& command) const {
  return fmt::format("{}\n{}\n\nOptions:\n{}", usage(command), command.help,
                     option_help(options_where([&](const OptionSpec& o) { return takes(command, o); })));
}

}  // namespace zdx
