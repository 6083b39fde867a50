/*
 * Opens or creates a spreadsheet package and lets callers add, rename and activate worksheets and
 * then save the result. State holds the package, the parsed workbook lists (WorkbookParts), the
 * Styles editor and one Worksheet per tab, kept in the same order as parts.sheets(). save_as
 * serialises only sheets that report added() and any_changed(), each with its drawing, charts and
 * pictures, and State::drawings keeps the names of those parts across saves. Sheets are written
 * before the styles and lists, because writing a sheet can append cell formats and content types.
 */
#include "office/workbook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "drawing_writer.h"
#include "office/package.h"
#include "picture_file.h"
#include "sheet_writer.h"
#include "styles.h"
#include "workbook_parts.h"
#include "xml_part.h"

namespace office {
namespace {

// code_points counts a sheet name's length in code points, not bytes.
constexpr std::size_t kMaxSheetNameChars = 31;
constexpr std::string_view kForbiddenInSheetNames = "[]:*?/\\";

com::HRESULT invalid(std::string description) { return com::report_error(com::E_INVALIDARG, std::move(description), "office"); }

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives the number of
// code points in valid UTF-8: "é" is the two bytes C3 A9 and counts as 1.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

constexpr const char* kDrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr const char* kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// The number in a shape's name ("Chart 12"), which orders the shapes as they were made.
unsigned shape_number(std::string_view name) {
  // Digits are read after the last space, or from the whole name when there is no space, and
  // non-digits are skipped: "Chart 12" gives 12, "Picture" gives 0.
  std::size_t space = name.rfind(' ');
  unsigned number = 0;
  for (char c : name.substr(space == std::string_view::npos ? 0 : space + 1))
    if (c >= '0' && c <= '9') number = number * 10 + static_cast<unsigned>(c - '0');
  return number;
}

// The parts an added sheet's drawing lives in, named once and kept for later saves.
struct DrawingParts {
  std::string drawing;
  std::vector<std::string> charts;  // by the sheet's chart index
  std::vector<std::string> media;  // by the sheet's picture index
};

}  // namespace

// Checks these rules in order: 1 to 31 code points; none of the listed characters or control
// bytes; no apostrophe at either end; and no ASCII case-insensitive match in existing, so "Data"
// is refused when "DATA" exists. The first broken rule is reported with E_INVALIDARG.
com::HRESULT check_sheet_name(std::string_view name, const std::vector<std::string>& existing) {
  if (name.empty() || code_points(name) > kMaxSheetNameChars)
    return invalid(fmt::format("\"{}\" cannot name a sheet: a sheet name has 1 to {} characters", name,
                               kMaxSheetNameChars));
  if (name.find_first_of(kForbiddenInSheetNames) != std::string_view::npos || name.front() == '\'' ||
      name.back() == '\'' || std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return invalid(fmt::format("\"{}\" cannot name a sheet: a sheet name has none of {} nor control characters, "
                               "and does not start or end with an apostrophe",
                               name, kForbiddenInSheetNames));
  for (const std::string& other : existing)
    if (com::ascii::equals_nocase(name, other))
      return invalid(fmt::format("\"{}\" cannot name a sheet: the workbook has a sheet \"{}\" already", name, other));
  return com::S_OK;
}

struct Workbook::State {
  std::filesystem::path path;
  Package package;
  WorkbookParts parts;
  Styles styles;
  std::vector<std::unique_ptr<Worksheet>> sheets;  // in tab order, with parts.sheets()
  // Set when the workbook, its relationships or the content types were edited and must be written
  // on save.
  bool lists_changed = false;
  bool styles_pending = false;  // the styles part is new and not in the file yet
  std::map<const Worksheet*, DrawingParts> drawings;

  // The first part name folder + stem + n + suffix the package does not hold yet.
  std::string free_part(std::string_view stem, std::string_view suffix) const {
    // Names start from the folder of the styles part, e.g. "xl/" + "drawings/drawing" + 1 +
    // ".xml", and n grows while the package already holds that name. A name counts as taken only
    // once it is written, so callers write each new part before asking for the next one with the
    // same stem.
    std::string folder = folder_of(parts.styles_part());
    for (unsigned n = 1;; ++n) {
      std::string name = fmt::format("{}{}{}{}", folder, stem, n, suffix);
      if (!package.contains(name)) return name;
    }
  }
  [[nodiscard]] com::HRESULT write_drawing_parts(const Worksheet& sheet, const std::string& sheet_part);
  [[nodiscard]] com::HRESULT write_added_sheet(std::size_t index);
};

// Writes the sheet's charts, pictures and drawing, and the sheet's relationships to it.
com::HRESULT Workbook::State::write_drawing_parts(const Worksheet& sheet, const std::string& sheet_part) {
  // The drawing part is named and registered only on the first call for this sheet; later saves
  // reuse that name.
  DrawingParts& names = drawings[&sheet];
  if (names.drawing.empty()) {
    names.drawing = free_part("drawings/drawing", ".xml");
    parts.add_override(names.drawing, kDrawingContentType);
    lists_changed = true;
  }
  std::vector<Relationship> relationships;
  std::vector<DrawingShape> shapes;
  for (std::size_t k = 0; k < sheet.charts().size(); ++k) {
    const Chart& chart = *sheet.charts()[k];
    // Charts beyond those already named are new: each gets a part and a content type override, and
    // its XML is always written. Older charts are rewritten only when changed.
    bool fresh = k >= names.charts.size();
    if (fresh) {
      names.charts.push_back(free_part("charts/chart", ".xml"));
      parts.add_override(names.charts.back(), kChartContentType);
      lists_changed = true;
    }
    if (fresh || chart.changed) {
      auto bytes = write_chart(chart);
      if (!bytes) return bytes.hr();
      package.write(names.charts[k], std::move(*bytes));
    }
    relationships.push_back({"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
                             relative_path(names.drawing, names.charts[k])});
    // The shape's relationship number is the count just pushed, which matches the rId{n} that
    // write_relationships gives the nth entry: the first chart refers to rId1.
    shapes.push_back({true, chart.name, chart.place, static_cast<unsigned>(relationships.size())});
  }
  for (std::size_t k = 0; k < sheet.pictures().size(); ++k) {
    const Picture& picture = sheet.pictures()[k];
    // A picture's bytes are written only when its part is first named; later saves keep that part,
    // which is why save_as can release the bytes after a save.
    if (k >= names.media.size()) {
      names.media.push_back(free_part("media/image", fmt::format(".{}", picture.extension)));
      parts.add_default(picture.extension, picture.content_type);
      lists_changed = true;
      package.write(names.media[k], picture.bytes);
    }
    relationships.push_back({"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                             relative_path(names.drawing, names.media[k])});
    shapes.push_back({false, picture.name, picture.place, static_cast<unsigned>(relationships.size())});
  }
  // Shapes are ordered by the number in their names, interleaving charts and pictures in the order
  // they were made. The sort is stable, so charts stay before pictures when numbers are equal.
  // Each shape carries its own relationship number, so sorting leaves the relationship list
  // intact.
  std::ranges::stable_sort(shapes, {}, [](const DrawingShape& s) { return shape_number(s.name); });
  // The sheet's relationships part is then rewritten with the drawing as its only entry.
  auto drawing = write_drawing(sheet, shapes);
  if (!drawing) return drawing.hr();
  package.write(names.drawing, std::move(*drawing));
  package.write(relationships_part_of(names.drawing), write_relationships(relationships));
  package.write(relationships_part_of(sheet_part),
                write_relationships({{"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing",
                                      relative_path(sheet_part, names.drawing)}}));
  return com::S_OK;
}

com::HRESULT Workbook::State::write_added_sheet(std::size_t index) {
  const Worksheet& sheet = *sheets[index];
  const std::string& part = parts.sheets()[index].part;
  // write_sheet resolves each cell style through styles.index, which may append formats; this is
  // why save_as writes the styles part after the sheets.
  std::string drawing;
  if (!sheet.charts().empty() || !sheet.pictures().empty()) {
    if (com::HRESULT hr = write_drawing_parts(sheet, part); com::failed(hr)) return hr;
    // rId1 is the id that write_drawing_parts gives the drawing in the sheet's single-entry
    // relationships part.
    drawing = "rId1";
  }
  package.write(
      part, write_sheet(
                sheet, [&](const CellStyle& style) { return styles.index(style); }, index == parts.active(), drawing));
  return com::S_OK;
}

Workbook::Workbook(std::unique_ptr<State> state) : s_(std::move(state)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

com::Result<Workbook> Workbook::open(const std::filesystem::path& path) {
  using R = com::Result<Workbook>;
  // exists is true unless lstat reports ENOENT, so a path that exists but cannot be inspected
  // still goes through Package::open rather than being replaced by a new workbook.
  struct stat info {};
  bool exists = ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
  Package package;
  if (exists) {
    auto opened = Package::open(path);
    if (!opened) return R::fail(opened.hr());
    package = std::move(*opened);
  } else {
    // A missing file starts from the minimal package that start_new writes in memory; nothing is
    // on disk until a save.
    WorkbookParts::start_new(package);
  }
  auto parts = WorkbookParts::read(package);
  if (!parts) return R::fail(parts.hr());
  auto styles = parts->styles();
  // lists_changed starts as !exists, so a new workbook's lists are written on its first save.
  auto state = std::make_unique<State>(
      State{path, std::move(package), std::move(*parts), Styles(styles), {}, !exists, false, {}});
  for (const SheetEntry& entry : state->parts.sheets()) state->sheets.push_back(std::make_unique<Worksheet>(entry.name, false));
  // A styles part the package lacked was created in memory by WorkbookParts::read and must be
  // written on the next save.
  state->styles_pending = !state->parts.styles_existed();
  Workbook book(std::move(state));
  // A new workbook gets its first sheet here, so it opens with one tab.
  if (!exists) {
    auto first = book.add_worksheet("Sheet1");
    if (!first) return R::fail(first.hr());
  }
  return book;
}

const std::filesystem::path& Workbook::path() const { return s_->path; }
std::size_t Workbook::sheet_count() const { return s_->sheets.size(); }
Worksheet& Workbook::sheet(std::size_t index) { return *s_->sheets.at(index); }
std::size_t Workbook::active_index() const { return s_->parts.active(); }

Worksheet* Workbook::find_sheet(std::string_view name) {
  for (auto& sheet : s_->sheets)
    if (com::ascii::equals_nocase(sheet->name(), name)) return sheet.get();
  return nullptr;
}

// With no name given, Sheet1, Sheet2 and so on are tried until one is found that no sheet holds,
// ignoring ASCII case. The new sheet is inserted at the active position, before the sheet that was
// active, and WorkbookParts::insert_sheet makes it the active one.
com::Result<Worksheet*> Workbook::add_worksheet(std::optional<std::string> name) {
  std::vector<std::string> names;
  for (const auto& sheet : s_->sheets) names.push_back(sheet->name());
  if (!name)
    for (std::size_t n = 1; !name || find_sheet(*name); ++n) name = fmt::format("Sheet{}", n);
  if (com::HRESULT hr = check_sheet_name(*name, names); com::failed(hr)) return com::Result<Worksheet*>::fail(hr);
  std::size_t at = s_->sheets.empty() ? 0 : active_index();
  if (!s_->sheets.empty() && s_->sheets[at]->added()) s_->sheets[at]->mark_changed();  // it is no longer selected
  s_->parts.insert_sheet(at, *name, s_->package);
  auto sheet = std::make_unique<Worksheet>(*name, true);
  Worksheet* added = sheet.get();
  s_->sheets.insert(s_->sheets.begin() + static_cast<std::ptrdiff_t>(at), std::move(sheet));
  s_->lists_changed = true;
  return added;
}

com::HRESULT Workbook::rename_sheet(Worksheet& sheet, const std::string& name) {
  // index_of returns sheet_count() for a sheet of another workbook.
  std::size_t index = index_of(sheet);
  if (index == sheet_count()) return invalid("the sheet to rename belongs to another workbook");
  // An exactly equal name is a no-op. A change of case alone passes the check because the sheet
  // itself is left out of others.
  if (sheet.name() == name) return com::S_OK;
  std::vector<std::string> others;
  for (const auto& other : s_->sheets)
    if (other.get() != &sheet) others.push_back(other->name());
  if (com::HRESULT hr = check_sheet_name(name, others); com::failed(hr)) return hr;
  s_->parts.rename_sheet(index, name);
  sheet.rename(name);
  s_->lists_changed = true;
  return com::S_OK;
}

std::size_t Workbook::index_of(const Worksheet& sheet) const {
  for (std::size_t i = 0; i < s_->sheets.size(); ++i)
    if (s_->sheets[i].get() == &sheet) return i;
  return s_->sheets.size();
}

// Out-of-range and unchanged indexes are ignored. Both the old and the new active sheet are marked
// when added, since each one's selected state is written into its own part.
void Workbook::activate(std::size_t index) {
  if (index >= s_->sheets.size() || index == active_index()) return;
  for (std::size_t i : {active_index(), index})
    if (s_->sheets[i]->added()) s_->sheets[i]->mark_changed();  // tabSelected moves
  s_->parts.activate(index);
  s_->lists_changed = true;
}

com::Result<std::optional<com::PropertyBag>> Workbook::control_properties() const {
  return s_->package.control_properties();
}
void Workbook::set_control_properties(const com::PropertyBag& bag) { s_->package.set_control_properties(bag); }

com::HRESULT Workbook::save() { return save_as(s_->path); }

// Order matters: added sheets first, because they add cell formats and drawing parts; then the
// styles part; then the workbook lists; then the package itself. Path and flags are updated only
// after the package saves, so a failed save leaves everything pending for the next attempt.
com::HRESULT Workbook::save_as(const std::filesystem::path& path) {
  for (std::size_t i = 0; i < s_->sheets.size(); ++i) {
    Worksheet& sheet = *s_->sheets[i];
    // Sheets that are not added, and added sheets with nothing changed, are skipped.
    if (!sheet.added() || !sheet.any_changed()) continue;
    if (com::HRESULT hr = s_->write_added_sheet(i); com::failed(hr)) return hr;
  }
  if (s_->styles.changed() || s_->styles_pending)
    s_->package.write(s_->parts.styles_part(), xml::serialize(s_->styles.part()));
  if (s_->lists_changed) s_->parts.write_to(s_->package);
  if (com::HRESULT hr = s_->package.save(path); com::failed(hr)) return hr;
  s_->path = path;
  // After a successful save each added sheet is marked written and drops its picture bytes, which
  // write_drawing_parts will not write again.
  for (auto& sheet : s_->sheets)
    if (sheet->added()) {
      sheet->mark_written();
      sheet->release_picture_bytes();
    }
  s_->lists_changed = false;
  s_->styles_pending = false;
  // What was written now lies in the file: hold it there rather than in memory, so that a
  // long session's next sheets cost the same as its first.
  if (auto saved = Package::open(path)) s_->package = std::move(*saved);
  return com::S_OK;
}

}  // namespace office
