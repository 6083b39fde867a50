#include "server/serverlog.h"

#include "ioutils/exchange_log.h"

namespace server {

void LogNote(std::string_view text) noexcept {
  try {
    auto log = ioutils::ExchangeLog::open("OrmelinZDXServer");
    if (log) log.value()->note(text);
  } catch (...) {
    // Only a note: running out of memory for it must not fail the request either.
  }
}

}  // namespace server
