// What every concern of the core (measurements, instrument queries, waveforms) works with:
// the core's connection, tables and error object, and the exchanges they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"
#include "com/variant.h"
#include "io/io_ids.h"
#include "server/commands47310.h"
#include "server/entry.h"
#include "server/keywords47310.h"
#include "server/qorconnectobject.h"
#include "server/qorerrorobject.h"
#include "server/ranges47310.h"

namespace server {

struct CoreParts47310 {
  CQorConnectObject& connection;
  CCommands47310& commands;
  CKeywords47310& keywords;
  CRanges47310& ranges;
  CQorErrorObject& error;  // the core's own

  // One exchange each; a failing one keeps its code in hr and throws (already described).
  void Send(std::string_view command, ResultVar& hr);
  std::string Text(std::string_view command, ResultVar& hr);
  double Number(std::string_view command, ResultVar& hr);
  std::int32_t Integer(std::string_view command, ResultVar& hr);
  // Field 0 of the reply, as text.
  std::string FirstField(std::string_view command, ResultVar& hr);
  // The whole value of the next reply, read in a field-list mode (a block's bytes or words).
  com::Variant ReplyValue(io::FieldMode mode, ResultVar& hr);

  // The connected model into the keyword and range tables (the connection gives it to the
  // command table itself).
  void SetModel(std::string_view model);

  // Fails with E_FAIL and the enumeration message unless the connected model has channel.
  void RequireChannel(std::int32_t channel);
  // "LMOD" for channels and responses 1 and 2, "RMOD" for the others.
  static std::string_view ModuleKeyword(std::int32_t number) noexcept { return number <= 2 ? "LMOD" : "RMOD"; }
  // False when the module of channel or response number answers "Not Present".
  bool ModulePresent(std::int32_t number, ResultVar& hr);
};

// A missing [out,retval] value: E_FAIL, described by the context line of the caller alone.
[[noreturn]] void FailMissingValue();
inline void RequireValue(const void* value) {
  if (!value) FailMissingValue();
}

}  // namespace server
