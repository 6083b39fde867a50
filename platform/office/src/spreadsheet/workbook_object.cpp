/*
 * Implements the workbook level of the object model. WorkbookObject wraps one office::Workbook
 * with its display name and the Application that holds it, and the Worksheets and Charts
 * collections reach worksheets and stand-alone chart sheets through it. The workbook reports
 * whether it is still open, and most members that touch its content check that first. It makes the
 * wrappers for its sheets and charts and remembers the active chart with its sheet. Close saves
 * when asked, tells the application and then detaches, while saving is refused as long as any
 * chart sheet remains.
 */
#include <filesystem>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "spreadsheet/objects.h"

namespace office::spreadsheet {

// app may be null, and the calls that would tell the application are then skipped.
WorkbookObject::WorkbookObject(Application* app, office::Workbook book, std::string name)
    : app_(app), book_(std::move(book)), name_(std::move(name)) {}

// Guards most members: once the workbook is closed, they fail with E_FAIL naming the workbook.
HRESULT WorkbookObject::check_open() const {
  if (open_) return com::S_OK;
  return fail(com::E_FAIL, fmt::format("workbook \"{}\" is closed", name_));
}

// Each call wraps the sheet in a new SheetObject that holds a reference to this workbook.
DispatchPtr WorkbookObject::sheet_object(office::Worksheet& sheet) {
  return as_object(com::make<SheetObject>(Ptr<WorkbookObject>(this), sheet));
}

// sheet is null for a chart sheet and points at the worksheet for an embedded chart.
DispatchPtr WorkbookObject::chart_object(std::shared_ptr<Chart> chart, office::Worksheet* sheet) {
  return as_object(com::make<ChartObj>(Ptr<WorkbookObject>(this), std::move(chart), sheet));
}

// Gives an empty pointer when no chart has been made active.
DispatchPtr WorkbookObject::active_chart() {
  return active_chart_ ? chart_object(active_chart_, active_chart_sheet_) : DispatchPtr();
}

// The sheet becomes active within the workbook, and then the workbook becomes active within the
// application.
HRESULT WorkbookObject::activate_sheet(office::Worksheet& sheet) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  book_.activate(book_.index_of(sheet));
  if (app_) app_->activate(this);
  return com::S_OK;
}

// A null bag gives E_POINTER before the open check. A failure reading the stored properties is
// passed on and leaves bag untouched.
HRESULT WorkbookObject::GetControlProperties(std::optional<com::PropertyBag>* bag) {
  if (!bag) return com::E_POINTER;
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  auto kept = book_.control_properties();
  if (!kept) return kept.hr();
  *bag = std::move(*kept);
  return com::S_OK;
}

HRESULT WorkbookObject::SetControlProperties(const com::PropertyBag& bag) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  book_.set_control_properties(bag);
  return com::S_OK;
}

HRESULT WorkbookObject::get_Name(std::string* name) {
  *name = name_;
  return com::S_OK;
}

// An unsaved workbook has no path, so FullName falls back to its name, and Path gives an empty
// text because the parent of an empty path is empty.
HRESULT WorkbookObject::get_FullName(std::string* name) {
  *name = book_.path().empty() ? name_ : book_.path().string();
  return com::S_OK;
}

HRESULT WorkbookObject::get_Path(std::string* path) {
  *path = book_.path().parent_path().string();
  return com::S_OK;
}

// Without an index this returns the collection; with one it returns that worksheet by position or
// name.
HRESULT WorkbookObject::get_Worksheets(const Variant& index, DispatchPtr* sheets) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  auto list = com::make<Worksheets>(Ptr<WorkbookObject>(this));
  if (!given(index)) {
    *sheets = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, sheets);
}

HRESULT WorkbookObject::get_Charts(const Variant& index, DispatchPtr* charts) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  auto list = com::make<Charts>(Ptr<WorkbookObject>(this));
  if (!given(index)) {
    *charts = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, charts);
}

HRESULT WorkbookObject::get_ActiveSheet(DispatchPtr* sheet) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  *sheet = sheet_object(book_.active_sheet());
  return com::S_OK;
}

HRESULT WorkbookObject::get_ActiveChart(DispatchPtr* chart) {
  *chart = active_chart();
  return com::S_OK;
}

HRESULT WorkbookObject::Activate() {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  if (app_) app_->activate(this);
  return com::S_OK;
}

// While any chart sheet remains in chart_sheets_, saving fails and the message names the first
// one.
HRESULT WorkbookObject::check_charts_placed() const {
  if (chart_sheets_.empty()) return com::S_OK;
  return fail(com::E_FAIL, fmt::format("workbook \"{}\" is not saved: chart \"{}\" stands on its own; Location places "
                                       "it on a worksheet first",
                                       name_, chart_sheets_.front()->name));
}

HRESULT WorkbookObject::Save() {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  // A workbook without a file is sent to SaveAs before the chart check runs.
  if (book_.path().empty())
    return fail(com::E_FAIL, fmt::format("workbook \"{}\" has no file yet; SaveAs names one", name_));
  if (HRESULT hr = check_charts_placed(); com::failed(hr)) return hr;
  return book_.save();
}

HRESULT WorkbookObject::SaveAs(const std::string& file) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  if (file.empty()) return invalid("SaveAs needs a file name");
  if (HRESULT hr = check_charts_placed(); com::failed(hr)) return hr;
  std::error_code ec;
  // Relative names are resolved against the current directory. The shown name changes only after
  // save_as succeeds, so a failed save keeps the old name.
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (ec) return invalid(fmt::format("\"{}\" names no file", file));
  if (HRESULT hr = book_.save_as(path); com::failed(hr)) return hr;
  name_ = path.filename().string();
  return com::S_OK;
}

// SaveChanges defaults to False. With True and a file name, the workbook is saved there through
// SaveAs; without a file name it goes through Save, which needs an existing file. A failed save
// returns before anything is closed, so the workbook stays open.
HRESULT WorkbookObject::Close(const Variant& save_changes, const Variant& file) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  auto save = flag(save_changes, false);
  if (!save) return invalid("SaveChanges of Close is True or False");
  if (*save) {
    auto name = given(file) ? file.deref().to_text() : com::Result<std::string>(std::string());
    if (!name) return invalid("Close saves to a file named by a text");
    HRESULT hr = given(file) ? SaveAs(*name) : Save();
    if (com::failed(hr)) return hr;
  }
  if (app_) app_->close(this);
  detach();
  return com::S_OK;
}

HRESULT WorkbookObject::get_Application(DispatchPtr* app) {
  *app = app_ ? as_object(Ptr<Application>(app_)) : DispatchPtr();
  return com::S_OK;
}

// Every argument must be left out. The workbook adds the sheet, and the application then makes
// this workbook active.
HRESULT Worksheets::Add(const Variant& before, const Variant& after, const Variant& count, const Variant& type,
                        DispatchPtr* sheet) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  if (given(before) || given(after) || given(count) || given(type))
    return invalid("a worksheet is added without arguments: before the active sheet");
  auto added = book_->book().add_worksheet();
  if (!added) return added.hr();
  if (book_->app()) book_->app()->activate(book_.get());
  *sheet = book_->sheet_object(**added);
  return com::S_OK;
}

// Reads the sheet count without an open check.
HRESULT Worksheets::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(book_->book().sheet_count());
  return com::S_OK;
}

HRESULT Worksheets::get_Item(const Variant& index, DispatchPtr* sheet) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  auto which = index_of(index);
  if (!which) return which.hr();
  office::Workbook& book = book_->book();
  office::Worksheet* found = nullptr;
  // Positions count from 1, and position 0 means the index was a name. With three sheets,
  // Worksheets(4) and Worksheets(-1) both find nothing and report that position.
  if (which->position > 0 && static_cast<std::size_t>(which->position) <= book.sheet_count())
    found = &book.sheet(static_cast<std::size_t>(which->position - 1));
  else if (which->position == 0) found = book.find_sheet(which->name);
  if (!found)
    return fail(com::DISP_E_BADINDEX, which->position ? fmt::format("there is no worksheet {}", which->position)
                                                      : fmt::format("there is no worksheet \"{}\"", which->name));
  *sheet = book_->sheet_object(*found);
  return com::S_OK;
}

HRESULT Charts::Add(const Variant& before, const Variant& after, const Variant& count, DispatchPtr* chart) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  if (given(before) || given(after) || given(count)) return invalid("a chart is added without arguments");
  // A new chart stands on its own sheet. It joins chart_sheets_ and becomes the active chart with
  // no worksheet, and Save is refused until Location places it.
  auto made = std::make_shared<Chart>();
  made->name = book_->next_chart_sheet_name();
  book_->chart_sheets().push_back(made);
  book_->set_active_chart(made, nullptr);
  *chart = book_->chart_object(made, nullptr);
  return com::S_OK;
}

// Counts only chart sheets, not charts embedded in worksheets.
HRESULT Charts::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(book_->chart_sheets().size());
  return com::S_OK;
}

HRESULT Charts::get_Item(const Variant& index, DispatchPtr* chart) {
  auto which = index_of(index);
  if (!which) return which.hr();
  const auto& charts = book_->chart_sheets();
  // find_item matches the index against each chart sheet by position or by name.
  if (auto i = find_item(*which, charts.size(), [&](std::size_t k) { return std::string_view(charts[k]->name); })) {
    *chart = book_->chart_object(charts[*i], nullptr);
    return com::S_OK;
  }
  return fail(com::DISP_E_BADINDEX, "there is no such chart sheet");
}

}  // namespace office::spreadsheet
