// The server's log: what goes wrong without failing a request (a scratch image that could
// not be written) is noted in "OrmelinZDXServer.log", beside the I/O components' exchange
// logs ($XDG_DATA_HOME/qor/logs). The server shows no message of its own.
#pragma once

#include <string_view>

namespace server {

// Appends one line; a log that cannot be opened loses the line and nothing else.
void LogNote(std::string_view text) noexcept;

}  // namespace server
