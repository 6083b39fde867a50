// WaveformTable: the columns of the server's client tables (two-dimensional arrays of
// variants, first index the row, row 0 the headings, then one row per point) side by
// side, as CSV: the heading row ("Time,Chan1"), then one row per point with the numbers
// in their shortest round-trip form.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "com/variant.h"

namespace zdx {

class WaveformTable {
 public:
  // Appends every column of a client table; throws launch::Failure when the value is no
  // table or its columns do not have the rows of the ones before.
  void add(com::Variant table);

  std::vector<std::string> headings() const;
  std::size_t points() const { return rows_ == 0 ? 0 : rows_ - 1; }

  std::string csv() const;
  // The points as rows of numbers.
  nlohmann::ordered_json rows_json() const;

 private:
  struct Column {
    const com::SafeArray* table;
    std::size_t offset;  // of the column's first cell in the table's storage
  };
  const com::Variant& cell(const Column& c, std::size_t row) const;

  // Kept, so that the columns may point into them: a moved variant keeps its array where it is.
  std::vector<com::Variant> tables_;
  std::vector<Column> columns_;
  std::size_t rows_ = 0;
};

}  // namespace zdx
