/*
 * Turns instrument profile ids into command and query text. A subclass must supply the records by
 * overriding LookupProfileRecord and LookupCommandRecord. A profile links to the first record of
 * its set chain and its query chain, and each command record links to an alternative record. The
 * plain overloads return the first text of a chain. The Next overloads walk the alternatives
 * through a counter held by the caller, while start_ and last_ track the walk. Overloads that take
 * a channel, module or argument pass the text through format_command, and each public overload
 * runs inside in_context under its own signature.
 */
#include "server/qorcommandsbase.h"

#include "server/commandformat.h"
#include "server/entry.h"

namespace server {

CQorCommandsBase::CQorCommandsBase(std::string source) : CQorModelsBase(std::move(source)) {}

// Zero in both means no walk is in progress; a later Next call with a nonzero counter then ends at
// once.
void CQorCommandsBase::ResetIteration() {
  start_ = 0;
  last_ = 0;
}

// A negative link marks a profile that lacks this chain, and asking for that chain raises E_FAIL
// naming the id and "set" or "query".
std::int16_t CQorCommandsBase::ProfileLink(std::int32_t id, Chain which) {
  const auto profile = LookupProfileRecord(id);
  const auto link = which == Chain::set ? profile.set : profile.query;
  if (link < 0)
    error_.Raise(com::E_FAIL, "Instrument profile {} has no {} command.", id, which == Chain::set ? "set" : "query");
  return link;
}

std::string CQorCommandsBase::PlainText(std::int32_t id, Chain which) {
  // A plain lookup abandons any alternative walk in progress, so a Next call made afterwards with
  // an old counter ends the walk.
  ResetIteration();
  return std::string(LookupCommandRecord(ProfileLink(id, which)).text);
}

// Protocol: the caller starts with *next at 0 and passes back whatever was written. Trace: profile
// link 5, record 5 links to 7, record 7 links to 5. The first call returns text 5 and writes 7.
// The second call has 7, which equals last_, and returns text 7; its link 5 is start_, so
// kChainEnd is written. A call whose counter is neither last_ nor allowed resets the walk and
// returns nullopt.
std::optional<std::string> CQorCommandsBase::NextText(std::int32_t id, Chain which, std::int32_t* next) {
  if (!next) error_.Raise(com::E_FAIL, "The alternative counter (Next) is missing.");
  const bool first = *next == 0;
  if (!first && (*next != last_ || *next == start_)) {
    ResetIteration();
    return std::nullopt;
  }
  // A later counter is narrowed to the 16-bit record number that LookupCommandRecord takes.
  const auto number = first ? ProfileLink(id, which) : static_cast<std::int16_t>(*next);
  const auto record = LookupCommandRecord(number);
  if (first) start_ = number;
  // last_ keeps the link just handed out, so the next call can check that the caller passed back
  // that same value.
  last_ = static_cast<std::int16_t>(record.link);
  // Back at the first record, or a record without alternative: this text is the chain's last.
  const bool closes = record.link == start_ || record.link == number;
  *next = closes ? kChainEnd : record.link;
  return std::string(record.text);
}

// A format fault raises E_FAIL with describe_format_fault's account of the fault in this text.
template <class... Args>
std::string CQorCommandsBase::Format(std::string_view text, const Args&... args) {
  auto formatted = format_command(text, args...);
  if (!formatted.ok()) error_.Raise(com::E_FAIL, "{}", describe_format_fault(formatted.fault, text));
  return std::move(formatted.text);
}

template <class... Args>
std::optional<std::string> CQorCommandsBase::FormatAlternative(std::optional<std::string> text, const Args&... args) {
  // The end of a chain (nullopt) passes through without formatting, so the caller sees the walk
  // end.
  if (!text) return text;
  return Format(std::string_view(*text), args...);
}

// The Command overloads read the set chain and the Query overloads read the query chain; each
// formats in the channel, argument, or module and response as given.
std::optional<std::string> CQorCommandsBase::Command(std::int32_t id, std::int32_t channel, std::int32_t* next) {
  return in_context(error_, "CQorCommandsBase::Command(Id,Channel,Next)",
                    [&] { return FormatAlternative(NextText(id, Chain::set, next), channel); });
}

std::optional<std::string> CQorCommandsBase::Command(std::int32_t id, std::int32_t* next) {
  return in_context(error_, "CQorCommandsBase::Command(Id,Next)", [&] { return NextText(id, Chain::set, next); });
}

std::string CQorCommandsBase::Command(std::int32_t id, std::string_view argument) {
  return in_context(error_, "CQorCommandsBase::Command(Id,Argument)",
                    [&] { return Format(PlainText(id, Chain::set), argument); });
}

std::string CQorCommandsBase::Command(std::int32_t id, std::int32_t channel) {
  return in_context(error_, "CQorCommandsBase::Command(Id,Channel)",
                    [&] { return Format(PlainText(id, Chain::set), channel); });
}

std::string CQorCommandsBase::Command(std::int32_t id) {
  return in_context(error_, "CQorCommandsBase::Command(Id)", [&] { return PlainText(id, Chain::set); });
}

// The module and resp values are passed to format_command in that order.
std::string CQorCommandsBase::Query(std::int32_t id, std::int32_t module, std::int32_t resp) {
  return in_context(error_, "CQorCommandsBase::Query(Id,Module,Resp)",
                    [&] { return Format(PlainText(id, Chain::query), module, resp); });
}

std::optional<std::string> CQorCommandsBase::Query(std::int32_t id, std::int32_t channel, std::int32_t* next) {
  return in_context(error_, "CQorCommandsBase::Query(Id,Channel,Next)",
                    [&] { return FormatAlternative(NextText(id, Chain::query, next), channel); });
}

std::optional<std::string> CQorCommandsBase::Query(std::int32_t id, std::int32_t* next) {
  return in_context(error_, "CQorCommandsBase::Query(Id,Next)", [&] { return NextText(id, Chain::query, next); });
}

std::string CQorCommandsBase::Query(std::int32_t id, std::string_view channel) {
  return in_context(error_, "CQorCommandsBase::Query(Id,Channel)",
                    [&] { return Format(PlainText(id, Chain::query), channel); });
}

std::string CQorCommandsBase::Query(std::int32_t id, std::int32_t channel) {
  return in_context(error_, "CQorCommandsBase::Query(Id,Channel)",
                    [&] { return Format(PlainText(id, Chain::query), channel); });
}

std::string CQorCommandsBase::Query(std::int32_t id) {
  return in_context(error_, "CQorCommandsBase::Query(Id)", [&] { return PlainText(id, Chain::query); });
}

// The base class has no table and raises for any id, so every lookup fails until a subclass
// overrides this.
ProfileRecord CQorCommandsBase::LookupProfileRecord(std::int32_t) {
  constexpr std::string_view context = "CQorCommandsBase::LookupProfileRecord(long Id)";
  return in_context(error_, context, [&]() -> ProfileRecord { RaiseNotOverridden(context); });
}

// Like LookupProfileRecord: the base raises for every link.
CommandRecord CQorCommandsBase::LookupCommandRecord(std::int16_t) {
  constexpr std::string_view context = "CQorCommandsBase::LookupCommandRecord(short Link)";
  return in_context(error_, context, [&]() -> CommandRecord { RaiseNotOverridden(context); });
}

}  // namespace server
