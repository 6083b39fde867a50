// The parts of a workbook package that list its sheets: the package relationships (where
// the workbook part is), the workbook part (sheet names, order, active tab, defined names),
// its relationships (sheet and styles parts) and the content types. They are read once,
// patched in memory when a sheet is added and written back on save.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "com/result.h"
#include "office/package.h"
#include "part_names.h"

namespace office {

struct SheetEntry {
  std::string name;
  std::string part;  // package part name, "xl/worksheets/sheet1.xml"
};

// The target by which a relationship of the part from names the part to ("../charts/chart1.xml").
std::string relative_path(std::string_view from, std::string_view to);
// A relationships part listing targets as rId1, rId2 ... with their types.
struct Relationship {
  const char* type;
  std::string target;
};
std::string write_relationships(const std::vector<Relationship>& relationships);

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

  // Makes the sheet at index the active one.
  void activate(std::size_t index);
  // Renames the sheet at index; the name must have been checked.
  void rename_sheet(std::size_t index, const std::string& name);
  // Content types of parts the model adds: one part, or every part with the extension.
  void add_override(const std::string& part, const char* content_type);
  void add_default(const std::string& extension, const std::string& content_type);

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
