#include "office/workbook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>
#include <fmt/std.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "office/package.h"
#include "sheet_writer.h"
#include "styles.h"
#include "workbook_parts.h"
#include "xml_part.h"

namespace office {
namespace {

constexpr std::size_t kMaxSheetNameChars = 31;
constexpr std::string_view kForbiddenInSheetNames = "[]:*?/\\";

com::HRESULT invalid(std::string description) { return com::report_error(com::E_INVALIDARG, std::move(description), "office"); }

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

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
  bool lists_changed = false;
  bool styles_pending = false;  // the styles part is new and not in the file yet
};

Workbook::Workbook(std::unique_ptr<State> state) : s_(std::move(state)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

com::Result<Workbook> Workbook::open(const std::filesystem::path& path) {
  using R = com::Result<Workbook>;
  struct stat info {};
  bool exists = ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
  Package package;
  if (exists) {
    auto opened = Package::open(path);
    if (!opened) return R::fail(opened.hr());
    package = std::move(*opened);
  } else {
    WorkbookParts::start_new(package);
  }
  auto parts = WorkbookParts::read(package);
  if (!parts) return R::fail(parts.hr());
  auto styles = parts->styles();
  auto state = std::make_unique<State>(State{path, std::move(package), std::move(*parts), Styles(styles), {}, !exists});
  for (const SheetEntry& entry : state->parts.sheets()) state->sheets.push_back(std::make_unique<Worksheet>(entry.name, false));
  state->styles_pending = !state->parts.styles_existed();
  Workbook book(std::move(state));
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

com::HRESULT Workbook::save() { return save_as(s_->path); }

com::HRESULT Workbook::save_as(const std::filesystem::path& path) {
  const auto& entries = s_->parts.sheets();
  for (std::size_t i = 0; i < s_->sheets.size(); ++i) {
    Worksheet& sheet = *s_->sheets[i];
    if (!sheet.added() || !sheet.changed()) continue;
    s_->package.write(entries[i].part,
                      write_sheet(sheet, [&](const CellStyle& style) { return s_->styles.index(style); }, i == active_index()));
  }
  if (s_->styles.changed() || s_->styles_pending)
    s_->package.write(s_->parts.styles_part(), xml::serialize(s_->styles.part()));
  if (s_->lists_changed) s_->parts.write_to(s_->package);
  if (com::HRESULT hr = s_->package.save(path); com::failed(hr)) return hr;
  s_->path = path;
  for (auto& sheet : s_->sheets)
    if (sheet->added()) sheet->mark_written();
  s_->lists_changed = false;
  s_->styles_pending = false;
  // What was written now lies in the file: hold it there rather than in memory, so that a
  // long session's next sheets cost the same as its first.
  if (auto saved = Package::open(path)) s_->package = std::move(*saved);
  return com::S_OK;
}

}  // namespace office
