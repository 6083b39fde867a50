// zdx items [--mode osc|eye|tdr]: what a transfer can write in a mode, as the tree of
// groups, items and options that the get-data dialog shows, with their default check marks.
#pragma once

#include "command.h"

namespace zdx {

const Command& items_command();

}  // namespace zdx
