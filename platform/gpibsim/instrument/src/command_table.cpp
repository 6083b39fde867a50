/*
 * Turns each row's pattern into a list of nodes once, then resolves a parsed program header by
 * trying the rows in table order and returning the first row whose every node accepts the matching
 * mnemonic. Numeric suffixes found along the way fill the match's two suffix slots in header
 * order.
 */
#include "command_table.h"

#include <cctype>

namespace gpibsim::detail {

CommandTable::CommandTable(std::vector<CommandRow> rows) {
  for (auto& row : rows) {
    Entry entry;
    std::string_view pattern = row.pattern;
    if (!pattern.empty() && pattern.front() == '*') {
      entry.common = true;
      pattern.remove_prefix(1);
    }
    while (!pattern.empty()) {
      const auto colon = pattern.find(':');
      auto part = pattern.substr(0, colon);
      Node node;
      // A trailing '#' lets this node take a numeric suffix, so "CHANnel#" becomes the form
      // "CHANnel" with suffix set.
      if (!part.empty() && part.back() == '#') {
        node.suffix = true;
        part.remove_suffix(1);
      }
      node.form = std::string(part);
      entry.nodes.push_back(std::move(node));
      pattern = colon == std::string_view::npos ? std::string_view{} : pattern.substr(colon + 1);
    }
    entry.row = std::move(row);
    entries_.push_back(std::move(entry));
  }
}

bool CommandTable::match_node(const Node& node, std::string_view token, int& suffix) {
  if (mnemonic_matches(token, node.form)) return true;  // "X1Y1" holds its digits
  if (!node.suffix) return false;
  std::size_t digits = token.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(token[digits - 1]))) --digits;
  // A token with no trailing digits, or whose remaining part does not match the form, is rejected;
  // a bare "CHAN" was already accepted above and keeps the caller's suffix of 1.
  if (digits == token.size() || !mnemonic_matches(token.substr(0, digits), node.form)) {
    return false;
  }
  const auto number = token.substr(digits);
  if (number.size() > 3) {
    suffix = 1000;  // out of every range, without overflowing
    return true;
  }
  suffix = 0;
  // "CHAN42" gives 42; at most three digits get here, so the value stays below 1000.
  for (char c : number) suffix = suffix * 10 + (c - '0');
  return true;
}

std::optional<CommandTable::Match> CommandTable::find(std::span<const std::string_view> mnemonics,
                                                      bool common) const {
  for (const auto& entry : entries_) {
    // Rows are tried in table order and the first full match wins, so a later duplicate of a
    // pattern is never reached.
    if (entry.common != common || entry.nodes.size() != mnemonics.size()) continue;
    Match match{&entry.row, {1, 1}};
    std::size_t next_suffix = 0;
    bool ok = true;
    for (std::size_t i = 0; i < mnemonics.size() && ok; ++i) {
      int suffix = 1;
      ok = match_node(entry.nodes[i], mnemonics[i], suffix);
      // Any suffix beyond the second is accepted but dropped.
      if (ok && entry.nodes[i].suffix && next_suffix < match.suffix.size()) {
        match.suffix[next_suffix++] = suffix;
      }
    }
    if (ok) return match;
  }
  return std::nullopt;
}

}  // namespace gpibsim::detail
