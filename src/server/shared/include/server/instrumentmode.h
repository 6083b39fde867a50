// The instrument mode as ":SYST:MODE?" names it and GetInstrumentMode returns it; the office
// side chooses its dialogs and item trees by it.
#pragma once

#include <cstdint>

namespace server {

enum class InstrumentMode : std::int32_t { oscilloscope = 0, eye = 1, tdr = 2 };

}  // namespace server
