// TransferTally: the spreadsheet of a transfer, passed through unchanged, keeping account of
// what the transfer wrote: whether it added its sheet, the blocks of values (the waveform),
// the cells beside them, the group headings, the chart and the picture. zdx tells the user
// from it what a transfer wrote, also when it stopped half-way.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/spreadsheet.h"

namespace zdx {

class TransferTally : public control::Spreadsheet {
 public:
  explicit TransferTally(std::unique_ptr<control::Spreadsheet> host) : host_(std::move(host)) {}

  bool added_sheet() const { return added_sheet_; }
  // The cells that blocks of values covered (the waveform's columns), if any.
  const std::optional<control::CellRange>& blocks() const { return blocks_; }
  // The single cells written (headings, labels and values), if any.
  const std::optional<control::CellRange>& cells() const { return cells_; }
  // The texts made bold, top to bottom: the group headings.
  const std::vector<std::string>& headings() const { return headings_; }
  bool chart() const { return chart_; }
  bool picture() const { return picture_; }

  [[nodiscard]] com::HRESULT WorksheetsAdd() override;
  [[nodiscard]] com::HRESULT put_Name(std::string_view name) override { return host_->put_Name(name); }
  com::Result<control::CellIndex> RangeCell(std::string_view address) override { return host_->RangeCell(address); }
  com::Result<com::Variant> get_Value(const control::CellRange& range) override { return host_->get_Value(range); }
  [[nodiscard]] com::HRESULT put_Value(const control::CellRange& range, const com::Variant& value) override;
  [[nodiscard]] com::HRESULT put_HorizontalAlignment(const control::CellRange& range, std::int32_t alignment) override {
    return host_->put_HorizontalAlignment(range, alignment);
  }
  [[nodiscard]] com::HRESULT put_NumberFormat(const control::CellRange& range, std::string_view format) override {
    return host_->put_NumberFormat(range, format);
  }
  [[nodiscard]] com::HRESULT put_FontBold(const control::CellRange& range, bool bold) override;
  [[nodiscard]] com::HRESULT put_FontUnderline(const control::CellRange& range, bool underline) override {
    return host_->put_FontUnderline(range, underline);
  }
  com::Result<double> get_ColumnWidth(const control::CellRange& range) override {
    return host_->get_ColumnWidth(range);
  }
  [[nodiscard]] com::HRESULT put_ColumnWidth(const control::CellRange& range, double width) override {
    return host_->put_ColumnWidth(range, width);
  }
  com::Result<bool> get_ScreenUpdating() override { return host_->get_ScreenUpdating(); }
  [[nodiscard]] com::HRESULT put_ScreenUpdating(bool on) override { return host_->put_ScreenUpdating(on); }
  [[nodiscard]] com::HRESULT put_Cursor(std::int32_t cursor) override { return host_->put_Cursor(cursor); }
  [[nodiscard]] com::HRESULT Select(std::string_view address) override { return host_->Select(address); }
  [[nodiscard]] com::HRESULT AddChart(const control::ChartSpec& chart) override;
  [[nodiscard]] com::HRESULT AddPicture(const std::string& file, const control::CellRange& anchor, double width,
                                        double height) override;

 private:
  std::unique_ptr<control::Spreadsheet> host_;
  bool added_sheet_ = false;
  std::optional<control::CellRange> blocks_;
  std::optional<control::CellRange> cells_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> texts_;  // text values by row and column
  std::vector<std::string> headings_;
  bool chart_ = false;
  bool picture_ = false;
};

// "B3", or "B3:C4099" for a range of more than one cell.
std::string range_text(const control::CellRange& range);

}  // namespace zdx
