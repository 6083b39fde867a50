/*
 * Joins the six header groups into one list; because CommandTable::find returns the first row that
 * matches, this group order decides between overlapping rows.
 */
#include "commands.h"

namespace gpibsim::detail {

std::vector<CommandRow> instrument_commands() {
  std::vector<CommandRow> all;
  for (auto group : {common_commands, system_commands, channel_commands, waveform_commands,
                     measure_commands, analysis_commands}) {
    auto rows = group();
    all.insert(all.end(), std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  }
  return all;
}

}  // namespace gpibsim::detail
