// A component library for the Python module's tests: one automation class whose members
// cover every kind of value, argument and failure the module passes, and a collection of
// its children. Never installed.
#include <cmath>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/module_exports.h"
#include "com/picture.h"

namespace pysample {
namespace {

using com::HRESULT;
using com::Variant;

// These are the member functions the dispatch table binds by pointer. Each result comes back
// through the last pointer parameter, and the HRESULT carries success or failure.
struct ISample : com::IDispatch {
  static constexpr com::Guid iid = com::Guid::literal("{9A3E5C21-4B7D-4F10-8E62-1C0D7A9B3E01}");
  using base = com::IDispatch;
  virtual HRESULT Echo(const Variant& value, Variant* result) = 0;
  virtual HRESULT TypeOf(const Variant& value, std::int16_t* vartype) = 0;
  virtual HRESULT Bounds(const Variant& value, Variant* bounds) = 0;
  virtual HRESULT Short(std::int16_t value, std::int16_t* result) = 0;
  virtual HRESULT get_Flag(com::VariantBool* value) = 0;
  virtual HRESULT put_Flag(com::VariantBool value) = 0;
  virtual HRESULT get_When(com::Date* value) = 0;
  virtual HRESULT put_When(com::Date value) = 0;
  virtual HRESULT get_Name(std::string* value) = 0;
  virtual HRESULT put_Name(const std::string& value) = 0;
  virtual HRESULT get_Limit(std::int32_t index, double* value) = 0;
  virtual HRESULT put_Limit(std::int32_t index, double value) = 0;
  virtual HRESULT Measure(std::int32_t channel, Variant* errorMsg, double* value) = 0;
  virtual HRESULT Scale(double x, std::optional<double> factor, std::optional<double> offset, double* result) = 0;
  virtual HRESULT Split(const std::string& text, std::string* first, std::string* rest) = 0;
  virtual HRESULT Fail(std::int32_t how) = 0;
  virtual HRESULT get_Items(com::IDispatch** items) = 0;
  virtual HRESULT Wave(std::int32_t points, std::int32_t lower, Variant* wave) = 0;
  virtual HRESULT Table(std::int32_t rows, Variant* table) = 0;
  virtual HRESULT Grid(Variant* grid) = 0;
  virtual HRESULT Screen(com::IPicture** picture) = 0;
  virtual HRESULT Child(std::int32_t number, ISample** child) = 0;
  virtual HRESULT get_Number(std::int32_t* number) = 0;
};

// Each member is bound to a name and a DISPID from 1 to 19. Measure and Wave carry
// optional_from(1), Split is declared without a return value so its two strings come back only as
// out arguments, and Limit's property takes an Index.
inline constexpr auto kSampleTable = com::dispatch_table<ISample>(
    com::method<&ISample::Echo>("Echo", 1, com::params("Value")),
    com::method<&ISample::TypeOf>("TypeOf", 2, com::params("Value")),
    com::method<&ISample::Bounds>("Bounds", 3, com::params("Value")),
    com::method<&ISample::Short>("Short", 4, com::params("Value")),
    com::property<&ISample::get_Flag, &ISample::put_Flag>("Flag", 5),
    com::property<&ISample::get_When, &ISample::put_When>("When", 6),
    com::property<&ISample::get_Name, &ISample::put_Name>("Name", 7),
    com::property<&ISample::get_Limit, &ISample::put_Limit>("Limit", 8, com::params("Index")),
    com::method<&ISample::Measure>("Measure", 9, com::optional_from(1), com::params("Channel, ErrorMsg")),
    com::method<&ISample::Scale>("Scale", 10, com::params("X, Factor, Offset")),
    com::method_without_retval<&ISample::Split>("Split", 11, com::params("Text, First, Rest")),
    com::method<&ISample::Fail>("Fail", 12, com::params("How")),
    com::property<&ISample::get_Items>("Items", 13),
    com::method<&ISample::Wave>("Wave", 14, com::optional_from(1), com::params("Points, Lower")),
    com::method<&ISample::Table>("Table", 15, com::params("Rows")),
    com::method<&ISample::Grid>("Grid", 16),
    com::method<&ISample::Screen>("Screen", 17),
    com::method<&ISample::Child>("Child", 18, com::params("Number")),
    com::property<&ISample::get_Number>("Number", 19));

class Sample final : public com::DispatchObject<kSampleTable> {
 public:
  explicit Sample(std::int32_t number = 0) : number_(number) {}

  // Echo returns its argument unchanged, so a round trip through it shows how the module converts
  // a value in both directions.
  HRESULT Echo(const Variant& value, Variant* result) override {
    *result = value;
    return com::S_OK;
  }
  HRESULT TypeOf(const Variant& value, std::int16_t* vartype) override {
    *vartype = static_cast<std::int16_t>(value.type());
    return com::S_OK;
  }
  // [element type, dims, lower 1, count 1, lower 2, count 2]
  HRESULT Bounds(const Variant& value, Variant* bounds) override {
    const com::SafeArray* a = value.array_if();
    if (!a) return com::report_error(com::DISP_E_TYPEMISMATCH, "Bounds takes an array.");
    // There are six int32 cells even for a 1-D array, whose cells 4 and 5 are not written.
    auto out = com::SafeArray::vector(com::VarType::I4, 6);
    auto cells = out.span<std::int32_t>();
    cells[0] = static_cast<std::int32_t>(a->element_type());
    cells[1] = static_cast<std::int32_t>(a->dims());
    for (std::size_t d = 0; d < a->dims(); ++d) {
      // For example, an array with bounds (1, 2) and (-1, 3) gives 1, 2, -1, 3 in cells 2 to 5.
      cells[2 + 2 * d] = a->lower(d);
      cells[3 + 2 * d] = static_cast<std::int32_t>(a->bounds()[d].count);
    }
    *bounds = Variant(std::move(out));
    return com::S_OK;
  }
  HRESULT Short(std::int16_t value, std::int16_t* result) override {
    *result = value;
    return com::S_OK;
  }
  HRESULT get_Flag(com::VariantBool* value) override {
    *value = flag_;
    return com::S_OK;
  }
  HRESULT put_Flag(com::VariantBool value) override {
    flag_ = value;
    return com::S_OK;
  }
  HRESULT get_When(com::Date* value) override {
    *value = when_;
    return com::S_OK;
  }
  HRESULT put_When(com::Date value) override {
    when_ = value;
    return com::S_OK;
  }
  HRESULT get_Name(std::string* value) override {
    *value = name_;
    return com::S_OK;
  }
  HRESULT put_Name(const std::string& value) override {
    name_ = value;
    return com::S_OK;
  }
  HRESULT get_Limit(std::int32_t index, double* value) override {
    // Indexes 1 to 4 map onto limits_[0] to limits_[3]. Any other index fails with DISP_E_BADINDEX
    // and a description.
    if (index < 1 || index > 4) return com::report_error(com::DISP_E_BADINDEX, "There is no limit " + std::to_string(index) + ".");
    *value = limits_[index - 1];
    return com::S_OK;
  }
  HRESULT put_Limit(std::int32_t index, double value) override {
    if (index < 1 || index > 4) return com::report_error(com::DISP_E_BADINDEX, "There is no limit " + std::to_string(index) + ".");
    limits_[index - 1] = value;
    return com::S_OK;
  }
  HRESULT Measure(std::int32_t channel, Variant* errorMsg, double* value) override {
    *value = channel * 0.25;
    *errorMsg = Variant(channel == 3 ? "Clipped." : "");
    return com::S_OK;
  }
  HRESULT Scale(double x, std::optional<double> factor, std::optional<double> offset, double* result) override {
    *result = x * factor.value_or(10.0) + offset.value_or(0.0);
    return com::S_OK;
  }
  HRESULT Split(const std::string& text, std::string* first, std::string* rest) override {
    // The text is split at the first space: 'a b c' gives 'a' and 'b c', and text without a space
    // gives all of it and an empty rest.
    auto space = text.find(' ');
    *first = text.substr(0, space);
    *rest = space == std::string::npos ? std::string() : text.substr(space + 1);
    return com::S_OK;
  }
  // Layered like the server's failures: the outer context above the cause.
  HRESULT Fail(std::int32_t how) override {
    // how 1 reports error information with a two-line description and a source. how 2 returns
    // E_NOTIMPL with no description. Any other value throws a C++ exception out of the member.
    if (how == 1) return com::report_error(com::IO_E_TIMEOUT, "CSample::Fail method failed.\nThe instrument did not answer within 10000 ms.", "Sample");
    if (how == 2) return com::E_NOTIMPL;
    throw std::runtime_error("wire broke");
  }
  HRESULT get_Items(com::IDispatch** items) override {
    // The items are new Samples numbered 1 to 3 under the keys 'item1' to 'item3'. A failed add
    // returns its HRESULT before the collection is handed out.
    auto c = com::make<com::Collection>();
    for (std::int32_t k = 1; k <= 3; ++k)
      if (HRESULT hr = c->add(Variant(com::Ptr<com::IDispatch>(com::make<Sample>(k))), "item" + std::to_string(k)); com::failed(hr))
        return hr;
    *items = com::Ptr<com::IDispatch>(c).detach();
    return com::S_OK;
  }
  HRESULT Wave(std::int32_t points, std::int32_t lower, Variant* wave) override {
    // A negative count would wrap when cast to uint32, so it is refused first.
    if (points < 0) return com::report_error(com::E_INVALIDARG, "The number of points cannot be negative.");
    auto a = com::SafeArray::vector(com::VarType::R8, static_cast<std::uint32_t>(points), lower);
    auto cells = a.span<double>();
    // Cell k holds k * 0.5 whatever the lower bound is: Wave(3, 5) covers indexes 5 to 7 with 0,
    // 0.5 and 1.
    for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<double>(k) * 0.5;
    *wave = Variant(std::move(a));
    return com::S_OK;
  }
  // As the server's waveform tables: row 0 the headings, then one row per point; the last
  // row's trace cell empty.
  HRESULT Table(std::int32_t rows, Variant* table) override {
    if (rows < 1) return com::report_error(com::E_INVALIDARG, "A table has at least its heading row.");
    // Cells are column-major with n rows. With rows 3, column 0 is Time, 1e-9, 2e-9 and column 1
    // is Chan1, 0.01 and then an empty cell.
    std::vector<Variant> cells(static_cast<std::size_t>(rows) * 2);
    const auto n = static_cast<std::size_t>(rows);
    cells[0] = Variant("Time");
    cells[n] = Variant("Chan1");
    for (std::size_t r = 1; r < n; ++r) {
      cells[r] = Variant(static_cast<double>(r) * 1e-9);
      if (r + 1 < n) cells[n + r] = Variant(static_cast<double>(r) * 0.01);
    }
    auto a = com::SafeArray::variants({{0, static_cast<std::uint32_t>(rows)}, {0, 2}}, std::move(cells));
    if (!a) return a.hr();
    *table = Variant(std::move(*a));
    return com::S_OK;
  }
  // 2 x 3 doubles with lower bounds 1 and -1: element (i, j) is 10 i + j.
  HRESULT Grid(Variant* grid) override {
    // The bounds {1, 2} and {-1, 3} give indexes 1..2 and -1..1. put addresses cells by those
    // indexes, so cell (2, 1) holds 21.
    auto a = com::SafeArray::create(com::VarType::R8, {{1, 2}, {-1, 3}});
    if (!a) return a.hr();
    for (std::int32_t i = 1; i <= 2; ++i)
      for (std::int32_t j = -1; j <= 1; ++j)
        if (HRESULT hr = a->put({i, j}, Variant(10.0 * i + j)); com::failed(hr)) return hr;
    *grid = Variant(std::move(*a));
    return com::S_OK;
  }
  HRESULT Screen(com::IPicture** picture) override {
    // The smallest enhanced metafile header the picture object accepts: EMR_HEADER (1) at
    // offset 0 and the " EMF" signature at offset 40.
    std::vector<std::uint8_t> bytes(108, 0);
    bytes[0] = 1;
    bytes[4] = 108;
    bytes[40] = ' ';
    bytes[41] = 'E';
    bytes[42] = 'M';
    bytes[43] = 'F';
    auto p = com::Picture::from_enhanced_metafile(std::move(bytes), 2540, 1270);
    // A failure to build the picture returns that HRESULT without touching *picture.
    if (!p) return p.hr();
    *picture = com::Ptr<com::IPicture>(*p).detach();
    return com::S_OK;
  }
  HRESULT Child(std::int32_t number, ISample** child) override {
    *child = com::Ptr<ISample>(com::make<Sample>(number)).detach();
    return com::S_OK;
  }
  HRESULT get_Number(std::int32_t* number) override {
    *number = number_;
    return com::S_OK;
  }

 private:
  std::int32_t number_;
  com::VariantBool flag_ = com::VARIANT_FALSE;
  com::Date when_{};
  std::string name_;
  // Limits 1 to 4 start with the values 1 to 4.
  double limits_[4] = {1, 2, 3, 4};
};

constexpr com::Guid kSampleClsid = com::Guid::literal("{9A3E5C21-4B7D-4F10-8E62-1C0D7A9B3E02}");
// This is the library's one class entry, with its ProgID and version-independent ProgID, built
// through factory<Sample>.
constexpr com::ClassEntry kClasses[] = {
    {kSampleClsid, "ZdxPythonTest.Sample.1", "ZdxPythonTest.Sample", "Sample Class", "Apartment",
     com::factory<Sample>},
};
constexpr com::ModuleTable kModule{kClasses};

}  // namespace
}  // namespace pysample

// These are the standard exports of a component library, each answered from kModule or the
// module's shared state.
com::HRESULT DllGetClassObject(const com::Guid& clsid, const com::Guid& iid, void** out) {
  return com::module_get_class_object(pysample::kModule, clsid, iid, out);
}
com::HRESULT DllCanUnloadNow() { return com::module_can_unload_now(); }
com::HRESULT DllRegisterServer() { return com::module_register(pysample::kModule); }
com::HRESULT DllUnregisterServer() { return com::module_unregister(pysample::kModule); }

// The objects of this library alive now, for the tests' check that calls leave none behind.
extern "C" [[gnu::visibility("default")]] long zdx_sample_live_objects() { return com::detail::module_objects; }
