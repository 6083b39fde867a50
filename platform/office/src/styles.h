// The workbook's styles part, to which the formats of added cells are appended: a number
// format, a font (the workbook's default font made bold or underlined) and a cell format
// per distinct style. What the part already holds stays as it is.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include <pugixml.hpp>

#include "office/worksheet.h"

namespace office {

class Styles {
 public:
  explicit Styles(std::shared_ptr<pugi::xml_document> part) : doc_(std::move(part)) {}

  // The index of the cell format for style, appended on first use; 0 for the default.
  unsigned index(const CellStyle& style);
  const pugi::xml_document& part() const { return *doc_; }
  // True once something was appended since the part was read.
  bool changed() const { return changed_; }

  // The part a new workbook starts with.
  static const char* new_part();

 private:
  unsigned number_format_id(const std::string& code);
  unsigned font_id(bool bold, bool underline);
  pugi::xml_node list(std::string_view local);

  std::shared_ptr<pugi::xml_document> doc_;
  bool changed_ = false;
  std::map<CellStyle, unsigned> formats_;
  std::map<std::pair<bool, bool>, unsigned> fonts_;
};

}  // namespace office
