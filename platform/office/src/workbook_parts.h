// The parts of a workbook package that list its sheets: the package relationships (where
// the workbook part is), the workbook part (sheet names, order, active tab, defined names),
// its relationships (sheet and styles parts) and the content types. They are read once,
// patched in memory when a sheet is added and written back on save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "com/result.h"
#include "office/package.h"

namespace office {

struct SheetEntry {
  std::string name;
  std::string part;  // package part name, "xl/worksheets/sheet1.xml"
};

class WorkbookParts {
 public:
  static com::Result<WorkbookParts> read(const Package& package);
  // Writes the template parts of a workbook without sheets into an empty package.
  static void start_new(Package& package);

  const std::vector<SheetEntry>& sheets() const { return sheets_; }
  std::size_t active() const { return active_; }
  // Lists a sheet named name at position index in a part no other part uses, activates it
  // and returns its part name. The name must have been checked.
  std::string insert_sheet(std::size_t index, const std::string& name, const Package& package);
  // The styles part name (set by read; a workbook without one gets "xl/styles.xml") and its
  // content, parsed, or a new one.
  const std::string& styles_part() const { return styles_part_; }
  std::shared_ptr<pugi::xml_document> styles() const { return styles_; }
  bool styles_existed() const { return styles_existed_; }

  // Writes the patched workbook, relationships and content types parts into the package.
  void write_to(Package& package) const;

 private:
  [[nodiscard]] com::HRESULT read_sheets();
  void shift_local_names(std::size_t from);
  std::string unused_relationship_id() const;

  std::string workbook_part_;
  std::string workbook_rels_part_;
  std::shared_ptr<pugi::xml_document> workbook_;
  std::shared_ptr<pugi::xml_document> rels_;
  std::shared_ptr<pugi::xml_document> content_types_;
  std::shared_ptr<pugi::xml_document> styles_;
  std::string styles_part_;
  bool styles_existed_ = false;
  std::vector<SheetEntry> sheets_;
  std::size_t active_ = 0;
};

}  // namespace office
