// zdx transfer: one "Get Data" of the toolbar from the command line. The options record
// what the get-data dialog would (the source, the items, the start cell, the chart, the
// number format, the screen picture); the transfer engine then writes a new sheet into the
// workbook, which is saved whole, also when the transfer stopped half-way.
#pragma once

#include "command.h"

namespace zdx {

const Command& transfer_command();

}  // namespace zdx
