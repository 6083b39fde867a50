/*
 * Reads the package's workbook structure and edits it in memory. In read, the root relationships
 * lead to the workbook part, and from it to its relationships part, the content types, the sheet
 * list and the styles part. insert_sheet, rename_sheet, activate, add_override and add_default
 * change the parsed workbook, relationship and content type documents, and nothing reaches the
 * package until write_to serialises those three. read must run first, since the other members use
 * the documents it loads. start_new writes a minimal package for read to open, and relative_path
 * and write_relationships build relationship targets and parts for callers.
 */
#include "workbook_parts.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "part_names.h"
#include "styles.h"
#include "xml_part.h"

namespace office {
namespace {

constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kWorksheetContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kStylesContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr const char* kContentTypesPart = "[Content_Types].xml";
constexpr const char* kPackageRelsPart = "_rels/.rels";

com::HRESULT fail(std::string description) { return com::report_error(com::E_FAIL, std::move(description), "office"); }

// The part a relationship target names, relative to the folder of its source part; empty
// when the target climbs out of the package.
std::string resolve(std::string_view source_part, std::string_view target) {
  // A leading slash makes the target package-absolute; otherwise the target is joined to the
  // source's folder: "xl/workbook.xml" with "worksheets/sheet1.xml" gives
  // "xl/worksheets/sheet1.xml".
  std::string joined = target.starts_with('/') ? std::string(target.substr(1)) : folder_of(source_part) + std::string(target);
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (!rest.empty()) {
    // npos becomes the remaining length, so the last segment is taken whole, and remove_prefix is
    // capped so it never passes the end.
    std::size_t slash = std::min(rest.find('/'), rest.size());
    std::string_view segment = rest.substr(0, slash);
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    // A ".." pops one segment; with none left to pop, the target climbs out of the package, so
    // "../../a.xml" from "xl/workbook.xml" returns empty. Empty and "." segments are dropped, so
    // "xl//./styles.xml" resolves to "xl/styles.xml".
    if (segment == "..") {
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string part;
  for (std::string_view s : segments) {
    if (!part.empty()) part += '/';
    part += s;
  }
  return part;
}

// Passes on the package's failure when the part cannot be read; otherwise returns whatever
// xml::parse returns for its bytes.
com::Result<std::shared_ptr<pugi::xml_document>> read_part(const Package& package, const std::string& name) {
  auto bytes = package.read(name);
  if (!bytes) return com::Result<std::shared_ptr<pugi::xml_document>>::fail(bytes.hr());
  return xml::parse(*bytes, name);
}

// Returns the first Relationship whose attribute equals value exactly, or an empty node.
pugi::xml_node relationship(pugi::xml_node rels, std::string_view attribute, std::string_view value) {
  for (pugi::xml_node r : rels.children())
    if (xml::local_name(r) == "Relationship" && value == r.attribute(std::string(attribute).c_str()).value()) return r;
  return {};
}

// Matches any Type that ends in the suffix, whatever namespace URI comes before it, and refuses
// external targets since they name no part of the package.
bool ends_with_type(pugi::xml_node r, std::string_view suffix) {
  return std::string_view(r.attribute("Type").value()).ends_with(suffix) &&
         std::string_view(r.attribute("TargetMode").value()) != "External";
}

pugi::xml_node append_relationship(pugi::xml_node rels, const std::string& id, const char* type, const std::string& target) {
  pugi::xml_node r = xml::append(rels, "Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = type;
  r.append_attribute("Target") = target.c_str();
  return r;
}

// Content type part names are absolute, hence the leading slash added to the package part name.
void append_override(pugi::xml_node types, const std::string& part, const char* content_type) {
  pugi::xml_node o = xml::append(types, "Override");
  o.append_attribute("PartName") = ("/" + part).c_str();
  o.append_attribute("ContentType") = content_type;
}

// The part a target names relative to the workbook's folder, as its relationships write it.
std::string relative_target(const std::string& workbook_part, const std::string& part) {
  // A part inside the workbook's folder is written relative to it, so "xl/styles2.xml" becomes
  // "styles2.xml"; any other part gets a package-absolute target such as "/other/x.xml".
  std::string folder = folder_of(workbook_part);
  return part.starts_with(folder) ? part.substr(folder.size()) : "/" + part;
}

}  // namespace

com::Result<WorkbookParts> WorkbookParts::read(const Package& package) {
  using R = com::Result<WorkbookParts>;
  WorkbookParts parts;
  auto root_rels = read_part(package, kPackageRelsPart);
  if (!root_rels) return R::fail(root_rels.hr());
  pugi::xml_node main;
  // The last officeDocument relationship wins, and its target is resolved against the package
  // root.
  for (pugi::xml_node r : (*root_rels)->document_element().children())
    if (xml::local_name(r) == "Relationship" && ends_with_type(r, "/officeDocument")) main = r;
  parts.workbook_part_ = main ? resolve("", main.attribute("Target").value()) : std::string();
  if (parts.workbook_part_.empty())
    return R::fail(fail("the package names no workbook part: it is no spreadsheet file"));
  // The workbook's relationships live in a _rels folder beside it: "xl/workbook.xml" gives
  // "xl/_rels/workbook.xml.rels".
  parts.workbook_rels_part_ =
      folder_of(parts.workbook_part_) + "_rels/" + parts.workbook_part_.substr(folder_of(parts.workbook_part_).size()) + ".rels";

  auto workbook = read_part(package, parts.workbook_part_);
  if (!workbook) return R::fail(workbook.hr());
  if (xml::local_name(workbook.value()->document_element()) != "workbook")
    return R::fail(fail(fmt::format("part \"{}\" is no workbook", parts.workbook_part_)));
  parts.workbook_ = *workbook;
  auto rels = read_part(package, parts.workbook_rels_part_);
  if (!rels) return R::fail(rels.hr());
  parts.rels_ = *rels;
  auto types = read_part(package, kContentTypesPart);
  if (!types) return R::fail(types.hr());
  parts.content_types_ = *types;
  // read_sheets needs workbook_ and rels_, so it runs after both are loaded.
  if (com::HRESULT hr = parts.read_sheets(); com::failed(hr)) return R::fail(hr);

  pugi::xml_node rels_root = parts.rels_->document_element();
  pugi::xml_node styles;
  // As with the main part, the last styles relationship is the one used.
  for (pugi::xml_node r : rels_root.children())
    if (xml::local_name(r) == "Relationship" && ends_with_type(r, "/styles")) styles = r;
  if (styles) {
    parts.styles_part_ = resolve(parts.workbook_part_, styles.attribute("Target").value());
    auto doc = read_part(package, parts.styles_part_);
    if (!doc) return R::fail(doc.hr());
    parts.styles_ = *doc;
    parts.styles_existed_ = true;
  } else {  // added cells need formats: give the workbook a styles part
    // Without a styles part, one is made in memory: styles.xml in the workbook's folder, or
    // styles2.xml, styles3.xml and so on when those names are taken. Its relationship and content
    // type override go into the parsed lists. styles_existed_ is not set on this path, so callers
    // can tell that the part still has to be written.
    parts.styles_part_ = folder_of(parts.workbook_part_) + "styles.xml";
    for (int n = 2; package.contains(parts.styles_part_); ++n)
      parts.styles_part_ = fmt::format("{}styles{}.xml", folder_of(parts.workbook_part_), n);
    parts.styles_ = xml::parse(Styles::new_part(), parts.styles_part_).value();
    append_relationship(rels_root, parts.unused_relationship_id(), kStylesType,
                        relative_target(parts.workbook_part_, parts.styles_part_));
    append_override(parts.content_types_->document_element(), parts.styles_part_, kStylesContentType);
  }
  return parts;
}

com::HRESULT WorkbookParts::read_sheets() {
  pugi::xml_node book = workbook_->document_element();
  pugi::xml_node rels = rels_->document_element();
  // A workbook without a sheets element is refused; one with an empty sheets element yields no
  // sheets.
  if (!xml::child(book, "sheets")) return fail(fmt::format("part \"{}\" lists no sheets", workbook_part_));
  for (pugi::xml_node sheet : xml::child(book, "sheets").children()) {
    if (xml::local_name(sheet) != "sheet") continue;
    // Each sheet's r:id is looked up in the workbook's relationships. A sheet with no matching
    // relationship, or one whose target leaves the package, fails the whole read.
    std::string id = xml::attribute_ns(sheet, kRelationshipsNs, "id").value();
    pugi::xml_node r = relationship(rels, "Id", id);
    std::string part = r ? resolve(workbook_part_, r.attribute("Target").value()) : std::string();
    if (part.empty())
      return fail(fmt::format("sheet \"{}\" of part \"{}\" names no part of the package", sheet.attribute("name").value(),
                              workbook_part_));
    sheets_.push_back({sheet.attribute("name").value(), std::move(part)});
  }
  pugi::xml_node view = xml::child(xml::child(book, "bookViews"), "workbookView");
  // activeTab defaults to 0 and is clamped to the last sheet: 5 with three sheets gives 2.
  active_ = std::min<std::size_t>(view.attribute("activeTab").as_uint(0), sheets_.empty() ? 0 : sheets_.size() - 1);
  return com::S_OK;
}

// The ids in use are gathered once: a workbook of hundreds of added sheets would otherwise
// scan every relationship for each number tried.
std::string WorkbookParts::unused_relationship_id() const {
  // The set holds views into rels_'s attribute values, which stay valid while the loop runs. The
  // first rIdN not in use is returned: with rId1 and rId3 present, that is rId2.
  std::unordered_set<std::string_view> used;
  for (pugi::xml_node r : rels_->document_element().children())
    if (xml::local_name(r) == "Relationship") used.insert(r.attribute("Id").value());
  for (unsigned n = 1;; ++n) {
    std::string id = fmt::format("rId{}", n);
    if (!used.contains(id)) return id;
  }
}

// Names local to a sheet refer to it by position: those at or after an inserted sheet move on.
void WorkbookParts::shift_local_names(std::size_t from) {
  // Called before sheets_ grows: an insert at 1 moves a localSheetId of 1 or 2 up by one and
  // leaves 0 alone. A workbook without definedNames has nothing to shift.
  for (pugi::xml_node name : xml::child(workbook_->document_element(), "definedNames").children()) {
    pugi::xml_attribute local = name.attribute("localSheetId");
    if (local && local.as_uint() >= from) local.set_value(local.as_uint() + 1);
  }
}

std::string WorkbookParts::insert_sheet(std::size_t index, const std::string& name, const Package& package) {
  // Sheets that were added but not yet saved are in sheets_ but not in the package, so both are
  // checked: with sheet1.xml and sheet2.xml taken, the new part is sheet3.xml.
  std::unordered_set<std::string_view> sheet_parts;
  for (const SheetEntry& s : sheets_) sheet_parts.insert(s.part);
  auto taken = [&](const std::string& part) { return package.contains(part) || sheet_parts.contains(part); };
  std::string part;
  for (unsigned n = 1; part.empty() || taken(part); ++n) part = fmt::format("{}worksheets/sheet{}.xml", folder_of(workbook_part_), n);
  std::string id = unused_relationship_id();
  append_relationship(rels_->document_element(), id, kWorksheetType, relative_target(workbook_part_, part));
  append_override(content_types_->document_element(), part, kWorksheetContentType);

  pugi::xml_node book = workbook_->document_element();
  pugi::xml_node list = xml::child(book, "sheets");
  unsigned sheet_id = 0;
  pugi::xml_node next;
  std::size_t position = 0;
  // The loop finds the sheet element now at index, so the new one can be inserted before it, and
  // the largest sheetId, so the new id is one past it. When index equals the sheet count, next
  // stays empty.
  for (pugi::xml_node s : list.children()) {
    if (xml::local_name(s) != "sheet") continue;
    sheet_id = std::max(sheet_id, s.attribute("sheetId").as_uint());
    if (position++ == index) next = s;
  }
  pugi::xml_node sheet = xml::insert_before(list, "sheet", next);
  sheet.append_attribute("name") = name.c_str();
  sheet.append_attribute("sheetId") = sheet_id + 1;
  auto rel_prefix = xml::prefix_for(sheet, kRelationshipsNs);
  if (!rel_prefix) {  // the workbook part declares no prefix for relationships yet
    // Starts with r and lengthens it to rr, rrr and so on until the root declares no such prefix,
    // then binds the prefix to the relationships namespace.
    rel_prefix = "r";
    while (book.attribute(("xmlns:" + *rel_prefix).c_str())) *rel_prefix += "r";
    book.append_attribute(("xmlns:" + *rel_prefix).c_str()) = kRelationshipsNs;
  }
  pugi::xml_attribute rid = sheet.append_attribute((*rel_prefix + ":id").c_str());
  rid.set_value(id.c_str());

  // Local names, the cached list and the active tab follow the inserted position, and the caller
  // gets back the part name it must write.
  shift_local_names(index);
  sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(index), {name, part});
  activate(index);
  return part;
}

// When the workbook has no workbookView, only active_ changes and nothing is written to the part.
void WorkbookParts::activate(std::size_t index) {
  active_ = index;
  if (pugi::xml_node view = xml::child(xml::child(workbook_->document_element(), "bookViews"), "workbookView")) {
    pugi::xml_attribute tab = view.attribute("activeTab");
    (tab ? tab : view.append_attribute("activeTab")).set_value(static_cast<unsigned>(index));
  }
}

// Renames the index-th sheet element, counting only sheet elements; sheets_.at throws
// std::out_of_range for an index past the list.
void WorkbookParts::rename_sheet(std::size_t index, const std::string& name) {
  std::size_t position = 0;
  for (pugi::xml_node s : xml::child(workbook_->document_element(), "sheets").children()) {
    if (xml::local_name(s) != "sheet") continue;
    if (position++ == index) s.attribute("name").set_value(name.c_str());
  }
  sheets_.at(index).name = name;
}

void WorkbookParts::add_override(const std::string& part, const char* content_type) {
  append_override(content_types_->document_element(), part, content_type);
}

// Extensions are compared ignoring ASCII case, so an existing PNG default also covers png.
void WorkbookParts::add_default(const std::string& extension, const std::string& content_type) {
  pugi::xml_node types = content_types_->document_element();
  for (pugi::xml_node d : types.children())
    if (xml::local_name(d) == "Default" && com::ascii::equals_nocase(d.attribute("Extension").value(), extension))
      return;
  // Defaults come before overrides, as producers write them.
  pugi::xml_node first_override;
  for (pugi::xml_node o : types.children())
    if (xml::local_name(o) == "Override") {
      first_override = o;
      break;
    }
  pugi::xml_node d = xml::insert_before(types, "Default", first_override);
  d.append_attribute("Extension") = extension.c_str();
  d.append_attribute("ContentType") = content_type.c_str();
}

// The common prefix ends at the last slash both paths share, and each folder of from past it adds
// "../". From "xl/drawings/drawing1.xml" to "xl/charts/chart1.xml", the common prefix is "xl/" and
// one folder remains, giving "../charts/chart1.xml".
std::string relative_path(std::string_view from, std::string_view to) {
  std::string_view folder = from.substr(0, folder_of(from).size());
  std::size_t common = 0;  // the length of the folders both share, up to a slash
  for (std::size_t i = 0; i < folder.size() && i < to.size() && folder[i] == to[i]; ++i)
    if (folder[i] == '/') common = i + 1;
  std::string path;
  for (std::size_t i = common; i < folder.size(); ++i)
    if (folder[i] == '/') path += "../";
  return path + std::string(to.substr(common));
}

// Ids follow vector position, rId1 for the first entry, which callers rely on when they refer to
// entries by position. Targets are XML-escaped.
std::string write_relationships(const std::vector<Relationship>& relationships) {
  std::string out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    "\n"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    fmt::format_to(std::back_inserter(out), R"(<Relationship Id="rId{}" Type="{}" Target=")", i + 1,
                   relationships[i].type);
    xml::append_escaped(out, relationships[i].target);
    out += "\"/>";
  }
  out += "</Relationships>";
  return out;
}

// Serialises the workbook, its relationships and the content types, whether or not each was
// edited.
void WorkbookParts::write_to(Package& package) const {
  package.write(workbook_part_, xml::serialize(*workbook_));
  package.write(workbook_rels_part_, xml::serialize(*rels_));
  package.write(kContentTypesPart, xml::serialize(*content_types_));
}

// Writes a minimal package whose workbook lists no sheets and whose styles relationship and
// override are already present, so read finds the styles part. The first sheet is added afterwards
// through insert_sheet.
void WorkbookParts::start_new(Package& package) {
  package.write(kContentTypesPart,
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                R"(<Default Extension="xml" ContentType="application/xml"/>)"
                R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                R"(</Types>)");
  package.write(kPackageRelsPart,
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                R"(</Relationships>)");
  package.write("xl/workbook.xml",
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets/></workbook>)");
  package.write("xl/_rels/workbook.xml.rels",
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                R"(</Relationships>)");
  package.write("xl/styles.xml", Styles::new_part());
}

}  // namespace office
