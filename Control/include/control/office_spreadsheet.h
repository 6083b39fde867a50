// The spreadsheet of a transfer over the host application's automation model: every member
// of Spreadsheet is the matching late-bound call (by name) on the host's Application object
// and the objects it hands out, so any spreadsheet host that answers those names will do.
#pragma once

#include <memory>

#include "com/idispatch.h"
#include "com/unknown.h"
#include "control/spreadsheet.h"

namespace control {

// The transfer's spreadsheet over app, the host's Application object.
std::unique_ptr<Spreadsheet> office_spreadsheet(com::Ptr<com::IDispatch> app);

}  // namespace control
