// A spreadsheet in memory for tests of the transfer: a workbook of named sheets whose cells
// keep their value and format, column widths, charts and pictures. Sheets are added before
// the active one and become active, names are unique without regard to case, and any member
// can be made to fail once, as the host's calls do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/variant.h"
#include "control/spreadsheet.h"

namespace control::testing {

struct RecordedCell {
  com::Variant value;
  std::optional<std::int32_t> alignment;
  std::string number_format;
  bool bold = false;
  bool underline = false;
};

struct RecordedPicture {
  std::string file;
  CellRange anchor;
  double width = 0;
  double height = 0;
};

struct RecordedSheet {
  std::string name;
  std::map<std::pair<std::int32_t, std::int32_t>, RecordedCell> cells;  // by (row, column)
  std::map<std::int32_t, double> column_widths;
  std::vector<ChartSpec> charts;
  std::vector<RecordedPicture> pictures;
};

// "B3" as a cell; nothing for anything else ("$B$3" is allowed, as the host allows it).
std::optional<CellIndex> parse_address(std::string_view address);

class RecordingSpreadsheet : public Spreadsheet {
 public:
  static constexpr double kStandardWidth = 8.43;
  // The host's error for a sheet name that is taken or not allowed.
  static constexpr com::HRESULT kNameTaken = static_cast<com::HRESULT>(0x800A03EC);

  explicit RecordingSpreadsheet(std::vector<std::string> sheets = {"Sheet1"});

  // The next call of member (by its name here, e.g. "put_Value") fails with hr.
  void fail_next(std::string member, com::HRESULT hr) { failures_.emplace_back(std::move(member), hr); }

  const std::vector<RecordedSheet>& sheets() const { return sheets_; }
  const RecordedSheet& active() const { return sheets_[active_]; }
  // A cell of the active sheet by address; null when nothing was written to it.
  const RecordedCell* cell(std::string_view address) const;
  // The value of a cell of the active sheet; empty when nothing was written.
  com::Variant value(std::string_view address) const;
  double column_width(std::int32_t column) const;
  const std::string& selected() const { return selected_; }
  bool screen_updating() const { return screen_updating_; }
  const std::vector<std::int32_t>& cursors() const { return cursors_; }

  com::HRESULT WorksheetsAdd() override;
  com::HRESULT put_Name(std::string_view name) override;
  com::Result<CellIndex> RangeCell(std::string_view address) override;
  com::Result<com::Variant> get_Value(const CellRange& range) override;
  com::HRESULT put_Value(const CellRange& range, const com::Variant& value) override;
  com::HRESULT put_HorizontalAlignment(const CellRange& range, std::int32_t alignment) override;
  com::HRESULT put_NumberFormat(const CellRange& range, std::string_view format) override;
  com::HRESULT put_FontBold(const CellRange& range, bool bold) override;
  com::HRESULT put_FontUnderline(const CellRange& range, bool underline) override;
  com::Result<double> get_ColumnWidth(const CellRange& range) override;
  com::HRESULT put_ColumnWidth(const CellRange& range, double width) override;
  com::Result<bool> get_ScreenUpdating() override;
  com::HRESULT put_ScreenUpdating(bool on) override;
  com::HRESULT put_Cursor(std::int32_t cursor) override;
  com::HRESULT Select(std::string_view address) override;
  com::HRESULT AddChart(const ChartSpec& chart) override;
  com::HRESULT AddPicture(const std::string& file, const CellRange& anchor, double width, double height) override;

 private:
  // The failure queued for member, if any (taken); S_OK otherwise.
  com::HRESULT failure(std::string_view member);
  com::HRESULT each_cell(std::string_view member, const CellRange& range,
                         const std::function<void(RecordedCell&)>& apply);
  RecordedSheet& sheet() { return sheets_[active_]; }

  std::vector<RecordedSheet> sheets_;
  std::size_t active_ = 0;
  std::vector<std::pair<std::string, com::HRESULT>> failures_;
  std::string selected_;
  bool screen_updating_ = true;
  std::vector<std::int32_t> cursors_;
  int added_ = 0;
};

}  // namespace control::testing
