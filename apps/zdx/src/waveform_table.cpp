#include "waveform_table.h"

#include <iterator>

#include <fmt/format.h>

#include "launch/failure.h"
#include "value_text.h"

namespace zdx {

namespace {

[[noreturn]] void not_a_table(const std::string& why) {
  throw launch::Failure(com::E_UNEXPECTED, {"The server returned waveform data that is not a client table.", why});
}

// A heading is text; a cell is a number (or, from a damaged table, whatever it holds).
void append_cell(fmt::memory_buffer& out, const com::Variant& v) {
  if (const auto* d = v.get_if<double>()) {
    fmt::format_to(std::back_inserter(out), "{}", *d);
    return;
  }
  auto text = v.to_text();
  if (!text) return;
  // A text with a separator, a quote or a line break is quoted as CSV quotes it.
  if (text->find_first_of(",\"\r\n") == std::string::npos) {
    out.append(*text);
    return;
  }
  out.push_back('"');
  for (char c : *text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

void WaveformTable::add(com::Variant table) {
  // Moved, never copied: a table of a million points stays where the server built it.
  tables_.push_back(table.is_ref() ? com::Variant(table.deref()) : std::move(table));
  const auto* array = tables_.back().array_if();
  if (!array || array->dims() != 2 || array->span<com::Variant>().empty()) not_a_table("It is no table of variants.");
  const std::size_t rows = array->bounds()[0].count;
  if (rows == 0) not_a_table("It has no heading row.");
  if (!columns_.empty() && rows != rows_)
    not_a_table(fmt::format("Its columns have {} rows where the others have {}.", rows, rows_));
  rows_ = rows;
  for (std::size_t c = 0; c < array->bounds()[1].count; ++c) columns_.push_back({array, c * rows});
}

const com::Variant& WaveformTable::cell(const Column& c, std::size_t row) const {
  return c.table->span<com::Variant>()[c.offset + row];
}

std::vector<std::string> WaveformTable::headings() const {
  std::vector<std::string> names;
  for (const auto& c : columns_) names.push_back(value_text(cell(c, 0)));
  return names;
}

std::string WaveformTable::csv() const {
  fmt::memory_buffer out;
  out.reserve(rows_ * columns_.size() * 16);
  for (std::size_t r = 0; r < rows_; ++r) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c > 0) out.push_back(',');
      append_cell(out, cell(columns_[c], r));
    }
    out.push_back('\n');
  }
  return fmt::to_string(out);
}

nlohmann::ordered_json WaveformTable::rows_json() const {
  auto rows = nlohmann::ordered_json::array();
  for (std::size_t r = 1; r < rows_; ++r) {
    auto row = nlohmann::ordered_json::array();
    for (const auto& c : columns_) row.push_back(value_json(cell(c, r)));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace zdx
