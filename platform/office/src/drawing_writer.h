// Generates the drawing parts of an added worksheet with libxlsxwriter: the drawing that
// anchors its charts and pictures to cells, and each chart's part.
#pragma once

#include <string>
#include <vector>

#include "com/result.h"
#include "office/chart.h"
#include "office/worksheet.h"

namespace office {

// One chart or picture of a drawing: where it lies and the number of its relationship
// ("rId<n>") in the drawing's relationships part.
struct DrawingShape {
  bool chart = false;
  std::string name;
  Placement place;
  unsigned relationship = 0;
};

// The drawing part of sheet with the shapes in the order given.
com::Result<std::string> write_drawing(const Worksheet& sheet, const std::vector<DrawingShape>& shapes);
// The chart's part; its series refer to their sheets by the names these have now.
com::Result<std::string> write_chart(const Chart& chart);

// "'Run 1'!$B$4:$B$100", as chart formulas name a range.
std::string range_formula(const SheetRange& range);

}  // namespace office
