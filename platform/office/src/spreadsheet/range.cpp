/*
 * Implements the Range, Font and Characters automation objects, which read and write values,
 * formats, alignment, widths, addresses and positions over a rectangular area of one worksheet.
 * Incoming variants are turned into a text, a number or nothing by cell_value. Arrays pass through
 * ArrayValues, which matches each cell of the range to an array element. Writers go through
 * each_cell, which checks that the range is open and then visits the cells row by row. Readers
 * that summarise several cells use common, which gives null once two cells differ; Font and
 * Characters do all their work through the Range they were made from.
 */
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "com/errorinfo.h"
#include "spreadsheet/objects.h"

namespace office::spreadsheet {
namespace {

// Pairs a host alignment constant with the internal alignment; kAlignments is searched one way by
// the getter and the other way by the setter. The getter reads the entry it finds without checking
// for the end, so each alignment a cell can carry needs an entry here.
struct AlignmentName {
  std::int32_t constant;
  HorizontalAlignment alignment;
};
constexpr std::array<AlignmentName, 4> kAlignments{{{1, HorizontalAlignment::general},
                                                    {-4131, HorizontalAlignment::left},
                                                    {-4108, HorizontalAlignment::center},
                                                    {-4152, HorizontalAlignment::right}}};

// The underline getter reports only these two values; the setter also takes True and False.
constexpr std::int32_t kUnderlineNone = -4142;
constexpr std::int32_t kUnderlineSingle = 2;
// The only reference styles get_Address accepts; A1 is used when none is given.
constexpr std::int32_t kReferenceA1 = 1;
constexpr std::int32_t kReferenceR1C1 = -4150;

// What a cell takes: a text, a number (dates as their serial number), or nothing.
com::Result<CellValue> cell_value(const Variant& value) {
  using R = com::Result<CellValue>;
  const Variant& v = value.deref();
  // Empty and null both become the empty CellValue, so writing them clears the cell.
  if (v.is_empty() || v.is_null()) return CellValue{};
  // Text is tested before the numeric types, so a numeric-looking text is stored as text.
  if (const std::string* text = v.text_if()) return CellValue{*text};
  switch (v.type()) {
    case com::VarType::UI1:
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::R4:
    case com::VarType::R8:
    // Each listed type becomes a double through to_r8; any type not listed, a boolean for
    // instance, falls through to the failure below.
    case com::VarType::Date: return CellValue{v.to_r8().value()};
    default: break;
  }
  return R::fail(invalid("a cell here takes a text or a number"));
}

// The reverse of cell_value: text gives a text variant, a number a double variant, and an empty
// value an empty variant.
Variant variant_of(const CellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return Variant(*text);
  if (const auto* number = std::get_if<double>(&value)) return Variant(*number);
  return Variant();
}

// Takes the value by copy, so moving its text out leaves the caller's value intact; put_Value's
// scalar path relies on this to store one value in many cells.
[[nodiscard]] HRESULT store(office::Worksheet& sheet, CellAddress at, CellValue value) {
  if (auto* text = std::get_if<std::string>(&value)) return sheet.set_text(at, std::move(*text));
  if (const auto* number = std::get_if<double>(&value)) return sheet.set_number(at, *number);
  return sheet.clear_value(at);
}

// get_Value answers with this E_NOTIMPL error for sheets whose added() is false.
HRESULT not_read(const office::Worksheet& sheet) {
  return fail(com::E_NOTIMPL,
              fmt::format("sheet \"{}\" was already in the file; its cells are carried over, not read", sheet.name()));
}

// The values an array gives a range: element (i, j) for cell (i, j), a single row or column
// repeated over the range as the host repeats it; anything else does not fit.
struct ArrayValues {
  // Only a reference is held, so the array must outlive this object; rows and columns stay 1 for a
  // dimension the array lacks.
  const com::SafeArray& array;
  std::uint32_t rows = 1, columns = 1;

  static com::Result<ArrayValues> of(const com::SafeArray& a, const Area& area) {
    using R = com::Result<ArrayValues>;
    ArrayValues values{a};
    // A one-dimensional array counts as a single row: its length sets columns and rows stays 1, so
    // 3 elements fit a 1 by 3 range or fill every row of a 5 by 3 range.
    if (a.dims() == 1) {
      values.columns = a.bounds()[0].count;
    } else if (a.dims() == 2) {
      values.rows = a.bounds()[0].count;
      values.columns = a.bounds()[1].count;
    } else {
      return R::fail(invalid("a range takes a one- or two-dimensional array"));
    }
    // Each dimension must equal the range's or be 1. A 2 by 1 array over a 2 by 4 range repeats
    // each row's value across 4 columns; a 3 by 2 array over a 2 by 2 range fails.
    if ((values.rows != area.rows() && values.rows != 1) || (values.columns != area.columns() && values.columns != 1))
      return R::fail(invalid(fmt::format("an array of {} by {} values does not fit a range of {} by {} cells",
                                         values.rows, values.columns, area.rows(), area.columns())));
    return values;
  }
  com::Result<Variant> at(std::uint32_t row, std::uint32_t column) const {
    // Indices are offset from each dimension's lower bound, so zero- and one-based arrays both
    // work; a dimension of size 1 always reads its lower bound. With lower bounds 1 and a 2 by 3
    // array, at(1, 2) reads {2, 3}.
    std::int32_t i = array.lower(0) + static_cast<std::int32_t>(rows == 1 ? 0 : row);
    // A one-dimensional array is indexed by the column alone.
    if (array.dims() == 1) return array.get({array.lower(0) + static_cast<std::int32_t>(columns == 1 ? 0 : column)});
    std::int32_t j = array.lower(1) + static_cast<std::int32_t>(columns == 1 ? 0 : column);
    return array.get({i, j});
  }
};

}  // namespace

// Visits cells row by row, left to right, and stops at the first failing call, leaving earlier
// cells already changed. put_Value depends on this exact order.
HRESULT Range::each_cell(const std::function<HRESULT(CellAddress)>& change) const {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  for (std::uint32_t row = area_.first.row(); row <= area_.last.row(); ++row)
    for (std::uint32_t column = area_.first.column(); column <= area_.last.column(); ++column)
      if (HRESULT hr = change(CellAddress::from(row, column).value()); com::failed(hr)) return hr;
  return com::S_OK;
}

// Passes nullptr for cells the sheet has no entry for. The first mismatch returns null at once;
// with no cells visited the result is also null.
Variant Range::common(const std::function<Variant(const Cell*)>& property) const {
  std::optional<Variant> found;
  for (std::uint32_t row = area_.first.row(); row <= area_.last.row(); ++row)
    for (std::uint32_t column = area_.first.column(); column <= area_.last.column(); ++column) {
      const auto cell = sheet_->cell(CellAddress::from(row, column).value());
      Variant v = property(cell ? &*cell : nullptr);
      if (found && !(*found == v)) return Variant::null();
      found = std::move(v);
    }
  return found.value_or(Variant::null());
}

// A single cell gives a scalar; larger ranges give a two-dimensional array with bounds 1 to rows
// and 1 to columns.
HRESULT Range::get_Value(Variant* value) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  // Only sheets added in this session are read; others fail before any cell is touched.
  if (!sheet_->added()) return not_read(*sheet_);
  auto value_at = [&](CellAddress at) {
    const auto cell = sheet_->cell(at);
    return cell ? variant_of(cell->value) : Variant();
  };
  if (area_.rows() == 1 && area_.columns() == 1) {
    *value = value_at(area_.first);
    return com::S_OK;
  }
  // The product is taken in size_t so two 32-bit counts cannot overflow it. In a 2 by 3 range,
  // cell (i=1, j=2) lands at element 1 + 2*2 = 5.
  std::vector<Variant> elements(static_cast<std::size_t>(area_.rows()) * area_.columns());
  for (std::uint32_t i = 0; i < area_.rows(); ++i)
    for (std::uint32_t j = 0; j < area_.columns(); ++j)  // the first index varies fastest
      elements[i + static_cast<std::size_t>(j) * area_.rows()] = value_at(
          CellAddress::from(area_.first.row() + i, area_.first.column() + j).value());
  auto array = com::SafeArray::variants({{1, area_.rows()}, {1, area_.columns()}}, std::move(elements));
  if (!array) return array.hr();
  *value = Variant(std::move(*array));
  return com::S_OK;
}

// A non-array value is converted once and stored in every cell of the range.
HRESULT Range::put_Value(const Variant& value) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  const Variant& v = value.deref();
  const com::SafeArray* array = v.array_if();
  if (!array) {
    auto one = cell_value(v);
    if (!one) return one.hr();
    return each_cell([&](CellAddress at) { return store(*sheet_, at, *one); });
  }
  auto values = ArrayValues::of(*array, area_);
  if (!values) return values.hr();
  // Every element is checked before the first cell changes, so a bad one changes nothing.
  std::vector<CellValue> converted;
  converted.reserve(static_cast<std::size_t>(area_.rows()) * area_.columns());
  // Elements are gathered row by row, the same order each_cell visits cells, so converted[k]
  // belongs to the k-th visited cell.
  for (std::uint32_t i = 0; i < area_.rows(); ++i)
    for (std::uint32_t j = 0; j < area_.columns(); ++j) {
      auto element = values->at(i, j);
      if (!element) return element.hr();
      auto cell = cell_value(*element);
      if (!cell) return cell.hr();
      converted.push_back(std::move(*cell));
    }
  // Advances once per visited cell; the counts match because converted holds rows times columns
  // values. A failing store still leaves earlier cells written.
  auto next = converted.begin();
  return each_cell([&](CellAddress at) { return store(*sheet_, at, std::move(*next++)); });
}

HRESULT Range::get_Row(std::int32_t* row) {
  *row = static_cast<std::int32_t>(area_.first.row());
  return com::S_OK;
}

HRESULT Range::get_Column(std::int32_t* column) {
  *column = static_cast<std::int32_t>(area_.first.column());
  return com::S_OK;
}

// Row and column flags default to absolute and external to false; any given flag that is not a
// boolean fails.
HRESULT Range::get_Address(const Variant& row_absolute, const Variant& column_absolute, const Variant& reference_style,
                           const Variant& external, std::string* address) {
  auto rows = flag(row_absolute, true);
  auto columns = flag(column_absolute, true);
  auto outside = flag(external, false);
  std::int32_t style = kReferenceA1;
  if (given(reference_style)) {
    auto s = reference_style.deref().to_i4();
    if (!s || (*s != kReferenceA1 && *s != kReferenceR1C1))
      return invalid("the reference style of an address is 1 (A1) or -4150 (R1C1)");
    style = *s;
  }
  if (!rows || !columns || !outside) return invalid("the flags of Address are True or False");
  // R1C1 text is written only with absolute rows and columns, so any relative flag is refused.
  if (style == kReferenceR1C1 && (!*rows || !*columns))
    return invalid("an R1C1 address is given here with absolute rows and columns");
  auto one = [&](CellAddress at) {
    if (style == kReferenceR1C1) return fmt::format("R{}C{}", at.row(), at.column());
    // For a cell in row 7 whose column_name is "B", this gives "$B$7", or "B7" with both flags
    // false; R1C1 style gives "R7C2".
    return fmt::format("{}{}{}{}", *columns ? "$" : "", column_name(at.column()), *rows ? "$" : "", at.row());
  };
  std::string text = one(area_.first);
  // A single-cell range has no ":" part.
  if (area_.first != area_.last) text = fmt::format("{}:{}", text, one(area_.last));
  // The external form puts the book and sheet names in quotes, as in '[Book]Sheet'!$A$1:$B$2.
  if (*outside) text = fmt::format("'[{}]{}'!{}", book_->name(), sheet_->name(), text);
  *address = std::move(text);
  return com::S_OK;
}

HRESULT Range::Select() {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  office::Workbook& book = book_->book();
  // Selection fails unless this range's sheet is the workbook's active sheet.
  if (book.index_of(*sheet_) != book.active_index())
    return fail(com::E_FAIL,
                fmt::format("cells of sheet \"{}\" are selected only while it is the active sheet", sheet_->name()));
  sheet_->select(area_.first, area_.last);
  return com::S_OK;
}

HRESULT Range::Activate() { return Select(); }

// Gives the shared width of all columns in the range, or null when any two differ.
HRESULT Range::get_ColumnWidth(Variant* width) {
  std::optional<double> found;
  for (std::uint32_t column = area_.first.column(); column <= area_.last.column(); ++column) {
    double w = sheet_->column_width(column);
    if (found && *found != w) {
      *width = Variant::null();
      return com::S_OK;
    }
    found = w;
  }
  *width = Variant(*found);
  return com::S_OK;
}

// The width is applied column by column, stopping at the first column that fails.
HRESULT Range::put_ColumnWidth(const Variant& width) {
  if (HRESULT hr = check_open(); com::failed(hr)) return hr;
  auto characters = width.deref().to_r8();
  if (!characters) return invalid("a column width is a number of characters");
  for (std::uint32_t column = area_.first.column(); column <= area_.last.column(); ++column)
    if (HRESULT hr = sheet_->set_column_width(column, *characters); com::failed(hr)) return hr;
  return com::S_OK;
}

// Only the height of the range's first row is reported.
HRESULT Range::get_RowHeight(Variant* height) {
  *height = Variant(sheet_->row_height(area_.first.row()));
  return com::S_OK;
}

HRESULT Range::get_HorizontalAlignment(Variant* alignment) {
  *alignment = common([](const Cell* cell) {
    HorizontalAlignment a = cell ? cell->style.alignment : HorizontalAlignment::general;
    return Variant(std::ranges::find(kAlignments, a, &AlignmentName::alignment)->constant);
  });
  return com::S_OK;
}

HRESULT Range::put_HorizontalAlignment(const Variant& alignment) {
  auto constant = alignment.deref().to_i4();
  // A value that is not an integer, or not in kAlignments, is rejected; each_cell then performs
  // the open check.
  auto found = constant ? std::ranges::find(kAlignments, *constant, &AlignmentName::constant) : kAlignments.end();
  if (found == kAlignments.end())
    return invalid("a horizontal alignment is 1 (general), -4131 (left), -4108 (centre) or -4152 (right)");
  return each_cell([&](CellAddress at) { return sheet_->set_alignment(at, found->alignment); });
}

HRESULT Range::get_NumberFormat(Variant* format) {
  *format = common([](const Cell* cell) { return Variant(cell ? cell->style.number_format : std::string("General")); });
  return com::S_OK;
}

HRESULT Range::put_NumberFormat(const Variant& format) {
  auto text = format.deref().to_text();
  if (!text) return invalid("a number format is a text such as \"0.00E+00\"");
  return each_cell([&](CellAddress at) { return sheet_->set_number_format(at, *text); });
}

HRESULT Range::get_Font(DispatchPtr* font) {
  *font = as_object(com::make<Font>(Ptr<Range>(this)));
  return com::S_OK;
}

HRESULT Range::get_Characters(const Variant& start, const Variant& length, DispatchPtr* characters) {
  // Both closures keep their own copy of this Ptr. The getter reads the whole value and refuses
  // multi-cell ranges; a value with no text form reads as empty; the setter writes the text to
  // every cell.
  Ptr<Range> self(this);
  auto made = Characters::make(
      start, length,
      [self](std::string* text) {
        Variant value;
        if (HRESULT hr = self->get_Value(&value); com::failed(hr)) return hr;
        if (value.is_array()) return invalid("the text of several cells is no one text");
        auto shown = value.to_text();
        *text = shown ? *shown : std::string();
        return com::S_OK;
      },
      [self](const std::string& text) { return self->put_Value(Variant(text)); });
  if (!made) return made.hr();
  *characters = std::move(*made);
  return com::S_OK;
}

HRESULT Range::get_Left(double* points) {
  *points = sheet_->left(area_.first.column());
  return com::S_OK;
}

HRESULT Range::get_Top(double* points) {
  *points = sheet_->top(area_.first.row());
  return com::S_OK;
}

HRESULT Range::get_Width(double* points) {
  *points = sheet_->left(area_.last.column() + 1) - sheet_->left(area_.first.column());
  return com::S_OK;
}

HRESULT Range::get_Height(double* points) {
  *points = sheet_->top(area_.last.row() + 1) - sheet_->top(area_.first.row());
  return com::S_OK;
}

HRESULT Range::get_Count(std::int32_t* count) {
  *count = static_cast<std::int32_t>(static_cast<std::int64_t>(area_.rows()) * area_.columns());
  return com::S_OK;
}

HRESULT Range::get_Cells(const Variant& row, const Variant& column, DispatchPtr* cell) {
  // Row and column are resolved by sheet_cell relative to the range's first cell.
  auto made = sheet_cell(book_, *sheet_, row, column, area_.first);
  if (!made) return made.hr();
  *cell = std::move(*made);
  return com::S_OK;
}

HRESULT Range::get_Worksheet(DispatchPtr* sheet) {
  *sheet = book_->sheet_object(*sheet_);
  return com::S_OK;
}

HRESULT Font::get_Bold(Variant* bold) {
  *bold = range_->common([](const Cell* cell) { return Variant(cell && cell->style.bold); });
  return com::S_OK;
}

HRESULT Font::put_Bold(const Variant& bold) {
  auto on = bold.deref().to_bool();
  if (!on) return invalid("Bold is True or False");
  return range_->each_cell([&](CellAddress at) { return range_->sheet().set_bold(at, *on); });
}

HRESULT Font::get_Underline(Variant* underline) {
  *underline = range_->common(
      [](const Cell* cell) { return Variant(cell && cell->style.underline ? kUnderlineSingle : kUnderlineNone); });
  return com::S_OK;
}

HRESULT Font::put_Underline(const Variant& underline) {
  // True and 2 underline once; False and -4142 take the underline away.
  const Variant& v = underline.deref();
  std::optional<bool> on;
  // A boolean is taken as it stands before any integer conversion is tried.
  if (const bool* b = v.get_if<bool>()) {
    on = *b;
  } else if (auto style = v.to_i4()) {
    if (*style == kUnderlineSingle) on = true;
    if (*style == kUnderlineNone) on = false;
  }
  if (!on) return invalid("Underline is True, False, 2 (single) or -4142 (none)");
  return range_->each_cell([&](CellAddress at) { return range_->sheet().set_underline(at, *on); });
}

com::Result<DispatchPtr> Characters::make(const Variant& start, const Variant& length, Getter get, Setter put) {
  using R = com::Result<DispatchPtr>;
  // Start defaults to 1, and only 1 is accepted.
  auto first = given(start) ? start.deref().to_i4() : com::Result<std::int32_t>(1);
  if (!first || *first != 1) return R::fail(invalid("Characters reaches the whole text here: start 1"));
  if (given(length)) {
    auto count = length.deref().to_i4();
    std::string text;
    if (HRESULT hr = get(&text); com::failed(hr)) return R::fail(hr);
    // Counts UTF-8 code points by skipping continuation bytes, whose top bits are 10. "né" has 3
    // bytes but 2 characters, so a length of 2 passes and 1 fails; the text is read only when a
    // length is given.
    auto chars = std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; });
    if (!count || *count < chars) return R::fail(invalid("Characters reaches the whole text here"));
  }
  return as_object(com::make<Characters>(std::move(get), std::move(put)));
}

}  // namespace office::spreadsheet
