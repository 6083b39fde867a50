// A cell of a worksheet by row and column, and its A1 address text ("B3", "$B$3").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/result.h"

namespace office {

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;  // column XFD

// A valid cell: 1-based row and column inside the sheet's bounds. Made only through
// from() or parse(), so a held address is always one a spreadsheet accepts.
class CellAddress {
 public:
  CellAddress() = default;  // A1
  static com::Result<CellAddress> from(std::int64_t row, std::int64_t column);
  // "B3", "$B$3", "b3"; anything else (a range, a name, a cell past XFD1048576) fails.
  static com::Result<CellAddress> parse(std::string_view text);

  std::uint32_t row() const { return row_; }
  std::uint32_t column() const { return column_; }
  // "B3", or "$B$3" when absolute, as a spreadsheet shows it.
  std::string text(bool absolute = false) const;

  friend auto operator<=>(const CellAddress&, const CellAddress&) = default;

 private:
  CellAddress(std::uint32_t row, std::uint32_t column) : row_(row), column_(column) {}
  std::uint32_t row_ = 1;  // first, so that addresses sort row by row as a sheet stores them
  std::uint32_t column_ = 1;
};

// "A" for 1, "XFD" for 16384.
std::string column_name(std::uint32_t column);

}  // namespace office
