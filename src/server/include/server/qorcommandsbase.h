// CQorCommandsBase: the SCPI texts of the server by command id, with alternatives.
//
// A profile record maps an id to a set and a query record of the command table; a command
// record holds a text and the link to the alternative to try next (its own number when it
// has none). Every text is used as it stands, trailing blanks included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/qormodelsbase.h"

namespace server {

struct ProfileRecord {
  std::int16_t set;    // -1: the id has no set command
  std::int16_t query;  // -1: the id has no query command
};

struct CommandRecord {
  std::int32_t link;
  std::string_view text;
};

// Next value written after the last text of a chain; the call that passes it back answers
// no text. (A chain may pass through record 0, so 0 cannot mark its end.)
inline constexpr std::int32_t kChainEnd = -1;

// Alternatives tried by a caller before it gives up. A chain that does not lead back to its
// first record would otherwise be iterated without end.
inline constexpr int kMaxAlternatives = 8;

// Which command of a profile record.
enum class Chain { set, query };

class CQorCommandsBase : public CQorModelsBase {
 public:
  // Alternatives: start with *next = 0 and call until no text comes back, at most
  // kMaxAlternatives times (try_alternatives does that). Any plain Command or Query between
  // two calls ends the iteration.
  virtual std::optional<std::string> Command(std::int32_t id, std::int32_t channel, std::int32_t* next);
  virtual std::optional<std::string> Command(std::int32_t id, std::int32_t* next);
  virtual std::string Command(std::int32_t id, std::string_view argument);
  virtual std::string Command(std::int32_t id, std::int32_t channel);
  virtual std::string Command(std::int32_t id);
  virtual std::string Query(std::int32_t id, std::int32_t module, std::int32_t resp);
  virtual std::optional<std::string> Query(std::int32_t id, std::int32_t channel, std::int32_t* next);
  virtual std::optional<std::string> Query(std::int32_t id, std::int32_t* next);
  virtual std::string Query(std::int32_t id, std::string_view channel);
  virtual std::string Query(std::int32_t id, std::int32_t channel);
  virtual std::string Query(std::int32_t id);
  virtual ProfileRecord LookupProfileRecord(std::int32_t id);
  virtual CommandRecord LookupCommandRecord(std::int16_t link);

 protected:
  explicit CQorCommandsBase(std::string source = {});

 private:
  std::string PlainText(std::int32_t id, Chain which);
  std::optional<std::string> NextText(std::int32_t id, Chain which, std::int32_t* next);
  std::int16_t ProfileLink(std::int32_t id, Chain which);
  template <class... Args>
  std::string Format(std::string_view text, const Args&... args);
  template <class... Args>
  std::optional<std::string> FormatAlternative(std::optional<std::string> text, const Args&... args);
  void ResetIteration();

  // Iteration state of the alternatives: the record the iteration started at and the link
  // that the last call returned.
  std::int16_t start_ = 0;
  std::int16_t last_ = 0;
};

// Offers each alternative of the id's set or query chain to attempt until it returns true,
// at most kMaxAlternatives of them; returns whether one succeeded.
template <class Attempt>
bool try_alternatives(CQorCommandsBase& commands, std::int32_t id, Chain chain, Attempt&& attempt) {
  std::int32_t next = 0;
  for (int tries = 0; tries < kMaxAlternatives; ++tries) {
    auto text = chain == Chain::query ? commands.Query(id, &next) : commands.Command(id, &next);
    if (!text) return false;
    if (attempt(*text)) return true;
  }
  return false;
}

}  // namespace server
