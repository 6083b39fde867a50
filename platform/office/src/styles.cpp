/*
 * Maps each distinct cell style to an index in the styles part's cellXfs list, appending the
 * number format, font and cell format it needs the first time that style is seen. index is the
 * entry point: it calls number_format_id and font_id, and all three use list to find or create the
 * styleSheet child they append to. Two maps cache the style-to-index and emphasis-to-font results,
 * so a repeated style adds nothing to the part. changed_ records that the document was edited.
 */
#include "styles.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "xml_part.h"

namespace office {
namespace {

// The number formats every spreadsheet knows by id without listing them.
struct BuiltinFormat {
  unsigned id;
  std::string_view code;
};
// Looked up by exact, case-sensitive string comparison in number_format_id, so a code that differs
// only in spacing or case gets a custom entry instead.
constexpr std::array<BuiltinFormat, 12> kBuiltinFormats{{{0, "General"},
                                                         {1, "0"},
                                                         {2, "0.00"},
                                                         {3, "#,##0"},
                                                         {4, "#,##0.00"},
                                                         {9, "0%"},
                                                         {10, "0.00%"},
                                                         {11, "0.00E+00"},
                                                         {12, "# ?/?"},
                                                         {14, "mm-dd-yy"},
                                                         {20, "h:mm"},
                                                         {49, "@"}}};
// Custom format ids start here; number_format_id takes the larger of this and one past the highest
// id the part already lists.
constexpr unsigned kFirstCustomFormat = 164;

// The children of a styleSheet in the order the schema demands.
constexpr std::array<std::string_view, 11> kStyleSheetOrder{"numFmts",   "fonts",      "fills",       "borders",
                                                            "cellStyleXfs", "cellXfs", "cellStyles",  "dxfs",
                                                            "tableStyles",  "colors",  "extLst"};

// general has no return of its own: it breaks out to the shared fallback, which also covers any
// value outside the listed enumerators.
constexpr std::string_view alignment_name(HorizontalAlignment a) {
  switch (a) {
    case HorizontalAlignment::left: return "left";
    case HorizontalAlignment::center: return "center";
    case HorizontalAlignment::right: return "right";
    case HorizontalAlignment::general: break;
  }
  return "general";
}

}  // namespace

// Holds one font, two fills, one border and a single Normal cell format, so index 0 of each list
// exists for the default style. There is no numFmts list; list adds it on demand.
const char* Styles::new_part() {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
         R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
         R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
         R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
         R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
         R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
         R"(</styleSheet>)";
}

// The styleSheet's child named local, inserted where the schema puts it when missing.
pugi::xml_node Styles::list(std::string_view local) {
  pugi::xml_node sheet = doc_->document_element();
  if (pugi::xml_node found = xml::child(sheet, local)) return found;
  // rank is a name's position in kStyleSheetOrder, or 11 for a name not listed there. The new list
  // therefore goes before the first element ranked after it, including any unlisted element.
  // Adding numFmts to the new_part sheet: fonts ranks 1, which is above 0, so numFmts lands before
  // fonts.
  auto rank = [](std::string_view name) {
    return static_cast<std::size_t>(std::ranges::find(kStyleSheetOrder, name) - kStyleSheetOrder.begin());
  };
  pugi::xml_node next;
  for (pugi::xml_node node : sheet.children())
    if (node.type() == pugi::node_element && rank(xml::local_name(node)) > rank(local)) {
      next = node;
      break;
    }
  pugi::xml_node added = xml::insert_before(sheet, local, next);
  // Starts at 0 so the attribute exists before any entry is appended.
  added.append_attribute("count") = 0;
  return added;
}

// Builtin codes are returned without touching the part. Otherwise a numFmt with the same
// formatCode is reused, and a new code gets the next free id: with ids 164 and 170 present, next
// becomes 171; with none present, it is 164.
unsigned Styles::number_format_id(const std::string& code) {
  for (const BuiltinFormat& f : kBuiltinFormats)
    if (f.code == code) return f.id;
  pugi::xml_node formats = list("numFmts");
  unsigned next = kFirstCustomFormat;
  for (pugi::xml_node f : formats.children()) {
    if (xml::local_name(f) != "numFmt") continue;
    if (code == f.attribute("formatCode").value()) return f.attribute("numFmtId").as_uint();
    next = std::max(next, f.attribute("numFmtId").as_uint() + 1);
  }
  pugi::xml_node added = xml::append(formats, "numFmt");
  added.append_attribute("numFmtId") = next;
  added.append_attribute("formatCode") = code.c_str();
  xml::update_count(formats, "numFmt");
  return next;
}

// Plain text uses font 0, the workbook's default. id counts the font entries before the copy is
// appended, so it is the new font's position: with one font in the list, the first emphasised font
// gets 1.
unsigned Styles::font_id(bool bold, bool underline) {
  if (!bold && !underline) return 0;
  if (auto it = fonts_.find({bold, underline}); it != fonts_.end()) return it->second;
  pugi::xml_node fonts = list("fonts");
  unsigned id = 0;
  for (pugi::xml_node f : fonts.children())
    if (xml::local_name(f) == "font") ++id;
  // The default font with the emphasis, so that name, size and colour match the rest.
  pugi::xml_node base = xml::child(fonts, "font");
  pugi::xml_node font = base ? fonts.append_copy(base) : xml::append(fonts, "font");
  // Any b or u copied from the default font is removed first, so only the requested emphasis
  // remains.
  for (std::string_view drop : {"b", "u"})
    while (pugi::xml_node old = xml::child(font, drop)) font.remove_child(old);
  // u is inserted first and b then goes in front of it, so the font starts with b, then u, then
  // the copied children.
  if (underline) xml::insert_before(font, "u", font.first_child());
  if (bold) xml::insert_before(font, "b", font.first_child());
  xml::update_count(fonts, "font");
  fonts_[{bold, underline}] = id;
  return id;
}

// Returns 0 for the default style without editing the part, and a cached style returns its earlier
// index. Otherwise changed_ is set and the number format and font are resolved before the xf is
// built, because the xf refers to their ids.
unsigned Styles::index(const CellStyle& style) {
  if (style == CellStyle{}) return 0;
  if (auto it = formats_.find(style); it != formats_.end()) return it->second;
  changed_ = true;
  unsigned format = number_format_id(style.number_format);
  unsigned font = font_id(style.bold, style.underline);
  pugi::xml_node xfs = list("cellXfs");
  unsigned id = 0;
  for (pugi::xml_node f : xfs.children())
    if (xml::local_name(f) == "xf") ++id;
  if (id == 0) {  // cells without a style use the first format: keep it the default one
    pugi::xml_node plain = xml::append(xfs, "xf");
    for (const char* name : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) plain.append_attribute(name) = 0;
    id = 1;
  }
  pugi::xml_node xf = xml::append(xfs, "xf");
  xf.append_attribute("numFmtId") = format;
  xf.append_attribute("fontId") = font;
  xf.append_attribute("fillId") = 0;
  xf.append_attribute("borderId") = 0;
  xf.append_attribute("xfId") = 0;
  // The apply flags are written only for parts that differ from the defaults, whose ids are 0.
  if (format != 0) xf.append_attribute("applyNumberFormat") = 1;
  if (font != 0) xf.append_attribute("applyFont") = 1;
  if (style.alignment != HorizontalAlignment::general) {
    xf.append_attribute("applyAlignment") = 1;
    xml::append(xf, "alignment").append_attribute("horizontal") = std::string(alignment_name(style.alignment)).c_str();
  }
  xml::update_count(xfs, "xf");
  // The cache is keyed by the whole style, so two styles that differ in any field get separate xf
  // entries.
  formats_[style] = id;
  return id;
}

}  // namespace office
