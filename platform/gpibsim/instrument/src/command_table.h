// The 47310's header table: program headers (long and short forms) mapped to handlers.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scpi_arguments.h"

namespace gpibsim::detail {

class Device;

// What a handler gets: the arguments, the numeric header suffixes in header order (1 where
// the header left one out), the row's tag, and the reply it builds for a query.
struct Call {
  ScpiArguments arguments;
  std::array<int, 2> suffix{1, 1};
  int tag = 0;
  std::string reply;
};

using Handler = void (*)(Device&, Call&);

// One header. The pattern names its mnemonics as "CHANnel#:DISPlay": capitals are the
// short form, '#' takes a numeric suffix; common commands are written "*IDN". A null
// handler means the form (query or command) does not exist.
struct CommandRow {
  std::string pattern;
  Handler query = nullptr;
  Handler command = nullptr;
  int tag = 0;
};

class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandRow> rows);

  struct Match {
    const CommandRow* row = nullptr;
    std::array<int, 2> suffix{1, 1};
  };
  std::optional<Match> find(std::span<const std::string_view> mnemonics, bool common) const;

 private:
  struct Node {
    std::string form;  // "CHANnel"
    bool suffix = false;
  };
  struct Entry {
    bool common = false;
    std::vector<Node> nodes;
    CommandRow row;
  };
  static bool match_node(const Node& node, std::string_view token, int& suffix);
  std::vector<Entry> entries_;
};

}  // namespace gpibsim::detail
