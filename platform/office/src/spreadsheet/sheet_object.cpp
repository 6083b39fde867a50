/*
 * Implements the worksheet side of the scripting object model. Range and Cells turn address texts,
 * range objects and row or column numbers into Range objects. Shapes, Shape, ChartObjects and
 * ChartObject wrap a sheet's pictures and embedded charts. The objects keep the WorkbookObject
 * they came from and the sheet, and most calls first ask the workbook whether it is still open.
 * Shapes and charts are looked up by name or position on each call rather than held. A Shape edits
 * its Placement, in points, by copying it, checking the copy and writing it back.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "com/ascii.h"
#include "com/errorinfo.h"
#include "picture_file.h"
#include "spreadsheet/objects.h"

namespace office::spreadsheet {
namespace {

// "B3" or "B4:C100", letters in either case, columns and rows absolute or not.
com::Result<Area> parse_area(std::string_view text) {
  // find gives npos when there is no colon, and substr(0, npos) keeps the whole text, so a single
  // address parses once and the one-cell branch below returns it as both corners.
  std::size_t colon = text.find(':');
  auto first = CellAddress::parse(text.substr(0, colon));
  if (!first) return com::Result<Area>::fail(first.hr());
  if (colon == std::string_view::npos) return Area{*first, *first};
  // The corners are kept as written, so "C4:B3" comes back reversed and the callers put it in
  // order.
  auto last = CellAddress::parse(text.substr(colon + 1));
  if (!last) return com::Result<Area>::fail(last.hr());
  return Area{*first, *last};
}

// The area a Range argument names: an address text or a range of the same sheet.
com::Result<Area> area_of(const Variant& argument, const office::Worksheet& sheet) {
  using R = com::Result<Area>;
  // Text is tried first; anything else must be an object that answers for IRange.
  const Variant& v = argument.deref();
  if (const std::string* text = v.text_if()) return parse_area(*text);
  auto object = v.to_unknown();
  Ptr<IRange> range;
  if (object) (void)com::query_interface(object->get(), range);
  if (!range) return R::fail(invalid("a range is given by an address text (\"B3\", \"B4:C100\") or a range object"));
  // The IRange found is read as this module's Range, whose sheet and area are taken directly.
  auto* ours = static_cast<Range*>(range.get());
  // Sheets are compared by identity, so a range from another sheet is refused even if it names the
  // same cells, and the message gives both sheet names.
  if (&ours->sheet() != &sheet)
    return R::fail(
        invalid(fmt::format("the range lies on sheet \"{}\", not on \"{}\"", ours->sheet().name(), sheet.name())));
  return ours->area();
}

// Gives the smallest area holding both areas by taking the minimum and maximum over all four
// corners, so either input may be reversed. The bounding of C4:B3 with itself is B3:C4, and of
// A1:B2 with C5 is A1:C5. Each rebuilt corner reuses rows and columns of existing addresses.
Area bounding(const Area& a, const Area& b) {
  auto corner = [](std::uint32_t row, std::uint32_t column) { return CellAddress::from(row, column).value(); };
  return {corner(std::min({a.first.row(), a.last.row(), b.first.row(), b.last.row()}),
                 std::min({a.first.column(), a.last.column(), b.first.column(), b.last.column()})),
          corner(std::max({a.first.row(), a.last.row(), b.first.row(), b.last.row()}),
                 std::max({a.first.column(), a.last.column(), b.first.column(), b.last.column()}))};
}

// A row or column number, or for a column its letters ("B").
com::Result<std::int64_t> coordinate(const Variant& argument, bool column) {
  const Variant& v = argument.deref();
  // For a column, text is read as letters by appending a row and parsing the result as an address:
  // "B" becomes "B1", and its column number is taken. A row never takes text this way.
  if (const std::string* text = v.text_if(); text && column) {
    auto at = CellAddress::parse(*text + "1");
    if (!at) return com::Result<std::int64_t>::fail(invalid(fmt::format("\"{}\" names no column", *text)));
    return static_cast<std::int64_t>(at->column());
  }
  // Numbers, and text given for a row, go through to_i4, and whatever it cannot turn into a 32-bit
  // integer is refused.
  auto number = v.to_i4();
  if (!number)
    return com::Result<std::int64_t>::fail(
        invalid(fmt::format("Cells takes a row and a column number{}", column ? " or column letters" : "")));
  return static_cast<std::int64_t>(*number);
}

}  // namespace

// Builds the Range for Range(cell1[, cell2]). cell1 alone gives its own area with its corners in
// order. With cell2, the result is the smallest area covering both, so Range("B3", "D5") is B3:D5
// and Range("A1:B2", "C5") is A1:C5. Each argument may be text or a range on this sheet.
com::Result<DispatchPtr> sheet_range(const Ptr<WorkbookObject>& book, office::Worksheet& sheet, const Variant& cell1,
                                     const Variant& cell2) {
  using R = com::Result<DispatchPtr>;
  if (HRESULT hr = book->check_open(); com::failed(hr)) return R::fail(hr);
  if (!given(cell1)) return R::fail(invalid("Range needs a cell address"));
  auto first = area_of(cell1, sheet);
  if (!first) return R::fail(first.hr());
  Area area = bounding(*first, *first);  // corners in order: "C4:B3" is B3:C4
  if (given(cell2)) {
    auto second = area_of(cell2, sheet);
    if (!second) return R::fail(second.hr());
    area = bounding(area, *second);
  }
  return as_object(com::make<Range>(book, sheet, area));
}

// Builds the one-cell Range for Cells(row, column), counted from origin, so row and column 1 land
// on origin itself. With origin B2, Cells(2, 3) is row 2+2-1 = 3 and column 3+2-1 = 4, which is
// D3. A column may also be given as letters.
com::Result<DispatchPtr> sheet_cell(const Ptr<WorkbookObject>& book, office::Worksheet& sheet, const Variant& row,
                                    const Variant& column, CellAddress origin) {
  using R = com::Result<DispatchPtr>;
  if (HRESULT hr = book->check_open(); com::failed(hr)) return R::fail(hr);
  if (!given(row) || !given(column)) return R::fail(invalid("Cells takes a row and a column"));
  auto r = coordinate(row, false);
  if (!r) return R::fail(r.hr());
  auto c = coordinate(column, true);
  if (!c) return R::fail(c.hr());
  // The sums are formed in 64-bit arithmetic, and any result that from rejects fails the call with
  // its error.
  auto at = CellAddress::from(*r + origin.row() - 1, *c + origin.column() - 1);
  if (!at) return R::fail(at.hr());
  return as_object(com::make<Range>(book, sheet, Area{*at, *at}));
}

HRESULT SheetObject::get_Name(std::string* name) {
  *name = sheet_->name();
  return com::S_OK;
}

// The rename goes through the workbook, which can refuse the new name with its own error.
HRESULT SheetObject::put_Name(const std::string& name) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  return book_->book().rename_sheet(*sheet_, name);
}

// index_of counts from 0 while this property counts sheets from 1, hence the added one.
HRESULT SheetObject::get_Index(std::int32_t* index) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  *index = static_cast<std::int32_t>(book_->book().index_of(*sheet_) + 1);
  return com::S_OK;
}

// The checks and the building of the object live in sheet_cell; this only moves the result into
// the out argument.
HRESULT SheetObject::get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) {
  auto made = sheet_cell(book_, *sheet_, row, column);
  if (!made) return made.hr();
  *cell = std::move(*made);
  return com::S_OK;
}

HRESULT SheetObject::get_Range(const Variant& cell1, const Variant& cell2, DispatchPtr* range) {
  auto made = sheet_range(book_, *sheet_, cell1, cell2);
  if (!made) return made.hr();
  *range = std::move(*made);
  return com::S_OK;
}

// Without an index this returns the whole collection; with one it returns that item, so Shapes(1)
// and Shapes.Item(1) give the same shape. A new Shapes object is made on each call.
HRESULT SheetObject::get_Shapes(const Variant& index, DispatchPtr* shapes) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  auto list = com::make<Shapes>(book_, *sheet_);
  if (!given(index)) {
    *shapes = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, shapes);
}

// Works like get_Shapes, but only over embedded charts.
HRESULT SheetObject::get_ChartObjects(const Variant& index, DispatchPtr* objects) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  auto list = com::make<ChartObjects>(book_, *sheet_);
  if (!given(index)) {
    *objects = as_object(list);
    return com::S_OK;
  }
  return list->get_Item(index, objects);
}

// The open check is left to activate_sheet in the workbook.
HRESULT SheetObject::Activate() { return book_->activate_sheet(*sheet_); }

// Neither this nor get_Name asks whether the workbook is open.
HRESULT SheetObject::get_Parent(DispatchPtr* book) {
  *book = as_object(book_);
  return com::S_OK;
}

// Adds a picture embedded in the workbook. LinkToFile must be False and SaveWithDocument True, and
// leaving them out takes those values. An argument that flag cannot read as a truth value is
// refused the same way. Left and top must be finite and at least 0; width and height must be
// finite and above 0, all in points.
HRESULT Shapes::AddPicture(const std::string& file, const Variant& link_to_file, const Variant& save_with_document,
                           double left, double top, double width, double height, DispatchPtr* shape) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  auto link = flag(link_to_file, false);
  auto save = flag(save_with_document, true);
  if (!link || !save || *link || !*save)
    return invalid(
        "a picture is saved with the workbook and not linked to its file (LinkToFile 0, SaveWithDocument 1)");
  for (double v : {left, top})
    if (!std::isfinite(v) || v < 0) return invalid(fmt::format("{} points cannot place a picture", v));
  for (double v : {width, height})
    if (!std::isfinite(v) || v <= 0) return invalid(fmt::format("a picture cannot be {} points wide or high", v));
  // The file is read only after every argument has passed.
  auto picture = read_picture_file(file);
  if (!picture) return picture.hr();
  // The sheet hands out a name built on "Picture". The returned Shape holds only this name and
  // finds the picture by it on later calls.
  std::string name = sheet_->next_shape_name("Picture");
  Placement place{left, top, width, height};
  if (HRESULT hr = sheet_->add_picture({name, std::string(picture->extension), std::string(picture->content_type),
                                        std::move(picture->bytes), place});
      com::failed(hr))
    return hr;
  *shape = as_object(com::make<Shape>(book_, *sheet_, std::move(name)));
  return com::S_OK;
}

// Counts embedded charts and pictures together, the same list get_Item numbers.
HRESULT Shapes::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(sheet_->charts().size() + sheet_->pictures().size());
  return com::S_OK;
}

HRESULT Shapes::get_Item(const Variant& index, DispatchPtr* shape) {
  auto which = index_of(index);
  if (!which) return which.hr();
  // Charts come first, then pictures, so with two charts and one picture Shapes(3) is the picture.
  // find_item matches the index by position or by name over this list.
  std::vector<std::string> names;
  for (const auto& chart : sheet_->charts()) names.push_back(chart->name);
  for (const Picture& picture : sheet_->pictures()) names.push_back(picture.name);
  if (auto i = find_item(*which, names.size(), [&](std::size_t k) { return std::string_view(names[k]); })) {
    *shape = as_object(com::make<Shape>(book_, *sheet_, names[*i]));
    return com::S_OK;
  }
  // The message names the position when one was given, and the name otherwise.
  return fail(com::DISP_E_BADINDEX, which->position
                                        ? fmt::format("sheet \"{}\" has no shape {}", sheet_->name(), which->position)
                                        : fmt::format("sheet \"{}\" has no shape \"{}\"", sheet_->name(), which->name));
}

HRESULT Shape::get_Name(std::string* name) {
  *name = name_;
  return com::S_OK;
}

// Reads one field of the shape's placement through a member pointer, so the four getters share the
// open check and the lookup. The placement is found by name on each call, and a shape no longer on
// the sheet gives E_FAIL.
HRESULT Shape::read(double Placement::*field, double* points) const {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  const Placement* place = sheet_->shape_placement(name_);
  if (!place) return fail(com::E_FAIL, fmt::format("shape \"{}\" is gone", name_));
  *points = place->*field;
  return com::S_OK;
}

HRESULT Shape::move(const std::function<void(Placement&)>& edit) {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  const Placement* place = sheet_->shape_placement(name_);
  if (!place) return fail(com::E_FAIL, fmt::format("shape \"{}\" is gone", name_));
  // Edits a copy, so a rejected change leaves the stored placement as it was.
  Placement moved = *place;
  edit(moved);
  // A shape stays on the sheet, as the host keeps it: its corner at the top-left at least.
  moved.left = std::max(moved.left, 0.0);
  moved.top = std::max(moved.top, 0.0);
  // Clamping runs before this check. A left of -30 becomes 0 and passes; NaN passes through
  // std::max and is refused here; negative infinity becomes 0. Width and height are not clamped
  // and must stay above 0.
  if (!std::isfinite(moved.left) || !std::isfinite(moved.top) || !std::isfinite(moved.width) ||
      !std::isfinite(moved.height) || moved.width <= 0 || moved.height <= 0)
    return invalid(fmt::format("shape \"{}\" cannot take that position or size", name_));
  // The sheet stores the checked placement under the shape's name.
  return sheet_->move_shape(name_, moved);
}

HRESULT Shape::get_Left(double* points) { return read(&Placement::left, points); }
HRESULT Shape::put_Left(double points) {
  return move([&](Placement& p) { p.left = points; });
}
HRESULT Shape::get_Top(double* points) { return read(&Placement::top, points); }
HRESULT Shape::put_Top(double points) {
  return move([&](Placement& p) { p.top = points; });
}
HRESULT Shape::get_Width(double* points) { return read(&Placement::width, points); }
HRESULT Shape::put_Width(double points) {
  return move([&](Placement& p) { p.width = points; });
}
HRESULT Shape::get_Height(double* points) { return read(&Placement::height, points); }
HRESULT Shape::put_Height(double points) {
  return move([&](Placement& p) { p.height = points; });
}
// The increment is added to the current position and then clamped, so IncrementLeft(-50) on a
// shape at left 20 leaves it at 0.
HRESULT Shape::IncrementLeft(double points) {
  return move([&](Placement& p) { p.left += points; });
}
HRESULT Shape::IncrementTop(double points) {
  return move([&](Placement& p) { p.top += points; });
}

// Only embedded charts count here; pictures are reached through Shapes.
HRESULT ChartObjects::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(sheet_->charts().size());
  return com::S_OK;
}

HRESULT ChartObjects::get_Item(const Variant& index, DispatchPtr* object) {
  auto which = index_of(index);
  if (!which) return which.hr();
  const auto& charts = sheet_->charts();
  // The ChartObject keeps the chart's shared pointer, so it follows that chart and not a position
  // in the list.
  if (auto i = find_item(*which, charts.size(), [&](std::size_t k) { return std::string_view(charts[k]->name); })) {
    *object = as_object(com::make<ChartObject>(book_, *sheet_, charts[*i]));
    return com::S_OK;
  }
  return fail(com::DISP_E_BADINDEX, which->position
                                        ? fmt::format("sheet \"{}\" has no chart {}", sheet_->name(), which->position)
                                        : fmt::format("sheet \"{}\" has no chart \"{}\"", sheet_->name(), which->name));
}

HRESULT ChartObject::get_Name(std::string* name) {
  *name = chart_->name;
  return com::S_OK;
}

// The chart is recorded as active in the workbook together with its sheet, where ActiveChart reads
// it back.
HRESULT ChartObject::Activate() {
  if (HRESULT hr = book_->check_open(); com::failed(hr)) return hr;
  book_->set_active_chart(chart_, sheet_);
  return com::S_OK;
}

// There is no open check here. The sheet is passed along, whereas a chart sheet passes none.
HRESULT ChartObject::get_Chart(DispatchPtr* chart) {
  *chart = book_->chart_object(chart_, sheet_);
  return com::S_OK;
}

}  // namespace office::spreadsheet
