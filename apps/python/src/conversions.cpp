/*
 * Converts values both ways between Python objects and automation variants. from_python tests a
 * Python value against a fixed order of kinds and builds a variant, recursing through
 * sequence_from_python for the elements of lists and tuples. to_python reads the variant and maps
 * each kind back, handing arrays to array_to_python. Arrays keep automation's column-major
 * storage, where the first index runs fastest, so element (i, j) of an array with R rows is cell i
 * + j*R. The Python classes it produces come from the process-wide PythonTypes that _setup fills,
 * and the process-wide array mode chooses between list and numpy results.
 */
#include "conversions.h"

#include <Python.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "handles.h"

namespace zdxpy {

namespace {

// Objects of the interpreter kept for the life of the process (never destroyed after it).
py::object& cached(const char* module, const char* name) {
  // The cache is a heap object that is never freed, so its py::object entries are not released
  // during static destruction at exit. Lookup scans linearly for the key 'module.name', for
  // example 'datetime.date'.
  static auto* cache = new std::vector<std::pair<std::string, py::object>>();
  std::string key = std::string(module) + "." + name;
  for (auto& [k, v] : *cache)
    if (k == key) return v;
  // The first request for a key imports the module and reads the attribute. A failed import throws
  // error_already_set before anything is added, so a later call tries again.
  cache->emplace_back(key, py::module_::import(module).attr(name));
  return cache->back().second;
}

// The Python exception is set first so that error_already_set captures it, and Python then sees
// exactly this type and message.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

bool numpy_importable() {
  // The import is tried once per process and the result, true or false, stays in this static, so
  // numpy installed or made importable later is not noticed.
  static const bool importable = [] {
    try {
      py::module_::import("numpy");
      return true;
    } catch (const py::error_already_set&) {
      return false;
    }
  }();
  return importable;
}

// numpy is looked at only when the caller has loaded it: a value cannot be an ndarray otherwise.
bool numpy_loaded() { return PyDict_GetItemString(PySys_GetObject("modules"), "numpy") != nullptr; }

py::object text_to_python(const std::string& text) {
  // surrogateescape turns each byte that is not valid UTF-8 into a lone surrogate instead of
  // failing; byte 0xFF becomes U+DCFF. text_from_python can then restore the exact bytes.
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (!s) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(s);
}

std::string text_from_python(py::handle value) {
  // This is the reverse of text_to_python: surrogates U+DC80 to U+DCFF become their single bytes
  // again. Text that still cannot be encoded leaves a Python error, which is rethrown.
  PyObject* bytes = PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape");
  if (!bytes) throw py::error_already_set();
  auto owned = py::reinterpret_steal<py::bytes>(bytes);
  return std::string(owned);
}

py::object date_to_python(com::Date d) {
  auto c = d.to_civil();
  // Only the civil fields down to the second are passed, so the datetime carries no microseconds.
  return cached("datetime", "datetime")(c.year, c.month, c.day, c.hour, c.minute, c.second);
}

com::Date date_from_python(py::handle value) {
  com::Date::Civil c;
  // Any object with year, month and day is read. Only a datetime contributes a time of day.
  c.year = value.attr("year").cast<int>();
  c.month = value.attr("month").cast<int>();
  c.day = value.attr("day").cast<int>();
  double micro = 0;
  // datetime is a subclass of date, so this test separates the two kinds. A plain date reads no
  // time fields.
  if (py::isinstance(value, cached("datetime", "datetime"))) {
    c.hour = value.attr("hour").cast<int>();
    c.minute = value.attr("minute").cast<int>();
    c.second = value.attr("second").cast<int>();
    // Microseconds stay out of the civil fields and are added below as a fraction of a day.
    micro = value.attr("microsecond").cast<double>();
  }
  auto date = com::Date::from_civil(c);
  // from_civil gives no value for years that automation dates cannot hold, and that case becomes
  // OverflowError.
  if (!date) raise(PyExc_OverflowError, "The date is outside the years 100 to 9999 that automation dates hold.");
  // The time of day counts away from day 0, also before it.
  double fraction = micro / 86400e6;
  // For example, 500000 microseconds gives a fraction of about 5.79e-6, so day value 3.25 becomes
  // 3.2500058 and -2.25 becomes -2.2500058.
  return com::Date{date->value < 0 ? date->value - fraction : date->value + fraction};
}

com::Variant integer_from_python(py::handle value) {
  int overflow = 0;
  // When the integer does not fit in a long long, overflow is set to +1 or -1. A genuine -1 and a
  // failure are told apart by PyErr_Occurred.
  long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  // For example, 2147483647 becomes a 32-bit integer, while 2147483648 goes on to the double path.
  if (!overflow && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
    return com::Variant(static_cast<std::int32_t>(v));
  // Beyond 32 bits automation has only doubles: taken when the double is the same number.
  double d = PyLong_AsDouble(value.ptr());
  // PyLong_AsDouble sets OverflowError for integers beyond the double range; that error is cleared
  // and the code falls through to the OverflowError below. Otherwise Python compares float and int
  // exactly, so 2**53 passes but 2**53 + 1, which rounds to 2**53, does not.
  if (d == -1.0 && PyErr_Occurred()) PyErr_Clear();
  else if (py::float_(d).attr("__eq__")(value).cast<bool>()) return com::Variant(d);
  raise(PyExc_OverflowError, "The integer " + py::repr(value).cast<std::string>() +
                                 " is no 32-bit integer and no double holds it exactly.");
}

// Lower bounds from zdx.Array's `lower`, or zeros.
std::vector<std::int32_t> lower_bounds(py::handle value, std::size_t dims) {
  // Each dimension's lower bound defaults to 0. Only an object with a lower attribute, such as
  // zdx.Array, overrides them, and it must give exactly one bound per dimension.
  std::vector<std::int32_t> lower(dims, 0);
  if (!py::hasattr(value, "lower")) return lower;
  auto given = py::tuple(value.attr("lower"));
  if (given.size() != dims)
    raise(PyExc_ValueError, "The array has " + std::to_string(dims) + " dimension(s) but " +
                                std::to_string(given.size()) + " lower bound(s).");
  // Each given bound must convert to int32, or the cast throws.
  for (std::size_t k = 0; k < dims; ++k) lower[k] = given[k].cast<std::int32_t>();
  return lower;
}

// Only lists and tuples count as rows of a 2-D array. Strings, bytes and other sequences stay
// single elements.
bool is_row(py::handle item) { return py::isinstance<py::list>(item) || py::isinstance<py::tuple>(item); }

// A sequence becomes 2-D when every element is a non-empty list or tuple with the first element's
// length. [[1,2],[3,4]] is 2 by 2, while [[1,2],[3]] or [[1],5] stay 1-D, and their list elements
// become nested arrays through from_python.
com::Variant sequence_from_python(py::handle value) {
  auto outer = py::reinterpret_borrow<py::sequence>(value);
  const std::size_t rows = outer.size();
  std::size_t columns = 0;
  // An empty sequence is 1-D with count 0, since two_d starts false.
  bool two_d = rows > 0;
  for (std::size_t i = 0; two_d && i < rows; ++i) {
    py::object item = outer[i];
    // On the first pass columns takes the length of element 0, and every later row is compared
    // with it.
    two_d = is_row(item) && py::len(item) > 0 && (i == 0 || py::len(item) == columns);
    if (two_d) columns = py::len(item);
  }
  std::vector<com::ArrayBound> bounds;
  std::vector<com::Variant> elements;
  auto lower = lower_bounds(value, two_d ? 2 : 1);
  if (two_d) {
    // ArrayBound counts are 32-bit, so larger dimensions are refused before the narrowing casts.
    if (rows > UINT32_MAX || columns > UINT32_MAX) raise(PyExc_ValueError, "The array is too large.");
    bounds = {{lower[0], static_cast<std::uint32_t>(rows)}, {lower[1], static_cast<std::uint32_t>(columns)}};
    // This is column-major placement: with 2 rows and 3 columns, element (1, 2) lands at cell 1 +
    // 2*2 = 5.
    elements.resize(rows * columns);
    for (std::size_t i = 0; i < rows; ++i) {
      auto row = py::reinterpret_borrow<py::sequence>(outer[i]);
      for (std::size_t j = 0; j < columns; ++j) elements[i + j * rows] = from_python(row[j]);
    }
  } else {
    if (rows > UINT32_MAX) raise(PyExc_ValueError, "The array is too large.");
    bounds = {{lower[0], static_cast<std::uint32_t>(rows)}};
    elements.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) elements.push_back(from_python(outer[i]));
  }
  auto array = com::SafeArray::variants(std::move(bounds), std::move(elements));
  if (!array) raise(PyExc_ValueError, "The array cannot be built.");
  return com::Variant(std::move(*array));
}

// This copies a numpy array into a new automation array of element type T. ensure gives a
// Fortran-ordered array of T, copying and casting when the layout or dtype differ; forcecast also
// permits lossy casts such as int64 to int32. The flat copy below then matches automation's
// storage order.
template <class T>
com::Variant typed_from_numpy(const py::array& a, com::VarType element) {
  // Fortran order is the storage order of automation arrays: the first index fastest.
  auto f = py::array_t<T, py::array::f_style | py::array::forcecast>::ensure(a);
  // ensure returns null with a Python error pending when the conversion fails.
  if (!f) throw py::error_already_set();
  std::vector<com::ArrayBound> bounds;
  auto lower = lower_bounds(a, static_cast<std::size_t>(a.ndim()));
  for (py::ssize_t k = 0; k < a.ndim(); ++k) {
    if (a.shape(k) > UINT32_MAX) raise(PyExc_ValueError, "The array is too large.");
    bounds.push_back({lower[static_cast<std::size_t>(k)], static_cast<std::uint32_t>(a.shape(k))});
  }
  auto array = com::SafeArray::create(element, std::move(bounds));
  if (!array) raise(PyExc_ValueError, "The array cannot be built.");
  auto out = array->span<T>();
  // out.size() is the product of the counts, which equals the number of elements f holds, so the
  // copy stays inside both buffers.
  std::copy(f.data(), f.data() + out.size(), out.begin());
  return com::Variant(std::move(*array));
}

// The automation element type is chosen from the dtype's kind and item size. Floats of any size
// become doubles and uint8 becomes bytes. int8 and int16 become 16-bit integers, while int32 and
// uint16 become 32-bit integers. Wider integers are range-checked first.
com::Variant numpy_from_python(const py::array& a) {
  if (a.ndim() < 1 || a.ndim() > 2) raise(PyExc_ValueError, "Only 1-D and 2-D arrays can be passed.");
  auto dtype = a.dtype();
  const char kind = dtype.kind();
  const auto size = dtype.itemsize();
  if (kind == 'f') return typed_from_numpy<double>(a, com::VarType::R8);
  if (kind == 'u' && size == 1) return typed_from_numpy<std::uint8_t>(a, com::VarType::UI1);
  if (kind == 'i' && size <= 2) return typed_from_numpy<std::int16_t>(a, com::VarType::I2);
  // uint32 is excluded here because its values above 2147483647 do not fit. It joins int64 and
  // uint64 in the range check below.
  if ((kind == 'i' || kind == 'u') && size <= 4 && !(kind == 'u' && size == 4))
    return typed_from_numpy<std::int32_t>(a, com::VarType::I4);
  if (kind == 'i' || kind == 'u') {
    py::object min = a.attr("min")(), max = a.attr("max")();
    // For example, an int64 array holding 3000000000 raises OverflowError, while one holding 5 and
    // -7 is copied as int32.
    if (a.size() > 0 && (min.cast<long long>() < std::numeric_limits<std::int32_t>::min() ||
                         max.cast<long long>() > std::numeric_limits<std::int32_t>::max()))
      raise(PyExc_OverflowError, "The array holds integers beyond 32 bits.");
    return typed_from_numpy<std::int32_t>(a, com::VarType::I4);
  }
  // Anything else element by element, with its lower bounds.
  py::object as_list = cached("zdx", "Array")(a.attr("tolist")(), py::getattr(a, "lower", py::none()));
  return sequence_from_python(as_list);
}

// --- variants to Python ---

std::vector<std::int32_t> lowers(const com::SafeArray& a) {
  std::vector<std::int32_t> l;
  for (const auto& b : a.bounds()) l.push_back(b.lower);
  return l;
}

// The lower bounds become a Python tuple, one per dimension, as zdx.Array and NumericArray take
// them.
py::tuple lower_tuple(const com::SafeArray& a) { return py::tuple(py::cast(lowers(a))); }

template <class T>
py::object element_to_python(T& v) {
  // Variant cells are moved into to_python, so converting an array of variants consumes its cells.
  if constexpr (std::is_same_v<T, com::Variant>) return to_python(std::move(v));
  else if constexpr (std::is_same_v<T, std::string>) return text_to_python(v);
  else return py::cast(v);
}

template <class T>
py::object list_of(com::SafeArray& a) {
  // A 1-D array gives a flat list. A 2-D array gives a list of rows, reading cell i + j*rows, so
  // the first index is the outer list.
  auto cells = a.span<T>();
  py::list out;
  if (a.dims() == 1) {
    for (auto& c : cells) out.append(element_to_python(c));
  } else {
    const std::size_t rows = a.bounds()[0].count, columns = a.bounds()[1].count;
    for (std::size_t i = 0; i < rows; ++i) {
      py::list row;
      for (std::size_t j = 0; j < columns; ++j) row.append(element_to_python(cells[i + j * rows]));
      out.append(row);
    }
  }
  return python_types().array(out, lower_tuple(a));
}

// These are the per-dimension counts, in the order numpy uses for the shape.
std::vector<py::ssize_t> shape_of(const com::SafeArray& a) {
  std::vector<py::ssize_t> shape;
  for (const auto& b : a.bounds()) shape.push_back(b.count);
  return shape;
}

// A view of the array's own storage; the array lives as long as the view.
template <class T>
py::object numpy_view(com::SafeArray&& a) {
  // The shape and lower bounds are read before a is moved out below.
  auto shape = shape_of(a);
  auto lower = lower_tuple(a);
  // An array with no cells gets a newly allocated numpy array of its shape, and the SafeArray is
  // not kept.
  if (a.size() == 0) return python_types().numeric(py::array_t<T>(shape), lower, py::dict());
  // Moving the SafeArray to the heap gives its storage a fixed owner, which the capsule below
  // takes over.
  auto owned = std::make_unique<com::SafeArray>(std::move(a));
  T* data = owned->span<T>().data();
  std::vector<py::ssize_t> strides;
  // Strides are in bytes for column-major order: for double and shape (3, 4) they are (8, 24).
  py::ssize_t stride = sizeof(T);
  for (auto n : shape) {
    strides.push_back(stride);
    stride *= n;
  }
  // The capsule deletes the SafeArray when the last numpy view of it is freed. release runs only
  // after the capsule exists, so if the capsule's construction throws, the unique_ptr still frees
  // the array.
  py::capsule keeper(owned.get(), [](void* p) { delete static_cast<com::SafeArray*>(p); });
  owned.release();
  return python_types().numeric(py::array_t<T>(shape, strides, data, keeper), lower, py::dict());
}

// Every numeric variant kind is widened to double, which holds all of them exactly. to_python
// still checks for double or float so that integers come back as int.
std::optional<double> number_of(const com::Variant& v) {
  if (auto* p = v.get_if<double>()) return *p;
  if (auto* p = v.get_if<std::int32_t>()) return *p;
  if (auto* p = v.get_if<std::int16_t>()) return *p;
  if (auto* p = v.get_if<float>()) return *p;
  if (auto* p = v.get_if<std::uint8_t>()) return *p;
  return std::nullopt;
}

// Variants as float64 in one pass; cells that hold no number go to `other` by index.
py::object numeric_of_variants(com::SafeArray& a) {
  // The Fortran-ordered float64 result is filled in storage order, so cell k maps straight to
  // data[k].
  auto shape = shape_of(a);
  py::array_t<double, py::array::f_style> out(shape);
  double* data = out.mutable_data();
  py::dict other;
  auto cells = a.span<com::Variant>();
  const std::size_t rows = a.bounds()[0].count;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (auto n = number_of(cells[k])) {
      data[k] = *n;
      continue;
    }
    data[k] = std::numeric_limits<double>::quiet_NaN();
    // A storage index becomes a zero-based (row, column) pair, not offset by lower bounds: with 3
    // rows, k = 7 gives (1, 2). For 1-D arrays k itself is the key.
    py::object index = a.dims() == 1 ? py::object(py::int_(k)) : py::object(py::make_tuple(k % rows, k / rows));
    // A cell that is not a number is moved out through to_python into other, and its numeric slot
    // holds NaN.
    other[index] = to_python(std::move(cells[k]));
  }
  return python_types().numeric(out, lower_tuple(a), other);
}

// Number arrays (bytes, 16- and 32-bit integers, doubles) become zero-copy numpy views unless the
// mode is list or numpy cannot be imported. Text arrays are always lists. The default branch gives
// float64 arrays only in numpy mode and lists otherwise.
py::object array_to_python(com::SafeArray&& a) {
  const auto mode = array_mode();
  const bool numpy = mode != ArrayMode::list && numpy_importable();
  switch (a.element_type()) {
    case com::VarType::UI1:
      return numpy ? numpy_view<std::uint8_t>(std::move(a)) : list_of<std::uint8_t>(a);
    case com::VarType::I2:
      return numpy ? numpy_view<std::int16_t>(std::move(a)) : list_of<std::int16_t>(a);
    case com::VarType::I4:
      return numpy ? numpy_view<std::int32_t>(std::move(a)) : list_of<std::int32_t>(a);
    case com::VarType::R8:
      return numpy ? numpy_view<double>(std::move(a)) : list_of<double>(a);
    case com::VarType::Bstr:
      return list_of<std::string>(a);
    default:
      return numpy && mode == ArrayMode::numpy ? numeric_of_variants(a) : list_of<com::Variant>(a);
  }
}

// A null pointer becomes None. A picture is tried before dispatch, and an interface that answers
// to neither stays an opaque Unknown handle that can be passed back unchanged.
py::object unknown_to_python(com::Ptr<com::IUnknown> unknown) {
  if (!unknown) return py::none();
  if (auto picture = unknown.query<com::IPicture>()) return py::cast(PictureHandle(std::move(picture)));
  if (auto dispatch = unknown.query<com::IDispatch>()) return python_types().wrap(DispatchHandle(std::move(dispatch)));
  return py::cast(UnknownHandle(std::move(unknown)));
}

}  // namespace

PythonTypes& python_types() {
  // Like the cache, this is heap-allocated and never freed, so its py::object fields are not
  // released during static destruction.
  static auto* types = new PythonTypes();
  return *types;
}

ArrayMode& array_mode() {
  // The mode starts as automatic. set_array_mode overwrites it through the returned reference.
  static ArrayMode mode = ArrayMode::automatic;
  return mode;
}

// Kinds are tested in order: empty, null, missing and error first, bool before numbers, then
// dates, text, objects and arrays. Anything else raises TypeError.
py::object to_python(com::Variant&& value) {
  com::Variant& v = value.deref();
  if (v.is_empty()) return py::none();
  if (v.is_null()) return python_types().null;
  if (v.is_missing()) return python_types().missing;
  if (auto* e = v.get_if<com::Variant::ErrorCode>()) return python_types().error_value(e->code);
  if (auto* b = v.get_if<bool>()) return py::bool_(*b);
  if (auto n = number_of(v)) {
    if (v.get_if<double>() || v.get_if<float>()) return py::float_(*n);
    // Integer kinds convert exactly through double, so the cast back to long keeps the value; an
    // int16 of -5 gives int -5.
    return py::int_(static_cast<long>(*n));
  }
  if (auto* d = v.get_if<com::Date>()) return date_to_python(*d);
  if (auto* t = v.text_if()) return text_to_python(*t);
  if (auto* d = v.get_if<com::Ptr<com::IDispatch>>()) {
    // A null dispatch pointer gives None. A dispatch object that is also a picture comes back as a
    // PictureHandle rather than a zdx.Object.
    if (!*d) return py::none();
    if (auto picture = d->query<com::IPicture>()) return py::cast(PictureHandle(std::move(picture)));
    return python_types().wrap(DispatchHandle(*d));
  }
  if (auto* u = v.get_if<com::Ptr<com::IUnknown>>()) return unknown_to_python(*u);
  // The array is moved out of the variant, so a numpy view can take over its storage.
  if (auto* a = v.array_if()) return array_to_python(std::move(*a));
  raise(PyExc_TypeError, "The member returned a value of a type this module does not know.");
}

// Order matters here. bool is tested before int because Python's bool is an int subclass, and the
// zdx sentinels are compared by identity before any type test.
com::Variant from_python(py::handle value) {
  const auto& types = python_types();
  if (value.is_none()) return com::Variant();
  if (value.is(types.null)) return com::Variant::null();
  if (value.is(types.missing)) return com::Variant::missing();
  if (PyBool_Check(value.ptr())) return com::Variant(value.ptr() == Py_True);
  if (PyLong_Check(value.ptr())) return integer_from_python(value);
  if (PyFloat_Check(value.ptr())) return com::Variant(PyFloat_AsDouble(value.ptr()));
  if (PyUnicode_Check(value.ptr())) return com::Variant(text_from_python(value));
  // This also catches datetime, which is a subclass of date.
  if (py::isinstance(value, cached("datetime", "date"))) return com::Variant(date_from_python(value));
  if (PyBytes_Check(value.ptr()) || PyByteArray_Check(value.ptr())) {
    // PyBytes_FromObject gives a bytes object for both bytes and bytearray. Its content is then
    // copied into a byte SafeArray.
    PyObject* copy = PyBytes_FromObject(value.ptr());
    if (!copy) throw py::error_already_set();
    std::string bytes = py::reinterpret_steal<py::bytes>(copy);
    return com::Variant(com::SafeArray::bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  }
  if (py::isinstance<DispatchHandle>(value)) return com::Variant(com::Ptr<com::IDispatch>(value.cast<DispatchHandle&>().get()));
  // A zdx.Object is recognised by a _native attribute holding a DispatchHandle, and that handle is
  // passed instead.
  if (py::hasattr(value, "_native") && py::isinstance<DispatchHandle>(value.attr("_native")))
    return from_python(value.attr("_native"));
  if (py::isinstance<PictureHandle>(value))
    return com::Variant(com::Ptr<com::IUnknown>(value.cast<PictureHandle&>().get()));
  if (py::isinstance<UnknownHandle>(value)) return com::Variant(com::Ptr<com::IUnknown>(value.cast<UnknownHandle&>().get()));
  // A zdx.ErrorValue becomes an error variant carrying its code.
  if (py::isinstance(value, types.error_value)) return com::Variant::error(value.attr("code").cast<com::HRESULT>());
  if (numpy_loaded() && py::isinstance<py::array>(value)) return numpy_from_python(py::reinterpret_borrow<py::array>(value));
  // Numbers of other types (numpy's scalars): by what they say they are.
  if (numpy_loaded() && py::isinstance(value, cached("numpy", "bool_"))) return com::Variant(PyObject_IsTrue(value.ptr()) == 1);
  // Objects with __index__, such as numpy integers, follow the same 32-bit-or-exact-double rule as
  // int. PyNumber_Index returns a new reference, which is stolen here.
  if (PyIndex_Check(value.ptr())) return integer_from_python(py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr())));
  // Anything with __float__, such as numpy.float32 or decimal.Decimal, becomes a double. An error
  // from __float__ is rethrown.
  if (PyFloat_Check(value.ptr()) || py::hasattr(value, "__float__")) {
    double d = PyFloat_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return com::Variant(d);
  }
  // Lists and tuples are tested only after every scalar test. Other iterables fall through to
  // TypeError.
  if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) return sequence_from_python(value);
  raise(PyExc_TypeError, "A value of type " + py::str(value.get_type().attr("__name__")).cast<std::string>() +
                             " cannot be passed to an automation member.");
}

}  // namespace zdxpy
