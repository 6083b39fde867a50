/*
 * Turns a numeric result code into its message by a linear search of a fixed table. A code absent
 * from the table, such as 0 or -17 to -20, gets the generic text at the end.
 */
#include "imaging/result.h"

#include <array>
#include <utility>

namespace imaging {

std::string_view describe(int code) {
  static constexpr std::array<std::pair<int, std::string_view>, 18> kTexts{{
      {1, "Function successful"},
      {-1, "Not enough memory available"},
      {-2, "Invalid bitmap handle"},
      {-3, "Not enough memory available"},
      {-4, "Error seeking to position"},
      {-5, "Error writing file"},
      {-6, "File not present - abort"},
      {-7, "Error reading file"},
      {-8, "Invalid filename specified"},
      {-9, "Invalid file format"},
      {-10, "File not found"},
      {-11, "Invalid width/height"},
      {-12, "Image format recognized, but sub-type not supported"},
      {-13, "Invalid parameter passed"},
      {-14, "Not able to open file"},
      {-15, "Unknown compression format"},
      {-16, "Feature not supported"},
      {-21, "Invalid QFactor specified"},
  }};
  // Codes -1 and -3 share one text, so a text alone does not always identify its code.
  for (const auto& [number, text] : kTexts)
    if (number == code) return text;
  return "Undocumented error code.";
}

}  // namespace imaging
