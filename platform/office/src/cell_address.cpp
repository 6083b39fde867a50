/*
 * Turns row and column numbers, or text such as "B3" and "$B$3", into a checked CellAddress and
 * back, and names columns in letters. Both ways refuse anything outside rows 1 to kMaxRows and
 * columns 1 to kMaxColumns with E_INVALIDARG.
 */
#include "office/cell_address.h"

#include <fmt/format.h>

#include "com/errorinfo.h"

namespace office {
namespace {

constexpr const char* kSource = "office";

com::Result<CellAddress> bad_address(std::string_view text) {
  return com::Result<CellAddress>::fail(com::report_error(
      com::E_INVALIDARG,
      fmt::format("\"{}\" is not a cell address (a column A to XFD and a row 1 to {}, as in \"B3\")", text, kMaxRows),
      kSource));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

com::Result<CellAddress> CellAddress::from(std::int64_t row, std::int64_t column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
    return com::Result<CellAddress>::fail(com::report_error(
        com::E_INVALIDARG,
        fmt::format("row {} column {} is outside the sheet (rows 1 to {}, columns 1 to {})", row, column, kMaxRows,
                    kMaxColumns),
        kSource));
  return CellAddress(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
}

com::Result<CellAddress> CellAddress::parse(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  std::uint64_t column = 0;
  std::size_t letters = 0;
  // At most four letters are read, keeping the base-26 sum small before it meets kMaxColumns; a
  // fifth letter stops the loop and then fails the end check. "AB" gives 1*26+2 = 28.
  for (; i < text.size() && letters < 4; ++i, ++letters) {
    char c = static_cast<char>(text[i] & ~0x20);  // ASCII upper case
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
  }
  if (i < text.size() && text[i] == '$') ++i;
  std::uint64_t row = 0;
  std::size_t digits = 0;
  for (; i < text.size() && digits < 8 && is_digit(text[i]); ++i, ++digits) row = row * 10 + static_cast<std::uint64_t>(text[i] - '0');
  // The two optional $ signs come before the column and before the row, so "$B$3" and "B$3" pass.
  if (letters == 0 || digits == 0 || i != text.size() || text[text.size() - 1] == '$' || row < 1 || row > kMaxRows ||
      column > kMaxColumns)
    return bad_address(text);
  return CellAddress(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
}

std::string CellAddress::text(bool absolute) const {
  return absolute ? fmt::format("${}${}", column_name(column_), row_) : fmt::format("{}{}", column_name(column_), row_);
}

std::string column_name(std::uint32_t column) {
  std::string name;
  // Subtracting 1 before each step makes 26 into Z rather than A0: for 28, (28-1)%26 = 1 gives B,
  // then (28-1)/26 = 1 gives A, so "AB".
  for (; column > 0; column = (column - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  return name;
}

}  // namespace office
