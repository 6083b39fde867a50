// A workbook: an .xlsx file. Opening reads only the parts that list the sheets and the
// styles; adding a worksheet costs that sheet, and saving writes the added sheets, the
// patched lists and styles, and copies every other part byte for byte.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "com/property_bag.h"
#include "com/result.h"
#include "office/worksheet.h"

namespace office {

class Workbook {
 public:
  // Opens the workbook at path; when no file is there, a new workbook with one empty sheet
  // "Sheet1", written on the first save.
  static com::Result<Workbook> open(const std::filesystem::path& path);

  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  const std::filesystem::path& path() const;
  std::size_t sheet_count() const;
  // Sheets in tab order.
  Worksheet& sheet(std::size_t index);
  // The sheet of that name, compared as spreadsheets compare names (ignoring case).
  Worksheet* find_sheet(std::string_view name);
  std::size_t active_index() const;
  Worksheet& active_sheet() { return sheet(active_index()); }

  // Adds a worksheet before the active one and activates it. Without a name it is the first
  // free "SheetN". A name must be 1 to 31 characters without []:*?/\, not start or end
  // with an apostrophe, and differ from every other sheet's.
  com::Result<Worksheet*> add_worksheet(std::optional<std::string> name = std::nullopt);
  // Renames a sheet by the same rules; a sheet keeps its own name without complaint.
  [[nodiscard]] com::HRESULT rename_sheet(Worksheet& sheet, const std::string& name);
  // The position of a sheet in tab order; sheet_count() for one of another workbook.
  std::size_t index_of(const Worksheet& sheet) const;
  // Makes the sheet at index the one shown when the file is opened.
  void activate(std::size_t index);

  // The toolbar control's saved properties, which travel inside the file: those the file
  // carried (none when it carries none) or those set since; set ones are written on the next save.
  com::Result<std::optional<com::PropertyBag>> control_properties() const;
  void set_control_properties(const com::PropertyBag& bag);

  // Saves to the workbook's file, or to path (which becomes the workbook's file), atomically.
  [[nodiscard]] com::HRESULT save();
  [[nodiscard]] com::HRESULT save_as(const std::filesystem::path& path);

 private:
  struct State;
  explicit Workbook(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// Whether name can be a new sheet's name next to the existing ones; the failure explains why not.
[[nodiscard]] com::HRESULT check_sheet_name(std::string_view name, const std::vector<std::string>& existing);

}  // namespace office
