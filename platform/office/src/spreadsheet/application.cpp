/*
 * Implements the spreadsheet host's Application object and its Workbooks collection, plus helpers
 * that read variant arguments and find items by position or name. Application keeps the open
 * workbooks in books_ and one raw active_ pointer, which is null or points into books_. Adding,
 * opening and closing a workbook all end in activate, which raises WorkbookDeactivate and then
 * WorkbookActivate on each advised sink. Properties such as Worksheets, Range and Cells forward to
 * the active workbook and fail with E_FAIL when none is open. ScreenUpdating, Cursor, StatusBar
 * and WindowState are only kept in fields.
 */
#include "spreadsheet/objects.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/dispatch_client.h"
#include "com/errorinfo.h"
#include "office/command_bars.h"

namespace office::spreadsheet {
namespace {

constexpr double kPointsPerInch = 72;

// The cursors the host shows: default, wait, north-west arrow, I-beam.
constexpr std::int32_t kCursors[] = {-4143, 2, 1, 3};
// Window states: normal, minimised, maximised.
constexpr std::int32_t kWindowStates[] = {-4143, -4140, -4137};

}  // namespace

HRESULT fail(HRESULT hr, std::string description) { return com::report_error(hr, std::move(description), "office"); }
HRESULT invalid(std::string description) { return fail(com::E_INVALIDARG, std::move(description)); }

bool given(const Variant& v) { return !v.deref().is_missing(); }

// An omitted argument gives the caller's default; a given one must convert to a boolean, otherwise
// the conversion's error is returned.
com::Result<bool> flag(const Variant& v, bool missing) {
  if (!given(v)) return missing;
  return v.deref().to_bool();
}

com::Result<Index> index_of(const Variant& v) {
  const Variant& value = v.deref();
  // A text names an item; anything else must convert to an integer position: "Book1" gives {0,
  // "Book1"} and 2 gives {2, ""}.
  if (const std::string* name = value.text_if()) return Index{0, *name};
  auto position = value.to_i4();
  if (!position) return com::Result<Index>::fail(invalid("an item is named by its 1-based position or its name"));
  return Index{*position, {}};
}

std::optional<std::size_t> find_item(const Index& which, std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& name_of) {
  // Position k matches item k - 1. Names, compared ASCII case-insensitively, are tried only when
  // the position is 0, and an out-of-range position finds nothing.
  for (std::size_t i = 0; i < count; ++i)
    if (which.position == static_cast<std::int32_t>(i + 1) ||
        (which.position == 0 && com::ascii::equals_nocase(name_of(i), which.name)))
      return i;
  return std::nullopt;
}

Ptr<IApplication> create_application() { return create_application(AddIns::for_user(HostKind::spreadsheet)); }

Ptr<IApplication> create_application(Ptr<AddIns> addins) {
  return Ptr<IApplication>(com::make<Application>(std::move(addins)));
}

// Each workbook object was given this application when it was made; detach runs on each one before
// the application goes.
Application::~Application() {
  for (auto& book : books_) book->detach();
}

com::Result<Ptr<WorkbookObject>> Application::active_workbook() const {
  if (!active_) return com::Result<Ptr<WorkbookObject>>::fail(fail(com::E_FAIL, "no workbook is open"));
  // The raw pointer is valid because books_ still holds the workbook.
  return Ptr<WorkbookObject>(active_);
}

void Application::raise(const char* event, WorkbookObject* book) {
  // The copy keeps the loop valid when a handler calls Unadvise.
  auto sinks = sinks_;  // a sink may unadvise while it handles the event
  for (auto& [cookie, sink] : sinks) {
    com::DispId id = com::DISPID_UNKNOWN;
    // Sinks with no method of the event's name are skipped; a failing call is ignored, so the
    // other sinks still get the event.
    if (com::failed(sink->GetIDsOfNames(event, &id))) continue;  // the sink does not handle it
    (void)com::call_method(sink.get(), event, {Variant(as_object(Ptr<WorkbookObject>(book)))});
  }
}

void Application::activate(WorkbookObject* book) {
  if (book == active_) return;
  WorkbookObject* previous = active_;
  active_ = book;
  // Handlers already see the new book as active when the deactivate event runs.
  if (previous) raise("WorkbookDeactivate", previous);
  if (book) raise("WorkbookActivate", book);
}

void Application::close(WorkbookObject* book) {
  // Erasing from books_ may drop the workbook's only other reference, and the events below still
  // need it.
  Ptr<WorkbookObject> keep(book);  // alive until the events are raised
  std::erase_if(books_, [&](const Ptr<WorkbookObject>& b) { return b.get() == book; });
  book->detach();
  // Closing an inactive book raises no event. Closing the active one makes the last remaining
  // book, the one added or opened most recently, active.
  if (active_ == book) {
    active_ = nullptr;
    raise("WorkbookDeactivate", book);
    if (!books_.empty()) activate(books_.back().get());
  }
}

com::Result<Ptr<WorkbookObject>> Application::add_workbook() {
  // A new workbook lives in memory until SaveAs gives it a file.
  auto book = office::Workbook::open({});
  if (!book) return com::Result<Ptr<WorkbookObject>>::fail(book.hr());
  // Each added book takes the next number of books_made_, which no close lowers, so a name is
  // never reused after a close.
  auto object = com::make<WorkbookObject>(this, std::move(*book), fmt::format("Book{}", ++books_made_));
  books_.push_back(object);
  activate(object.get());
  return object;
}

com::Result<Ptr<WorkbookObject>> Application::open_workbook(const std::string& file) {
  using R = com::Result<Ptr<WorkbookObject>>;
  std::error_code ec;
  // A relative name resolves against the current directory.
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (file.empty() || ec) return R::fail(invalid(fmt::format("\"{}\" names no workbook file", file)));
  if (!std::filesystem::exists(path, ec))
    return R::fail(fail(com::E_FAIL, fmt::format("{} cannot be opened: there is no such file", path.string())));
  for (const auto& book : books_)  // an open workbook is activated, not opened twice
    if (!book->book().path().empty() && std::filesystem::equivalent(book->book().path(), path, ec)) {
      activate(book.get());
      return book;
    }
  auto opened = office::Workbook::open(path);
  if (!opened) return R::fail(opened.hr());
  // The workbook is named by its file name without the directory.
  auto object = com::make<WorkbookObject>(this, std::move(*opened), path.filename().string());
  books_.push_back(object);
  activate(object.get());
  return object;
}

// With no workbook open this gives an empty object and S_OK, unlike the properties that go through
// active_workbook.
HRESULT Application::get_ActiveWorkbook(DispatchPtr* book) {
  *book = active_ ? as_object(Ptr<WorkbookObject>(active_)) : DispatchPtr();
  return com::S_OK;
}

HRESULT Application::get_Workbooks(const Variant& index, DispatchPtr* books) {
  // Makes a fresh collection object on each call, over the application's own list.
  auto list = com::make<Workbooks>(Ptr<Application>(this));
  if (!given(index)) {
    *books = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, books);
}

HRESULT Application::get_Worksheets(const Variant& index, DispatchPtr* sheets) {
  auto book = active_workbook();
  if (!book) return book.hr();
  return (*book)->get_Worksheets(index, sheets);
}

HRESULT Application::active_sheet(DispatchPtr* sheet) {
  auto book = active_workbook();
  if (!book) return book.hr();
  return (*book)->get_ActiveSheet(sheet);
}

HRESULT Application::get_ActiveSheet(DispatchPtr* sheet) {
  // Like ActiveWorkbook, ActiveSheet yields nothing rather than an error when no workbook is open.
  if (!active_) {
    *sheet = DispatchPtr();
    return com::S_OK;
  }
  return active_sheet(sheet);
}

HRESULT Application::get_ActiveCell(DispatchPtr* cell) {
  auto book = active_workbook();
  if (!book) return book.hr();
  office::Worksheet& sheet = (*book)->book().active_sheet();
  // The result is a one-cell range at the active sheet's active cell.
  CellAddress at = sheet.active_cell();
  *cell = as_object(com::make<Range>(*book, sheet, Area{at, at}));
  return com::S_OK;
}

HRESULT Application::get_ActiveChart(DispatchPtr* chart) {
  *chart = active_ ? active_->active_chart() : DispatchPtr();
  return com::S_OK;
}

HRESULT Application::get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) {
  auto book = active_workbook();
  if (!book) return book.hr();
  auto made = sheet_range(*book, (*book)->book().active_sheet(), cell1, cell2);
  if (!made) return made.hr();
  *range = std::move(*made);
  return com::S_OK;
}

HRESULT Application::get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) {
  auto book = active_workbook();
  if (!book) return book.hr();
  auto made = sheet_cell(*book, (*book)->book().active_sheet(), row, column);
  if (!made) return made.hr();
  *cell = std::move(*made);
  return com::S_OK;
}

HRESULT Application::get_Charts(const Variant& index, DispatchPtr* charts) {
  auto book = active_workbook();
  if (!book) return book.hr();
  return (*book)->get_Charts(index, charts);
}

HRESULT Application::get_ScreenUpdating(VariantBool* on) {
  *on = com::to_variant_bool(screen_updating_);
  return com::S_OK;
}

HRESULT Application::put_ScreenUpdating(VariantBool on) {
  screen_updating_ = com::is_true(on);
  return com::S_OK;
}

HRESULT Application::get_Cursor(std::int32_t* cursor) {
  *cursor = cursor_;
  return com::S_OK;
}

HRESULT Application::put_Cursor(std::int32_t cursor) {
  // A value outside kCursors is rejected, and cursor_ stays as it was.
  if (std::ranges::find(kCursors, cursor) == std::end(kCursors))
    return invalid(fmt::format("{} is no cursor (-4143 default, 2 wait, 1 north-west arrow, 3 I-beam)", cursor));
  cursor_ = cursor;
  return com::S_OK;
}

HRESULT Application::get_StatusBar(Variant* text) {
  *text = status_bar_;
  return com::S_OK;
}

HRESULT Application::put_StatusBar(const Variant& text) {
  const Variant& value = text.deref();
  // False gives the status bar back to the host; anything else is shown as text.
  if (const bool* b = value.get_if<bool>(); b && !*b) {
    status_bar_ = Variant(false);
    return com::S_OK;
  }
  // Only a boolean False is handled above. True and other values go through text conversion, and a
  // value that fails it gives E_INVALIDARG.
  auto shown = value.to_text();
  if (!shown) return invalid("the status bar shows a text, or False for the host's own");
  status_bar_ = Variant(std::move(*shown));
  return com::S_OK;
}

HRESULT Application::get_DisplayStatusBar(VariantBool* shown) {
  *shown = com::to_variant_bool(display_status_bar_);
  return com::S_OK;
}

HRESULT Application::put_DisplayStatusBar(VariantBool shown) {
  display_status_bar_ = com::is_true(shown);
  return com::S_OK;
}

// There are 72 points to the inch, so 1.5 inches give 108 points.
HRESULT Application::InchesToPoints(double inches, double* points) {
  *points = inches * kPointsPerInch;
  return com::S_OK;
}

HRESULT Application::get_Visible(VariantBool* visible) {
  *visible = com::to_variant_bool(visible_);
  return com::S_OK;
}

HRESULT Application::put_Visible(VariantBool visible) {
  visible_ = com::is_true(visible);
  return com::S_OK;
}

HRESULT Application::get_WindowState(std::int32_t* state) {
  *state = window_state_;
  return com::S_OK;
}

HRESULT Application::put_WindowState(std::int32_t state) {
  if (std::ranges::find(kWindowStates, state) == std::end(kWindowStates))
    return invalid(fmt::format("{} is no window state (-4143 normal, -4140 minimised, -4137 maximised)", state));
  window_state_ = state;
  return com::S_OK;
}

HRESULT Application::get_Application(DispatchPtr* app) {
  *app = as_object(Ptr<Application>(this));
  return com::S_OK;
}

// Cookies count up from next_cookie_ and are not reused. Advising one sink twice makes two
// entries, so that sink receives each event twice.
HRESULT Application::Advise(com::IDispatch* sink, std::int32_t* cookie) {
  if (!sink) return invalid("Advise needs the object that receives the events");
  *cookie = next_cookie_++;
  sinks_[*cookie] = DispatchPtr(sink);
  return com::S_OK;
}

HRESULT Application::Unadvise(std::int32_t cookie) {
  // An unknown or already removed cookie gives E_INVALIDARG.
  if (sinks_.erase(cookie) == 0) return invalid(fmt::format("{} names no advised event sink", cookie));
  return com::S_OK;
}

HRESULT Application::get_AddIns(DispatchPtr* addins) {
  *addins = as_object(addins_);
  return com::S_OK;
}

// Makes a fresh CommandBars object on each call, over the same add-ins.
HRESULT Application::get_CommandBars(DispatchPtr* bars) {
  *bars = as_object(com::make<CommandBars>(addins_));
  return com::S_OK;
}

HRESULT Workbooks::Add(const Variant& template_, DispatchPtr* book) {
  // Any given template argument is refused rather than ignored.
  if (given(template_)) return invalid("a workbook is added without a template");
  auto added = app_->add_workbook();
  if (!added) return added.hr();
  *book = as_object(*added);
  return com::S_OK;
}

HRESULT Workbooks::Open(const std::string& file, DispatchPtr* book) {
  auto opened = app_->open_workbook(file);
  if (!opened) return opened.hr();
  *book = as_object(*opened);
  return com::S_OK;
}

HRESULT Workbooks::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(app_->workbooks().size());
  return com::S_OK;
}

HRESULT Workbooks::get_Item(const Variant& index, DispatchPtr* book) {
  auto which = index_of(index);
  if (!which) return which.hr();
  const auto& books = app_->workbooks();
  // The item is found by its 1-based position or by a case-insensitive name; a failed index
  // conversion has already returned its error above.
  if (auto i = find_item(*which, books.size(), [&](std::size_t k) { return std::string_view(books[k]->name()); })) {
    *book = as_object(books[*i]);
    return com::S_OK;
  }
  // The message follows whichever of position or name was given, under DISP_E_BADINDEX.
  return fail(com::DISP_E_BADINDEX, which->position ? fmt::format("there is no workbook {}", which->position)
                                                    : fmt::format("no workbook \"{}\" is open", which->name));
}

}  // namespace office::spreadsheet
