// Values between Python and automation variants.
//
// Python to variant: None is empty, zdx.Null null, zdx.Missing a left-out argument, bool a
// VARIANT_BOOL, int a 32-bit integer (a larger one a double when the double holds it
// exactly, else OverflowError), float a double, str text, datetime and date a date, bytes an
// array of bytes, a list or tuple a 1-D array of variants (2-D when every element is a list
// of one common length; zdx.Array keeps its lower bounds), a numpy array a typed array, a
// zdx object or picture the object.
//
// Variant to Python: the reverse; dates as datetime (to the second), text that is not
// UTF-8 with its bytes kept as surrogates. Arrays follow the array mode: "list" gives
// zdx.Array lists (nested for 2-D, the first index outermost); "auto" (the default) gives a
// zero-copy numpy view of arrays of numbers when numpy can be imported; "numpy" also turns
// arrays of variants into float64 arrays, with every cell that is no number kept in the
// array's `other` mapping by index (its numeric cell NaN).
#pragma once

#include <pybind11/pybind11.h>

#include "com/variant.h"

namespace zdxpy {

namespace py = pybind11;

enum class ArrayMode { list, automatic, numpy };

// The Python classes the package defines (zdx/__init__.py) that conversions produce.
struct PythonTypes {
  py::object null;          // the zdx.Null singleton
  py::object missing;       // the zdx.Missing singleton
  py::object error_value;   // zdx.ErrorValue(code), any other error variant
  py::object array;         // zdx.Array(list, lower): a list with lower bounds
  py::object numeric;       // zdx.NumericArray.of(ndarray, lower, other)
  py::object wrap;          // makes a zdx.Object from a native dispatch handle
  py::object error;         // zdx.Error(hresult, name, lines)
};
PythonTypes& python_types();
ArrayMode& array_mode();

// Takes the variant's value; arrays are moved into what is returned.
py::object to_python(com::Variant&& value);
com::Variant from_python(py::handle value);

}  // namespace zdxpy
