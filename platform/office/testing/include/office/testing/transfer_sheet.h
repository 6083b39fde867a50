// A transfer's sheet written through the spreadsheet application late bound, member by member
// as the office side writes one: for the tests that read it back and for the benchmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "com/hresult.h"
#include "com/idispatch.h"
#include "com/unknown.h"

namespace office::testing {

struct TransferSheet {
  std::string name;  // the new sheet's name
  std::string start = "B3";  // the start cell
  int points = 100;  // rows of the waveform block, below its headings
  int items = 1;  // label/value pairs under the group heading "Amplitude"
  bool chart = true;
  // A picture placed at the cell picture_row rows below the start and 4 columns right of it.
  std::optional<std::filesystem::path> picture;
  int picture_row = 20;
};

// Time of point i (1-based) and its value, as the sheet holds them.
double transfer_time(int i);
double transfer_value(int i);

// Adds the sheet to app's active workbook and writes it: the waveform block with the headings
// "Time" and "Chan 1" (centred, "0.00E+00", columns twice as wide), the measurement column
// (3.5 times as wide) with the heading and items "Item k (V)" / k / 1000 ("0.00E+00"), the
// scatter chart of the waveform and the picture; selects the start cell. The first failing
// call ends it, its description left as error information.
[[nodiscard]] com::HRESULT write_transfer_sheet(com::IDispatch* app, const TransferSheet& sheet);

}  // namespace office::testing
